#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "records/OverlayConfig.h"
#include "records/PlaylistCustomItem.h"
#include "screens/presentation/SlideStageView.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace vantorel {

class LaserPointerOverlayView;
class LaserPointerState;

// A custom item's notes as a white-on-dark bubble at the bottom left of the space it is given;
// the same bubble stands over a slide or video on the audience display.
class CustomItemNotesOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit CustomItemNotesOverlay(const QString& notes, QWidget* parent = nullptr);

    // Notes show when they are set and not empty (spaces count) and the overlay shows "notes".
    static bool shows(const std::optional<std::string>& notes, const OverlayConfig& config);
    QLabel* bubble() const { return bubble_; }

private:
    QLabel* bubble_ = nullptr;
};

// The stage of a slide or video: the picture, the notes bubble and the header row in a column,
// and the presenter's laser over all of it. It keeps no state: the screen builds it anew.
class CustomItemStage final : public QWidget {
    Q_OBJECT
public:
    // Puts the laser into the layer that lies over the stage (a reader of the video's stage that
    // keeps its paused flag current); none lays the laser itself over the stage.
    using LaserLayer = std::function<QWidget*(LaserPointerOverlayView* laser, QWidget* parent)>;

    CustomItemStage(const PlaylistCustomItem& item, const OverlayConfig& overlay, SlideStageView::VideoContent video,
                    LaserPointerState* laser, LaserLayer layer = nullptr, QWidget* parent = nullptr);

    static QWidget* badge(PlaylistItemType kind, QWidget* parent);
    static QWidget* durationChip(const PlaylistCustomItem& item, QWidget* parent);
    static QWidget* header(const PlaylistCustomItem& item, QWidget* parent);

    SlideStageView* picture() const { return picture_; }
    CustomItemNotesOverlay* notes() const { return notes_; } // null without a bubble
    LaserPointerOverlayView* laser() const { return laser_; }
    PlaylistItemType kind() const { return kind_; }
    // A slide is always still; a video only while its stage does not play.
    void setVideoPlaying(bool playing);
    // A paused laser takes the pointer; otherwise clicks go through it and its layer to the picture.
    void setLaserPaused(bool paused);
    // The item bar's "Edit Slide" / "Edit Video" button, which opens the item's editor.
    void setOnEdit(std::function<void()> onEdit);
    // The bar naming the item over its picture, shown unless the item is named elsewhere.
    void setItemBarShown(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlaylistItemType kind_;
    QWidget* itemBarWidget_ = nullptr;
    QHBoxLayout* itemBar_ = nullptr;
    QAbstractButton* edit_ = nullptr;
    SlideStageView* picture_ = nullptr;
    CustomItemNotesOverlay* notes_ = nullptr;
    LaserPointerOverlayView* laser_ = nullptr;
    QWidget* laserLayer_ = nullptr;
};

} // namespace vantorel
