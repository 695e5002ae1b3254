#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <QPointer>

#include "engines/annotation/AnnotationHoldCue.h"
#include "engines/annotation/AnnotationHoldTransport.h"
#include "engines/annotation/AnnotationPlayheadTracker.h"
#include "engines/annotation/DrawingPlace.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"
#include "engines/annotation/cutout/PlayerCutting.h"
#include "services/Published.h"

namespace vantorel {

class Annotation;
class AnnotationManager;

// The cut-out players of one runtime: made, in flight, known to have no player, and waiting
// before a frame grab is tried again. Main thread only.
struct PlayerCutoutCache {
    struct Key {
        std::string angleId;
        PlayerCutoutSource source;
        std::optional<AnnotationHoldTransport::Target> target;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, PlayerCutout, KeyHash> ready;
    std::unordered_set<Key, KeyHash> cutting;
    std::unordered_set<Key, KeyHash> empty;
    std::unordered_map<Key, double, KeyHash> retryAfter; // steady seconds
    void clear();
};

// Carries out drawing holds over live playback on one video surface: a 30 Hz clock watches the
// transport, stops the picture where the hold schedule puts a stop, counts the hold while the
// drawings animate in and plays on; it tells the canvas at what time to draw each drawing, and keeps
// the players cut out for player moves. Main thread only.
class AnnotationHoldRuntime : public SessionObject, public AnnotationHoldState {
    Q_OBJECT
public:
    static constexpr double kLongestCountMs = 250; // counting never runs further ahead of the last tick
    static constexpr double kTickSeconds = 1.0 / 30;
    static constexpr double kLandingGraceSeconds = 0.5;
    static constexpr int64_t kDriftSlackMs = 16;
    static constexpr int64_t kJumpMs = 1000;
    static constexpr double kGrabRetrySeconds = 1.0;

    // The hold in progress. Times in ms; moments in seconds on a steady clock.
    struct ActiveHold {
        std::set<std::string> ids; // the drawings held
        int64_t frameMs = 0;       // the frame the video is held on
        int64_t totalMs = 0;
        int64_t elapsedMs = 0;
        bool hasLanded = false;
        std::optional<double> countedAt;
        bool isFrozen = true;
        double beganAt = 0;
        // Whether the player has been seen paused since the hold paused it: a player that takes
        // a pause later than asked still reads as playing at first, which is no press of Play.
        bool pauseSeen = true;

        // Counted hold time at moment `at`, smoothed between ticks but at most 250 ms ahead.
        double elapsed(double at) const;
        bool operator==(const ActiveHold&) const = default;
    };

    explicit AnnotationHoldRuntime(QObject* parent = nullptr);
    ~AnnotationHoldRuntime() override;

    Published<std::set<std::string>> alreadyStopped{this};
    Published<std::optional<ActiveHold>> hold{this};
    Published<int> cutoutRevision{this, 0};
    Published<bool> playStraightThrough{this, false};
    Published<bool> isPlaying{this, false};
    uint64_t holdGeneration = 0;
    std::optional<int64_t> previousClockMs;
    PlayerCutoutCache cutouts;
    // The cutter the cache runs off the main thread; none cuts nothing.
    std::shared_ptr<const PlayerCutting> cutter;

    // Seconds on a steady clock; tests replace it.
    std::function<double()> now;
    // Whether the audience display is showing a projection (no hold starts then).
    static std::function<bool()> isProjectingToAudience;

    // Attaches to the drawings' manager, a transport, the surface whose drawings hold, and the
    // screen's veto; starts the clock. A different attachment ends the running hold.
    void configure(AnnotationManager& manager, AnnotationHoldTransport transport, AnnotationSurface surface,
                   std::function<bool()> isEligible = {});
    // Detaches: clock stopped, cut-outs forgotten, no hold (nothing resumed), no stop memory, the
    // manager's clock given up.
    void reset();
    // Ends the hold at once without resuming, its drawings counted as stopped.
    void dismissHold();
    // One tick of the clock (the timer calls it 30 times a second).
    void observeClock();

    const std::optional<AnnotationHoldTransport>& transport() const { return transport_; }
    const AnnotationSurface& surface() const { return surface_; }
    AnnotationManager* manager() const;
    bool isTicking() const { return ticker_.isTracking(); } // for tests

    // The span of the clock that plays (a playlist clip's); none: every drawing of the surface.
    void setScheduleSpan(std::optional<std::pair<int64_t, int64_t>> span) { scheduleSpan_ = span; }
    // The stops that playing straight through the span makes, as the movie export makes them.
    std::vector<AnnotationHoldCue::Stop> holdSchedule() const;

    // 0 without a hold, 1 for a hold shorter than 1 ms, else the counted share clamped to 0…1.
    double progress(double at) const;
    // The time at which to draw `drawing` at clock time `clockMs`.
    double drawTime(const Annotation& drawing, double clockMs, double at) const;
    // Of `drawings`, the run-timed ones (player moves) the current hold holds; none without a hold.
    std::set<std::string> runningMoveIds(const std::vector<std::shared_ptr<Annotation>>& drawings) const;

    // ---- Cut-outs ----
    // The ready cut-out of the move's source; otherwise none, after asking for one.
    const PlayerCutout* cutout(const PlayerMoveAnnotation& move);
    const PlayerCutout* readyCutout(const PlayerCutoutSource& source, const std::string& angleId) const;
    // Whether the picture shows the source's frame: the hold's frame for a held drawing.
    bool isOnCutoutFrame(const PlayerCutoutSource& source, const std::optional<std::string>& id, double atMs) const;
    // Cuts the player on a frame: a find at a click or inside a loop, or again after an outline
    // edit. `done` gets the new source (its cut-out already cached), or none, also when the
    // runtime has gone meanwhile.
    void recut(const PlayerCutRequest& request, int64_t frameMs, const std::string& angleId,
               const AnnotationHoldTransport& transport, double frameDurationMs,
               std::function<void(std::optional<PlayerCutoutSource>)> done);

    bool isFrozen(const std::string& annotationId, int64_t atMs) const override;
    const PlayerCutout* heldCutout(const PlayerMoveAnnotation& move) const override;

private:
    // The surface's visible drawings.
    std::vector<AnnotationHoldCue::Candidate> candidates() const;
    void beginHold(const std::set<std::string>& ids, int64_t atMs, int64_t totalMs);
    void landed(uint64_t generation);
    void advanceHold(int64_t clockMs, bool playing);
    // How far the playhead may stand from the held frame and still be on it.
    int64_t driftSlack() const;
    // The clock the drawings are shown at: the stop time while the playhead stands on the held frame.
    int64_t heldClock(int64_t clockMs) const;
    int64_t countStep(double at) const;
    void finishHold(bool resuming);
    void clearHold(bool resuming);
    void standDown();
    void markStopped(const std::set<std::string>& ids);
    PlayerCutoutCache::Key keyFor(const PlayerCutoutSource& source, const std::string& angleId) const;
    void requestCutout(const PlayerCutoutCache::Key& key);

    AnnotationPlayheadTracker ticker_;
    QPointer<AnnotationManager> manager_;
    std::optional<AnnotationHoldTransport> transport_;
    AnnotationSurface surface_;
    std::function<bool()> isEligible_ = [] { return true; };
    std::optional<int> lastMutationStamp_;
    std::optional<std::pair<int64_t, int64_t>> scheduleSpan_;
};

} // namespace vantorel
