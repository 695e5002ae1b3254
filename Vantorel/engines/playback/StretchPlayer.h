#pragma once

#include <QObject>

#include <optional>
#include <utility>

#include "engines/playback/AngleAsset.h"
#include "engines/playback/PlaybackTime.h"
#include "platform/media/MediaPlayer.h"

namespace vantorel {

// Plays one stretch of one footage on a player of its own (compare, voice-note takes): loads,
// keeps playback inside the range, steps by whole frames and reports its time and problems.
// Main thread only.
class StretchPlayer : public QObject {
    Q_OBJECT
public:
    enum class Problem { noVideo, unreadable, pastTheEnd };
    using Range = std::pair<double, double>; // seconds, lower ≤ upper

    explicit StretchPlayer(Range range, const MediaPlayer::Options& options = {}, QObject* parent = nullptr);

    MediaPlayer& player() { return *player_; }
    double time() const { return time_; }
    Range range() const { return range_; }
    double frameDuration() const { return frameDuration_; }
    bool isLoading() const { return isLoading_; }
    std::optional<Problem> problem() const { return problem_; }
    bool isPlaying() const { return isPlaying_; }
    // Stopped by the end of its range, or standing on the range's last frame.
    bool standsAtEnd() const;

    // Ends with the player landed on its start, or with a problem. A newer load wins.
    void load(AngleAssetPtr asset, bool isPlaceholder, std::optional<double> startAt, Range range);
    void unload();
    void play();
    void seek(double seconds);
    void seekExactly(double seconds, std::function<void()> done);
    void step(double seconds);
    void removeObservers();

signals:
    void timeChanged(double seconds);
    void stateChanged();

private:
    void fail(Problem problem);
    void measured(uint64_t token, AngleAssetPtr asset, std::optional<double> startAt, Range requested,
                  std::optional<double> length, double frameDuration);
    void installObservers();
    void setTime(double seconds);
    double clampToRange(double seconds) const;
    double lastFrameTime() const;

    MediaPlayer* player_;
    Range range_;
    double time_ = 0;
    double frameDuration_ = 1.0 / 30;
    bool isLoading_ = true;
    std::optional<Problem> problem_;
    bool isPlaying_ = false;
    LatestPick loads_;
    QMetaObject::Connection tick_;
    QMetaObject::Connection end_;
    QMetaObject::Connection statusWatch_;
};

} // namespace vantorel
