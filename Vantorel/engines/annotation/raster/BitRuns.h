#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vantorel {

// The first x from `from` on, before `end`, whose bit is `set` (`end` where there is none), in
// a row of bits kept as words, x at bit x % 64 of word x / 64: a word's clear or set stretch is
// passed over at once, as rows of pixels and cells are mostly one or the other.
inline int nextBitWhere(const uint64_t* bits, int from, int end, bool set) {
    if (from >= end) return end;
    const uint64_t flip = set ? 0 : ~uint64_t(0);
    int k = from >> 6;
    uint64_t word = (bits[k] ^ flip) & (~uint64_t(0) << (from & 63));
    while (!word) {
        if (++k * 64 >= end) return end;
        word = bits[k] ^ flip;
    }
    return std::min(k * 64 + std::countr_zero(word), end);
}

} // namespace vantorel
