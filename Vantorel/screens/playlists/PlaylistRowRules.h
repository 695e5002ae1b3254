#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "screens/timeline/DoubleClickWindow.h"

namespace vantorel {

// The plain rules of the playlist rows, menus, editors and drag and drop, apart from their
// widgets so that tests drive them.
namespace PlaylistRowRules {

// ---- Clicks on a clip row ----
enum class ClickTarget { row, title };
enum class ClickResult { select, play, editTitle };
// The clip row's click rule: the second click on the same target within the window plays (row)
// or edits the title (title); a held Shift or Ctrl makes every click a single one, which selects.
ClickResult clipRowClick(DoubleClickWindow<ClickTarget>& clicks, ClickTarget target, double now, bool modifierHeld);

// ---- Menus ----
struct RowMenuItem {
    std::string icon;
    const char* title = ""; // a localisation key
    bool isDestructive = false;
    std::function<void()> action;
};
// "Play" and "Rename…" when given, always the destructive "Remove".
std::vector<RowMenuItem> standardItems(std::function<void()> play, std::function<void()> rename,
                                       std::function<void()> remove);
// Whether a divider goes before the entry at `position`: destructive entries are set apart.
bool dividerBefore(const std::vector<RowMenuItem>& items, size_t position);

// The "Convert Playlist Type" question's message for the type chosen (a localisation key).
const char* convertTypeMessage(PlaylistType to);

struct RowColor {
    const char* name; // shown unchanged
    const char* hex;
};
// The eight row colours every colour menu offers.
const std::vector<RowColor>& rowColorPalette();

// ---- Clip details card ----
struct ClipDetailBadge {
    std::string icon, text;
    std::optional<std::string> tintHex; // none: the primary text colour
    bool operator==(const ClipDetailBadge&) const = default;
};
struct ClipDetailLine {
    const char* label; // a localisation key
    std::string value;
    bool operator==(const ClipDetailLine& other) const {
        return std::string_view(label) == other.label && value == other.value;
    }
};
// "Made" exactly is the green check; anything else the red cross; none is no badge.
std::optional<ClipDetailBadge> outcomeBadge(const std::optional<std::string>& outcome);
// "Layers", "Players" (unless "—") and "Notes", each only with a value.
std::vector<ClipDetailLine> detailLines(const std::string& layers, const std::string& players,
                                        const std::string& notes);

// ---- Title editor ----
// Which entries one title edit applies to.
struct PlaylistClipTitleTarget {
    struct ClipTitle {
        std::string id, title;
        bool operator==(const ClipTitle&) const = default;
    };
    struct Single {
        PlaylistClipWithMetadata entry;
    };
    struct Bulk {
        std::vector<PlaylistClipWithMetadata> entries;
    };
    struct BulkTitles {
        std::vector<ClipTitle> titles;
    };
    std::variant<Single, Bulk, BulkTitles> value;

    bool isSingle() const { return std::holds_alternative<Single>(value); }
    std::vector<ClipTitle> clipTitles() const;
    std::vector<std::string> clipIds() const;
    // The one title all share (exactly), else empty.
    std::string commonTitle() const;
    // "single-c1", "bulk-c1+c2".
    std::string id() const;
    size_t count() const { return clipTitles().size(); }
};
// White space and line breaks off both ends; none when a bulk title is left empty.
std::optional<std::string> savedTitle(const PlaylistClipTitleTarget& target, const std::string& typed);

// ---- Row drag and drop ----
struct RowFrame {
    double top = 0, bottom = 0;
    double middle() const { return (top + bottom) / 2; }
};
// The rows that move together: the multi-selection when it holds the dragged row, else that row.
std::set<std::string> draggedSet(const std::string& dragged, const std::set<std::string>& multiSelected);
// The row nearest the pointer's y among the rows outside the dragged set that have a frame; the
// earlier wins a tie. None when no row can be a target.
std::optional<std::string> nearestTarget(double y, const std::vector<std::string>& rows,
                                         const std::map<std::string, RowFrame>& frames,
                                         const std::set<std::string>& dragged);
// The row to scroll into view while the target sits near an edge of the visible area: the next
// row outside the dragged set below the bottom edge band, the nearest earlier one above the top.
std::optional<std::string> edgeReveal(const std::string& target, const std::vector<std::string>& rows,
                                      const std::map<std::string, RowFrame>& viewportFrames, double containerHeight,
                                      const std::set<std::string>& dragged);

} // namespace PlaylistRowRules

} // namespace vantorel
