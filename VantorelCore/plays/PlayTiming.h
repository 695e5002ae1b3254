#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plays/PlayDocument.h"

namespace vantorel {

struct PlayInterval {
    double start = 0;
    double end = 0;
    bool operator==(const PlayInterval&) const = default;
};

namespace PlayTiming {

inline constexpr double cutSpeed = 14;
inline constexpr double dribbleSpeed = 11;
inline constexpr double screenSpeed = 8;
inline constexpr double handoffSpeed = 6;
inline constexpr double passSpeed = 35;
inline constexpr double shotSpeed = 25;
inline constexpr double minimumDuration = 0.4;
inline constexpr double catchPause = 0.3;

// How the ball moves in a frame: its flights in ball order, who holds it at the end, and
// whether the frame ends with a shot.
struct BallWalk {
    std::vector<std::pair<PlayAction, PlayInterval>> flights;
    std::optional<std::string> holder;
    bool shot = false;
};

double speed(PlayActionKind kind);
// Feet the actor covers: the whole route, less the stand-off of a line aimed at a token.
double travel(const PlayAction& action, const RenderedRoute* route);
std::vector<size_t> ballChain(const PlayFrame& frame);

} // namespace PlayTiming

// The schedule of one frame: every action's interval from route lengths, speeds, explicit
// timing, the player's own earlier actions and the ball.
struct PlayStepTimeline {
    PlayFrame frame;
    std::unordered_map<std::string, PlayInterval> intervals;
    std::unordered_map<std::string, double> earliest;
    std::unordered_map<std::string, RenderedRoute> routes;
    PlayTiming::BallWalk walk;
    double duration = 0;

    explicit PlayStepTimeline(PlayFrame frame);

    std::optional<CourtPoint> position(const std::string& tokenId, double t) const;
    std::map<std::string, CourtPoint> positions(double t) const;
    // How far along its route the action has come, and whether it is done.
    std::optional<std::pair<double, bool>> progress(const std::string& actionId, double t) const;
    std::pair<std::optional<std::string>, std::optional<CourtPoint>> ball(double t, CourtPoint rim) const;
    // When the token's last action ends (less 0.05 s), and whether that is by `t`.
    std::pair<double, bool> finishTime(const std::string& tokenId, double t) const;
    std::pair<double, double> clampedTiming(const std::string& actionId, double start, double duration) const;

private:
    const PlayInterval* interval(const std::string& actionId) const;
    const RenderedRoute* route(const std::string& actionId) const;
};

namespace PlayTiming {
std::unordered_map<std::string, PlayInterval> intervals(const PlayFrame& frame);
double duration(const PlayFrame& frame);
BallWalk ballWalk(const PlayFrame& frame);
std::pair<double, double> clampedTiming(const std::string& actionId, double start, double duration,
                                        const PlayFrame& frame);
// Smoothstep progress through [start, end]; 1 for an empty interval.
double eased(const PlayInterval& interval, double t);
} // namespace PlayTiming

// The schedule of a whole play, frame after frame.
struct PlayTimeline {
    std::vector<PlayStepTimeline> steps;
    std::vector<double> starts;
    double duration = 0;

    explicit PlayTimeline(const PlayDocument& document);
    // The step holding a play time, and the time within it.
    std::pair<size_t, double> locate(double t) const;
};

} // namespace vantorel
