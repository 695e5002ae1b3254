#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engines/export/ClipBatchProgress.h"
#include "playlist/PlaylistFileManifest.h"
#include "screens/playlists/CustomItemRow.h"
#include "screens/playlists/PlaylistRowRules.h"

class QMenu;

namespace vantorel {

// One entry of a playbook row's context menu; a divider when `title` is empty.
struct PlaybookMenuEntry {
    std::string icon;
    const char* title = ""; // a localisation key
    bool isDestructive = false;
    std::function<void()> action;
    std::vector<PlaybookMenuEntry> submenu;

    static PlaybookMenuEntry divider() { return {}; }
    bool isDivider() const { return std::string_view(title).empty(); }
};

// Fills a menu with the entries, in order.
void fillPlaybookMenu(QMenu& menu, const std::vector<PlaybookMenuEntry>& entries);

// What a custom item row (a slide or video) shows, made from the item and its place; the row
// redraws only when this value changes.
using PlaybookSlideRowModel = CustomItemRowModel;

namespace PlaybookRowMenus {

enum class PlanContent { image, video, noMedia, missingMedia };

PlaybookSlideRowModel slideRowModel(const PlaylistFileManifest::CustomItemInfo& item, PlanContent content,
                                    bool isSelected, bool isMultiSelected, std::optional<int64_t> mergedPosition,
                                    int64_t mergedCount);
// "Edit Slide"/"Edit Video", Move Up and Down where they act, and Remove.
std::vector<PlaybookMenuEntry> slideMenu(const PlaylistFileManifest::CustomItemInfo& item,
                                         std::optional<int64_t> mergedPosition, int64_t mergedCount,
                                         std::function<void()> onEdit, std::function<void()> onMoveUp,
                                         std::function<void()> onMoveDown, std::function<void()> onDelete);

struct ClipMenu {
    std::optional<std::string> currentColorHex;
    bool isStarred = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    std::function<void()> onRename, onEditNotes;
    std::function<void(std::optional<std::string>)> onSetColor;
    std::function<void()> onToggleStar, onMoveUp, onMoveDown, onRemove;
    std::function<void()> compare;                 // only for two comparable selected clips
    std::vector<PlaybookMenuEntry> voiceNoteItems; // the clip's voice-note entries
};
std::vector<PlaybookMenuEntry> clipMenu(const ClipMenu& menu);
// Fills a clip row's context menu; what `addVoiceNote` adds stands right after "Edit Notes".
void fillClipMenu(QMenu& shown, const ClipMenu& menu, const std::function<void(QMenu&)>& addVoiceNote);

std::vector<PlaybookMenuEntry> playlistRowMenu(std::function<void()> onRename, std::function<void()> onDuplicate,
                                               std::function<void()> onDelete);

// The progress badge's status and percentage ("99%": cut, never rounded up).
std::string progressStatus(const ClipBatchProgress& progress, bool compact);
std::string progressPercent(const ClipBatchProgress& progress);

// The drag preview's text: the item's title, or "%lld items" for a multi-selection dragged.
std::string dragPreviewTitle(const std::string& title, bool inSelection, size_t selectedCount);

} // namespace PlaybookRowMenus

} // namespace vantorel
