/*
 * Decodes one result row into a Layer by position, so reads must match the order of kColumns; with
 * `first` 2, value comes from column 6.
 */
#include "database/LayerRow.h"

#include "database/Statement.h"
#include "database/StoredTime.h"

namespace vantorel {

Layer LayerRow::decode(const Statement& st, int first) {
    Layer layer;
    layer.id = st.text(first);
    layer.momentId = st.text(first + 1);
    layer.layerType = st.text(first + 2);
    layer.timestampMs = st.optionalInt64(first + 3);
    layer.value = st.optionalText(first + 4);
    layer.createdAt = dateFromStoredMilliseconds(st.int64(first + 5));
    return layer;
}

} // namespace vantorel
