/*
 * Shifts a moment's times together with those of its layers, and hashes the result for use in
 * unordered containers.
 */
#include "database/MomentTimes.h"

#include <functional>

namespace vantorel {

MomentTimes MomentTimes::shifted(int64_t deltaMs) const {
    MomentTimes moved = *this;
    moved.startMs += deltaMs;
    // An open moment stays open: there is no end to move.
    if (moved.endMs) *moved.endMs += deltaMs;
    for (auto& [id, time] : moved.layerTimes) time += deltaMs;
    return moved;
}

} // namespace vantorel

size_t std::hash<vantorel::MomentTimes>::operator()(const vantorel::MomentTimes& times) const noexcept {
    size_t seed = std::hash<std::string>{}(times.momentId);
    const auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<int64_t>{}(times.startMs));
    mix(times.endMs ? std::hash<int64_t>{}(*times.endMs) : 0x51ed27);
    // std::map iterates in id order, so equal values mix in the same sequence and hash alike.
    for (const auto& [id, time] : times.layerTimes) {
        mix(std::hash<std::string>{}(id));
        mix(std::hash<int64_t>{}(time));
    }
    return seed;
}
