/*
 * Plays one range of an asset on its own MediaPlayer. A load measures the asset on a worker
 * thread, returns to the object's thread to fit the range to the real length, then opens the file
 * and waits for it to land. Each load takes a token from loads_, and late results with an old
 * token are dropped. While loading or after a problem, playing, seeking and stepping do not move
 * the player.
 */
#include "engines/playback/StretchPlayer.h"

#include <algorithm>

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include "engines/playback/PlayerWaits.h"
#include "movie/MediaProbe.h"

namespace vantorel {

namespace {

constexpr double kEndMargin = 0.05; // play() this close to the end starts again from the start
constexpr double kLandingTimeout = 4.0;

struct Measurement {
    std::optional<double> length;
    double frameDuration = 1.0 / 30;
};

// Runs on a worker thread and needs at least one part, which load() checks first. A joined asset
// supplies its own length, a single file's comes from the probe. The first part's frame rate
// stands for the whole asset, and a failed probe leaves the 1/30 s default.
Measurement measure(const AngleAssetPtr& asset) {
    Measurement result;
    if (asset->joined) {
        const double total = asset->durationSeconds();
        if (total > 0) result.length = total;
    }
    const auto info = probeMedia(asset->parts.front().file);
    if (info) {
        if (!asset->joined && info->durationSeconds > 0) result.length = info->durationSeconds;
        if (info->frameRate > 0) result.frameDuration = 1.0 / info->frameRate;
    }
    return result;
}

} // namespace

StretchPlayer::StretchPlayer(Range range, const MediaPlayer::Options& options, QObject* parent)
    : QObject(parent), player_(new MediaPlayer(options, this)), range_(range) {
    // isPlaying_ follows the player's own signal rather than play() calls, so a pause from any
    // cause is reported.
    statusWatch_ = connect(player_, &MediaPlayer::pausedChanged, this, [this](bool paused) {
        isPlaying_ = !paused;
        emit stateChanged();
    });
}

void StretchPlayer::fail(Problem problem) {
    player_->unload();
    problem_ = problem;
    isLoading_ = false;
    emit stateChanged();
}

void StretchPlayer::load(AngleAssetPtr asset, bool isPlaceholder, std::optional<double> startAt, Range requested) {
    // Makes a measurement or landing still under way for an earlier load drop its result when it
    // arrives.
    const uint64_t token = loads_.next();
    removeObservers();
    player_->pause();
    isLoading_ = true;
    problem_.reset();
    emit stateChanged();
    if (!asset || asset->parts.empty()) return fail(Problem::noVideo);
    if (isPlaceholder || asset->isPlaceholder) return fail(Problem::unreadable);
    auto* watcher = new QFutureWatcher<Measurement>(this);
    connect(watcher, &QFutureWatcher<Measurement>::finished, this,
            [this, watcher, token, asset, startAt, requested] {
                const Measurement m = watcher->result();
                watcher->deleteLater();
                measured(token, asset, startAt, requested, m.length, m.frameDuration);
            });
    watcher->setFuture(QtConcurrent::run([asset] { return measure(asset); }));
}

void StretchPlayer::measured(uint64_t token, AngleAssetPtr asset, std::optional<double> startAt, Range requested,
                             std::optional<double> length, double frameDuration) {
    if (!loads_.isCurrent(token)) return;
    if (!length || !std::isfinite(*length) || *length <= 0) return fail(Problem::unreadable);
    if (requested.first >= *length) return fail(Problem::pastTheEnd);
    // A request for 10 to 30 s of a 25 s file becomes 10 to 25 s, and no separate stop point is
    // then passed to the player.
    range_ = {requested.first, std::min(requested.second, *length)};
    frameDuration_ = frameDuration;
    const double start = std::clamp(startAt.value_or(range_.first), range_.first, range_.second);
    // The player stops by itself at the end of the range.
    MediaPlayer::LoadOptions options{start > 0 ? std::optional(start) : std::nullopt,
                                     range_.second < *length ? std::optional(range_.second) : std::nullopt};
    // Loaded, load failed and the time-out all lead here and the first one counts. The player's
    // status decides the outcome, so a file that is still opening at the time-out is reported as
    // unreadable.
    auto finish = callOnce<>(std::function<void()>([this, token] {
        if (!loads_.isCurrent(token)) return;
        if (player_->status() != MediaPlayer::Status::ready) return fail(Problem::unreadable);
        installObservers();
        // Where the file opened, as the player read it: asking mpv now could wait for the picture
        // it is handing over.
        setTime(player_->currentTime());
        isLoading_ = false;
        emit stateChanged();
    }));
    connect(player_, &MediaPlayer::loaded, this, finish, Qt::SingleShotConnection);
    connect(player_, &MediaPlayer::loadFailed, this, finish, Qt::SingleShotConnection);
    QTimer::singleShot(static_cast<int>(kLandingTimeout * 1000), this, finish);
    if (const auto file = asset->singleFile()) {
        player_->load(QString::fromStdString(file->string()), options);
    } else {
        std::vector<MediaPlayer::JoinedPart> parts;
        for (const auto& part : asset->parts) parts.push_back({QString::fromStdString(part.file.string()), part.durationSeconds});
        player_->loadJoined(parts, options);
    }
}

void StretchPlayer::installObservers() {
    // Old connections go first, so a repeated install cannot deliver each time change twice.
    removeObservers();
    tick_ = connect(player_, &MediaPlayer::timeChanged, this, [this](double seconds) { setTime(seconds); });
    end_ = connect(player_, &MediaPlayer::endReached, this, [this] {
        player_->pause();
        setTime(player_->currentTime()); // the last frame's time, told just before the end
    });
}

void StretchPlayer::removeObservers() {
    disconnect(tick_);
    disconnect(end_);
}

void StretchPlayer::unload() {
    // Takes a token without starting a load, which cancels whatever is still being measured or
    // landing.
    loads_.next();
    removeObservers();
    player_->pause();
    player_->unload();
    disconnect(statusWatch_);
}

void StretchPlayer::setTime(double seconds) {
    time_ = std::isfinite(seconds) ? seconds : range_.first;
    emit timeChanged(time_);
}

double StretchPlayer::clampToRange(double seconds) const {
    return std::clamp(seconds, range_.first, range_.second);
}

// A seek onto the range's end runs into end-of-file handling, which may settle anywhere before
// it: the end is reached by landing on the last frame instead.
double StretchPlayer::lastFrameTime() const {
    // For a range ending at 10 s with 0.04 s frames this gives 9.98, inside the frame that starts
    // at 9.96. The lower bound matters for ranges shorter than half a frame.
    return std::max(range_.first, range_.second - frameDuration_ / 2);
}

bool StretchPlayer::standsAtEnd() const {
    // One and a half frames of slack: with 0.04 s frames and an end at 10 s, a time past 9.94
    // counts, so the last frame's own time of 9.96 does too.
    return player_->isAtEnd() || (frameDuration_ > 0 && player_->currentTime() > range_.second - 1.5 * frameDuration_);
}

void StretchPlayer::play() {
    if (isLoading_ || problem_) return;
    const double now = player_->currentTime();
    if (player_->isAtEnd() || now >= range_.second - kEndMargin) seek(range_.first);
    player_->play();
}

void StretchPlayer::seek(double seconds) {
    seekExactly(seconds, {});
}

void StretchPlayer::seekExactly(double seconds, std::function<void()> done) {
    if (isLoading_ || problem_) {
        // The callback still runs, though nothing moved, so a caller waiting on it is not left
        // hanging.
        if (done) done();
        return;
    }
    const double target = clampToRange(seconds);
    // Targets in the last half frame are pulled back: with an end at 10 s and 0.04 s frames, 9.99
    // becomes 9.98.
    const uint64_t id = player_->seek(target >= lastFrameTime() ? lastFrameTime() : target);
    QPointer<StretchPlayer> self(this);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(player_, &MediaPlayer::seekFinished, this, [self, id, connection, done](quint64 finished, bool) {
        // Ids are compared by order, so a newer seek that finishes also completes this one and its
        // callback is not lost.
        if (finished < id) return;
        QObject::disconnect(*connection);
        if (self) self->setTime(self->player_->currentTime()); // where it landed, as read then
        if (done) done();
    });
}

void StretchPlayer::step(double seconds) {
    if (isLoading_ || problem_ || seconds == 0) return;
    player_->pause();
    const double rate = frameDuration_ > 0 ? 1.0 / frameDuration_ : 30.0;
    // Rounds to whole frames but moves at least one: at 25 frames a second, 0.2 s is 5 frames and
    // 0.01 s is still 1.
    const double count = std::max(1.0, std::round(std::abs(seconds) * rate)) * (seconds < 0 ? -1 : 1);
    const double target = player_->currentTime() + count * frameDuration_;
    if (target < range_.first || target > range_.second) {
        // Steps past either bound stop there; the upper one ends on the last frame through
        // seekExactly().
        seek(target < range_.first ? range_.first : range_.second);
        return;
    }
    // Whole frames from the current frame, landing on a frame's own time.
    const double frame = std::round(player_->currentTime() * rate) + count;
    // At 25 frames a second, one step forward from 2.01 s gives round(50.25) + 1 = 51, which is
    // 2.04 s.
    seek(frame / rate);
}

} // namespace vantorel
