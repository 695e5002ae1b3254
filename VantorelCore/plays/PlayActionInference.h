#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plays/PlayDocument.h"
#include "plays/PlayTiming.h"

namespace vantorel {

// A line drawn from a player turned into an action of the right kind, receiver and clean path.
namespace PlayActionInference {

inline constexpr double actorRadius = 6.0;
inline constexpr double actorRadiusWithKind = 10.0;
inline constexpr double targetRadius = 2.15;
inline constexpr double markerTargetRadius = 3.55;
inline constexpr double handoffDistance = 8.0;

// How the line ended: drawn, or by dragging an end marker.
enum class StrokeEnd { line, marker };

struct Inference {
    PlayActionKind kind = PlayActionKind::cut;
    std::string actorId;
    std::optional<std::string> targetId;
    PlayPath path;
    bool operator==(const Inference&) const = default;
};

std::optional<Inference> infer(const std::vector<CourtPoint>& stroke, const PlayFrame& frame,
                               const PlayDocument& document, std::optional<PlayActionKind> kind = std::nullopt,
                               const std::optional<std::string>& actorId = std::nullopt,
                               std::optional<double> startTime = std::nullopt,
                               std::optional<double> endTime = std::nullopt, StrokeEnd end = StrokeEnd::line);
std::optional<std::pair<PlayToken, double>> nearestToken(CourtPoint point, const PlayFrame& frame,
                                                         const PlayDocument& document,
                                                         std::optional<PlayActionKind> kind = std::nullopt);
PlayAction retyped(const PlayAction& action, PlayActionKind kind, StrokeEnd end, const PlayFrame& frame,
                   const PlayDocument& document);

} // namespace PlayActionInference

namespace PlayTiming {

struct TimedInference {
    PlayActionInference::Inference inference;
    double startSeconds = 0;
    double durationSeconds = 0;
};

// A line drawn onto a running animation, from a token that has finished moving by `from`.
std::optional<TimedInference> timedInference(const std::vector<CourtPoint>& stroke, const std::string& tokenId,
                                             const PlayFrame& frame, const PlayDocument& document, double from,
                                             double to);

} // namespace PlayTiming

// What an eraser gesture removes.
struct PlayErasure {
    std::set<std::string> actions;
    std::set<std::string> strokes;
    bool operator==(const PlayErasure&) const = default;
    bool isEmpty() const { return actions.empty() && strokes.empty(); }
};

namespace PlayErase {
inline constexpr double radius = 1.0;
std::vector<CourtPoint> samples(CourtPoint from, CourtPoint to, double step);
PlayErasure erasure(const PlayFrame& frame, CourtPoint from, CourtPoint to, double radius);
PlayFrame apply(const PlayErasure& erasure, const PlayFrame& frame);
} // namespace PlayErase

// Only the most recent lines stay on screen while a play animates.
namespace PlayRecentLines {
inline constexpr int64_t count = 2;
inline constexpr double fade = 0.35;
std::set<std::string> recentActionIds(const PlayFrame& frame, int64_t n);
std::map<std::string, double> opacities(const PlayStepTimeline& timeline, int64_t n, double t, double fade);
} // namespace PlayRecentLines

} // namespace vantorel
