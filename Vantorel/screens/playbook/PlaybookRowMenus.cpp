/*
 * Builds the contents of playbook row menus as plain entry lists, and the values and labels that
 * rows, progress badges and drag previews show. The menu builders decide which entries exist,
 * leaving out a move that cannot act instead of disabling it; fillPlaybookMenu then turns a list
 * into Qt actions. Callbacks travel inside the entries and are copied into the connections, so a
 * list can be dropped once the menu is filled. No state is kept between calls.
 */
#include "screens/playbook/PlaybookRowMenus.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QMenu>

#include "records/TimeFormat.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"
#include "ui/Symbols.h"

namespace vantorel {

void fillPlaybookMenu(QMenu& menu, const std::vector<PlaybookMenuEntry>& entries) {
    for (const auto& entry : entries) {
        if (entry.isDivider()) {
            menu.addSeparator();
            continue;
        }
        const QIcon icon = Symbols::icon(QString::fromStdString(entry.icon));
        // An entry with a submenu only opens it; an action set on the same entry is not connected.
        if (!entry.submenu.empty()) {
            QMenu* sub = menu.addMenu(icon, localized(entry.title));
            fillPlaybookMenu(*sub, entry.submenu);
            continue;
        }
        QAction* action = menu.addAction(icon, localized(entry.title));
        // The menu is the connection's context, so the callback copy goes away with it. An entry
        // without an action still appears but does nothing when chosen.
        if (entry.action) QObject::connect(action, &QAction::triggered, &menu, [run = entry.action] { run(); });
    }
}

namespace PlaybookRowMenus {

namespace {

std::string shortestDecimal(double value) {
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale, so equal durations give equal text.
    const auto written = std::to_chars(text, text + sizeof text, value);
    std::string shown(text, written.ptr);
    // The "n" in the set keeps "inf" and "nan" as they are, and the "e" does so for exponents such
    // as 1e+20.
    if (shown.find_first_of(".eEn") == std::string::npos) shown += ".0"; // 5 reads 5.0
    return shown;
}

} // namespace

PlaybookSlideRowModel slideRowModel(const PlaylistFileManifest::CustomItemInfo& item, PlanContent content,
                                    bool isSelected, bool isMultiSelected, std::optional<int64_t> mergedPosition,
                                    int64_t mergedCount) {
    // An item without a merged position is treated as the first row: index 1, no move up, and a
    // move down if there is more than one row.
    const int64_t p = mergedPosition.value_or(0);
    PlaybookSlideRowModel model;
    model.id = item.id.value_or("");
    model.index = p + 1;
    model.canMoveUp = p > 0;
    model.canMoveDown = p < mergedCount - 1;
    model.kind = item.itemType == "video" ? PlaybookSlideRowModel::Kind::video : PlaybookSlideRowModel::Kind::slide;
    model.title = item.title;
    // An infinite or NaN duration counts as 0 here, so it never reaches the range calculation.
    const auto [start, end] = MediaPlaybackWindow::clampedRange(item.trimStartMs, item.trimEndMs,
                                                                std::isfinite(item.durationSeconds) ? item.durationSeconds : 0);
    model.durationText = PlaylistScreenRules::clockText(end - start);
    using Status = PlaybookSlideRowModel::MediaStatus;
    switch (content) {
    case PlanContent::image:
    case PlanContent::video: model.mediaStatus = Status::present; break;
    case PlanContent::missingMedia: model.mediaStatus = Status::missing; break;
    case PlanContent::noMedia:
        // A slide can do without media, so having none is no fault there, while a video with none
        // shows as missing.
        model.mediaStatus = model.kind == PlaybookSlideRowModel::Kind::video ? Status::missing : Status::notApplicable;
        break;
    }
    model.notesPreview = item.notes;
    model.hasNotes = item.notes && !item.notes->empty();
    model.isSelected = isSelected;
    model.isMultiSelected = isMultiSelected;
    // Joins the media values that the row's other fields don't carry directly, so a change in one
    // of them changes the model and the row redraws. With file a.mp4, no trim start, trim end 5000
    // and 12.5 seconds, a video gives "a.mp4|-1|5000|12.5|video".
    model.revision = item.mediaFilename.value_or("") + "|" + std::to_string(item.trimStartMs.value_or(-1)) + "|" +
                     std::to_string(item.trimEndMs.value_or(-1)) + "|" + shortestDecimal(item.durationSeconds) + "|" +
                     item.itemType;
    return model;
}

std::vector<PlaybookMenuEntry> slideMenu(const PlaylistFileManifest::CustomItemInfo& item,
                                         std::optional<int64_t> mergedPosition, int64_t mergedCount,
                                         std::function<void()> onEdit, std::function<void()> onMoveUp,
                                         std::function<void()> onMoveDown, std::function<void()> onDelete) {
    std::vector<PlaybookMenuEntry> entries;
    entries.push_back({"pencil", item.itemType == "video" ? "Edit Video" : "Edit Slide", false, std::move(onEdit), {}});
    entries.push_back(PlaybookMenuEntry::divider());
    // Positions count from 0: of three rows, position 0 gets only Move Down, 1 gets both, and 2
    // gets only Move Up because 2 < 2 fails.
    if (mergedPosition && *mergedPosition >= 1) entries.push_back({"arrow.up", "Move Up", false, std::move(onMoveUp), {}});
    if (mergedPosition.value_or(0) < mergedCount - 1)
        entries.push_back({"arrow.down", "Move Down", false, std::move(onMoveDown), {}});
    entries.push_back(PlaybookMenuEntry::divider());
    entries.push_back({"trash", "Remove", true, std::move(onDelete), {}});
    return entries;
}

std::vector<PlaybookMenuEntry> clipMenu(const ClipMenu& menu) {
    std::vector<PlaybookMenuEntry> entries;
    entries.push_back({"pencil", "Rename", false, menu.onRename, {}});
    entries.push_back({"note.text", "Edit Notes", false, menu.onEditNotes, {}});
    entries.insert(entries.end(), menu.voiceNoteItems.begin(), menu.voiceNoteItems.end());
    if (menu.compare) entries.push_back({"rectangle.split.2x1", "Compare Side by Side", false, menu.compare, {}});
    PlaybookMenuEntry colors{"paintpalette", "Row Color", false, {}, {}};
    // Each action owns copies of the callback and the hex text, so it doesn't depend on the
    // ClipMenu staying alive. The callback is tested on click because onSetColor may be empty.
    for (const auto& color : PlaylistRowRules::rowColorPalette())
        colors.submenu.push_back({"circle.fill", color.name, false, [set = menu.onSetColor, hex = std::string(color.hex)] {
                                      if (set) set(hex);
                                  }, {}});
    // Clearing is offered only for a coloured row, and passes nullopt instead of a hex value.
    if (menu.currentColorHex) {
        colors.submenu.push_back(PlaybookMenuEntry::divider());
        colors.submenu.push_back({"xmark.circle", "Clear Color", false, [set = menu.onSetColor] {
                                      if (set) set(std::nullopt);
                                  }, {}});
    }
    entries.push_back(std::move(colors));
    entries.push_back({menu.isStarred ? "star.slash" : "star", menu.isStarred ? "Unstar" : "Star", false, menu.onToggleStar, {}});
    entries.push_back(PlaybookMenuEntry::divider());
    if (menu.canMoveUp) entries.push_back({"arrow.up", "Move Up", false, menu.onMoveUp, {}});
    if (menu.canMoveDown) entries.push_back({"arrow.down", "Move Down", false, menu.onMoveDown, {}});
    entries.push_back(PlaybookMenuEntry::divider());
    entries.push_back({"trash", "Remove", true, menu.onRemove, {}});
    return entries;
}

void fillClipMenu(QMenu& shown, const ClipMenu& menu, const std::function<void(QMenu&)>& addVoiceNote) {
    const auto entries = clipMenu(menu);
    // Finds the split by title, so this text must match the one in clipMenu. Titles are
    // untranslated keys at this point, which makes the match independent of the language. If none
    // matched, the whole list would come first and the voice-note additions last.
    auto split = std::ranges::find_if(entries, [](const PlaybookMenuEntry& entry) {
        return std::string_view(entry.title) == "Edit Notes";
    });
    if (split != entries.end()) ++split;
    fillPlaybookMenu(shown, {entries.begin(), split});
    if (addVoiceNote) addVoiceNote(shown);
    fillPlaybookMenu(shown, {split, entries.end()});
}

std::vector<PlaybookMenuEntry> playlistRowMenu(std::function<void()> onRename, std::function<void()> onDuplicate,
                                               std::function<void()> onDelete) {
    return {{"pencil", "Rename", false, std::move(onRename), {}},
            {"doc.on.doc", "Duplicate", false, std::move(onDuplicate), {}},
            PlaybookMenuEntry::divider(),
            {"trash", "Delete", true, std::move(onDelete), {}}};
}

std::string progressStatus(const ClipBatchProgress& progress, bool compact) {
    return compact ? progress.shortLabel() : progress.label();
}

std::string progressPercent(const ClipBatchProgress& progress) {
    // Cutting keeps unfinished work from reading as done: a fraction of 0.999 gives 99.9, shown as
    // 99%.
    const double percent = std::trunc(progress.fraction() * 100);
    // Converting NaN or infinity to an integer is undefined, so those show 0%.
    return std::to_string(std::isfinite(percent) ? static_cast<int64_t>(percent) : 0) + "%";
}

std::string dragPreviewTitle(const std::string& title, bool inSelection, size_t selectedCount) {
    // With three items selected, dragging one of them shows the count, while dragging a fourth,
    // unselected item shows its own title.
    if (inSelection && selectedCount > 1)
        return localized("%lld items", {static_cast<long long>(selectedCount)}).toStdString();
    return title;
}

} // namespace PlaybookRowMenus

} // namespace vantorel
