#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/timeline/TimelineTrack.h"

namespace vantorel {

// Finds the moment under the playhead among the drawn rows without scanning every bar: per row,
// a max tree of bar ends over the bars in start order, so a tick costs O(rows × log bars).
class TimelineOverlayIndex {
public:
    TimelineOverlayIndex() = default;
    explicit TimelineOverlayIndex(const std::vector<TimelineTrack>& tracks);

    // The moment id of the first bar (rows in order, `firstRow` first when drawn; bars in row
    // order) with start ≤ t ≤ end.
    std::optional<std::string> momentAt(double seconds, const std::optional<std::string>& firstRow) const;

private:
    struct Row {
        std::string name;
        std::vector<double> starts;
        std::vector<double> tree; // max of ends; leaves from `capacity`
        std::vector<const std::string*> ids;
        size_t capacity = 1;
        std::optional<size_t> firstContaining(double seconds) const;
    };
    std::vector<Row> rows_;
    std::vector<std::string> idStore_;
};

} // namespace vantorel
