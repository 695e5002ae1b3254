#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

#include "records/PlaylistClipWithMetadata.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/video/FootageStage.h"
#include "state/TrimTarget.h"

namespace vantorel {

class CustomVideoTimeBar;
class TransportFullscreenButton;
class TransportVideoPill;
class PlaylistManager;
class ProjectContext;
class TransportControlButton;
class TransportCounterPill;
class TransportPlayButton;
class TransportSpeedControls;
class TransportVolumeControl;
class VoiceNoteButton;

// The playlist stage's transport: play and pause, skips, frame steps and speed on the staged clip
// or imported video, and stepping and browsing through the rows.
class PlaylistTransport final : public QObject {
    Q_OBJECT
public:
    using Stage = video::FootageStage<std::string>;

    // What the transport asks of the screen that holds it.
    struct Screen {
        std::function<PlaylistScreenRules::Stage()> stageShown;
        std::function<const PlaylistClipWithMetadata*()> stagedClip;
        std::function<void(int64_t row, bool autoplay)> showRow;
        std::function<void()> togglePresentedPlayback;
        std::function<void(const PlaylistClipWithMetadata& clip)> toggleClipPlayback;
        std::function<void()> refreshTransport;
        // The ordered rows the screen's refresh reads.
        std::function<const std::vector<PlaylistItemKind>&()> rows;
        std::function<void()> refreshVoiceButton;
        // The transport's voice-note button, for the voice notes to drive.
        std::function<void(VoiceNoteButton* button)> takeVoiceButton;
        std::function<void(bool shown)> showTransportCard;
        // The presenter's laser over the clip knows whether the video is paused.
        std::function<void(bool paused)> laserPaused;
        std::function<std::optional<TrimSubject>()> trimSubject;
        std::function<void(const TrimMessage& message)> announceTrim;
        // The imported video on the audience display, or off it.
        std::function<bool()> isProjecting;
        std::function<void()> toggleProjection;
    };

    // A child of `parent`, the screen; `importedVideo` is the screen's imported-video stage.
    PlaylistTransport(ProjectContext& context, PlaylistManager& manager, Stage& importedVideo, Screen screen,
                      QObject* parent);

    // The played part of the staged clip or video; it reads its player ten times a second while shown.
    CustomVideoTimeBar* buildTimeBar(QWidget* parent);
    // The row of buttons, volume, time and counter under the stage.
    QWidget* build();
    // The buttons, time bar, time and counter follow the stage and its players.
    void refresh();

    TransportCounterPill* counter() const { return counter_; }
    // The staged clip's voice-note button, made with the row; the stage shows it among the clip's
    // own actions.
    VoiceNoteButton* voiceButton() const { return voiceButton_; }
    // For tests: the play button and the volume, read through the presenter.
    TransportPlayButton* playButton() const { return playButton_; }
    TransportVolumeControl* volumeControl() const { return volume_; }
    TransportSpeedControls* speedControls() const { return speed_; }
    CustomVideoTimeBar* timeBar() const { return timeBar_; }

    void togglePlayPause();
    void skip(double seconds);
    void stepFrames(int frames);
    // The keys' step: whole frames of the footage's rate for a span of time, sign = direction.
    void stepFramesBySeconds(double seconds);
    // What the transport keys see: the imported video's playing state on its stage, else the
    // game players' (or their pause for a switch of angle).
    bool transportIsPlaying() const;
    void browseItems(bool forward);
    void setPlaybackSpeed(double rate);
    // Coming back to the screen: the players take the rate kept for it (1.0 when none), which
    // another screen may have changed meanwhile.
    void takeScreenRate();
    void previousItem();
    void nextItem();
    // Tab and Shift-Tab: the next row, or the previous one (restarting the item instead once it
    // plays or has run half a second).
    void stepToNextItem();
    void stepToPreviousItem();

private:
    // The row a step from `from` (none: before the first) goes to; none: stay.
    std::optional<int64_t> stepTarget(bool forward, std::optional<int64_t> from) const;
    void refreshTimeBar(PlaylistScreenRules::Stage stage);
    void buildVideoTrimGroup(QHBoxLayout* row);
    void showVideoForm(bool full);
    // Seeks the imported video `seconds` from where it stands, kept within its window.
    void skipCustomVideo(double seconds);

    ProjectContext& context_;
    PlaylistManager& manager_;
    Stage& importedVideo_;
    Screen screen_;
    QWidget* transport_ = nullptr;
    TransportControlButton* previousButton_ = nullptr;
    TransportControlButton* backButton_ = nullptr;
    TransportControlButton* forwardButton_ = nullptr;
    QPushButton* trimIn_ = nullptr;
    QPushButton* trimOut_ = nullptr;
    int trimIndex_ = 0; // where a clip's trim buttons stand in the row
    TransportVideoPill* videoPill_ = nullptr;
    TransportFullscreenButton* project_ = nullptr;
    TransportPlayButton* playButton_ = nullptr;
    TransportControlButton* nextButton_ = nullptr;
    TransportSpeedControls* speed_ = nullptr;
    std::vector<TransportControlButton*> steps_; // the speed controls' frame steps
    TransportVolumeControl* volume_ = nullptr;
    CustomVideoTimeBar* timeBar_ = nullptr;
    TransportCounterPill* counter_ = nullptr;
    VoiceNoteButton* voiceButton_ = nullptr;
    QLabel* timeLabel_ = nullptr;
};

} // namespace vantorel
