#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

namespace vantorel {

class FormChoiceBox;
class PlaybookContent;
class PlaybookDetailsRow;
class PlaybookVoiceNotes;
class TransportCounterPill;
class TransportControlButton;
class TransportFullscreenButton;
class TransportPlayButton;
class TransportSpeedControls;
class TransportVideoPill;
class TransportVolumeControl;
class TrimControls;

// What the playbook transport shows, worked out from the window's state alone.
struct PlaybookTransportRules {
    static constexpr double kThumbSize = 12;
    // 0 … 1 through the range; the last tenth of a second counts as the end.
    static double progress(double time, double start, double end);
    // The thumb's leading edge on a track `width` wide.
    static double thumbOffset(double width, double progress);
    // The time into the range, held inside it.
    static double elapsed(double time, double start, double end);
    static const char* speakerSymbol(float volume);
    static const char* playSymbol(bool loading, bool playOnArrival, bool isPlaying, bool isAtEnd);
    static bool canGoPrevious(std::optional<int> position);
    static bool canGoNext(std::optional<int> position, int count);
    // "Item 3 of 12", put together rather than looked up.
    static QString counterText(int position, int count);
};

// The scrubber of the item on the stage: the track, its played part and the thumb, with the
// elapsed time and the item's length under it. A press or drag anywhere on it seeks.
class PlaybookScrubber final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAreaHeight = 24;
    static constexpr int kTrackHeight = 4;

    explicit PlaybookScrubber(PlaybookContent& content, QWidget* parent = nullptr);
    void refresh();
    double shownProgress() const { return progress_; } // for tests
    QString elapsedText() const;
    QString lengthText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scrubAt(double x);

    PlaybookContent& content_;
    double start_ = 0, end_ = 0, time_ = 0, progress_ = 0;
    bool dragging_ = false;
};

// The column under the playbook stage: the scrubber, the card of transport controls and the
// selected item's details. Everything is drawn again from the window's state on `refresh`.
class PlaybookTransportBar final : public QWidget {
    Q_OBJECT
public:
    PlaybookTransportBar(PlaybookContent& content, PlaybookVoiceNotes* voiceNotes, QWidget* parent = nullptr);
    void refresh();

    // The fullscreen toggle's action; presenting the window by default.
    std::function<void()> onToggleFullscreen;

    PlaybookScrubber* scrubber() const { return scrubber_; } // for tests
    TransportControlButton* previousButton() const { return previous_; } // for tests
    TransportControlButton* nextButton() const { return next_; } // for tests
    TransportPlayButton* playButton() const { return play_; } // for tests
    TransportSpeedControls* speedControls() const { return speed_; } // for tests
    TransportVolumeControl* volumeControl() const { return volume_; } // for tests
    TransportCounterPill* counterPill() const { return counter_; } // for tests
    TransportVideoPill* videoPill() const { return videoPill_; } // for tests
    TrimControls* trimControls() const { return trim_; } // for tests
    TransportFullscreenButton* fullscreenButton() const { return fullscreen_; } // for tests
    FormChoiceBox* pillGroup() const { return pills_; } // for tests
    PlaybookDetailsRow* details() const { return details_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeControls();
    QWidget* makePills();
    void remeasureTrim();

    PlaybookContent& content_;
    PlaybookScrubber* scrubber_ = nullptr;
    TransportControlButton* previous_ = nullptr;
    TransportControlButton* next_ = nullptr;
    TransportPlayButton* play_ = nullptr;
    TransportSpeedControls* speed_ = nullptr;
    std::vector<TransportControlButton*> steps_;
    TransportVolumeControl* volume_ = nullptr;
    FormChoiceBox* pills_ = nullptr;
    TransportCounterPill* counter_ = nullptr;
    TransportVideoPill* videoPill_ = nullptr;
    TrimControls* trim_ = nullptr;
    TransportFullscreenButton* fullscreen_ = nullptr;
    QString shownCounter_;
    bool shownVideo_ = false;
    PlaybookDetailsRow* details_ = nullptr;
};

} // namespace vantorel
