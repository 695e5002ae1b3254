#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vantorel {

// The stored times of one moment and of its timed layers, as moved together by the align actions.
struct MomentTimes {
    std::string momentId;
    int64_t startMs = 0;
    std::optional<int64_t> endMs;              // absent while the moment is open
    std::map<std::string, int64_t> layerTimes; // label id -> timestamp_ms

    // Every time moved by `deltaMs`, unclamped.
    MomentTimes shifted(int64_t deltaMs) const;

    bool operator==(const MomentTimes&) const = default;
};

} // namespace vantorel

template <>
struct std::hash<vantorel::MomentTimes> {
    size_t operator()(const vantorel::MomentTimes& times) const noexcept;
};
