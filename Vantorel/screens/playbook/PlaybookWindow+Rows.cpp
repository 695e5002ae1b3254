/*
 * Turns the entries of `rowsListed_` into the live row widgets of the open playlist's item list.
 * `itemRowWidget` builds a model and a set of actions for one position, then either updates the
 * widget it was handed or returns a new one. `itemRowFits` answers beforehand whether a spare
 * widget is of the right type, and `itemRowHeight` supplies heights without needing the real row.
 * Clips and slides take separate paths through these methods, and the slide path also checks on
 * disk whether the media file is there.
 */
#include "screens/playbook/PlaybookWindow.h"

#include <algorithm>
#include <filesystem>

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "screens/playback/table/TableRules.h"
#include "screens/playbook/PlaybookClipOverlay.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookRowMenus.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playlists/ClipItemRow.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/CustomItemRow.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// A picture slide's thumbnail, the size of the index badge. The file is read each time it is
// drawn, so a replaced picture shows at once; one that cannot be read shows the placeholder.
class PlaybookSlideThumbnail final : public QWidget {
public:
    static constexpr int kSide = 28;

    PlaybookSlideThumbnail(std::filesystem::path url, QWidget* parent = nullptr) : QWidget(parent), url_(std::move(url)) {
        setObjectName(QStringLiteral("slideThumbnail"));
        setFixedSize(kSide, kSide);
        // Clicks pass through to the row underneath, so the picture does not block selecting or
        // dragging.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        painter.setClipPath(clip);
        QImageReader reader(QString::fromStdString(url_.string()));
        // Applies the orientation stored in the file, so a photo taken sideways is drawn upright.
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            // Scaling goes to device pixels and fills the square, so the longer side overhangs and
            // is cropped evenly. At a pixel ratio of 2 the target is 56 by 56: a 1600 by 800
            // picture becomes 112 by 56, and the source square is centred at x 56, taking columns
            // 28 to 84.
            const QImage filled = picture.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                                 Qt::SmoothTransformation);
            QRectF source(QPointF(), QSizeF(size() * devicePixelRatioF()));
            source.moveCenter(QRectF(filled.rect()).center());
            painter.drawImage(QRectF(rect()), filled, source);
            return;
        }
        QColor accent = ThemeManager::shared().colors().accent;
        QColor tint = accent;
        tint.setAlphaF(0.12f);
        painter.fillRect(rect(), tint);
        // The inset of 6 on each side leaves the placeholder symbol 16 of the 28 pixels.
        Symbols::tintedIcon(QStringLiteral("photo.fill"), accent).paint(&painter, rect().adjusted(6, 6, -6, -6));
    }

private:
    std::filesystem::path url_;
};

// The order of the tests matters: an item that names no file is `noMedia`, while one whose file
// cannot be resolved or found is `missingMedia`. With the error code overload a failing disk check
// does not throw, it returns false and so also counts as missing. Any type other than "video" is
// treated as an image.
PlaybookRowMenus::PlanContent planContent(const PlaybookManager& manager, const PlaylistFileManifest::CustomItemInfo& item) {
    using Content = PlaybookRowMenus::PlanContent;
    if (!item.mediaFilename) return Content::noMedia;
    const auto url = manager.mediaURL(item);
    std::error_code error;
    if (!url || !std::filesystem::exists(*url, error)) return Content::missingMedia;
    return item.itemType == "video" ? Content::video : Content::image;
}

// Joins the clip's place, file, times and game into one string that changes when one of them does.
// Clip 3 with file a.mp4, running 1000 to 5000 without trims in game g, gives
// "3|a.mp4|1000|5000|-1|-1|g"; -1 marks a trim that is not set. Title and notes are not part of
// it, so editing those leaves the revision as it was.
std::string clipRevision(const PlaybookItemKind::Clip& entry) {
    const auto& clip = entry.clip;
    return std::to_string(entry.index) + '|' + clip.mediaFilename.value_or("") + '|' + std::to_string(clip.startTimeMs) +
           '|' + std::to_string(clip.endTimeMs) + '|' + std::to_string(clip.trimStartMs.value_or(-1)) + '|' +
           std::to_string(clip.trimEndMs.value_or(-1)) + '|' + clip.gameId;
}

} // namespace

// The result is either `shown`, brought up to date, or a new row made without a parent. When a new
// row is returned, `shown` is not deleted here, so the caller has to compare the pointers.
QWidget* PlaybookWindow::itemRowWidget(int position, QWidget* shown) {
    // A position outside the list hands `shown` back untouched, which may be null.
    if (position < 0 || position >= static_cast<int>(rowsListed_.size())) return shown;
    const PlaybookItemKind& item = rowsListed_[static_cast<size_t>(position)];
    const auto count = static_cast<int64_t>(rowsListed_.size());
    const bool selected = rowShown_ == position;
    const bool picked = rowsPicked_.contains(position);
    // The pointer turns null when the content is destroyed, so an action that fires after that
    // does nothing.
    QPointer<PlaybookContent> content(content_.get());
    // A row's actions go by the item's place now: a row is brought up to date whenever it moves.
    const auto onSelect = [content, position] {
        // The modifier keys are read at the moment of the click. The item opens only if
        // `handleRowClick` returns true; otherwise the click is finished there.
        if (content && content->handleRowClick(position, PlaybookContent::clickMode(QGuiApplication::keyboardModifiers())))
            content->selectItem(position, true);
    };
    const auto onMoveUp = [content, position] { if (content) content->moveItem(position, -1); };
    const auto onMoveDown = [content, position] { if (content) content->moveItem(position, 1); };
    const auto onPlay = [content, position] { if (content) content->selectItem(position, true); };

    if (const auto* entry = std::get_if<PlaybookItemKind::Clip>(&item.row)) {
        const auto& clip = entry->clip;
        // `position` is the place in `rowsListed_`, while `index` is the number the entry carries
        // and forms its ID together with the kind. Playing and moving go by position; focus,
        // title, notes, star and removal go by index. The two must not be swapped.
        const auto index = static_cast<int64_t>(entry->index);
        ClipRowModel model;
        model.id = clip.id.value_or("clip-" + std::to_string(entry->index));
        model.index = position + 1;
        model.canMoveUp = position > 0;
        model.canMoveDown = position < count - 1;
        model.title = clip.title;
        // Each trim replaces its end of the clip on the same time scale. A clip from 10000 to
        // 25000 with a trim start of 12000 and no trim end lasts 13000 ms, so 13.0 seconds are
        // formatted.
        model.durationText = clockText(
            static_cast<double>(clip.trimEndMs.value_or(clip.endTimeMs) - clip.trimStartMs.value_or(clip.startTimeMs)) / 1000.0);
        model.notes = clip.notes;
        model.rowColorHex = clip.colorLabel;
        // The badge needs both a category and a number; with either one absent the row gets none.
        if (clip.facts && clip.facts->momentCategory && clip.facts->momentNumber)
            model.categoryBadge = ClipRowModel::NumberBadge{
                *clip.facts->momentCategory + ' ' + std::to_string(*clip.facts->momentNumber),
                clip.facts->momentColorHex.value_or("2979ff")};
        if (const auto badge = PlaybookClipOverlay::gameBadge(clip, entry_.manager().currentClips.get()))
            model.gameBadge = ClipRowModel::GameBadge{badge->icon, badge->text};
        model.isUnavailable = !clip.mediaFilename.has_value();
        model.hasVoiceNote = clip.voiceNote.has_value();
        model.isStarred = clip.facts && clip.facts->isStarred.value_or(false);
        model.isSelected = selected;
        model.isMultiSelected = picked;
        model.revision = clipRevision(*entry);
        model.isEditingTitle = content_->editingTitleRow() == index;
        ClipRowActions actions;
        actions.onSelect = onSelect;
        actions.onFocus = [content, index] { if (content) content->focusItem({PlaybookItemID::Kind::clip, index}); };
        actions.onEditTitle = [content, index] { if (content) content->pauseAndEditTitle(index); };
        actions.onMoveUp = onMoveUp;
        actions.onMoveDown = onMoveDown;
        actions.onEditNotes = [content, index] { if (content) content->openClipNotes(index); };
        actions.onToggleStar = [content, index] { if (content) content->toggleClipStar(index); };
        // Renaming from the menu leaves a playing clip playing.
        actions.overflow = PlaylistRowRules::standardItems(
            onPlay, [content, index] { if (content) content->beginTitleEdit(index); },
            [content, index] { if (content) content->askToRemoveClip(index); });
        // The title field comes with the first edit of a row and stays with it, hidden between edits.
        auto* row = dynamic_cast<ClipItemRow*>(shown);
        // The cast gives null for no widget or for a slide's row, and a new row is built then. A
        // clip row is also replaced when its title is to be edited but it was built without a
        // title field.
        if (row && (!model.isEditingTitle || row->titleEditor())) {
            // A field left from an earlier edit has to pick up the text of the current one. It
            // reads `editingTitleText` through its binding, to which it also writes.
            if (auto* field = qobject_cast<InlineTitleField*>(row->titleEditor()); field && model.isEditingTitle)
                field->reload();
            row->update(std::move(model), std::move(actions));
            return row;
        }
        InlineTitleField* field = nullptr;
        if (model.isEditingTitle) {
            // The text lives in the content rather than in the row, so it is still there when the
            // row is updated or rebuilt during the edit.
            field = new InlineTitleField({"Title", QFont::DemiBold,
                                          Binding<std::string>{[content] { return content ? content->editingTitleText : std::string(); },
                                                               [content](std::string text) {
                                                                   if (content) content->editingTitleText = std::move(text);
                                                               }},
                                          [content] { if (content) content->commitTitleEdit(); },
                                          [content] { if (content) content->cancelTitleEdit(); }});
            field->setObjectName(QStringLiteral("clipTitleField"));
        }
        return new ClipItemRow(std::move(model), std::move(actions), field);
    }

    // `std::get` throws for anything but a slide, so a further kind of row would need its own
    // branch before this line.
    const auto& custom = std::get<PlaybookItemKind::Custom>(item.row);
    const auto index = static_cast<int64_t>(custom.index);
    // The disk is checked on every call, so a file that vanished shows up at the row's next
    // refresh.
    const auto plan = planContent(entry_.manager(), custom.item);
    CustomItemRowModel model = PlaybookRowMenus::slideRowModel(custom.item, plan, selected, picked, position, count);
    CustomItemRowActions actions;
    actions.onSelect = onSelect;
    actions.onFocus = [content, index] { if (content) content->focusItem({PlaybookItemID::Kind::custom, index}); };
    actions.onEditNotes = [content, index] { if (content) content->editSlide(index); };
    actions.onMoveUp = onMoveUp;
    actions.onMoveDown = onMoveDown;
    // A slide that is not a playable video passes an empty function in place of the play action.
    // The edit entry reuses the notes action, so both open the slide editor.
    actions.overflow = PlaylistRowRules::standardItems(content_->isPlayableVideo(custom.item) ? std::function<void()>(onPlay) : nullptr,
                                                       actions.onEditNotes,
                                                       [content, index] { if (content) content->askToRemoveCustomItem(index); });
    // A new picture needs a new thumbnail, which only a new row takes; so does a picture file that
    // went away or came back.
    auto* row = dynamic_cast<CustomItemRow*>(shown);
    // Looks at direct children only; a thumbnail nested deeper in the row would not be found.
    const auto hasThumbnail = [](const QWidget& made) {
        return std::ranges::any_of(made.children(), [](QObject* part) { return dynamic_cast<PlaybookSlideThumbnail*>(part); });
    };
    // If a picture file was deleted, the plan is `missingMedia` while the old row still has a
    // thumbnail: true differs from false, and a new row without one is built.
    if (row && row->model().revision == model.revision &&
        hasThumbnail(*row) == (plan == PlaybookRowMenus::PlanContent::image)) {
        row->update(std::move(model), std::move(actions));
        return row;
    }
    QWidget* thumbnail = nullptr;
    // The plan is `image` only after `mediaURL` gave a path for this item, which is why the result
    // is dereferenced directly.
    if (plan == PlaybookRowMenus::PlanContent::image)
        thumbnail = new PlaybookSlideThumbnail(*entry_.manager().mediaURL(custom.item));
    return new CustomItemRow(std::move(model), std::move(actions), thumbnail);
}

// Compares the widget type alone. `itemRowWidget` may still build a new row for a spare that fits,
// for example when a slide's picture differs.
bool PlaybookWindow::itemRowFits(int position, const QWidget& spare) const {
    if (position < 0 || position >= static_cast<int>(rowsListed_.size())) return false;
    if (std::holds_alternative<PlaybookItemKind::Clip>(rowsListed_[static_cast<size_t>(position)].row))
        return dynamic_cast<const ClipItemRow*>(&spare);
    return dynamic_cast<const CustomItemRow*>(&spare);
}

int PlaybookWindow::itemRowHeight(const PlaybookItemKind& item) {
    // Rows of one form are equally high: each form is measured once, on a row built for it.
    const auto* clip = std::get_if<PlaybookItemKind::Clip>(&item.row);
    const auto* custom = std::get_if<PlaybookItemKind::Custom>(&item.row);
    // Exactly one of the two pointers is set, and the condition keeps `custom` from being read for
    // a clip. Empty notes count as no notes.
    const bool notes = clip ? !clip->clip.notes.empty() : custom->item.notes && !custom->item.notes->empty();
    // There are four possible keys: "clip", "clip+notes", "custom" and "custom+notes". Anything
    // else that alters a row's height would have to become part of the key.
    const std::string form = std::string(clip ? "clip" : "custom") + (notes ? "+notes" : "");
    if (const auto known = rowHeights_.find(form); known != rowHeights_.end()) return known->second;
    int height = 0;
    if (clip) {
        ClipRowModel model;
        model.title = "Clip";
        model.durationText = "0:00";
        model.notes = notes ? "Notes" : "";
        // The sample row is a temporary that is never shown; it exists just long enough to be
        // asked for its size hint.
        height = ClipItemRow(model, {}).sizeHint().height();
    } else {
        CustomItemRowModel model;
        model.durationText = "0:00";
        // A slide's notes take up to two lines: measured at two, so longer notes never cover the badges.
        if (notes) model.notesPreview = "Notes\nNotes";
        height = CustomItemRow(model, {}).sizeHint().height();
    }
    // Rows are at least 40 high, and the raised value is the one stored: a hint of 36 is kept as
    // 40.
    return rowHeights_[form] = std::max(height, 40);
}

} // namespace vantorel
