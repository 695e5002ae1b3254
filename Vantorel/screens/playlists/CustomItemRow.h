#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "screens/playlists/PlaylistRowRules.h"

class QLabel;

namespace vantorel {

class ElidedLabel;
class MetadataBadge;
class ReorderHandle;
class RowHoverControls;
class RowIndexBadge;
class RowNotesButton;
class RowOverflowButton;

// What a slide or video row shows; two models are equal field by field.
struct CustomItemRowModel {
    enum class Kind { slide, video };
    enum class MediaStatus { present, missing, notApplicable };
    std::string id;
    int64_t index = 1;
    bool canMoveUp = false;
    bool canMoveDown = false;
    Kind kind = Kind::slide;
    std::string title;
    std::string durationText;
    MediaStatus mediaStatus = MediaStatus::notApplicable;
    std::optional<std::string> notesPreview;
    bool isSelected = false;
    bool isMultiSelected = false;
    bool hasNotes = false;
    std::string revision; // changes whenever something the row depends on but does not hold does
    bool operator==(const CustomItemRowModel&) const = default;
};

// What the row's gestures do; every one is the caller's.
struct CustomItemRowActions {
    std::function<void()> onSelect;
    std::function<void()> onFocus; // before notes or the menu on an unselected row; none: onSelect
    std::function<void()> onEditNotes;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
    std::vector<PlaylistRowRules::RowMenuItem> overflow;
};

// One slide or video of an item list: reorder handle, index, an optional thumbnail, the kind
// badge and title, duration and media badges, a notes preview, and hover controls. It draws its
// model and calls its actions; a new model that equals the drawn one redraws nothing.
class CustomItemRow final : public QWidget {
    Q_OBJECT
public:
    CustomItemRow(CustomItemRowModel model, CustomItemRowActions actions, QWidget* thumbnail = nullptr,
                  QWidget* parent = nullptr);
    // Takes new values; false when the model equals the drawn one (nothing redrawn).
    bool update(CustomItemRowModel model, CustomItemRowActions actions);
    const CustomItemRowModel& model() const { return model_; }

    // The text shown as the title: the fallback of the kind when the title is empty.
    static QString shownTitle(const CustomItemRowModel& model);
    static QString kindColorHex(CustomItemRowModel::Kind kind);

    bool isHoveringRow() const { return hoveringRow_; }
    bool controlsShown() const;
    ReorderHandle* reorderHandle() const { return handle_; }
    RowIndexBadge* indexBadge() const { return index_; }
    RowNotesButton* notesButton() const { return notes_; }
    RowOverflowButton* overflowButton() const { return overflow_; }
    ElidedLabel* titleLabel() const { return title_; }
    QLabel* notesLine() const { return notesLine_; }
    // The media badge with its text, or none for `notApplicable`.
    MetadataBadge* mediaBadge() const { return mediaBadge_; }
    // Whether the metadata line shows its badges' texts (false: icons only).
    bool metadataShowsText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* thumbnail);
    // Shows the model; the kind badge and the metadata line are built again only with `badges`.
    void refresh(bool badges = true);
    void rebuildBadges();
    void fitMetadata();
    void focusThen(const std::function<void()>& action);
    void syncControls();

    CustomItemRowModel model_;
    CustomItemRowActions actions_;
    bool hoveringRow_ = false;
    ReorderHandle* handle_ = nullptr;
    RowIndexBadge* index_ = nullptr;
    QWidget* kindBadge_ = nullptr;
    ElidedLabel* title_ = nullptr;
    RowHoverControls* controls_ = nullptr;
    RowNotesButton* notes_ = nullptr;
    RowOverflowButton* overflow_ = nullptr;
    QWidget* metadataText_ = nullptr;
    QWidget* metadataIcons_ = nullptr;
    MetadataBadge* mediaBadge_ = nullptr;
    QLabel* notesLine_ = nullptr;
};

} // namespace vantorel
