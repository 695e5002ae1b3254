/*
 * Gives each chosen camera angle a player at the right time and makes the first one the main
 * player. A load is one AngleJob: handleAngle walks the angles, starting a seek or an open for
 * each, and angleLanded counts them in until finishAngles can set the main player, drop unused
 * ones and start playback. A newer load supersedes an older one, which is checked again at each
 * stage because the work finishes later through signals. Toggling an angle reloads through the
 * same path and then lines the players up again.
 */
#include <algorithm>

#include <fmt/format.h>

#include "log/DiagnosticLog.h"
#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/GameAngle.h"
#include "engines/playback/PlaybackObservers.h"
#include "engines/playback/ProjectVideoSource.h"
#include "platform/media/MediaPlayer.h"
#include "screens/playback/PlaybackController.h"
#include "screens/playback/PlaybackLoadTask.h"
#include "screens/playback/PlaybackRules.h"

namespace vantorel {

namespace fs = std::filesystem;

// One run of the angle loader: the angles are handled one after the other.
struct PlaybackController::AngleJob {
    // The job is shared by the closures waiting on the players, so it lives until the last of them
    // is released.
    Clip clip;
    std::vector<FootageVideo> videos;
    std::vector<std::string> angles; // sorted
    std::vector<FootageVideo> joinedParts;
    fs::path bundle;
    double target = 0;
    bool sync = false;
    bool autoPlay = false;
    // The session's departures count when the load began; automatic play needs it to be unchanged
    // at the end.
    int departures = 0;
    std::weak_ptr<LoadTask> task; // empty when no clip load runs it
    bool hadTask = false;
    // Runs once however the load ends, including when it was superseded, so the caller has to
    // check for that itself.
    std::function<void()> done;
    // Every angle's seek or open is issued at once; the load finishes when the last one lands.
    size_t landing = 0;
    // Set once the last angle has been handled. Until then landing may drop to 0 between two
    // angles without the load being over.
    bool issued = false;
    bool finished = false;

    // A job started without a clip load is never superseded. With one, a cancelled task counts,
    // and so does a task that no longer exists.
    bool superseded() const {
        if (!hadTask) return false;
        const auto running = task.lock();
        return !running || running->cancelled;
    }
};

namespace {

// Runs `next` once: when the player finished the seek, or went away.
void afterSeek(MediaPlayer* player, uint64_t seekId, std::function<void()> next) {
    // The flag is shared by the copies of the closure held in the two connections, so whichever
    // signal comes first is the one that counts.
    auto fired = std::make_shared<bool>(false);
    auto once = [fired, next = std::move(next)] {
        if (std::exchange(*fired, true)) return;
        next();
    };
    // Held through a pointer, because the closure needs the connection that is still being made
    // when the closure is built.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto gone = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(player, &MediaPlayer::seekFinished, player,
                                   [=](quint64 id, bool) {
                                       // A later seek finishing also counts, as it replaces this
                                       // one. Waiting for seek 7, a finish of 6 is ignored, while
                                       // 7 or 9 ends the wait.
                                       if (id < seekId) return;
                                       QObject::disconnect(*connection);
                                       QObject::disconnect(*gone);
                                       once();
                                   });
    *gone = QObject::connect(player, &QObject::destroyed, [=] {
        QObject::disconnect(*connection);
        once();
    });
}

// Runs `next` once: when the player opened its file, failed to, or went away.
void afterLoad(MediaPlayer* player, std::function<void()> next) {
    auto fired = std::make_shared<bool>(false);
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    // A failed open or a vanished player also counts as an end; otherwise one bad file would keep
    // the whole load waiting.
    auto once = [fired, connections, next = std::move(next)] {
        if (std::exchange(*fired, true)) return;
        for (auto& c : *connections) QObject::disconnect(c);
        next();
    };
    connections->push_back(QObject::connect(player, &MediaPlayer::loaded, player, once));
    connections->push_back(QObject::connect(player, &MediaPlayer::loadFailed, player, [once](int, const QString&) { once(); }));
    connections->push_back(QObject::connect(player, &QObject::destroyed, once));
}

fs::path resolved(const fs::path& bundle, const std::string& stored) {
    // Absolute paths are used as stored, relative ones are taken from the bundle folder.
    const fs::path path(stored);
    return path.is_absolute() ? path : bundle / path;
}

} // namespace

void PlaybackController::loadMultiAngleVideos(const Clip& clip, const std::vector<FootageVideo>& videos,
                                              bool syncToCurrentTime, bool autoPlay, std::function<void()> done) {
    const auto bundle = env_.bundlePath();
    // Without a bundle there is no folder to check against, so nothing is reported missing, and
    // startAngleLoad ends at once.
    const auto missing = bundle ? missingVideoFiles(checkVideoFiles(videos, *bundle)) : std::vector<MissingVideoFile>{};
    startAngleLoad(clip, videos, missing, syncToCurrentTime, autoPlay, std::move(done));
}

void PlaybackController::startAngleLoad(const Clip& clip, const std::vector<FootageVideo>& videos,
                                        const std::vector<MissingVideoFile>& missing, bool syncToCurrentTime,
                                        bool autoPlay, std::function<void()> done) {
    auto job = std::make_shared<AngleJob>();
    job->departures = session().departures;
    const auto bundle = env_.bundlePath();
    if (!bundle) {
        // There is nothing to open, but the caller is still told, so its load doesn't stay
        // pending.
        if (done) done();
        return;
    }
    job->clip = clip;
    job->videos = videos;
    job->bundle = *bundle;
    job->angles.assign(session().selectedAngles->begin(), session().selectedAngles->end());
    // Players work in seconds and clips in milliseconds: a start of 12500 gives 12.5. When
    // syncing, the main player's current time is used instead, if there is a main player.
    job->target = static_cast<double>(clip.startTimeMs) / 1000;
    if (syncToCurrentTime && session().player) job->target = session().player->currentTime();
    job->sync = syncToCurrentTime;
    job->autoPlay = autoPlay;
    // Held weakly, so the job itself doesn't keep a finished load alive; hadTask remembers that
    // there was one.
    job->task = currentLoad_;
    job->hadTask = static_cast<bool>(currentLoad_);
    job->done = std::move(done);
    if (env_.footage) env_.footage->tellMissing(missing, clip.gameId);
    // The parts of the first spliced angle are kept for the joined player; the others are found by
    // camera angle when their turn comes.
    for (const GameAngle& angle : GameAngle::angles(videos))
        if (angle.isSpliced) {
            job->joinedParts = angle.videos;
            break;
        }
    handleAngle(job, 0);
}

void PlaybackController::handleAngle(const std::shared_ptr<AngleJob>& job, size_t index) {
    // A superseded load stops here: its seeks would move the players of the newer clip.
    if (job->superseded()) {
        // Several paths can arrive here after a load is superseded; the flag makes sure done runs
        // once.
        if (!std::exchange(job->finished, true) && job->done) job->done();
        return;
    }
    if (index >= job->angles.size()) {
        // The call covers angles that landed on the spot, and an empty choice, where no signal
        // would come later to finish the load.
        job->issued = true;
        angleLanded(job);
        return;
    }
    QPointer<PlaybackController> self(this);
    // The next angle is handled at once: the angles seek and open side by side, not in turn.
    auto next = [self, job, index] {
        if (self) self->handleAngle(job, index + 1);
    };
    // Counted before anything starts, so a landing that happens at once finds its own entry to
    // take off.
    ++job->landing;
    auto landed = [self, job] {
        --job->landing;
        if (self) self->angleLanded(job);
    };
    const std::string& angle = job->angles[index];
    const auto existing = session().anglePlayers.find(angle);
    if (existing != session().anglePlayers.end() && existing->second) {
        MediaPlayer* player = existing->second;
        // The place in the sorted list decides who is heard, so a reused player gets its volume
        // again when the choice changes.
        applyAngleSound(player, index, job->angles.size());
        // When syncing, an existing player is already near the wanted time and is not moved, which
        // avoids a jump in the picture.
        if (job->sync) {
            landed();
            next();
            return;
        }
        QPointer<MediaPlayer> reused(player);
        auto seek = [reused, job, target = job->target, landed] {
            // The player may be gone or the load superseded by the time the file is open. The
            // angle then counts as landed without a seek, so the count still reaches 0.
            if (!reused || job->superseded()) return landed();
            afterSeek(reused, reused->seek(target, MediaPlayer::SeekMode::exact), landed);
        };
        // A player still opening its file would land on the start it was opened with.
        if (player->status() == MediaPlayer::Status::loading) afterLoad(player, seek);
        else seek();
        next();
        return;
    }
    MediaPlayer* player = nullptr;
    std::optional<fs::path> file;
    if (angle == kSequentialAngle && !job->joinedParts.empty()) {
        // Durations go from milliseconds to seconds with negative ones held at 0: 90500 becomes
        // 90.5 and -1 becomes 0.
        std::vector<MediaPlayer::JoinedPart> parts;
        for (const FootageVideo& part : job->joinedParts)
            parts.push_back({QString::fromStdString(resolved(job->bundle, part.filePath).string()),
                             static_cast<double>(std::max<int64_t>(part.durationMs, 0)) / 1000});
        player = createAnglePlayer(angle);
        player->loadJoined(parts, {job->target, std::nullopt});
    } else {
        // Videos with a sequence order belong to the joined angle and are passed over here.
        const auto video = std::ranges::find_if(job->videos, [&](const FootageVideo& v) {
            return !v.sequenceOrder && v.cameraAngle == angle;
        });
        // An angle without a video gets no player but still counts as landed, so the others can
        // finish.
        if (video == job->videos.end()) {
            landed();
            next();
            return;
        }
        file = resolved(job->bundle, video->filePath);
        player = createAnglePlayer(angle);
        if (video->frameRate > 0) player->setFrameRate(video->frameRate);
        // The start time goes with the open, so a new player needs no separate seek.
        player->load(QString::fromStdString(file->string()), {job->target, std::nullopt});
    }
    // For the joined player the file stays empty, as it has no single path to name.
    session().watchForFailure(player, file, env_.footage);
    applyAngleSound(player, index, job->angles.size());
    // Works on a copy of the map and puts it back through setAnglePlayers, so the failure watches
    // and the listeners follow the change.
    auto players = session().anglePlayers;
    const auto replaced = players.find(angle);
    if (replaced != players.end() && replaced->second && replaced->second != player) {
        // A later load replaced this angle's player: the old one stops and goes.
        replaced->second->pause();
        replaced->second->deleteLater();
    }
    players[angle] = player;
    setAnglePlayers(std::move(players));
    afterLoad(player, landed);
    next();
}

void PlaybackController::angleLanded(const std::shared_ptr<AngleJob>& job) {
    // Goes on only when the last angle has been handled, none is still under way and the load
    // hasn't ended before. With three angles that land at once, the first two calls stop here
    // because issued is still false.
    if (!job->issued || job->landing > 0 || job->finished) return;
    job->finished = true;
    if (job->superseded()) {
        if (job->done) job->done();
        return;
    }
    finishAngles(job);
}

void PlaybackController::finishAngles(const std::shared_ptr<AngleJob>& job) {
    if (!job->angles.empty()) {
        // The first angle in sorted order is the main one, the same one applyAngleSound lets be
        // heard. If it has no player, the session is left without a main player.
        const auto it = session().anglePlayers.find(job->angles.front());
        const QPointer<MediaPlayer> main = it != session().anglePlayers.end() ? it->second : QPointer<MediaPlayer>();
        // Announced, so what shows the main player (the present toggle, the audience) follows it.
        if (std::exchange(session().player, main) != main) session().notifyChanged();
    }
    // The angles are listed in quotes, such as "A", "B", so a name with spaces stays readable in
    // the log.
    if (!session().player) {
        std::string quoted;
        for (const auto& angle : job->angles) quoted += (quoted.empty() ? "\"" : ", \"") + angle + "\"";
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                           fmt::format("Playback: no player for angles [{}] of {} video(s) in game {}", quoted,
                                       job->videos.size(), job->clip.gameId));
    }
    // Angles no longer chosen stop and go.
    auto players = session().anglePlayers;
    bool dropped = false;
    // erase returns the next position, so the loop steps forward itself only when it keeps an
    // entry. The session's map is replaced only if something was dropped.
    for (auto it = players.begin(); it != players.end();) {
        if (session().selectedAngles->contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            it->second->pause();
            it->second->deleteLater();
        }
        it = players.erase(it);
        dropped = true;
    }
    if (dropped) setAnglePlayers(std::move(players));

    // Checked again because the notifications above can run other code, which may have started a
    // newer load.
    if (job->autoPlay && !job->superseded() && job->departures == session().departures && session().player) {
        startAll(playbackRate(session().playbackSpeed));
        session().isPlaying = true;
    }
    if (job->done) job->done();
}

void PlaybackController::setAnglePlayers(std::map<std::string, QPointer<MediaPlayer>> players) {
    // The new map is in place before the watches are compared with the old one, and listeners are
    // told last, when both agree.
    auto previous = std::exchange(session().anglePlayers, std::move(players));
    session().dropStaleAngleWatches(previous);
    session().notifyChanged();
}

MediaPlayer* PlaybackController::createAnglePlayer(const std::string& angle) {
    MediaPlayer* player = makePlayer(angle, &session());
    // Sent before the file is opened, so a listener can attach to the player before its first
    // signals.
    emit anglePlayerCreated(QString::fromStdString(angle), player);
    return player;
}

// Exactly one angle is heard; the screen's mute is a zero volume, never the players' own flag.
void PlaybackController::applyAngleSound(MediaPlayer* player, size_t index, size_t count) {
    const double volume = session().isMuted ? 0.0 : static_cast<double>(session().volume.get());
    player->setMuted(false);
    // A session volume of 0.8 becomes 80 for the first angle and 0 for the others.
    player->setVolume(index == 0 || count < 2 ? volume * 100 : 0);
    // Depends on the speed alone: at a rate that isn't audible the sound is silenced, while the
    // volume stays as set.
    player->setSoundSilenced(!isAudibleRate(playbackRate(session().playbackSpeed)));
}

// The last chosen angle stays, and says so. With a clip on screen the players follow at once:
// the reload replaces any clip or angle load under way, and only the newest one re-attaches the
// clip's observer and, while playing, starts every angle again at the main player's time.
void PlaybackController::toggleAngle(const std::string& angle) {
    auto chosen = session().selectedAngles.get();
    if (chosen.contains(angle)) {
        // Checked before erasing, so the set never becomes empty through a toggle.
        if (chosen.size() < 2) {
            toast(ToastText::key("At least one angle must be selected"), QStringLiteral("exclamationmark.triangle.fill"),
                  DiagnosticSeverity::warning);
            return;
        }
        chosen.erase(angle);
    } else {
        chosen.insert(angle);
    }
    session().selectedAngles = chosen;
    const auto clip = selection().selectedClip.get();
    // Without a clip on screen or a database the choice is just stored, and the next load picks it
    // up.
    if (!clip || !hasDatabase()) return;
    if (session().loadClipTask) {
        // The slot is emptied before the old load is cancelled, so the new task can be put there.
        auto cancel = std::exchange(session().loadClipTask, nullptr);
        cancel();
    }
    reloadAngles(*clip, startLoadTask(currentLoad_, session().loadClipTask));
}

void PlaybackController::reloadAngles(const Clip& clip, const std::shared_ptr<LoadTask>& task) {
    QPointer<PlaybackController> self(this);
    const auto videos = projectVideoSource(gameStore())(clip.gameId);
    // Syncs to the current time without automatic play: the closure below starts the players
    // itself, once the new ones are at the right place.
    loadMultiAngleVideos(clip, videos, true, false, [self, clip, task] {
        if (!self || task->cancelled) return;
        // Only the load still registered may clear the slots, so a newer one isn't wiped out.
        if (self->currentLoad_ == task) {
            self->currentLoad_.reset();
            self->session().loadClipTask = nullptr;
        }
        // The old observer goes before the new one is attached, so the clip isn't watched twice.
        // The length passed is in seconds: a clip from 12500 to 15000 gives 2.5.
        self->detachClipObserver();
        self->attachClipTimeObserver(clip, static_cast<double>(clip.endTimeMs - clip.startTimeMs) / 1000);
        task->finish();
        MediaPlayer* main = self->session().player;
        if (self->session().isPlaying && main) {
            // The main player may have moved on while the new angles opened, so its time is read
            // now and the others are moved to it. The main player isn't seeked, which keeps its
            // picture and sound running.
            const double now = main->currentTime();
            for (auto& [name, player] : self->session().anglePlayers)
                if (player && player != main) player->seek(now, MediaPlayer::SeekMode::exact);
            self->startAll(playbackRate(self->session().playbackSpeed));
        }
    });
}

// Moves the players without waiting for the seeks to finish; entries whose player is gone are
// skipped.
void PlaybackController::seekAllAngles(double seconds) {
    for (auto& [angle, player] : session().anglePlayers)
        if (player) player->seek(seconds, MediaPlayer::SeekMode::exact);
}

} // namespace vantorel
