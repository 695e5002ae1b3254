#include "platform/media/MediaPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <mpv/client.h>

#include "movie/MediaProbe.h"
#include "platform/media/FreedMemory.h"
#include "platform/power/PlayingVideoHold.h"
#include "support/SerialQueue.h"

namespace vantorel {

Q_LOGGING_CATEGORY(lcMedia, "vantorel.media")

namespace {

// Command replies carry their purpose in the top bits: seeks are numbered from 1, loads tagged,
// and so are the reads that finish a load, each with its load's generation, and the read of a
// landed seek's time, with that seek's id.
constexpr uint64_t kLoadReplyTag = uint64_t{1} << 63;
constexpr uint64_t kLoadReadTag = uint64_t{1} << 62;
constexpr uint64_t kLandingReadTag = uint64_t{1} << 61;
constexpr uint64_t kTimeAskTag = uint64_t{1} << 60;
constexpr uint64_t kStartSeekTag = uint64_t{1} << 59;
constexpr uint64_t kSeekMarginTag = uint64_t{1} << 58;
constexpr uint64_t kTagBits =
    kLoadReplyTag | kLoadReadTag | kLandingReadTag | kTimeAskTag | kStartSeekTag | kSeekMarginTag;

enum PropertyId : uint64_t { kTimePos = 1, kDuration, kPause, kEofReached, kDisplayWidth, kDisplayHeight, kRotation };

QEvent::Type playerWakeEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void wakeUp(void* context) {
    // Any thread: hand over to the main thread; the player reads its events there. As urgent as
    // its picture's frames, so that the two are read in the order mpv sent them.
    QCoreApplication::postEvent(static_cast<MediaPlayer*>(context), new QEvent(playerWakeEvent()), Qt::HighEventPriority);
}

// Sets a property without waiting for mpv's player thread, which may be waiting for a renderer
// on this thread.
void setPropertyLater(mpv_handle* handle, const char* name, const char* value) {
    mpv_set_property_async(handle, 0, name, MPV_FORMAT_STRING, &value);
}

void setOption(mpv_handle* handle, const char* name, const char* value) {
    if (const int rc = mpv_set_option_string(handle, name, value); rc < 0)
        qCWarning(lcMedia) << "mpv option" << name << "refused:" << mpv_error_string(rc);
}

// A frame's start handed over in whole milliseconds may be cut rather than rounded (up to a
// millisecond early): a seek there still shows that frame, as mpv's own few milliseconds did.
constexpr double kCutMillisecondSlack = 0.0005;
// Just under the 5 ms before an exact target from which mpv shows frames.
constexpr double kMpvStartSlack = 0.004;

// Frame timings are read here, off the main thread; two at once, so that opening many angles
// never holds up the process's other workers.
QThreadPool& frameTimingReaders() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

constexpr unsigned kDecodingThreads = 4;

// Made by the first player, so it outlives every player, a static one's too, and is joined last.
SerialQueue& teardownQueue() {
    static SerialQueue queue("mpv-teardown");
    return queue;
}

} // namespace

void tearDownMpvLater(std::function<void()> work) {
    teardownQueue().async(std::move(work));
}

void MediaPlayer::HandleDeleter::operator()(mpv_handle* handle) const {
    mpv_set_wakeup_callback(handle, nullptr, nullptr);
    tearDownMpvLater([handle] { mpv_terminate_destroy(handle); });
    // The player's decoder and queues are freed: what they held goes back to the system.
    FreedMemory::releaseSoon();
}

MediaPlayer::MediaPlayer(QObject* parent) : MediaPlayer(Options{}, parent) {}

MediaPlayer::MediaPlayer(const Options& options, QObject* parent) : QObject(parent) {
    teardownQueue();
    // Where the application's start did not already (a tool, a test), before mpv's threads start.
    FreedMemory::limitAllocatorArenas();
    // mpv parses numbers with the C locale and refuses to start under any other.
    std::setlocale(LC_NUMERIC, "C");
    handle_.reset(mpv_create());
    if (!handle_) throw std::runtime_error("mpv could not be created");
    configure(options);
    readsFrames_ = options.video != VideoOutput::none;
    drawsPicture_ = options.video == VideoOutput::render;
    if (const int rc = mpv_initialize(handle_.get()); rc < 0)
        throw std::runtime_error(std::string("mpv could not start: ") + mpv_error_string(rc));
    mpv_observe_property(handle_.get(), kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle_.get(), kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle_.get(), kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(handle_.get(), kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(handle_.get(), kDisplayWidth, "video-params/dw", MPV_FORMAT_INT64);
    mpv_observe_property(handle_.get(), kDisplayHeight, "video-params/dh", MPV_FORMAT_INT64);
    // The file's own rotation, whether mpv turns the picture or a renderer does.
    mpv_observe_property(handle_.get(), kRotation, "current-tracks/video/demux-rotation", MPV_FORMAT_INT64);
    mpv_request_log_messages(handle_.get(), "warn");
    mpv_set_wakeup_callback(handle_.get(), wakeUp, this);
}

MediaPlayer::~MediaPlayer() {
    if (holdsScreen_) PlayingVideoHold::end();
    emit closing();
}

void MediaPlayer::configure(const Options& options) {
    mpv_handle* h = handle_.get();
    setOption(h, "vo", options.video == VideoOutput::render ? "libmpv" : "null");
    // A discarded picture still decodes and keeps the frame timing; only nothing is shown.
    if (options.video == VideoOutput::none) setOption(h, "vid", "no");
    setOption(h, "ao", options.audioOutput.isEmpty() ? kSystemAudioOutputs : options.audioOutput.toUtf8().constData());
    setOption(h, "hr-seek", "yes");
    // Each decoding thread keeps a picture in flight and decoder state of its own. libavcodec's own
    // choice, a thread per core up to sixteen, held about 100 MB more per 1080p player on a 15-core
    // machine than four do; four keep four 1080p angles playing together without a dropped frame,
    // and an exact seek lands sooner with fewer frames in flight.
    setOption(h, "vd-lavc-threads", std::to_string(kDecodingThreads).c_str());
    // Keep the last frame on screen at the end instead of unloading the file.
    setOption(h, "keep-open", "yes");
    setOption(h, "idle", "yes");
    setOption(h, "pause", "yes");
    // Nothing from the user's own mpv set-up, and nothing that reaches out of the file.
    setOption(h, "config", "no");
    setOption(h, "load-scripts", "no");
    // mpv's built-in Lua scripts (statistics, console, profile switching) cost each player a thread
    // and a Lua start-up; nothing here shows them.
    setOption(h, "load-stats-overlay", "no");
    setOption(h, "load-osd-console", "no");
    setOption(h, "load-auto-profiles", "no");
    setOption(h, "ytdl", "no");
    setOption(h, "input-default-bindings", "no");
    setOption(h, "input-vo-keyboard", "no");
    setOption(h, "osc", "no");
    setOption(h, "terminal", "no");
    setOption(h, "sub-auto", "no");
    setOption(h, "audio-file-auto", "no");
    setOption(h, "audio-display", "no");
}

QString MediaPlayer::audioOutputInUse() const {
    char* name = mpv_get_property_string(handle_.get(), "current-ao");
    if (!name) return {};
    const QString text = QString::fromUtf8(name);
    mpv_free(name);
    return text;
}

void MediaPlayer::load(const QString& filePath, const LoadOptions& options) {
    // An absolute path can never be read as one of mpv's protocols ("edl://", "http://" …).
    startLoad(QFileInfo(filePath).absoluteFilePath().toUtf8(), options);
    if (readsFrames_) readFrameTiming(QFileInfo(filePath).absoluteFilePath());
}

void MediaPlayer::readFrameTiming(const QString& filePath) {
    timingPending_ = true;
    QPointer<MediaPlayer> guard(this);
    const uint64_t generation = loadGeneration_;
    frameTimingReaders().start([guard, generation, filePath] {
        auto timing = vantorel::readFrameTiming(filePath.toStdString(), false);
        std::shared_ptr<const VideoFrameTiming> read =
            timing ? std::make_shared<const VideoFrameTiming>(std::move(*timing)) : nullptr;
        // The pointer is read only on the main thread; the application outlives the player.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, generation, read, filePath] {
            if (guard) guard->takeFrameTiming(generation, read, filePath);
        }, Qt::QueuedConnection);
    });
}

void MediaPlayer::takeFrameTiming(uint64_t generation, std::shared_ptr<const VideoFrameTiming> timing,
                                  const QString& filePath) {
    if (generation != loadGeneration_) return;
    const bool first = timingPending_;
    timingPending_ = false;
    frameTiming_ = std::move(timing);
    if (first) {
        // The next load of this file takes the margin with it.
        marginFile_ = filePath.toUtf8();
        marginFileSeconds_ = frameTiming_ ? frameTiming_->seekMarginSeconds : 0;
    }
    emit frameTimingChanged();
    maybeFinishLoad();
    if (!first || !frameTiming_ || !frameTiming_->variableRate || !frameTiming_->frameTimes.empty()) return;
    // Unevenly spaced frames are placed only by their own times, which takes reading them all.
    QPointer<MediaPlayer> guard(this);
    frameTimingReaders().start([guard, generation, filePath] {
        auto timing = vantorel::readFrameTiming(filePath.toStdString(), true);
        if (!timing) return;
        auto read = std::make_shared<const VideoFrameTiming>(std::move(*timing));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, generation, read, filePath] {
            if (guard) guard->takeFrameTiming(generation, read, filePath);
        }, Qt::QueuedConnection);
    });
}

void MediaPlayer::maybeFinishLoad() {
    if (!loading_ || !loadReadsDone_ || timingPending_ || startSeeking_ || marginSetting_) return;
    if (frameTiming_ && std::abs(frameTiming_->seekMarginSeconds - loadMargin_) > 1e-3) {
        // mpv's demuxer seek in a file without an index lands after the target's keyframe unless
        // asked that much earlier. mpv sought the load's start on its own as the file opened, with
        // the margin the load carried: once mpv has this file's own, its start is sought again.
        loadMargin_ = frameTiming_->seekMarginSeconds;
        marginSetting_ = true;
        const QByteArray margin = QByteArray::number(loadMargin_, 'f', 3);
        const char* value = margin.constData();
        if (mpv_set_property_async(handle_.get(), kSeekMarginTag | loadGeneration_, "hr-seek-demuxer-offset",
                                   MPV_FORMAT_STRING, &value) >= 0)
            return;
        marginSetting_ = false;
    }
    const bool shifted = placeOnTimeline();
    // mpv's start shows the first frame from 5 ms before it on, so a start further inside a frame
    // would open on the next one; the frame on screen at the start is the one that covers it.
    const bool insideFrame = loadStart_ && *loadStart_ - frameStartAt(*loadStart_) > kMpvStartSlack;
    const bool resought = std::exchange(startMissedMargin_, false) && loadStart_.has_value();
    if (!shifted && !insideFrame && !resought) {
        finishLoad();
        return;
    }
    // The load ends once the frame on screen at the start (on mpv's own clock) shows.
    startSeeking_ = true;
    time_ = *loadStart_;
    pendingTarget_ = time_;
    seekRequest_ = time_;
    seekFrameStart_ = std::max(0.0, frameStartAt(time_));
    const QByteArray target = QByteArray::number(toMpv(seekFrameStart_), 'f', 6);
    const char* command[] = {"seek", target.constData(), "absolute+exact", nullptr};
    if (mpv_command_async(handle_.get(), kStartSeekTag | loadGeneration_, command) < 0) {
        startSeeking_ = false;
        finishLoad();
    }
}

bool MediaPlayer::placeOnTimeline() {
    // A lone file's timeline starts where FFmpeg's does (the frame timing); mpv's clock at its own
    // start. Joined footage and sound alone keep mpv's.
    mpvShift_ = frameTiming_ && mpvStartRead_ && std::isfinite(mpvStart_)
                    ? mpvStart_ - frameTiming_->timelineStartSeconds
                    : 0;
    if (std::abs(mpvShift_) < 1e-6) mpvShift_ = 0;
    if (mpvShift_ == 0) return false;
    // Read on mpv's clock while the file opened.
    time_ = fromMpv(time_);
    if (loadEnd_) {
        const QByteArray end = QByteArray::number(toMpv(*loadEnd_), 'f', 6);
        setPropertyLater(handle_.get(), "end", end.constData());
    }
    if (lastFinishedSeek_ < lastIssuedSeek_) {
        // A seek asked for while the file opened went out on mpv's clock: ask again, on this one.
        seek(pendingTarget_, lastSeekMode_);
        return false;
    }
    return loadStart_.has_value();
}

void MediaPlayer::loadJoined(const std::vector<JoinedPart>& parts, const LoadOptions& options) {
    // mpv's edit list: each part whole from its own zero, its length fixed by our probe, so the
    // timeline's offsets are exactly the sums of the lengths before. "%n%" prefixes the path's
    // byte length, so no character of a path can break the list.
    QByteArray url = "edl://";
    for (size_t i = 0; i < parts.size(); ++i) {
        const QByteArray path = QFileInfo(parts[i].filePath).absoluteFilePath().toUtf8();
        if (i > 0) url += ';';
        url += '%' + QByteArray::number(path.size()) + '%' + path + ",0," +
               QByteArray::number(parts[i].duration, 'f', 6);
    }
    startLoad(url, options);
}

void MediaPlayer::startLoad(const QByteArray& url, const LoadOptions& options) {
    finishSeeksThrough(lastIssuedSeek_, false);
    loaded_ = false;
    opened_ = false;
    atEnd_ = false;
    loading_ = true;
    awaitingStart_ = false;
    currentEntry_ = -1;
    lastError_ = 0;
    time_ = options.start.value_or(0);
    pendingTarget_ = time_;
    duration_ = 0;
    containerFrameRate_ = 0;
    pendingLoadReads_ = 0;
    loadReadsDone_ = false;
    timingPending_ = false;
    frameTiming_.reset();
    seekFrameStart_ = -1;
    mpvStart_ = 0;
    mpvStartRead_ = false;
    mpvShift_ = 0;
    loadStart_ = options.start;
    loadEnd_ = options.end;
    startSeeking_ = false;
    startSeekQueued_ = false;
    loadMissedRenderer_ = drawsPicture_ && renderers_ == 0;
    marginSetting_ = false;
    startMissedMargin_ = false;
    // The margin goes with the file as one of its own options: a property set beside the load
    // may reach mpv after the start has been sought, or be undone as the file opens.
    loadMargin_ = url == marginFile_ ? marginFileSeconds_ : 0;
    ++loadGeneration_;
    loadedUrl_ = url;
    setStatus(Status::loading);
    QByteArrayList fileOptions;
    if (options.start) fileOptions << "start=" + QByteArray::number(*options.start, 'f', 6);
    if (options.end) fileOptions << "end=" + QByteArray::number(*options.end, 'f', 6);
    fileOptions << "hr-seek-demuxer-offset=" + QByteArray::number(loadMargin_, 'f', 3);
    const QByteArray joined = fileOptions.join(',');
    const char* command[] = {"loadfile", url.constData(), "replace", joined.constData(), nullptr};
    if (const int rc = mpv_command_async(handle_.get(), kLoadReplyTag | loadGeneration_, command); rc < 0)
        failPendingLoad(rc);
}

bool MediaPlayer::isTransientError(int mpvError) {
    return mpvError == MPV_ERROR_AO_INIT_FAILED || mpvError == MPV_ERROR_VO_INIT_FAILED;
}

void MediaPlayer::noteRenderer(bool attached) {
    renderers_ = std::max(0, renderers_ + (attached ? 1 : -1));
    if (renderers_ == 0 && loading_) loadMissedRenderer_ = true;
}

void MediaPlayer::setStatus(Status status) {
    if (status_ == status) return;
    status_ = status;
    emit statusChanged(status_);
}

int64_t MediaPlayer::droppedFrames() const {
    int64_t total = 0;
    for (const char* property : {"frame-drop-count", "decoder-frame-drop-count"}) {
        int64_t count = 0;
        if (mpv_get_property(handle_.get(), property, MPV_FORMAT_INT64, &count) >= 0) total += count;
    }
    return total;
}

double MediaPlayer::readTimeNow() const {
    double value = 0;
    return mpv_get_property(handle_.get(), "time-pos", MPV_FORMAT_DOUBLE, &value) >= 0 ? fromMpv(value) : time_;
}

void MediaPlayer::askTime(std::function<void(double seconds)> answer) {
    const uint64_t ask = ++lastTimeAsk_;
    timeAsks_[ask] = std::move(answer);
    if (mpv_get_property_async(handle_.get(), kTimeAskTag | ask, "time-pos", MPV_FORMAT_DOUBLE) >= 0) return;
    QMetaObject::invokeMethod(
        this,
        [this, ask] {
            if (auto node = timeAsks_.extract(ask); !node.empty()) node.mapped()(time_);
        },
        Qt::QueuedConnection);
}

void MediaPlayer::handleTimeAnswer(const mpv_event& event) {
    auto node = timeAsks_.extract(event.reply_userdata & ~kTagBits);
    if (node.empty()) return;
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    const bool told = event.error >= 0 && property->format == MPV_FORMAT_DOUBLE && property->data;
    node.mapped()(told ? fromMpv(*static_cast<const double*>(property->data)) : time_);
}

double MediaPlayer::readClockNow() const {
    double value = 0;
    if (mpv_get_property(handle_.get(), "audio-pts", MPV_FORMAT_DOUBLE, &value) >= 0) return fromMpv(value);
    return readTimeNow();
}

void MediaPlayer::unload() {
    finishSeeksThrough(lastIssuedSeek_, false);
    loading_ = false;
    loaded_ = false;
    opened_ = false;
    atEnd_ = false;
    timingPending_ = false;
    frameTiming_.reset();
    seekFrameStart_ = -1;
    mpvShift_ = 0;
    startSeeking_ = false;
    setStatus(Status::idle);
    ++loadGeneration_;
    loadedUrl_.clear();
    const char* command[] = {"stop", nullptr};
    mpv_command_async(handle_.get(), 0, command);
    followPlayingHold();
}

void MediaPlayer::play() {
    int no = 0;
    mpv_set_property_async(handle_.get(), 0, "pause", MPV_FORMAT_FLAG, &no);
}

void MediaPlayer::pause() {
    int yes = 1;
    mpv_set_property_async(handle_.get(), 0, "pause", MPV_FORMAT_FLAG, &yes);
}

double MediaPlayer::frameStartAt(double seconds) const {
    // Evenly spaced frames are placed by their rate until their own times are read; unevenly
    // spaced ones only by those.
    return frameTimeFrom(seconds, 0).value_or(seconds);
}

uint64_t MediaPlayer::seek(double seconds, SeekMode mode) {
    const uint64_t id = ++lastIssuedSeek_;
    // mpv shows the first frame from 5 ms before an exact target on; a frame's own start shows
    // that frame, the one on screen at the time asked for. The time stays the one asked for.
    pendingTarget_ = std::max(0.0, seconds);
    seekRequest_ = pendingTarget_;
    seekFrameStart_ = mode == SeekMode::exact ? std::max(0.0, frameStartAt(pendingTarget_)) : -1;
    lastSeekMode_ = mode;
    const QByteArray target = QByteArray::number(toMpv(seekFrameStart_ >= 0 ? seekFrameStart_ : pendingTarget_), 'f', 6);
    const char* flags = mode == SeekMode::exact ? "absolute+exact" : "absolute+keyframes";
    const char* command[] = {"seek", target.constData(), flags, nullptr};
    if (mpv_command_async(handle_.get(), id, command) < 0) {
        // Nothing will answer; finish it now, but after the caller has had the id.
        QMetaObject::invokeMethod(this, [this, id] { finishSeeksThrough(id, false); }, Qt::QueuedConnection);
    }
    return id;
}

std::optional<double> MediaPlayer::frameTimeFrom(double seconds, int frames) const {
    const VideoFrameTiming* timing = frameTiming_.get();
    if (!timing || !timing->placesFrames() || (timing->variableRate && timing->frameTimes.empty())) return std::nullopt;
    return timing->frameStart(std::max<int64_t>(0, timing->frameAt(seconds + kCutMillisecondSlack) + frames));
}

uint64_t MediaPlayer::stepFrames(int frames) {
    if (const auto target = frameTimeFrom(currentTime(), frames)) return seek(*target);
    const double rate = frameRate();
    if (rate <= 0) return seek(currentTime());
    // Land on a frame's own time so that rounding never picks its neighbour.
    const double frame = std::round(currentTime() * rate) + frames;
    return seek(std::max(0.0, frame) / rate);
}

void MediaPlayer::setRate(double rate) {
    if (!(rate > 0)) return;
    speed_ = rate;
    mpv_set_property_async(handle_.get(), 0, "speed", MPV_FORMAT_DOUBLE, &rate);
}

void MediaPlayer::setMuted(bool muted) {
    muted_ = muted;
    int flag = muted_ || silenced_ ? 1 : 0;
    mpv_set_property_async(handle_.get(), 0, "mute", MPV_FORMAT_FLAG, &flag);
}

void MediaPlayer::setSoundSilenced(bool silenced) {
    silenced_ = silenced;
    setMuted(muted_);
}

void MediaPlayer::setVolume(double percent) {
    double volume = std::clamp(percent, 0.0, 100.0);
    mpv_set_property_async(handle_.get(), 0, "volume", MPV_FORMAT_DOUBLE, &volume);
}

double MediaPlayer::currentTime() const {
    return lastFinishedSeek_ < lastIssuedSeek_ ? pendingTarget_ : time_;
}

double MediaPlayer::frameRate() const {
    if (frameRate_ > 0) return frameRate_;
    return loaded_ ? containerFrameRate_ : 0;
}

bool MediaPlayer::event(QEvent* event) {
    if (event->type() != playerWakeEvent()) return QObject::event(event);
    drainEvents();
    return true;
}

void MediaPlayer::drainEvents() {
    while (handle_) {
        const mpv_event* event = mpv_wait_event(handle_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        handleEvent(*event);
    }
    followPlayingHold();
}

void MediaPlayer::followPlayingHold() {
    // A picture that plays keeps the screen awake; a paused, finished or unloaded one, or a
    // player that only reads sound or frames, does not.
    const bool playing = drawsPicture_ && handle_ && loaded_ && !paused_ && !atEnd_;
    if (playing == holdsScreen_) return;
    holdsScreen_ = playing;
    if (playing) PlayingVideoHold::begin();
    else PlayingVideoHold::end();
}

void MediaPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: handlePropertyChange(event); break;
    case MPV_EVENT_COMMAND_REPLY: handleCommandReply(event); break;
    case MPV_EVENT_START_FILE:
        if (awaitingStart_) {
            awaitingStart_ = false;
            currentEntry_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        // The entry of the latest load has started, so this is its file.
        if (currentEntry_ >= 0) opened_ = true;
        if (loading_ && currentEntry_ >= 0) readLoadedFile();
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata & kLandingReadTag) handleLandingRead(event);
        else if (event.reply_userdata & kTimeAskTag) handleTimeAnswer(event);
        else handleLoadRead(event);
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if ((event.reply_userdata & kSeekMarginTag) && (event.reply_userdata & ~kTagBits) == loadGeneration_ &&
            marginSetting_) {
            marginSetting_ = false;
            startMissedMargin_ = event.error >= 0;
            maybeFinishLoad();
        }
        break;
    case MPV_EVENT_END_FILE: handleEndFile(event); break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (startSeekQueued_ && loading_) {
            startSeeking_ = startSeekQueued_ = false;
            finishLoad();
        }
        if (lastFinishedSeek_ < lastAcceptedSeek_) readLandedTime(lastAcceptedSeek_);
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        qCWarning(lcMedia).noquote() << message->prefix << QString::fromUtf8(message->text).trimmed();
        break;
    }
    default: break;
    }
}

void MediaPlayer::readLoadedFile() {
    // Asked without waiting: mpv's player thread may be setting up the picture, which waits for a
    // renderer on this thread, so a read that waits here stalls both until mpv gives up (200 ms).
    pendingLoadReads_ = 0;
    for (const char* property : {"duration", "time-pos", "container-fps", "demuxer-start-time"})
        if (mpv_get_property_async(handle_.get(), kLoadReadTag | loadGeneration_, property, MPV_FORMAT_DOUBLE) >= 0)
            ++pendingLoadReads_;
    if (pendingLoadReads_ == 0) {
        loadReadsDone_ = true;
        maybeFinishLoad();
    }
}

void MediaPlayer::readLandedTime(uint64_t id) {
    // Asked without waiting, as a load's reads are: at a seek's landing mpv's video thread may be
    // waiting for this thread to draw the frame it handed over.
    if (id <= landingRead_) return;
    landingRead_ = id;
    if (mpv_get_property_async(handle_.get(), kLandingReadTag | id, "time-pos", MPV_FORMAT_DOUBLE) < 0)
        finishSeeksThrough(id, true);
}

void MediaPlayer::handleLandingRead(const mpv_event& event) {
    // A load or unload in between has already ended the seek; a newer seek stays pending.
    const uint64_t id = event.reply_userdata & ~kTagBits;
    if (id <= lastFinishedSeek_) return;
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    if (event.error >= 0 && property->format == MPV_FORMAT_DOUBLE && property->data)
        time_ = shownTime(fromMpv(*static_cast<const double*>(property->data)));
    finishSeeksThrough(id, true);
}

void MediaPlayer::handleLoadRead(const mpv_event& event) {
    const uint64_t tag = event.reply_userdata;
    if (!(tag & kLoadReadTag) || (tag & ~kTagBits) != loadGeneration_ || !loading_ || pendingLoadReads_ <= 0) return;
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    if (event.error >= 0 && property->format == MPV_FORMAT_DOUBLE && property->data) {
        const double value = *static_cast<const double*>(property->data);
        const std::string_view name(property->name);
        if (name == "duration") duration_ = value;
        else if (name == "time-pos") time_ = value;
        else if (name == "container-fps") containerFrameRate_ = value;
        else if (name == "demuxer-start-time") {
            mpvStart_ = value;
            mpvStartRead_ = true;
        }
    }
    if (--pendingLoadReads_ == 0) {
        loadReadsDone_ = true;
        maybeFinishLoad();
    }
}

void MediaPlayer::finishLoad() {
    loading_ = false;
    loaded_ = true;
    setStatus(Status::ready);
    emit loaded();
}

void MediaPlayer::handlePropertyChange(const mpv_event& event) {
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    const bool hasValue = property->format != MPV_FORMAT_NONE && property->data;
    switch (event.reply_userdata) {
    case kTimePos:
        if (hasValue) {
            time_ = shownTime(fromMpv(*static_cast<const double*>(property->data)));
            emit timeChanged(time_);
        }
        break;
    case kDuration: {
        const double value = hasValue ? *static_cast<const double*>(property->data) : 0;
        if (value != duration_) {
            duration_ = value;
            emit durationChanged(duration_);
        }
        break;
    }
    case kPause: {
        const bool value = hasValue && *static_cast<const int*>(property->data) != 0;
        if (value != paused_) {
            paused_ = value;
            emit pausedChanged(paused_);
        }
        break;
    }
    case kDisplayWidth:
    case kDisplayHeight: {
        const int value = hasValue ? static_cast<int>(*static_cast<const int64_t*>(property->data)) : 0;
        if (event.reply_userdata == kDisplayWidth) videoSize_.setWidth(value);
        else videoSize_.setHeight(value);
        updateDisplaySize();
        break;
    }
    case kRotation: {
        const int64_t value = hasValue ? *static_cast<const int64_t*>(property->data) : 0;
        const int degrees = static_cast<int>(((value % 360) + 360) % 360) / 90 * 90;
        if (degrees != rotation_) {
            rotation_ = degrees;
            updateDisplaySize();
            emit rotationChanged(rotation_);
        }
        break;
    }
    case kEofReached: {
        const bool value = hasValue && *static_cast<const int*>(property->data) != 0;
        const bool reached = value && !atEnd_;
        atEnd_ = value;
        if (reached && loaded_) emit endReached();
        break;
    }
    default: break;
    }
}

double MediaPlayer::shownTime(double seconds) const {
    // The frame the latest exact seek shows stands for the time asked for inside it; a frame that
    // starts just after the time asked for keeps its own.
    const bool inside = seekFrameStart_ >= 0 && seekRequest_ >= seekFrameStart_;
    return inside && std::abs(seconds - seekFrameStart_) < 1e-4 ? seekRequest_ : seconds;
}

void MediaPlayer::updateDisplaySize() {
    const QSize size = rotation_ % 180 == 0 ? videoSize_ : videoSize_.transposed();
    if (size == displaySize_) return;
    displaySize_ = size;
    emit displaySizeChanged(displaySize_);
}

void MediaPlayer::handleCommandReply(const mpv_event& event) {
    const uint64_t tag = event.reply_userdata;
    if (tag & kStartSeekTag) {
        if ((tag & ~kTagBits) != loadGeneration_ || !startSeeking_) return;
        if (event.error >= 0) {
            startSeekQueued_ = true;
        } else {
            startSeeking_ = false;
            finishLoad();
        }
        return;
    }
    if (tag & kLoadReplyTag) {
        if ((tag & ~kTagBits) != loadGeneration_ || !loading_) return;
        if (event.error < 0) failPendingLoad(event.error);
        else awaitingStart_ = true;
        return;
    }
    if (tag == 0 || tag > lastIssuedSeek_) return;
    if (event.error < 0) {
        // mpv refused this seek (nothing loaded): it and those before it are over.
        finishSeeksThrough(tag, false);
    } else {
        lastAcceptedSeek_ = std::max(lastAcceptedSeek_, tag);
    }
}

void MediaPlayer::handleEndFile(const mpv_event& event) {
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    if (end->playlist_entry_id != currentEntry_ || currentEntry_ < 0) return;
    finishSeeksThrough(lastIssuedSeek_, false);
    if (end->reason == MPV_END_FILE_REASON_ERROR && loading_) {
        failPendingLoad(end->error);
    } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
        // A file that played, then broke: tell it as a failure all the same.
        loaded_ = false;
        lastError_ = end->error;
        setStatus(Status::failed);
        emit loadFailed(end->error, QString::fromUtf8(mpv_error_string(end->error)));
    }
}

void MediaPlayer::failPendingLoad(int error) {
    // Without a renderer mpv cannot set up the picture and, a picture being all a file without
    // sound has, ends the file as having nothing to play.
    if (loadMissedRenderer_ && (error == MPV_ERROR_NOTHING_TO_PLAY || error == MPV_ERROR_VO_INIT_FAILED))
        error = MPV_ERROR_VO_INIT_FAILED;
    loading_ = false;
    loaded_ = false;
    lastError_ = error;
    setStatus(Status::failed);
    awaitingStart_ = false;
    finishSeeksThrough(lastIssuedSeek_, false);
    emit loadFailed(error, QString::fromUtf8(mpv_error_string(error)));
}

void MediaPlayer::finishSeeksThrough(uint64_t id, bool ok) {
    // A slot may issue a new seek; ids beyond `id` stay pending for their own answer.
    while (lastFinishedSeek_ < id) {
        const uint64_t finished = ++lastFinishedSeek_;
        lastAcceptedSeek_ = std::max(lastAcceptedSeek_, finished);
        emit seekFinished(finished, ok);
    }
}

} // namespace vantorel
