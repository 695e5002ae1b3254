#pragma once

#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/CompareFootage.h"
#include "platform/media/MediaPlayer.h"
#include "records/CompareClock.h"
#include "records/CompareLayout.h"
#include "records/CompareSource.h"
#include "state/KeyBundles.h"
#include "state/ScreenCompanions.h"

namespace vantorel {

class LaserPointerState;
class SoftwareVideoRenderer;
class StretchPlayer;

// Two clips side by side, each on a player of its own: driven one at a time, or linked on one
// shared clock that starts, holds and ends each side in step with the instant they were linked
// at. Only one side is heard. Main thread only.
class CompareSession : public CompareHostSession, public CompareKeysTarget {
    Q_OBJECT
public:
    struct Side {
        CompareSource source;
        StretchPlayer* player = nullptr;
        int angle = 0;
        std::vector<std::string> angleNames; // game footage, once loaded
        LaserPointerState* laser = nullptr;
        SoftwareVideoRenderer* picture = nullptr; // none when the players draw nothing
    };

    // Exactly two sources, each ending at or after its start. Loads nothing yet.
    CompareSession(std::vector<CompareSource> sources, CompareFootage footage,
                   const MediaPlayer::Options& players = {}, QObject* parent = nullptr);
    ~CompareSession() override;

    const std::vector<Side>& sides() const { return sides_; }
    const CompareClock& clock() const { return clock_; }
    bool isLinked() const { return clock_.isLinked(); }
    float speed() const { return speed_; }
    void setSpeed(float speed); // then applySpeed()
    int heardSide() const { return heardSide_; }
    bool isMuted() const { return isMuted_; }
    void setMuted(bool muted); // then applyAudio()
    int activeSide() const { return activeSide_; }
    void setActiveSide(int side) override;
    CompareLayout layout() const { return layout_; }
    void setLayout(CompareLayout layout);
    bool isStarting() const { return isStarting_; } // for tests
    const QUuid& presentationOwner() const { return presentationOwner_; } // for tests
    // Not loading and no problem.
    bool isReady(int side) const;
    bool allReady() const;
    // The side's playhead; its range's start while unknown.
    double currentTime(int side) const;

    // ---- Loading ----
    // Both sides load at once; `done` runs when both have finished (or failed).
    void loadSides(std::function<void()> done);
    void load(int side, std::optional<double> resumeAt, std::function<void()> done);
    void refreshClock(bool keepingAnchors);
    // Opening: both loads, then the clock, the speed and the sound.
    void open(std::function<void()> done = {});

    // ---- Sound and speed ----
    void applySpeed();
    void applyAudio();
    void hear(int side);

    // ---- Transport ----
    bool isPlaying() const override;
    void togglePlayPause() override;
    void skip(double seconds) override;
    void nudge(double seconds) override;
    void toggleMuteAndApply() override;
    void togglePlay(int side);
    void step(int side, double seconds);
    void toggleLink() override;
    std::optional<double> sharedTime() const;
    void seekLinked(double sharedTime);
    void nudgeLinked(double seconds);
    void playLinked();
    void cancelStart();
    void pauseAll();
    void swapSides() override;
    void selectAngle(int angle, int side, std::function<void()> done = {});

    // ---- Audience display ----
    bool isProjecting() const;
    void endProjection();
    void toggleProjection();
    void startProjection();
    // Replaces how a compare goes on the audience display (tests); empty: the shared display.
    static std::function<void(CompareSession&)>& projector();

    void tearDown() override;
    bool isTornDown() const { return tornDown_; }

signals:
    // Any published state, or a side's player, changed.
    void changed();

private:
    std::optional<size_t> sideOf(const StretchPlayer* player) const;
    void loadInto(StretchPlayer* player, const CompareSource& source, std::optional<double> resumeAt,
                  std::function<void()> done, int angle);
    void runStart(uint64_t ticket, std::vector<CompareClock::Start> starts, float speed);
    void landNext(uint64_t ticket, std::vector<CompareClock::Start> starts, size_t index, float speed);
    void schedule(uint64_t ticket, const std::vector<CompareClock::Start>& starts, float speed);
    bool startIsCurrent(uint64_t ticket) const { return !tornDown_ && ticket == startTicket_; }

    std::vector<Side> sides_;
    CompareClock clock_;
    float speed_ = 1.0f;
    int heardSide_ = 0;
    bool isMuted_ = false;
    int activeSide_ = 0;
    CompareLayout layout_ = CompareLayout::automatic;
    bool isStarting_ = false;
    uint64_t startTicket_ = 0;
    int pendingStarts_ = 0;
    CompareFootage footage_;
    std::vector<QMetaObject::Connection> watch_;
    QUuid presentationOwner_ = QUuid::createUuid();
    bool tornDown_ = false;
};

} // namespace vantorel
