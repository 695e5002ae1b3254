#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "platform/media/MediaPlayer.h"
#include "screens/video/VideoPlayerConfiguration.h"

class QPushButton;
class QVBoxLayout;

namespace vantorel {

class UnifiedVideoPlayer;
class VideoPlayerState;

// A look back at the take under way while the camera goes on recording: a small player with full
// transport over the growing file, under the camera picture. It takes no space while it shows
// nothing; its close button empties it.
class LiveReviewPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlayerHeight = 240;

    explicit LiveReviewPane(MediaPlayer::Options options = {}, QWidget* parent = nullptr);
    ~LiveReviewPane() override;

    static VideoPlayerConfiguration configuration();

    // Opens the recording at `startSeconds`, paused; a fresh player state each time it opens anew.
    void review(const std::filesystem::path& recording, double startSeconds);
    // A take under way has no length in its file yet: the recorder's count stands in for it.
    void followRecordedLength(double seconds);
    // Empties the pane, which hides it.
    void unload();

    bool isBusy() const;
    MediaPlayer* player() const { return player_.get(); }
    UnifiedVideoPlayer* shownPlayer() const;
    VideoPlayerState* playerState() const { return state_.get(); }
    QPushButton* closeButton() const { return close_; }

private:
    std::unique_ptr<MediaPlayer> player_;
    std::unique_ptr<VideoPlayerState> state_;
    QPointer<UnifiedVideoPlayer> shown_;
    QVBoxLayout* column_ = nullptr;
    QPushButton* close_ = nullptr;
    std::filesystem::path recording_;
    double start_ = 0;
};

} // namespace vantorel
