#pragma once

#include <bit>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorel {

// A table from texts to numbers, probed in place. A filter pass looks up every moment's
// category and layer labels, hundreds of thousands of short texts; std::unordered_map's chained
// nodes and prime-sized buckets cost more there than the hashing. The texts are viewed, not
// copied: they must outlive the table.
class TextSlots {
public:
    static constexpr int kAbsent = -1;

    explicit TextSlots(size_t expected) {
        const size_t capacity = std::bit_ceil(expected * 2 + 2);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
    }

    // The number already held for `text`, else `value`, now held for it.
    int insert(std::string_view text, int value) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        const size_t hash = hashOf(text);
        Slot& slot = slots_[probe(text, hash)];
        if (slot.value == kAbsent) {
            slot = {text, hash, value};
            ++size_;
        }
        return slot.value;
    }

    int find(std::string_view text) const {
        return size_ == 0 ? kAbsent : slots_[probe(text, hashOf(text))].value;
    }
    bool empty() const { return size_ == 0; }

private:
    struct Slot {
        std::string_view text;
        size_t hash = 0; // compared first: most probes then never read the text
        int value = kAbsent;
    };

    static size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

    void grow() {
        std::vector<Slot> held = std::move(slots_);
        slots_.assign(held.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : held)
            if (slot.value != kAbsent) slots_[probe(slot.text, slot.hash)] = slot;
    }

    // The slot holding `text`, else the free slot where it belongs; at most half are full.
    size_t probe(std::string_view text, size_t hash) const {
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.value == kAbsent || (slot.hash == hash && slot.text == text)) return at;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

} // namespace vantorel
