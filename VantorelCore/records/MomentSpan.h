#pragma once

#include <cstdint>

namespace vantorel {

// A moment's start and end on its game's footage, in milliseconds.
struct MomentSpan {
    int64_t startMs = 0;
    int64_t endMs = 0;
};

} // namespace vantorel
