#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include "engines/annotation/DrawingPlace.h"
#include "state/AnnotationClipFocus.h"

class QLabel;
class QToolButton;

namespace vantorel {

class AnnotationCanvas;
class AnnotationManager;
class DrawingLayerPlacement;
class NavigationState;
class ProjectContext;
class VideoPlayerView;

// The rules of the separate annotation window.
namespace AnnotationWindowRules {
// The window's size on a screen's visible area: at most 1400 × 900, at most 80 % × 85 %.
QSize windowSize(QSize visible);
// Whether the clip loop moves the player back to the clip's start now (times in ms; the item
// length none or 0 when unknown). The end of footage is left to the end-of-item handler.
bool loopsBack(int64_t startMs, int64_t endMs, double currentMs, std::optional<double> itemLengthMs);
// Whether the end of the item restarts the clip (the clip runs to the footage's end).
bool restartsAtItemEnd(int64_t startMs, int64_t endMs, std::optional<double> itemLengthMs);
QString title(const std::optional<AnnotationClipFocus>& focus);
} // namespace AnnotationWindowRules

// What fills the annotation window: the project window's active angle with the drawing surface
// over it, the compact toolbar at the right edge, a header naming the game or clip, and the
// transport. Drawings land on the game shown (the focus's), and only once it is loaded.
class AnnotationWindowContent : public QWidget {
    Q_OBJECT
public:
    AnnotationWindowContent(ProjectContext& context, NavigationState& navigation,
                            std::optional<AnnotationClipFocus> focus, QWidget* parent = nullptr);

    AnnotationCanvas* canvas() const { return canvas_; }
    const std::optional<AnnotationClipFocus>& focus() const { return focus_; }
    AnnotationSurface surface() const;
    void loopTick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();

    ProjectContext& context_;
    NavigationState& navigation_;
    AnnotationManager& manager_;
    std::optional<AnnotationClipFocus> focus_;
    VideoPlayerView* picture_ = nullptr;
    DrawingLayerPlacement* placement_ = nullptr;
    AnnotationCanvas* canvas_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* time_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QWidget* controls_ = nullptr;
    QTimer loop_;
};

// Keeps at most one annotation window in the application: opening the same project and focus
// again brings it forward, anything else replaces it. Closing saves the window's drawings.
class AnnotationWindowController : public QObject {
    Q_OBJECT
public:
    static AnnotationWindowController& shared();
    QWidget* openWindow(ProjectContext& context, NavigationState& navigation, int64_t timestampMs,
                        std::optional<AnnotationClipFocus> focus);
    QWidget* window() const { return window_; }
    void closeWindow();

private:
    void closed();

    QPointer<QWidget> window_;
    QPointer<ProjectContext> context_;
    std::optional<AnnotationClipFocus> focus_;
};

} // namespace vantorel
