/*
 * Declares an angle player that splits its state in two. Position, length, status and errors are
 * asked of the MediaPlayer on each call, while the asset, speed, mute and volume are remembered
 * here and answered from members.
 */
#pragma once

#include <map>
#include <memory>

#include "engines/playback/AnglePlayer.h"
#include "platform/media/MediaPlayer.h"

namespace vantorel {

// A camera angle played by libmpv.
class MpvAnglePlayer : public AnglePlayer {
    Q_OBJECT
public:
    explicit MpvAnglePlayer(const MediaPlayer::Options& options = {}, QObject* parent = nullptr);

    // Mute, volume or speed changed directly through this reference do not reach the members
    // below, so the getters would go on giving the earlier values.
    MediaPlayer& media() { return *media_; }

    void setAsset(AngleAssetPtr asset, double openAt = 0) override;
    const AngleAssetPtr& asset() const override { return asset_; }
    Status status() const override;
    int errorCode() const override { return media_->lastError(); }

    double currentTime() const override { return media_->readTimeNow(); }
    // This one returns MediaPlayer::currentTime(); the method named currentTime() above uses
    // readTimeNow() instead, so the two are not interchangeable.
    double reportedTime() const override { return media_->currentTime(); }
    double clockTime() const override { return media_->readClockNow(); }
    double duration() const override { return media_->duration(); }
    double frameRate() const override { return media_->frameRate(); }
    std::optional<double> frameTimeFrom(double seconds, int frames) const override {
        return media_->frameTimeFrom(seconds, frames);
    }
    bool isAtEnd() const override { return media_->isAtEnd(); }

    double rate() const override;
    void play(double rate) override;
    void pause() override;
    void setSpeed(double rate) override;

    void seek(double seconds, bool exact, std::function<void(bool finished)> done) override;

    void setMuted(bool muted) override;
    bool isMuted() const override { return muted_; }
    void setVolume(double volume) override;
    double volume() const override { return volume_; }

private:
    // Created with this object as its Qt parent, which deletes it; there is no delete here.
    MediaPlayer* media_;
    AngleAssetPtr asset_;
    // Callbacks of seeks still waiting for an answer, by the id MediaPlayer::seek() returned.
    std::map<uint64_t, std::function<void(bool)>> seekDone_;
    // The last speed above zero, kept through a pause.
    double speed_ = 1;
    bool muted_ = false;
    double volume_ = 1;
};

} // namespace vantorel
