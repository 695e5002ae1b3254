#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct mpv_handle;
struct mpv_event;

namespace vantorel {

struct VideoFrameTiming;

// Runs mpv teardown (a render context, then its core) on one background thread, in the order
// queued. Freeing either waits for mpv's own threads, and those may be waiting for a renderer on
// the main thread: done there, both stall until mpv gives up after 200 ms.
void tearDownMpvLater(std::function<void()> work);

// One libmpv player: loads one file, plays, pauses, seeks exactly and reports time, end and
// failure as signals. Lives on the main thread; mpv's events are read there through its wakeup
// callback and a queued call, so every signal arrives on the main thread.
//
// A picture needs a renderer (SoftwareVideoRenderer or MediaVideoWidget) created before load();
// a player made with VideoOutput::none decodes no picture at all.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    // render: a renderer draws the picture; discard: frames are decoded and timed but shown
    // nowhere (hidden angles, tests); none: no video track at all.
    enum class VideoOutput { render, discard, none };
    enum class Status { idle, loading, ready, failed };
    enum class SeekMode { exact, keyframe };

    struct Options {
        VideoOutput video = VideoOutput::render;
        QString audioOutput; // mpv's "ao"; empty for kSystemAudioOutputs, "null" for none
    };
    // The sound servers and the kernel's sound layer, else silence: mpv's own choice would go on to
    // SDL, which crashes inside libSDL2 on a machine without a sound device.
    static constexpr const char* kSystemAudioOutputs = "pipewire,pulse,alsa,null";

    explicit MediaPlayer(QObject* parent = nullptr);
    explicit MediaPlayer(const Options& options, QObject* parent = nullptr);
    ~MediaPlayer() override;

    // The audio output mpv opened ("pulse", "null" …); empty until a file with sound plays.
    QString audioOutputInUse() const; // for tests

    // The handle, for renderers only.
    mpv_handle* handle() const { return handle_.get(); }

    // Limits of one load: where it opens and where playback stops (seconds; none for the ends).
    struct LoadOptions {
        std::optional<double> start;
        std::optional<double> end;
    };
    // One file of footage joined end to end with others; its length as probed.
    struct JoinedPart {
        QString filePath;
        double duration = 0;
    };

    // Replaces whatever is loaded; the file opens paused (at the start option, else its first
    // frame). Ends in loaded() or loadFailed(), exactly one of them.
    void load(const QString& filePath, const LoadOptions& options = {});
    // Plays several files as one timeline, each part starting where the previous one ended.
    void loadJoined(const std::vector<JoinedPart>& parts, const LoadOptions& options = {});
    void unload();
    Status status() const { return status_; }
    // mpv's error code of the last failure; 0 when none.
    int lastError() const { return lastError_; }
    // mpv's end-file errors a reload cannot mend, after which resuming playback may help.
    static bool isTransientError(int mpvError);
    // Renderers say when they start and stop drawing this player. A load that fails because its
    // picture had no renderer while the file opened (none yet, or its screen let go of it) is
    // told as the picture's failure (transient), not the file's: the next picture reopens it.
    void noteRenderer(bool attached);

    void play();
    void pause();
    bool isPaused() const { return paused_; }

    // Returns the seek's id; seekFinished(id, ok) follows exactly once for every id, in order.
    // Seeks issued in quick succession are combined by mpv and finish together.
    uint64_t seek(double seconds, SeekMode mode = SeekMode::exact);
    // Exact seek by `frames` frames from the current (or pending) position: by the file's own
    // frame times where they are known, else by frame durations.
    uint64_t stepFrames(int frames);
    // The start of the frame `frames` frames from the one on screen at `seconds`, where the
    // loaded file's frame times place it.
    std::optional<double> frameTimeFrom(double seconds, int frames) const;

    void setRate(double rate);
    double rate() const { return speed_; } // the speed asked for, paused or not
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    // Silences the sound apart from the user's mute (fast playback); both must be off to hear.
    void setSoundSilenced(bool silenced);
    bool isSoundSilenced() const { return silenced_; } // for tests
    void setVolume(double percent); // 0 to 100

    bool isLoaded() const { return loaded_; }
    // mpv has opened the current load's file: frames drawn before are the previous load's.
    bool hasOpenedFile() const { return opened_; }
    bool isAtEnd() const { return atEnd_; }
    // Seconds, without asking mpv: a pending seek's target while one runs, else where the latest
    // load or seek landed or the last time event.
    double currentTime() const;
    // Frames the decoder and the output dropped to keep time since the file loaded.
    int64_t droppedFrames() const; // for tests
    // The position this instant, asked of mpv rather than taken from the last time event. It
    // waits for mpv's player thread, which at a load's or a seek's landing may wait for a renderer
    // on this thread (both stall until mpv gives up, 200 ms): there take currentTime().
    double readTimeNow() const;
    // The position once mpv has run every command issued before this one (a pause just asked:
    // the frame it stops on), read without waiting: `answer` runs on a later turn, with the last
    // time known where mpv cannot tell; never once the player is gone.
    void askTime(std::function<void(double seconds)> answer);
    // The playback clock this instant: the sound's position where the file has sound (the
    // picture keeps to it, and it runs smoothly between frames), else the shown frame's time.
    double readClockNow() const;
    double duration() const { return duration_; } // 0 until known
    // Frames per second used for stepping: the one set, else the container's; 0 when unknown.
    double frameRate() const;
    void setFrameRate(double framesPerSecond) { frameRate_ = framesPerSecond; }
    // Where the loaded file's frames start, read as it loads (a single file's, not joined
    // footage's); null until then or when unreadable. A variable-rate file's own frame times
    // arrive later, with frameTimingChanged(). While it places frames, an exact seek shows the
    // frame on screen at its time (the last that starts by then) and steps go frame by frame.
    const VideoFrameTiming* frameTiming() const { return frameTiming_.get(); } // for tests
    // The picture's size as shown (display aspect and rotation applied); 0 where not known yet.
    QSize displaySize() const { return displaySize_; }
    // Clockwise degrees the picture is turned to be shown upright (0, 90, 180, 270).
    int rotationDegrees() const { return rotation_; }
    // Which load is current: changes with every load and unload (the player's item).
    uint64_t loadGeneration() const { return loadGeneration_; }
    // What the current load plays: a file's absolute path or an "edl://" list; empty when unloaded.
    const QByteArray& loadedUrl() const { return loadedUrl_; }

signals:
    void loaded();
    void loadFailed(int mpvError, const QString& message);
    void statusChanged(vantorel::MediaPlayer::Status status);
    void seekFinished(quint64 id, bool ok);
    void timeChanged(double seconds);
    void durationChanged(double seconds);
    void displaySizeChanged(QSize size);
    void rotationChanged(int degrees);
    void frameTimingChanged();
    void pausedChanged(bool paused);
    void endReached();
    // Sent before the handle goes away, so renderers can free their contexts first.
    void closing();

protected:
    bool event(QEvent* event) override;

private:
    struct HandleDeleter {
        void operator()(mpv_handle* handle) const;
    };

    void configure(const Options& options);
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void handlePropertyChange(const mpv_event& event);
    void handleCommandReply(const mpv_event& event);
    void handleEndFile(const mpv_event& event);
    void readLoadedFile();
    void handleLoadRead(const mpv_event& event);
    void readLandedTime(uint64_t id);
    void handleLandingRead(const mpv_event& event);
    void handleTimeAnswer(const mpv_event& event);
    void finishLoad();
    void finishSeeksThrough(uint64_t id, bool ok);
    void failPendingLoad(int error);
    void startLoad(const QByteArray& url, const LoadOptions& options);
    void setStatus(Status status);
    void readFrameTiming(const QString& filePath);
    void takeFrameTiming(uint64_t generation, std::shared_ptr<const VideoFrameTiming> timing, const QString& filePath);
    void maybeFinishLoad();
    void updateDisplaySize();
    // The time of the frame on screen at `seconds`, where the file's frames are placed.
    double frameStartAt(double seconds) const;
    // The time of the frame shown, as the time asked for when the latest exact seek shows it.
    double shownTime(double seconds) const;
    // mpv's times against the timeline's: mpv counts from a start of its own, which for some
    // files (a Matroska picture behind its sound) is not where the timeline starts.
    double fromMpv(double mpvTime) const { return mpvTime + mpvShift_; }
    double toMpv(double seconds) const { return seconds - mpvShift_; }
    // Sets mpvShift_ once the file's frame timing and mpv's start are known; true when the load's
    // start, sent before they were, must be sought again.
    bool placeOnTimeline();
    // Takes or hands back this player's share of the screen keep-awake as it starts or stops.
    void followPlayingHold();

    std::unique_ptr<mpv_handle, HandleDeleter> handle_;
    QByteArray loadedUrl_;
    Status status_ = Status::idle;
    int lastError_ = 0;
    bool loaded_ = false;
    bool loading_ = false;
    bool opened_ = false; // mpv opened the latest load's file
    bool awaitingStart_ = false; // the latest load is queued; its file starts next
    int64_t currentEntry_ = -1;  // mpv's playlist entry of the latest load
    bool atEnd_ = false;
    bool paused_ = true;
    bool holdsScreen_ = false; // counted in the playing-video hold
    double time_ = 0;
    double duration_ = 0;
    double frameRate_ = 0;
    double containerFrameRate_ = 0; // read when the file opened
    int pendingLoadReads_ = 0;      // reads the latest load still waits for
    QSize displaySize_{0, 0};
    QSize videoSize_{0, 0}; // mpv's display size, before rotation
    int rotation_ = 0;
    std::shared_ptr<const VideoFrameTiming> frameTiming_;
    double mpvStart_ = 0;      // mpv's own start of the loaded file, on the file's clock
    bool mpvStartRead_ = false;
    double mpvShift_ = 0;      // the timeline's time of mpv's 0
    std::optional<double> loadStart_, loadEnd_; // the latest load's limits, on the timeline
    bool startSeeking_ = false;  // the load waits for its start to be sought again
    bool startSeekQueued_ = false; // and mpv has taken that seek
    double loadMargin_ = 0;      // mpv's hr-seek-demuxer-offset for the latest load
    bool marginSetting_ = false; // the load waits for mpv to take its file's own margin
    bool startMissedMargin_ = false; // mpv sought the load's start before it had that margin
    QByteArray marginFile_;      // the file whose margin is known, for its next load
    double marginFileSeconds_ = 0;
    SeekMode lastSeekMode_ = SeekMode::exact;
    double seekFrameStart_ = -1; // the latest seek's frame start sent to mpv; -1 when not snapped
    double seekRequest_ = 0;     // and the time it was asked for
    bool readsFrames_ = true;    // the player has a picture whose frames it places
    bool drawsPicture_ = false;  // its picture needs a renderer (VideoOutput::render)
    int renderers_ = 0;          // renderers drawing it now
    bool loadMissedRenderer_ = false; // the latest load had no renderer at some moment
    bool timingPending_ = false; // the latest load waits for its frame timing
    bool loadReadsDone_ = false; // and for mpv's answers to its reads
    double speed_ = 1.0;
    bool muted_ = false;
    bool silenced_ = false;
    double pendingTarget_ = 0;
    uint64_t lastIssuedSeek_ = 0;
    uint64_t lastAcceptedSeek_ = 0; // mpv has queued seeks up to this id
    uint64_t lastFinishedSeek_ = 0;
    uint64_t landingRead_ = 0; // the latest seek whose landed time is being read
    uint64_t lastTimeAsk_ = 0;
    std::map<uint64_t, std::function<void(double)>> timeAsks_;
    uint64_t loadGeneration_ = 0;
};

} // namespace vantorel
