#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QString>
#include <nlohmann/json_fwd.hpp>

class QPainter;

namespace vantorel {

// How to cut a player out of the video again: the frame, where the player was picked, where the
// feet were, an optional outline and whether the cut keeps to the body.
struct PlayerCutoutSource {
    static constexpr double kDefaultFrameDurationMs = 1000.0 / 30;

    int64_t frameMs = 0;
    double seedX = 0, seedY = 0;
    double feetX = 0, feetY = 0;
    std::optional<std::vector<std::vector<double>>> outlinePoints; // [x, y] pairs
    std::optional<double> frameDurationMs;
    std::optional<bool> keptToBody;

    // The outline as points; inner lists that are not exactly two numbers are left out.
    std::optional<std::vector<QPointF>> outline() const;
    // The frame moved by `deltaMs` (never before 0), the outline written back clean.
    PlayerCutoutSource shifted(int64_t deltaMs) const;
    // What the segmentation is asked for: whether it keeps to the body around the seed.
    bool cutKeepsToBody() const;

    bool operator==(const PlayerCutoutSource& other) const;
    size_t hash() const; // −0 counts as 0, like equality
};

struct PlayerCutoutSourceHash {
    size_t operator()(const PlayerCutoutSource& source) const { return source.hash(); }
};

void to_json(nlohmann::json& j, const PlayerCutoutSource& source);
// The five numbers are required; a missing one or a value of another type throws.
void from_json(const nlohmann::json& j, PlayerCutoutSource& source);

// "null" for none, else the source's JSON text.
std::string cutoutJSONText(const std::optional<PlayerCutoutSource>& source);
// A stored "cutout" value: none for absent, null, a non-object or an object that does not decode.
std::optional<PlayerCutoutSource> cutoutSource(const nlohmann::json* value);

QPointF centroid(const std::vector<QPointF>& points); // (0, 0) for none
double loopArea(const std::vector<QPointF>& points);   // shoelace, 0 below three points
// Whether a stroke comes back round on itself enclosing a real area: a loop drawn around a player.
bool isLoopAroundPlayer(const std::vector<QPointF>& points);

void drawLoopPreview(const std::vector<QPointF>& points, const QColor& color, QPainter& painter);
void drawStrokePreview(const std::vector<QPointF>& points, const QColor& color, QPainter& painter);
// The hint shown beside the player-move tool's last click.
QString movePrompt(int pointCount, bool hasCut);

} // namespace vantorel
