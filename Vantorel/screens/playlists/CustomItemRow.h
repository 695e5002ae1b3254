#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "screens/playlists/ItemRowFrame.h"

class QLabel;

namespace vantorel {

class ElidedLabel;
class MetadataBadge;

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

// What the row's gestures do: only the shared ones.
struct CustomItemRowActions : ItemRowActions {};

// One slide or video of an item list: reorder handle, index, an optional thumbnail, the kind
// badge and title, duration and media badges, a notes preview, and hover controls. It draws its
// model and calls its actions; a new model that equals the drawn one redraws nothing.
class CustomItemRow final : public ItemRowFrame {
    Q_OBJECT
public:
    CustomItemRow(CustomItemRowModel model, CustomItemRowActions actions, QWidget* thumbnail = nullptr,
                  QWidget* parent = nullptr);
    // Takes new values; false when the model equals the drawn one (nothing redrawn).
    bool update(CustomItemRowModel model, CustomItemRowActions actions);
    const CustomItemRowModel& model() const { return model_; }

    // The text shown as the title: the fallback of the kind when the title is empty.
    static QString shownTitle(const CustomItemRowModel& model);

    // For tests: the row's parts and what they show.
    ElidedLabel* titleLabel() const { return title_; }
    // The media badge with its text, or none for `notApplicable`.
    MetadataBadge* mediaBadge() const { return mediaBadge_; }
    // Whether the metadata line shows its badges' texts (false: icons only).
    bool metadataShowsText() const;
    QLabel* notesLine() const { return notesLine_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const ItemRowActions& rowActions() const override { return actions_; }
    bool rowSelected() const override { return model_.isSelected; }

private:
    void build(QWidget* thumbnail);
    // Shows the model; the kind badge and the metadata line are built again only with `badges`.
    void refresh(bool badges = true);
    void rebuildBadges();
    void fitMetadata();

    CustomItemRowModel model_;
    CustomItemRowActions actions_;
    QWidget* kindBadge_ = nullptr;
    ElidedLabel* title_ = nullptr;
    QWidget* metadataText_ = nullptr;
    QWidget* metadataIcons_ = nullptr;
    MetadataBadge* mediaBadge_ = nullptr;
    QLabel* notesLine_ = nullptr;
};

} // namespace vantorel
