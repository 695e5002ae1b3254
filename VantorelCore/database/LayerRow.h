#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/Layer.h"

namespace vantorel {

class Statement;

// The six `labels` columns in the order every layer query selects them.
struct LayerRow {
    static constexpr std::string_view kColumns = "label_id, tag_id, label_type, timestamp_ms, value, created_at";
    static Layer decode(const Statement& st, int first = 0);
};

using LayersByMoment = std::unordered_map<std::string, std::vector<Layer>>;

} // namespace vantorel
