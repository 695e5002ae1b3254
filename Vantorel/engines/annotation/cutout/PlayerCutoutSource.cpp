/*
 * Keeps the record of where a player is cut from a video frame, and handles the loop drawn around
 * one. The record is compared, hashed, shifted in time and carried to and from JSON, where strict
 * decoding throws and cutoutSource turns the throw into none. The loop functions work on plain
 * point lists: they measure a stroke, decide whether it counts as a loop, and draw previews of it.
 */
#include "engines/annotation/cutout/PlayerCutoutSource.h"

#include "engines/annotation/base/FamilyStroke.h"
#include "services/AppLanguage.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

constexpr size_t kLoopMinPoints = 8;
constexpr double kLoopMinLength = 120;
constexpr double kLoopMinSide = 20;
constexpr double kLoopMaxGap = 0.25;  // of the length
constexpr double kLoopMinArea = 0.3;  // of the bounding box

// Throws a JSON exception both for a missing key (from `at`) and for a value of another type, so
// cutoutSource catches either.
double number(const nlohmann::json& j, const char* key) {
    const auto& value = j.at(key);
    if (!value.is_number()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &value);
    return value.get<double>();
}

void mix(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
// 0.0 and -0.0 compare equal in operator==, so both are hashed as 0.0.
void mixReal(size_t& seed, double value) { mix(seed, std::hash<double>{}(value == 0 ? 0.0 : value)); }

} // namespace

// None means no outline is stored; an empty list means one is stored but holds no usable point.
// Entries without exactly two values are skipped.
std::optional<std::vector<QPointF>> PlayerCutoutSource::outline() const {
    if (!outlinePoints) return std::nullopt;
    std::vector<QPointF> points;
    for (const auto& pair : *outlinePoints)
        if (pair.size() == 2) points.emplace_back(pair[0], pair[1]);
    return points;
}

// The frame time stops at 0: 200 shifted by -500 gives 0. The copy's outline is rebuilt from
// outline(), so entries that are not pairs are gone from it.
PlayerCutoutSource PlayerCutoutSource::shifted(int64_t deltaMs) const {
    PlayerCutoutSource copy = *this;
    copy.frameMs = std::max<int64_t>(frameMs + deltaMs, 0);
    if (const auto points = outline()) {
        std::vector<std::vector<double>> clean;
        for (const QPointF& p : *points) clean.push_back({p.x(), p.y()});
        copy.outlinePoints = std::move(clean);
    }
    return copy;
}

// A stored choice wins; without one, the cut keeps to the body exactly when there is no outline.
bool PlayerCutoutSource::cutKeepsToBody() const { return keptToBody.value_or(!outlinePoints.has_value()); }


bool PlayerCutoutSource::operator==(const PlayerCutoutSource& o) const {
    return frameMs == o.frameMs && seedX == o.seedX && seedY == o.seedY && feetX == o.feetX && feetY == o.feetY &&
           outlinePoints == o.outlinePoints && frameDurationMs == o.frameDurationMs && keptToBody == o.keptToBody;
}

// Must use no field that operator== leaves out, or equal sources could hash differently. The sizes
// and presence flags are mixed in so that {1, 2}, {3} and {1}, {2, 3} feed different sequences.
size_t PlayerCutoutSource::hash() const {
    size_t seed = std::hash<int64_t>{}(frameMs);
    for (const double value : {seedX, seedY, feetX, feetY}) mixReal(seed, value);
    mix(seed, outlinePoints.has_value());
    if (outlinePoints) {
        mix(seed, outlinePoints->size());
        for (const auto& pair : *outlinePoints) {
            mix(seed, pair.size());
            for (const double value : pair) mixReal(seed, value);
        }
    }
    mix(seed, frameDurationMs.has_value());
    if (frameDurationMs) mixReal(seed, *frameDurationMs);
    mix(seed, keptToBody.has_value());
    if (keptToBody) mix(seed, *keptToBody);
    return seed;
}

// Absent optional members are left out, not written as null; from_json reads both as absent.
void to_json(nlohmann::json& j, const PlayerCutoutSource& s) {
    j = {{"frameMs", s.frameMs}, {"seedX", s.seedX}, {"seedY", s.seedY}, {"feetX", s.feetX}, {"feetY", s.feetY}};
    if (s.outlinePoints) j["outlinePoints"] = *s.outlinePoints;
    if (s.frameDurationMs) j["frameDurationMs"] = *s.frameDurationMs;
    if (s.keptToBody) j["keptToBody"] = *s.keptToBody;
}

// Decodes into a local and moves it over at the end, so a throw halfway leaves `s` as it was.
void from_json(const nlohmann::json& j, PlayerCutoutSource& s) {
    PlayerCutoutSource decoded;
    const auto& frame = j.at("frameMs");
    // Checked first because `get` would quietly cut 12.7 down to 12.
    if (!frame.is_number_integer()) throw nlohmann::json::type_error::create(302, "frameMs is not an integer", &frame);
    decoded.frameMs = frame.get<int64_t>();
    decoded.seedX = number(j, "seedX");
    decoded.seedY = number(j, "seedY");
    decoded.feetX = number(j, "feetX");
    decoded.feetY = number(j, "feetY");
    if (const auto it = j.find("outlinePoints"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw nlohmann::json::type_error::create(302, "outlinePoints is not a list", &*it);
        std::vector<std::vector<double>> lists;
        // Inner lists of other lengths than two are accepted here and kept; outline() skips them
        // later.
        for (const auto& inner : *it) {
            if (!inner.is_array()) throw nlohmann::json::type_error::create(302, "an outline point is a list", &inner);
            std::vector<double> values;
            for (const auto& value : inner) {
                if (!value.is_number()) throw nlohmann::json::type_error::create(302, "an outline value is a number", &value);
                values.push_back(value.get<double>());
            }
            lists.push_back(std::move(values));
        }
        decoded.outlinePoints = std::move(lists);
    }
    if (const auto it = j.find("frameDurationMs"); it != j.end() && !it->is_null()) decoded.frameDurationMs = number(j, "frameDurationMs");
    if (const auto it = j.find("keptToBody"); it != j.end() && !it->is_null()) {
        if (!it->is_boolean()) throw nlohmann::json::type_error::create(302, "keptToBody is not true or false", &*it);
        decoded.keptToBody = it->get<bool>();
    }
    s = std::move(decoded);
}

std::string cutoutJSONText(const std::optional<PlayerCutoutSource>& source) {
    if (!source) return "null";
    try {
        return nlohmann::json(*source).dump();
    } catch (const nlohmann::json::exception&) {
        return "null"; // a non-finite number cannot be written
    }
}

// One bad member, even an optional one, rejects the whole source.
std::optional<PlayerCutoutSource> cutoutSource(const nlohmann::json* value) {
    if (!value || !value->is_object()) return std::nullopt;
    try {
        return value->get<PlayerCutoutSource>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The mean of the points, not the centre of the enclosed area, so a stretch with many points pulls
// it towards itself.
QPointF centroid(const std::vector<QPointF>& points) {
    if (points.empty()) return {0, 0};
    QPointF sum;
    for (const QPointF& p : points) sum += p;
    return sum / static_cast<double>(points.size());
}

// The shoelace formula, with the modulo joining the last point to the first. A 10 by 20 rectangle
// sums to 400 or -400 by direction, and gives 200 either way. Where a path crosses itself, lobes
// of opposite direction cancel out.
double loopArea(const std::vector<QPointF>& points) {
    if (points.size() < 3) return 0;
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum / 2);
}

bool isLoopAroundPlayer(const std::vector<QPointF>& points) {
    if (points.size() < kLoopMinPoints) return false;
    double length = 0;
    // The length as drawn, without the gap between the last point and the first.
    for (size_t i = 1; i < points.size(); ++i) length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    if (length < kLoopMinLength) return false;
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const double width = right - left, height = bottom - top;
    if (std::min(width, height) < kLoopMinSide) return false;
    const QPointF gap = points.back() - points.front();
    // The ends must nearly meet. Three sides of a square of side 100 are 300 long, which allows a
    // gap of 75, so their gap of 100 is refused.
    if (std::hypot(gap.x(), gap.y()) > kLoopMaxGap * length) return false;
    // Refuses strokes that come back on themselves and enclose little. A circle fills about 0.79
    // of its box and passes; a narrow diagonal sliver does not.
    return loopArea(points) >= kLoopMinArea * width * height;
}

void drawLoopPreview(const std::vector<QPointF>& points, const QColor& color, QPainter& painter) {
    if (points.size() < 2) return;
    QPainterPath loop(points[0]);
    for (size_t i = 1; i < points.size(); ++i) loop.lineTo(points[i]);
    // Shown closed even while the ends are still apart, just as loopArea counts it.
    loop.closeSubpath();
    painter.fillPath(loop, FamilyStroke::faded(color, 0.12));
    // The dark line is 4 wide and the coloured one above it 2, which leaves a dark edge of 1 on
    // both sides and dark gaps between the dashes.
    painter.strokePath(loop, FamilyStroke::pen(FamilyStroke::black(0.5), 4, Qt::FlatCap, Qt::RoundJoin));
    painter.strokePath(loop, FamilyStroke::pen(color, 2, Qt::FlatCap, Qt::RoundJoin, {8, 6}));
}

// Like the loop preview but left open, unfilled and solid.
void drawStrokePreview(const std::vector<QPointF>& points, const QColor& color, QPainter& painter) {
    if (points.size() < 2) return;
    QPainterPath stroke(points[0]);
    for (size_t i = 1; i < points.size(); ++i) stroke.lineTo(points[i]);
    painter.strokePath(stroke, FamilyStroke::pen(FamilyStroke::black(0.5), 4, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(stroke, FamilyStroke::pen(color, 2, Qt::RoundCap, Qt::RoundJoin));
}

QString movePrompt(int pointCount, bool hasCut) {
    // Tested before the cut, so with three points placed the finishing hint shows even when a cut
    // exists.
    if (pointCount > 1) return AppLanguage::string("Click the next point · Return or double-click to finish · Esc to cancel");
    if (hasCut)
        return AppLanguage::string("Click where the player goes · Wrong cut? Drag a dot in to trim it, or draw a loop around the player");
    return AppLanguage::string("Click where the player goes");
}

} // namespace vantorel
