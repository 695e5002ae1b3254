/*
 * Adapts a MediaPlayer to the AnglePlayer interface, passing commands down and signals back up. A
 * seek is matched to its answer by id: seek() files the callback in seekDone_, and the
 * seekFinished handler takes it out and runs it. Speed and volume are remembered here in the
 * interface's own terms, apart from what the media player is told.
 */
#include "engines/playback/MpvAnglePlayer.h"

namespace vantorel {

MpvAnglePlayer::MpvAnglePlayer(const MediaPlayer::Options& options, QObject* parent)
    : AnglePlayer(parent), media_(new MediaPlayer(options, this)) {
    connect(media_, &MediaPlayer::statusChanged, this, [this] { emit statusChanged(status()); });
    connect(media_, &MediaPlayer::timeChanged, this, &AnglePlayer::timeChanged);
    connect(media_, &MediaPlayer::endReached, this, &AnglePlayer::ended);
    connect(media_, &MediaPlayer::seekFinished, this, [this](quint64 id, bool ok) {
        const auto found = seekDone_.find(id);
        if (found == seekDone_.end()) return;
        auto done = std::move(found->second);
        // The entry is removed before the callback runs, so a callback that seeks again can change
        // the map freely. Each callback therefore runs at most once.
        seekDone_.erase(found);
        if (done) done(ok);
    });
}

AnglePlayer::Status MpvAnglePlayer::status() const {
    switch (media_->status()) {
    case MediaPlayer::Status::ready: return Status::ready;
    case MediaPlayer::Status::failed: return Status::failed;
    default: return Status::unknown;
    }
}

void MpvAnglePlayer::setAsset(AngleAssetPtr asset, double openAt) {
    asset_ = std::move(asset);
    // Nothing playable unloads the previous media, but asset_ keeps the new value, so asset()
    // still returns what was set.
    if (!asset_ || asset_->isPlaceholder || asset_->parts.empty()) {
        media_->unload();
        return;
    }
    MediaPlayer::LoadOptions options;
    // A start of zero or below is left unset, and the file opens at its default position.
    if (openAt > 0) options.start = openAt;
    if (const auto file = asset_->singleFile()) {
        media_->load(QString::fromStdString(file->string()), options);
        return;
    }
    std::vector<MediaPlayer::JoinedPart> parts;
    // Joined parts need their lengths alongside their paths; a single file is loaded by path
    // alone.
    for (const FootagePart& part : asset_->parts)
        parts.push_back({QString::fromStdString(part.file.string()), part.durationSeconds});
    media_->loadJoined(parts, options);
}

double MpvAnglePlayer::rate() const {
    // A pause reads as 0 while speed_ keeps the chosen speed.
    return media_->isPaused() ? 0 : speed_;
}

void MpvAnglePlayer::play(double rate) {
    // Speed is set first so that playback begins at it. A rate of zero or below is ignored by
    // setSpeed(), and playback then starts at the earlier speed.
    setSpeed(rate);
    media_->play();
}

void MpvAnglePlayer::pause() {
    media_->pause();
}

void MpvAnglePlayer::setSpeed(double rate) {
    if (rate <= 0) return;
    speed_ = rate;
    media_->setRate(rate);
}

void MpvAnglePlayer::seek(double seconds, bool exact, std::function<void(bool finished)> done) {
    const uint64_t id = media_->seek(seconds, exact ? MediaPlayer::SeekMode::exact : MediaPlayer::SeekMode::keyframe);
    // The id is returned before any answer can arrive: answers come through the event loop.
    seekDone_[id] = std::move(done);
}

void MpvAnglePlayer::setMuted(bool muted) {
    muted_ = muted;
    media_->setMuted(muted);
}

void MpvAnglePlayer::setVolume(double volume) {
    volume_ = std::clamp(volume, 0.0, 1.0);
    // volume_ runs from 0 to 1 and the media player is given a hundred times that: 0.5 is sent as
    // 50.
    media_->setVolume(volume_ * 100);
}

} // namespace vantorel
