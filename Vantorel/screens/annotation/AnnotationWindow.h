#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include "engines/annotation/AnnotationClipFocus.h"
#include "engines/annotation/DrawingPlace.h"

class QLabel;
class QToolButton;

namespace vantorel {

class AnnotationCanvas;
class AnnotationFocusHeader;
class AnnotationHoldRuntime;
class MagnifierFrameSampler;
class AnnotationManager;
class DrawingLayerPlacement;
class NavigationState;
class ProjectContext;
class SyncedVideoPlayerManager;
struct RoutedKey;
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

// The range the controls span: the clip's, else the whole footage.
struct ClipRange {
    int64_t startMs = 0;
    int64_t endMs = 0;
};
ClipRange clipRange(const std::optional<AnnotationClipFocus>& focus, double durationSeconds);
// "00:03 / 00:12": time into the clip and its length, or into the game and its length.
std::string timeLabel(double currentSeconds, const std::optional<AnnotationClipFocus>& focus, double durationSeconds);
// The five-second steps, never past the clip's bounds (seconds).
double backTarget(double currentSeconds, int64_t clipStartMs);
double forwardTarget(double currentSeconds, int64_t clipEndMs);
// Where a scrubber click at a fraction of its width seeks (seconds); none for an empty range.
std::optional<double> scrubSeconds(double fraction, const ClipRange& range);
// The knob's place, 0…1.
double scrubProgress(double currentSeconds, const ClipRange& range);
} // namespace AnnotationWindowRules

// What fills the annotation window: the project window's active angle with the drawing surface
// over it, the compact toolbar at the right edge, a header naming the game or clip, and the
// transport. Drawings land on the game shown (the focus's), and only once it is loaded.
class AnnotationWindowContent : public QWidget {
    Q_OBJECT
public:
    AnnotationWindowContent(ProjectContext& context, NavigationState& navigation,
                            std::optional<AnnotationClipFocus> focus, std::function<void()> onOpenFullSuite,
                            QWidget* parent = nullptr);
    ~AnnotationWindowContent() override;

    AnnotationCanvas* canvas() const { return canvas_; }
    AnnotationFocusHeader* header() const { return header_; }
    VideoPlayerView* picture() const { return picture_; }
    AnnotationHoldRuntime& holdRuntime() { return *holdRuntime_; }
    const std::optional<AnnotationClipFocus>& focus() const { return focus_; }
    AnnotationSurface surface() const;
    QString timeText() const;
    bool controlsShown() const { return showPlaybackControls_; } // for tests
    void setControlsShown(bool shown);
    void loopTick();
    void itemEnded();
    // A click on the scrubber at a fraction of its width.
    void scrubTo(double fraction);
    void stepBack();
    void stepForward();
    // The window's own keys: drawing and transport, undo and redo of this window's drawings.
    bool handleKey(const RoutedKey& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void placeStage();

    ProjectContext& context_;
    NavigationState& navigation_;
    AnnotationManager& manager_;
    std::optional<AnnotationClipFocus> focus_;
    std::function<void()> onOpenFullSuite_;
    QWidget* stage_ = nullptr;
    VideoPlayerView* picture_ = nullptr;
    DrawingLayerPlacement* placement_ = nullptr;
    AnnotationCanvas* canvas_ = nullptr;
    QWidget* toolbar_ = nullptr;
    AnnotationFocusHeader* header_ = nullptr;
    QLabel* time_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QWidget* scrubber_ = nullptr;
    QWidget* controls_ = nullptr;
    QToolButton* show_ = nullptr;
    bool showPlaybackControls_ = true;
    bool contextGone_ = false;
    QTimer loop_;
    QMetaObject::Connection endOfItem_;
    // Freeze-frame holds at drawings, the window's own (its canvas, pill and driver share it).
    AnnotationHoldRuntime* holdRuntime_ = nullptr;
    MagnifierFrameSampler* sampler_ = nullptr;
    QWidget* pill_ = nullptr;
};

// Keeps at most one annotation window in the application: opening the same project and focus
// again brings it forward, anything else replaces it. Closing pauses, saves the drawings and
// drops clicks left pending in it.
class AnnotationWindowController : public QObject {
    Q_OBJECT
public:
    static AnnotationWindowController& shared();
    // Opens at the focus's start, else at `timestampMs`. `onOpenFullSuite` closes the window first.
    QWidget* openWindow(ProjectContext& context, NavigationState& navigation, int64_t timestampMs,
                        std::optional<AnnotationClipFocus> focus, std::function<void()> onOpenFullSuite = {});
    QWidget* window() const { return window_; }
    AnnotationWindowContent* content() const { return content_; }
    bool isWindowOpen() const { return isWindowOpen_; } // for tests
    void closeWindow();

signals:
    void windowOpenChanged(bool open);

private:
    void windowDidClose(QWidget* window, ProjectContext* owner);

    QPointer<QWidget> window_;
    QPointer<AnnotationWindowContent> content_;
    QPointer<ProjectContext> owner_;
    std::optional<AnnotationClipFocus> openFocus_;
    bool isWindowOpen_ = false;
};

} // namespace vantorel
