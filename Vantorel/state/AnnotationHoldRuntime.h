#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "engines/annotation/DrawingSources.h"
#include "services/Published.h"

namespace vantorel {

// The freeze-frame holds of one surface that shows drawings over a video: which drawings hold
// the picture now, how much of the hold is counted, and which stops were already played. The
// clock that starts and advances holds attaches with the annotation work; until then a runtime
// holds nothing and the renderer sees no frozen drawing. Main thread only.
class AnnotationHoldRuntime : public SessionObject, public AnnotationHoldState {
    Q_OBJECT
public:
    static constexpr double kLongestCountMs = 250; // counting never runs further ahead of the last tick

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

        // Counted hold time at moment `at`, smoothed between ticks but at most 250 ms ahead.
        double elapsed(double at) const;
        bool operator==(const ActiveHold&) const = default;
    };

    explicit AnnotationHoldRuntime(QObject* parent = nullptr) : SessionObject(parent) {}

    Published<std::set<std::string>> alreadyStopped{this};
    Published<std::optional<ActiveHold>> hold{this};
    Published<int> cutoutRevision{this, 0};
    Published<bool> playStraightThrough{this, false};
    Published<bool> isPlaying{this, false};
    uint64_t holdGeneration = 0;
    std::optional<int64_t> previousClockMs;

    // 0 without a hold, 1 for a hold shorter than 1 ms, else the counted share clamped to 0…1.
    double progress(double at) const;
    // Ends the hold at once without resuming, its drawings counted as stopped.
    void dismissHold();
    // Detaches: no hold (nothing resumed), no stop memory, no previous clock.
    void reset();

    bool isFrozen(const std::string& annotationId, int64_t atMs) const override;
    const PlayerCutout* heldCutout(const PlayerMoveAnnotation& move) const override;
};

} // namespace vantorel
