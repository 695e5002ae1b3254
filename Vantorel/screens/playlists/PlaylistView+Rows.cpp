// The item list's rows as live widgets: a clip entry as the shared clip row, a slide or video as
// the custom-item row, each built from the stored row and calling back into the screen by the
// row's id (a row's place can change between a refresh and a click).
#include "screens/playlists/PlaylistView.h"

#include <memory>

#include <QGuiApplication>
#include <QHBoxLayout>

#include "engines/playlist/PlaylistManager.h"
#include "records/MomentLanes.h"
#include "screens/playlists/ClipItemRow.h"
#include "screens/playlists/PlaylistCustomItemRow.h"
#include "screens/playlists/PlaylistItemList.h"
#include "state/PlaylistSession.h"

namespace vantorel {

namespace {

// The clip row, 10 points in from both sides with a little air between rows.
class PlaylistClipRowWithDetails final : public QWidget {
public:
    // The inner row is a child of this widget, so Qt deletes it along with the wrapper and row_
    // needs no cleanup.
    PlaylistClipRowWithDetails(ClipRowModel model, ClipRowActions actions, QWidget* parent = nullptr)
        : QWidget(parent) {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 2, 10, 2);
        row_ = new ClipItemRow(std::move(model), std::move(actions), nullptr, this);
        line->addWidget(row_);
    }
    ClipItemRow* row() const { return row_; }

private:
    ClipItemRow* row_;
};

// Whether the entry's row shows a notes line: its resolved notes are not empty, found without
// copying them (every row is asked whenever the rows change).
bool hasNotesLine(const PlaylistClipWithMetadata& entry) {
    // An override decides even when it is empty: with clip notes "Press" and an override of "",
    // the row has no notes line. Without one the clip's notes come first, then the moment's.
    if (entry.override && entry.override->notesOverride) return !entry.override->notesOverride->empty();
    if (!entry.clip.notes.empty()) return true;
    return entry.moment && entry.moment->notes && !entry.moment->notes->empty();
}

} // namespace

// The index counts from 1. With a total of 3, row 1 can't move up and row 3 can't move down.
ClipRowModel PlaylistView::clipRowModel(const PlaylistClipWithMetadata& entry, int64_t index, int64_t total,
                                        bool isSelected, bool isMultiSelected) const {
    ClipRowModel m;
    m.id = entry.clip.id;
    m.index = index;
    m.canMoveUp = index > 1;
    m.canMoveDown = index < total;
    m.title = entry.displayTitle();
    m.durationText = PlaylistScreenRules::clockText(entry.effectiveDurationMs());
    m.notes = entry.resolvedNotes();
    if (entry.override) m.rowColorHex = entry.override->rowColorHex;
    if (entry.moment) {
        // The number badge appears only if the clip's moment has an entry in this table. A moment
        // without a colour gets the default one.
        const auto& numbers = manager_.originalMomentNumbers.get();
        if (const auto n = numbers.find(entry.moment->id); n != numbers.end())
            m.categoryBadge = ClipRowModel::NumberBadge{MomentNumbering::label(entry.moment->momentCategory, n->second),
                                                        entry.moment->color.value_or("2979ff")};
    }
    // Naming the game helps only when there are several to tell apart, so with one loaded game the
    // badge is left out.
    if (const auto& games = manager_.gamesById.get(); games.size() > 1)
        if (const auto game = games.find(entry.clip.gameId); game != games.end())
            m.gameBadge = ClipRowModel::GameBadge{"sportscourt", game->second.displayName()};
    m.hasVoiceNote = entry.override && entry.override->voiceNote.has_value();
    m.isStarred = entry.clip.isStarred;
    m.isSelected = isSelected;
    m.isMultiSelected = isMultiSelected;
    // Built from both trim edges, because the duration alone can hide a change: moving 1000–5000
    // to 2000–6000 still lasts 4 s, but the text goes from "1000|5000" to "2000|6000".
    m.revision = std::to_string(entry.effectiveStartMs()) + "|" + std::to_string(entry.effectiveEndMs());
    return m;
}

// Searches the current rows from the top, and returns nothing if the row has been removed since
// the caller got its id.
std::optional<int64_t> PlaylistView::rowOfId(const std::string& rowId) const {
    const auto& rows = currentRows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].id() == rowId) return static_cast<int64_t>(r);
    return std::nullopt;
}

void PlaylistView::moveRowBy(const std::string& rowId, int64_t offset) {
    const auto row = rowOfId(rowId);
    if (!row) return;
    focusRow(*row);
    // At either end of the list there is no neighbour, so the row is focused but stays in place.
    if (const auto neighbour = orderedItem(*row + offset)) items_->reorderItem(rowId, neighbour->id());
}

// Reuses shown when it is already the right kind of row and builds a new, parentless widget
// otherwise. The argument may be null, since the dynamic_cast then simply fails. A row out of
// range hands shown back untouched.
QWidget* PlaylistView::itemRowWidget(int row, QWidget* shown) {
    const auto& items = itemModel_->items();
    if (row < 0 || row >= static_cast<int>(items.size())) return shown;
    const PlaylistItemKind& item = items[static_cast<size_t>(row)];
    const std::string rowId = item.id();
    const auto total = static_cast<int64_t>(items.size());
    const bool selected = itemModel_->index(row).data(PlaylistItemListModel::selectedRole).toBool();
    const bool multi = session_.multiSelectedItemIds->contains(rowId);
    QPointer<PlaylistView> self(this);
    // Wraps an action so that the row's place is looked up from its id at the moment of the click.
    // If the row has gone by then, nothing happens.
    const auto onRow = [self, rowId](auto action) {
        return [self, rowId, action] {
            if (!self) return;
            if (const auto at = self->rowOfId(rowId)) action(*self, *at);
        };
    };
    // The modifier keys are read at the click too, so they decide that click's mode and not the
    // state when the row was built.
    const auto onSelect = onRow([](PlaylistView& view, int64_t at) {
        view.items_->handleItemClick(at, itemClickMode(QGuiApplication::keyboardModifiers()));
    });
    const auto onFocus = onRow([](PlaylistView& view, int64_t at) { view.focusRow(at); });
    const auto onPlay = onRow([](PlaylistView& view, int64_t at) { view.showRow(at, true); });
    const auto onMoveUp = [self, rowId] { if (self) self->moveRowBy(rowId, -1); };
    const auto onMoveDown = [self, rowId] { if (self) self->moveRowBy(rowId, 1); };

    if (const auto* clip = item.clipRow()) {
        const PlaylistClipWithMetadata entry = *clip;
        ClipRowActions actions;
        actions.onSelect = onSelect;
        actions.onFocus = onFocus;
        actions.onPlay = onPlay;
        actions.onEditTitle = [self, entry] { if (self) self->items_->renameClips({entry}); };
        actions.onMoveUp = onMoveUp;
        actions.onMoveDown = onMoveDown;
        actions.onEditNotes = [self, entry] { if (self) self->items_->editNotes(entry); };
        actions.onToggleStar = [self, id = entry.clip.id] { if (self) self->items_->toggleStar(id); };
        actions.overflow = PlaylistRowRules::standardItems(
            onPlay, actions.onEditTitle, onRow([](PlaylistView& view, int64_t at) { view.items_->requestClipRemoval(at); }));
        ClipRowModel model = clipRowModel(entry, row + 1, total, selected, multi);
        // An existing row gets new actions as well as a new model, because its old ones still
        // carry the id and copies of the entry it showed before.
        if (auto* existing = dynamic_cast<PlaylistClipRowWithDetails*>(shown)) {
            existing->row()->update(std::move(model), std::move(actions));
            return existing;
        }
        return new PlaylistClipRowWithDetails(std::move(model), std::move(actions));
    }
    // An item that is not a clip row is taken to be a custom item, so the pointer is used without
    // a check.
    const PlaylistCustomItem custom = *item.customItem();
    PlaylistCustomItemRow::Fields fields;
    fields.item = custom;
    fields.index = row + 1;
    fields.totalCount = total;
    fields.isSelected = selected;
    fields.isMultiSelected = multi;
    fields.onSelect = onSelect;
    fields.onFocus = onFocus;
    fields.onEdit = [self, custom] { if (self) self->editCustomItem(custom); };
    fields.onDelete = [self, custom] { if (self) self->items_->requestCustomItemRemoval(custom); };
    fields.onMoveUp = onMoveUp;
    fields.onMoveDown = onMoveDown;
    // Items without video media keep an empty onPlay.
    if (PlaylistCustomItemRow::hasVideoMedia(custom)) fields.onPlay = onPlay;
    if (auto* existing = dynamic_cast<PlaylistCustomItemRow*>(shown)) {
        existing->update(std::move(fields));
        return existing;
    }
    return new PlaylistCustomItemRow(std::move(fields));
}

// Tells whether itemRowWidget could reuse the spare widget for this row. The type tests here must
// match the casts there, or a widget reported as fitting would be replaced by a new one.
bool PlaylistView::itemRowFits(int row, const QWidget& spare) const {
    const auto& items = itemModel_->items();
    if (row < 0 || row >= static_cast<int>(items.size())) return false;
    if (items[static_cast<size_t>(row)].clipRow()) return dynamic_cast<const PlaylistClipRowWithDetails*>(&spare);
    return dynamic_cast<const PlaylistCustomItemRow*>(&spare);
}

int PlaylistView::itemRowHeight(int row) {
    const auto& items = itemModel_->items();
    if (row < 0 || row >= static_cast<int>(items.size())) return 0;
    const PlaylistItemKind& item = items[static_cast<size_t>(row)];
    // Clip rows differ only by their notes line, slide and video rows not at all: each form is
    // measured once.
    const auto* clip = item.clipRow();
    // 0 is a clip without notes, 1 a clip with notes, and 2 a slide or video. The number is also
    // the index into rowHeights_.
    const int kind = clip ? (hasNotesLine(*clip) ? 1 : 0) : 2;
    int& height = rowHeights_[static_cast<size_t>(kind)];
    // Zero or less means not measured yet. Once filled, the height is returned without building a
    // widget.
    if (height > 0) return height;
    std::unique_ptr<QWidget> stamp;
    if (kind < 2) {
        ClipRowModel model;
        model.title = "Stamp";
        model.durationText = "0:10";
        // Any text will do, as long as it makes the notes line appear and count towards the
        // height.
        if (kind == 1) model.notes = "Notes";
        stamp = std::make_unique<PlaylistClipRowWithDetails>(model, ClipRowActions{});
    } else {
        PlaylistCustomItemRow::Fields fields;
        fields.item.title = "Stamp";
        stamp = std::make_unique<PlaylistCustomItemRow>(fields);
    }
    stamp->setAttribute(Qt::WA_DontShowOnScreen);
    stamp->resize(320, 10);
    // The style has to be applied before the size hints are read, because fonts and padding from
    // it affect the height. The stamp is marked to stay off screen and is destroyed on return.
    stamp->ensurePolished();
    height = std::max(stamp->sizeHint().height(), stamp->minimumSizeHint().height());
    return height;
}

} // namespace vantorel
