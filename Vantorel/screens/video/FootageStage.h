#pragma once

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engines/playback/PlaybackObservers.h"
#include "engines/playback/PlaybackTime.h"
#include "engines/playback/PlayerLanding.h"
#include "engines/playback/VoiceOverPicture.h"
#include "platform/media/MediaPlayer.h"
#include "screens/video/StageVoiceOver.h"

namespace vantorel {

void reportUnreadableFootage(const std::filesystem::path& file);

} // namespace vantorel

// The single-footage stages of the playlist screen and playbooks.
namespace vantorel::video {

// What every stage shares whatever its key: its change signal, how its players are made, how a
// voice-over is built and how loud the footage plays under a voice.
class FootageStageBase : public QObject, public VoiceOverPicture {
    Q_OBJECT
public:
    static constexpr double kTickInterval = 0.1;
    static constexpr double kNearEnd = 0.05;

    // How the stage's players are made (tests silence them).
    static std::function<MediaPlayer::Options()> playerOptions;
    // Where a voice note's file is (a stored path resolved in the bundle folder); none when it is
    // missing or its path would leave the bundle's media folder.
    static std::function<std::optional<std::filesystem::path>(const VoiceNote&,
                                                              const std::optional<std::filesystem::path>&)>
        findVoiceFile;
    // Builds the voice-over of an armed note on its file; none when it cannot play.
    static std::function<std::unique_ptr<StageVoiceOver>(const StageVoiceArm&, const std::filesystem::path&,
                                                         VoiceOverPicture&)>
        makeVoiceOver;

    explicit FootageStageBase(QObject* parent = nullptr);

    bool isPlaying() const { return isPlaying_; }
    bool isHeld() const { return isHeld_; }
    bool wantsPlaying() const { return wantsPlaying_; }
    StageVoiceOver* voiceOver() const { return voiceOver_.get(); }
    // How loud the footage plays under a voice; the settings' choice unless replaced.
    std::function<ClipSoundUnderVoice()> clipSoundUnderVoice;
    // The bundle a relative voice-note path is stored in; none where notes come absolute.
    std::optional<std::filesystem::path> voiceBundleFolder;

    // VoiceOverPicture
    void holdForVoice() override;
    void resumeAfterVoice() override;
    void setClipSoundLowered(bool lowered) override;
    bool isVoiceOver(const StageVoiceOver* voiceOver) const override { return voiceOver && voiceOver == voiceOver_.get(); }
    void applyVolumes();
    // The footage volume last applied (0 … 1).
    double footageVolume() const { return footageVolume_; } // for tests

signals:
    void changed();

protected:
    // Emptied players kept for later requests: making an mpv player and its picture anew costs
    // the main thread about 10 ms before the file even starts loading.
    static constexpr size_t kSparePlayers = 2;
    // The player for a new request: a spare, reset as a new player starts (paused, speed 1,
    // volume 100, sound on, its last clip's connections cut), else a new one.
    std::unique_ptr<MediaPlayer> makePlayer();
    // Empties a player and keeps it as a spare, or lets it go once the event it may be reporting
    // has returned.
    void discard(std::unique_ptr<MediaPlayer> player);

    void armVoice(std::optional<StageVoiceArm> arm, MediaPlayer* player, std::function<float()> level);
    void silenceVoice();
    void rateChanged(MediaPlayer* player, double rate, bool nearEnd);
    void jumped(MediaPlayer* player);
    void setPlaying(bool playing);

    bool isPlaying_ = false;
    bool isHeld_ = false;
    bool isDucked_ = false;
    bool wantsPlaying_ = false;
    bool releasing_ = false;
    std::unique_ptr<StageVoiceOver> voiceOver_;
    std::function<float()> voiceLevel_ = [] { return 1.0f; };
    double footageVolume_ = 1.0;
    QMetaObject::Connection jumpWatch_;

private:
    std::vector<std::unique_ptr<MediaPlayer>> spares_;
    // What each player of the stage was made with: a spare serves only requests made alike.
    std::map<const MediaPlayer*, MediaPlayer::Options> madeWith_;
};

// Shows one footage at a time for a screen: a requested file lands on a fresh or spare player in
// the background while the previous footage stays (paused, muted); a newer request or an unload
// makes older landings stale, and a stale landing empties its player into the spares. Generic
// over its key.
template <typename Key>
class FootageStage : public FootageStageBase {
public:
    struct Request {
        Key key;
        std::filesystem::path url;
        PlaybackCut cut;
    };
    struct Shown {
        Key key;
        MediaPlayer* player = nullptr;
        CutWindow window;
        PlaybackCut cut;
    };
    struct Hooks {
        std::function<void(MediaPlayer*)> prepare; // before the file opens: attach a picture
        std::function<void(MediaPlayer*)> dress;
        std::function<void(double)> tick;
        std::function<void()> end;
        std::function<void(const Shown&)> shown;
        std::function<void(const Shown&)> remeasured;
        std::function<std::optional<StageVoiceArm>(const Key&)> voice;
        std::function<float()> level;
    };

    explicit FootageStage(std::optional<double> landingTimeout = std::nullopt, QObject* parent = nullptr)
        : FootageStageBase(parent), landingTimeout_(landingTimeout) {}
    ~FootageStage() override { stopShown(); }

    const std::optional<Shown>& shown() const { return shown_; }
    const std::optional<Key>& loadingKey() const { return loadingKey_; }
    bool playOnArrival() const { return playOnArrival_; }
    // While footage is loading: flips whether it plays when it lands.
    void togglePlayOnArrival() {
        if (!loadingKey_) return;
        playOnArrival_ = !playOnArrival_;
        emit changed();
    }
    MediaPlayer* currentPlayer() const { return loadingKey_ ? nullptr : (shown_ ? shown_->player : nullptr); }
    MediaPlayer* voicePlayer() const override { return currentPlayer(); }
    bool isBusy() const { return loadingKey_.has_value() || shown_.has_value(); }
    // The key whose footage a time bar should follow, and whether the stage has settled: while a
    // key loads, the shown footage's key (none when nothing is shown) and false; otherwise the
    // shown key, or `fallback` when nothing is shown, and true.
    std::pair<std::optional<Key>, bool> presentedKey(const std::optional<Key>& fallback) const {
        if (loadingKey_) return {shown_ ? std::optional<Key>(shown_->key) : std::nullopt, false};
        return {shown_ ? std::optional<Key>(shown_->key) : fallback, true};
    }
    // Subscribes to the keys whose footage played to its end.
    void onEnds(std::function<void(const Key&)> handler) { ends_.push_back(std::move(handler)); }
    // A one-shot action for the loading footage's player, run when it lands.
    std::function<void(MediaPlayer*)> arrival;

    void show(Request request, bool playOnArrival, Hooks hooks) {
        const uint64_t generation = picks_.next();
        stopShown();
        arrival = nullptr;
        loadingKey_ = request.key;
        playOnArrival_ = playOnArrival;
        auto player = makePlayer();
        MediaPlayer* raw = player.get();
        pending_.push_back(std::move(player));
        if (hooks.prepare) hooks.prepare(raw);
        QPointer<FootageStageBase> self(this);
        PlainPlayerLanding::land(raw, request.url, request.cut, landingTimeout_,
                                 [self, this, raw, request, generation, hooks](PlainPlayerLanding::Landed landed) {
                                     if (!self) return;
                                     auto owned = takePending(raw);
                                     if (!picks_.isCurrent(generation)) {
                                         discard(std::move(owned));
                                         return;
                                     }
                                     if (raw->status() == MediaPlayer::Status::failed)
                                         reportUnreadable(request.url);
                                     Shown next{loadingKey_.value_or(request.key), raw, landed.window, request.cut};
                                     arrive(std::move(owned), std::move(next), hooks);
                                     if (!landed.measured && request.cut.trim) watchLateDuration(raw, hooks);
                                 });
        emit changed();
    }

    void unload() {
        picks_.next();
        stopShown();
        arrival = nullptr;
        discard(std::move(shownPlayer_));
        shown_.reset();
        loadingKey_.reset();
        playOnArrival_ = false;
        emit changed();
    }

    void stopShown() {
        observation_.reset();
        QObject::disconnect(rateWatch_);
        silenceVoice();
        setPlaying(false);
        if (shown_ && shown_->player) {
            shown_->player->pause();
            shown_->player->setMuted(true);
        }
    }

    // Arms `arm` over the footage on stage when it is `key`'s, in place of its voice-over (none
    // drops it), at the level `level` reads; a stage loading or showing another key is left alone.
    void attachVoiceOver(std::optional<StageVoiceArm> arm, const Key& key, std::function<float()> level) {
        if (loadingKey_ || !shown_ || !(shown_->key == key) || !shown_->player) return;
        MediaPlayer* player = shown_->player;
        armVoice(std::move(arm), player, std::move(level));
        setPlaying(!player->isPaused());
        // Footage already playing hears the new voice from where it stands.
        if (voiceOver_ && !player->isPaused() && player->rate() == 1) {
            wantsPlaying_ = true;
            voiceOver_->sync(player->currentTime());
        }
        emit changed();
    }

    // Applies a new cut to the shown footage; its new window, none while loading or for another key.
    std::optional<CutWindow> recut(const Key& key, const PlaybackCut& cut) {
        if (loadingKey_ || !shown_ || !(shown_->key == key) || !shown_->player ||
            shown_->player->status() == MediaPlayer::Status::idle)
            return std::nullopt;
        const double measured = shown_->player->duration();
        shown_->window = applyCut(cut, measured > 0 ? std::optional(measured) : std::nullopt);
        shown_->cut = cut;
        emit changed();
        return shown_->window;
    }

    // The footage stands within 0.05 s of its window's end.
    bool isAtFootageEnd(MediaPlayer* player) const {
        return shown_ && player && player->currentTime() >= shown_->window.end - kNearEnd;
    }

private:
    std::unique_ptr<MediaPlayer> takePending(MediaPlayer* player) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->get() == player) {
                auto owned = std::move(*it);
                pending_.erase(it);
                return owned;
            }
        return nullptr;
    }

    void reportUnreadable(const std::filesystem::path& file);

    void arrive(std::unique_ptr<MediaPlayer> owned, Shown next, const Hooks& hooks) {
        MediaPlayer* player = next.player;
        player->setMuted(false);
        if (hooks.dress) hooks.dress(player);
        observation_ = std::make_unique<ClipPlaybackObservation>(player);
        QPointer<MediaPlayer> weak(player);
        auto lastTick = std::make_shared<double>(-1e9);
        observation_->observeTime([tick = hooks.tick, lastTick](double seconds) {
            if (!tick || std::abs(seconds - *lastTick) < kTickInterval) return;
            *lastTick = seconds;
            tick(seconds);
        });
        QPointer<FootageStageBase> self(this);
        observation_->observeEnd([self, this, end = hooks.end] {
            if (self) footageEnded(end);
        });
        rateWatch_ = QObject::connect(player, &MediaPlayer::pausedChanged, this, [this, weak](bool paused) {
            if (weak) rateChanged(weak, paused ? 0 : weak->rate(), isAtFootageEnd(weak));
        });
        armVoice(hooks.voice ? hooks.voice(next.key) : std::nullopt, player,
                 hooks.level ? hooks.level : std::function<float()>([] { return 1.0f; }));
        if (playOnArrival_) player->play();
        if (shownPlayer_.get() != player) discard(std::move(shownPlayer_));
        shownPlayer_ = std::move(owned);
        shown_ = std::move(next);
        loadingKey_.reset();
        setPlaying(!player->isPaused() || isHeld_);
        if (hooks.shown) hooks.shown(*shown_);
        if (auto action = std::exchange(arrival, nullptr)) action(player);
        emit changed();
    }

    void watchLateDuration(MediaPlayer* player, const Hooks& hooks) {
        QPointer<MediaPlayer> weak(player);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(player, &MediaPlayer::durationChanged, this,
                                       [this, weak, connection, hooks](double seconds) {
                                           if (!(seconds > 0)) return;
                                           QObject::disconnect(*connection);
                                           if (weak) remeasure(weak, seconds, hooks);
                                       });
    }

    void remeasure(MediaPlayer* player, double seconds, const Hooks& hooks) {
        if (!shown_ || shown_->player != player || player->status() == MediaPlayer::Status::idle) return;
        shown_->window = applyCut(shown_->cut, seconds);
        if (player->currentTime() < shown_->window.start) player->seek(shown_->window.start);
        if (hooks.remeasured) hooks.remeasured(*shown_);
        emit changed();
    }

    void footageEnded(const std::function<void()>& end) {
        const std::optional<Key> key = shown_ ? std::optional(shown_->key) : std::nullopt;
        QPointer<FootageStageBase> self(this);
        auto finish = [self, this, end, key] {
            if (end) end();
            if (self && key)
                for (const auto& handler : ends_) handler(*key);
        };
        if (voiceOver_ && voiceOver_->holdAtClipEnd()) {
            voiceOver_->setFinishedAtEnd([self, this, finish] {
                if (self) wantsPlaying_ = false;
                finish();
            });
            return;
        }
        finish();
    }

    std::optional<double> landingTimeout_;
    std::optional<Shown> shown_;
    std::optional<Key> loadingKey_;
    bool playOnArrival_ = false;
    LatestPick picks_;
    std::unique_ptr<MediaPlayer> shownPlayer_;
    std::vector<std::unique_ptr<MediaPlayer>> pending_;
    std::unique_ptr<ClipPlaybackObservation> observation_;
    QMetaObject::Connection rateWatch_;
    std::vector<std::function<void(const Key&)>> ends_;
};

template <typename Key>
void FootageStage<Key>::reportUnreadable(const std::filesystem::path& file) {
    reportUnreadableFootage(file);
}

} // namespace vantorel::video
