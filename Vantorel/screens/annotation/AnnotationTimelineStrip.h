#pragma once

#include <functional>
#include <optional>

#include <QScrollArea>
#include <QWidget>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingPlace.h"
#include "screens/annotation/AnnotationTimeMapping.h"
#include "ui/Binding.h"

class QLabel;
class QToolButton;
class QCheckBox;

namespace vantorel {

class AnnotationTimelineStrip;
class DockButton;
class PanelResizeHandle;

// The ruler, the rows of the surface's drawings with their bars and keyframes, and the playhead,
// painted in one pass so hundreds of rows cost one repaint.
class AnnotationTimelineBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 150;
    static constexpr int kRulerHeight = 18;
    static constexpr int kRowHeight = 30;

    AnnotationTimelineBody(AnnotationTimelineStrip& strip, QWidget* parent = nullptr);
    AnnotationTimeMapping mapping() const;
    std::vector<AnnotationPtr> rows() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowAt(QPointF at) const;
    bool onPreviewButton(QPointF at) const;

    AnnotationTimelineStrip& strip_;
    // The drag in progress on one row's bar.
    std::optional<std::string> dragId_;
    TimelineBarDrag drag_;
    TimelineBarDrag::Origin origin_;
    QPointF pressAt_;
    bool dragging_ = false;
    bool editOpen_ = false;
};

// The annotation timeline under the video: one row per drawing of the surface over the clip's
// time, with the controls that act on time (animate, record, pin, remove, end here, run until
// ended, zoom).
class AnnotationTimelineStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCollapsedHeight = 28;
    static constexpr double kMinExpandedHeight = 96;
    static constexpr double kMaxExpandedHeight = 460;

    AnnotationTimelineStrip(AnnotationManager& manager, QWidget* parent = nullptr);

    AnnotationManager& manager() const { return manager_; }
    void setSurface(AnnotationSurface surface);
    const AnnotationSurface& surface() const { return surface_; }
    void setClip(double clipDurationMs, double frameMs);
    double clipDurationMs() const { return clipDurationMs_; }
    double frameMs() const { return frameMs_; }
    // The player's time; the ruler, window and playhead follow it.
    void setNowMs(double ms);
    double nowMs() const { return nowMs_; }
    std::optional<double> zoomedVisibleMs() const { return zoomedVisibleMs_; }
    void zoomIn();
    void zoomOut();
    QString spanLabel() const;
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    // The expanded height, kept by the host; the handle over the header drags it.
    void bindHeight(Binding<double> height);
    // While popped out the strip fills its window: no fixed height, no handle, square corners.
    void setPoppedOut(bool poppedOut);
    bool isPoppedOut() const { return poppedOut_; } // for tests
    // Shows the dock button in the header; pressing it calls `toggle`.
    void setDockAction(std::function<void()> toggle);
    DockButton* dockButton() const { return dock_; }
    PanelResizeHandle* resizeHandle() const { return resize_; }
    AnnotationTimelineBody* body() const { return body_; }

    std::function<void(double ms)> onSeek;
    // When given, each row offers to play from just before its drawing.
    std::function<void(double ms)> onPreview;
    std::function<void()> onArmRecording;
    // Shows the control that plays straight through every pause, bound to `get` and `set`.
    void setPlayStraightThrough(std::function<bool()> get, std::function<void(bool)> set);
    // Called when the expand control (or setExpanded) changes the state.
    std::function<void(bool expanded)> onExpandedChanged;

private:
    void refresh();
    void applyFrame();

    AnnotationManager& manager_;
    AnnotationSurface surface_;
    double clipDurationMs_ = 0;
    double frameMs_ = 0;
    double nowMs_ = 0;
    std::optional<double> zoomedVisibleMs_;
    bool expanded_ = true;
    bool poppedOut_ = false;
    Binding<double> height_;
    double ownHeight_ = 210; // the height while no host binds one
    PanelResizeHandle* resize_ = nullptr;
    DockButton* dock_ = nullptr;
    std::function<void()> toggleDock_;
    QWidget* divider_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    AnnotationTimelineBody* body_ = nullptr;
    QToolButton* expand_ = nullptr;
    QCheckBox* animate_ = nullptr;
    QToolButton* record_ = nullptr;
    QToolButton* pin_ = nullptr;
    QToolButton* removePoint_ = nullptr;
    QWidget* straightThroughDivider_ = nullptr;
    QToolButton* straightThrough_ = nullptr;
    std::function<bool()> straightThroughOn_;
    std::function<void(bool)> setStraightThrough_;
    QToolButton* endHere_ = nullptr;
    QToolButton* runUntilEnded_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QLabel* span_ = nullptr;
};

} // namespace vantorel
