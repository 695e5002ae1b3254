#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "plays/PlayPath.h"

namespace vantorel {

struct PlayDocument;

enum class PlayActionKind { cut, pass, dribble, screen, handoff, shot };
enum class PlayLineStyle { solid, dashed, squiggle };
enum class PlayTerminator { arrow, bar, crosshair, none };
enum class PlayShapeKind { zoneHighlight, lineOfSight, ellipse, rectangle };
enum class PlayPropKind { cone, chair, ballRack };

std::string toString(PlayActionKind kind);
std::optional<PlayActionKind> playActionKindFromString(std::string_view text);
std::string toString(PlayLineStyle style);
std::string toString(PlayTerminator terminator);
std::string toString(PlayShapeKind kind);
std::optional<PlayShapeKind> playShapeKindFromString(std::string_view text);
std::string toString(PlayPropKind kind);
std::optional<PlayPropKind> playPropKindFromString(std::string_view text);

// How an action kind is drawn.
struct PlayNotation {
    PlayLineStyle line = PlayLineStyle::solid;
    PlayTerminator terminator = PlayTerminator::arrow;
    bool hasHandoffTicks = false;
    bool operator==(const PlayNotation&) const = default;
};

namespace PlayActionKinds {
std::vector<PlayActionKind> all();
PlayNotation notation(PlayActionKind kind);
// The ball goes from the actor to the target.
bool passesBall(PlayActionKind kind);
bool usesBall(PlayActionKind kind);
std::string title(PlayActionKind kind, const std::optional<std::string>& locale = std::nullopt);
} // namespace PlayActionKinds

std::string title(PlayShapeKind kind, const std::optional<std::string>& locale = std::nullopt);
std::string title(PlayPropKind kind, const std::optional<std::string>& locale = std::nullopt);

struct PlayActionTiming {
    double startSeconds = 0;
    double durationSeconds = 0;
    bool operator==(const PlayActionTiming&) const = default;
    double endSeconds() const { return startSeconds + durationSeconds; }
};

struct PlayAction {
    std::string id;
    PlayActionKind kind = PlayActionKind::cut;
    std::optional<std::string> actorId;
    std::optional<std::string> targetId;
    PlayPath path;
    std::optional<std::string> colorHex;
    std::optional<std::string> note;
    std::optional<PlayActionTiming> timing;

    bool operator==(const PlayAction&) const = default;
    PlayNotation notation() const { return PlayActionKinds::notation(kind); }
    PlayAction mirrored() const;
};

struct PlayLabel {
    std::string id;
    std::string text;
    CourtPoint position;
    double scale = 1;
    std::optional<std::string> colorHex;

    bool operator==(const PlayLabel&) const = default;
    PlayLabel mirrored() const;
};

struct PlayShape {
    std::string id;
    PlayShapeKind kind = PlayShapeKind::zoneHighlight;
    std::vector<CourtPoint> points;
    std::optional<std::string> colorHex;

    bool operator==(const PlayShape&) const = default;
    PlayShape mirrored() const;
};

struct PlayStroke {
    static constexpr double simplifyTolerance = 0.2;
    static constexpr double defaultWidthFeet = 0.35;

    std::string id;
    std::vector<CourtPoint> points;
    std::optional<std::string> colorHex;
    double widthFeet = defaultWidthFeet;
    bool isCleanLine = false;

    bool operator==(const PlayStroke&) const = default;
    PlayStroke mirrored() const;
    // A hand-drawn line, simplified.
    static PlayStroke freehand(const std::vector<CourtPoint>& points, const std::optional<std::string>& colorHex);
    // The fitted clean line when the drawing is one, else the hand-drawn line.
    static PlayStroke cleaned(const std::vector<CourtPoint>& points, const std::optional<std::string>& colorHex,
                              const PlayDocument& document);
};

struct PlayProp {
    std::string id;
    PlayPropKind kind = PlayPropKind::cone;
    CourtPoint position;

    bool operator==(const PlayProp&) const = default;
    PlayProp mirrored() const;
};

// One step of a play: where the tokens stand when it begins and what happens during it.
struct PlayFrame {
    std::string id;
    std::optional<std::string> title;
    std::map<std::string, CourtPoint> spots; // by token id
    std::optional<std::string> ballCarrierId;
    std::optional<CourtPoint> ballSpot;
    std::vector<PlayAction> actions;
    std::vector<PlayLabel> labels;
    std::vector<PlayShape> shapes;
    std::vector<PlayStroke> freehand;

    bool operator==(const PlayFrame&) const = default;
    PlayFrame mirrored() const;
    // A copy with fresh ids for itself and its contents; token references are kept.
    PlayFrame duplicated() const;
    std::optional<CourtPoint> spot(const std::string& tokenId) const;
    std::vector<PlayAction> actionsBy(const std::string& tokenId) const;
    // The carrier's spot when it has one, else the ball spot.
    std::optional<CourtPoint> ballPosition() const;
};

// Writing; the strict readers below serve the records that have required keys. Frames and
// actions are read leniently by the document reader.
void to_json(nlohmann::json& j, const PlayActionTiming& timing);
void from_json(const nlohmann::json& j, PlayActionTiming& timing);
void to_json(nlohmann::json& j, const PlayAction& action);
void to_json(nlohmann::json& j, const PlayLabel& label);
void from_json(const nlohmann::json& j, PlayLabel& label);
void to_json(nlohmann::json& j, const PlayShape& shape);
void from_json(const nlohmann::json& j, PlayShape& shape);
void to_json(nlohmann::json& j, const PlayStroke& stroke);
void from_json(const nlohmann::json& j, PlayStroke& stroke);
void to_json(nlohmann::json& j, const PlayProp& prop);
void from_json(const nlohmann::json& j, PlayProp& prop);
void to_json(nlohmann::json& j, const PlayFrame& frame);

} // namespace vantorel
