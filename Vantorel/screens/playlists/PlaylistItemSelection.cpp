/*
 * Works out the next multi-selection from the old one and a click, and turns a playlist id into a
 * row tint. Neither function keeps anything between calls: the caller holds the state and applies
 * what is returned.
 */
#include "screens/playlists/PlaylistItemSelection.h"

#include <algorithm>

#include "screens/playlists/PlaylistRowRules.h"

namespace vantorel::PlaylistItemSelection {

State afterClick(ClickMode mode, const std::vector<std::string>& rowKeys, int64_t clicked, const State& before,
                 std::optional<int64_t> selectedRow) {
    const auto count = static_cast<int64_t>(rowKeys.size());
    const auto keyAt = [&](int64_t row) -> const std::string* {
        return row >= 0 && row < count ? &rowKeys[static_cast<size_t>(row)] : nullptr;
    };
    State after = before;
    switch (mode) {
    case ClickMode::plain:
        after.keys.clear();
        after.anchor = clicked;
        break;
    case ClickMode::toggle:
        // The first toggle on an empty set takes the single selection in before the clicked row
        // flips, so toggling that very row adds it, removes it again and leaves the set empty.
        if (after.keys.empty() && selectedRow)
            if (const std::string* selected = keyAt(*selectedRow)) after.keys.insert(*selected);
        if (const std::string* key = keyAt(clicked)) {
            if (!after.keys.erase(*key)) after.keys.insert(*key);
        }
        after.anchor = clicked;
        break;
    case ClickMode::range: {
        // The anchor is not moved, so successive ranges grow from one row: anchor 4 and a click on
        // 1 add rows 1 to 4.
        const int64_t start = before.anchor ? *before.anchor : selectedRow ? *selectedRow : clicked;
        const int64_t low = std::max<int64_t>(0, std::min(start, clicked));
        const int64_t high = std::min(count - 1, std::max(start, clicked));
        for (int64_t row = low; row <= high; ++row) after.keys.insert(rowKeys[static_cast<size_t>(row)]);
        break;
    }
    }
    return after;
}

std::string pickedClipTint(const std::string& sourcePlaylistId) {
    const auto& palette = PlaylistRowRules::rowColorPalette();
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : sourcePlaylistId) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return palette[hash % palette.size()].hex;
}

} // namespace vantorel::PlaylistItemSelection
