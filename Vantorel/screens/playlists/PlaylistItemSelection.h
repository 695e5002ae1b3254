#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

// How the item list's rows gather into a multi-selection, apart from the widgets.
namespace PlaylistItemSelection {

// Ctrl toggles a row in or out, Shift adds a range, a plain click starts over.
enum class ClickMode { plain, toggle, range };

struct State {
    std::set<std::string> keys; // the rows' item keys ("clip-…", "custom-…")
    std::optional<int64_t> anchor;
    bool operator==(const State&) const = default;
};

// The multi-selection after a click on row `clicked` of rows keyed `rowKeys`. `selectedRow` is the
// single selection, which a first Ctrl-click takes along. Only a plain click moves the single
// selection (the caller does that).
State afterClick(ClickMode mode, const std::vector<std::string>& rowKeys, int64_t clicked, const State& before,
                 std::optional<int64_t> selectedRow);

// The row tint of clips picked from another playlist: one palette colour per source playlist,
// the same after a restart (FNV-1a of the id).
std::string pickedClipTint(const std::string& sourcePlaylistId);

} // namespace PlaylistItemSelection
} // namespace vantorel
