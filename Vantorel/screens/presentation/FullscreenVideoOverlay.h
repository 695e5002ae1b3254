#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "screens/presentation/PresentationSession.h"

class QToolButton;
class QHBoxLayout;

namespace vantorel {

class ExternalDisplayController;
class MediaPlayer;

// "1:15" for 75.9 s: whole minutes and two-digit seconds; "0:00" for a value that is not finite.
QString presentationTimeText(double seconds);
// How full a progress track is: `value` / `total` within 0...1, 0 without a usable total.
double presentationTrackFraction(double value, double total);

// Fills `widget` with black at `opacity` in a rounded rectangle: the audience controls' backing.
void paintRoundedShade(QWidget& widget, double opacity, double radius);

// The thin progress rail of the audience controls: a faint full-width rail and a white fill.
// Presses and drags on it are handed to `onDrag` (x in the strip, its width) and `onRelease`.
class PresentationTrack final : public QWidget {
    Q_OBJECT
public:
    explicit PresentationTrack(QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    std::function<void(double x, double width)> onDrag;
    std::function<void()> onRelease;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double fraction_ = 0;
};

// The item counter of the audience controls; hidden while the presentation has no counter text.
class PresentationCounterLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PresentationCounterLabel(ExternalDisplayController& display, QWidget* parent = nullptr);

private:
    void refresh();
    ExternalDisplayController& display_;
};

// The pieces every audience control bar shares: its rounded dark look, the close button, the step
// buttons and the "ESC" reminder (Escape itself is the presentation's key handling).
class PresentationControlBar : public QWidget {
    Q_OBJECT
public:
    explicit PresentationControlBar(QWidget* parent = nullptr);
    QHBoxLayout* row() const { return row_; }
    void addCloseButton(std::function<void()> onClose);
    // Nothing at all without an action, so the row closes up.
    QToolButton* addStepButton(const char* symbol, const char* name, std::function<void()> action);
    QToolButton* addSymbolButton(const QString& symbol, const char* name, int size, std::function<void()> action);
    void addEscapeLabel();
    static void setSymbol(QToolButton* button, const QString& symbol, int size, const QColor& tint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QHBoxLayout* row_;
};

// The audience controls while a clip or video is shown: close, steps, play and pause, a
// scrubber bounded to the clip when it has bounds, its time and the item counter. It reads the
// player ten times a second while shown; a new player or new bounds get a new bar.
class FullscreenVideoOverlay final : public PresentationControlBar {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kObserveMs = 100;
    static constexpr double kSeekThrottleSeconds = 0.033;

    FullscreenVideoOverlay(MediaPlayer* player, ExternalDisplayController& display, std::function<void()> onClose,
                           PresentationSteps steps, std::function<void()> onTogglePlayPause,
                           std::function<bool()> hostIsPlaying, std::optional<double> clipStartSeconds,
                           std::optional<double> clipEndSeconds, QWidget* parent = nullptr);
    ~FullscreenVideoOverlay() override;

    // "<player>|<start>|<end>", −1 for a missing bound: equal identities keep the same bar.
    static QString identity(const MediaPlayer* player, std::optional<double> start, std::optional<double> end);

    bool isBounded() const;
    bool isPlaying() const { return isPlaying_; }
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    bool isDraggingScrubber() const { return isDraggingScrubber_; } // for tests
    bool isObserving() const { return observer_.isActive(); } // for tests

    // One reading of the player's time (the observer's step; tests drive it directly).
    void observe(double seconds);
    void togglePlayPause();
    // A press or drag on the scrubber at `x` of `width`, and its release.
    void scrubChanged(double x, double width, Clock::time_point now = Clock::now());
    void scrubEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool playingState() const;
    void refresh();

    QPointer<MediaPlayer> player_;
    ExternalDisplayController& display_;
    std::function<void()> onTogglePlayPause_;
    std::function<bool()> hostIsPlaying_;
    std::optional<double> clipStart_, clipEnd_;

    bool isPlaying_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
    QTimer observer_;
    std::optional<Clock::time_point> lastSeekTime_;
    bool isDraggingScrubber_ = false;
    bool wasPlayingBeforeScrub_ = false;

    QToolButton* playPause_ = nullptr;
    PresentationTrack* track_ = nullptr;
    QLabel* time_ = nullptr;
};

} // namespace vantorel
