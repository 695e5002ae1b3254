/*
 * Draws a player's run as a smoothed route that grows with time, and answers the timing, bounds
 * and hit questions around it. draw turns the time into a fraction through runFraction,
 * routeProgress walks the smoothed route that far, and the line, the arrow head and the picture,
 * if there is one, are placed from its result. Bounds and hit tests use the same smoothedRoute, so
 * they follow the drawn curve and not the stored points. Whether the run starts on the cutout's
 * frame decides if the drawing's end time may shorten it.
 */
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/raster/CoverageFill.h"

#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/cutout/PlayerCutout.h"
#include "services/FormatArguments.h"
#include "services/AppLanguage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

constexpr int kSmoothingSteps = 16;
// The offset is half the size, which puts the point at the centre of the box; the two constants
// must change together.
constexpr QPointF kStartBoxOffset(75, 30);
constexpr QSizeF kStartBoxSize(150, 60);
constexpr double kShadowOpacity = 0.35;
constexpr double kHeadPerWidth = 4.5;
constexpr double kMinHead = 18;
constexpr double kThinningEndGap = 6;

QRectF startBox(QPointF p) { return {p - kStartBoxOffset, kStartBoxSize}; }

// Projects q onto the line and clamps to the segment. From (13, 4) to the segment (0, 0) to (10,
// 0), t is 1.3, clamped to 1, and the distance is 5. A segment without length falls back to the
// distance to a.
double segmentDistance(QPointF q, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double squared = d.x() * d.x() + d.y() * d.y();
    if (!(squared > 0)) return distance(q, a);
    const double t = std::clamp(((q.x() - a.x()) * d.x() + (q.y() - a.y()) * d.y()) / squared, 0.0, 1.0);
    return distance(q, a + t * d);
}

} // namespace

PlayerMoveAnnotation::PlayerMoveAnnotation(AnnotationCommon common, std::vector<QPointF> points, int64_t run,
                                           std::optional<PlayerCutoutSource> source)
    : Annotation(std::move(common)), pathPoints(std::move(points)), cutout(std::move(source)), runMs_(run) {}

bool PlayerMoveAnnotation::startsOnCutoutFrame() const {
    if (!cutout) return false;
    const double d = cutout->frameDurationMs.value_or(PlayerCutoutSource::kDefaultFrameDurationMs);
    // The window opens one millisecond before the frame and is as long as the frame: with frameMs
    // 1000 and a duration of 40, starts from 999 to 1038 count and 1039 does not.
    return startTimeMs >= cutout->frameMs - 1 && static_cast<double>(startTimeMs - cutout->frameMs + 1) < d;
}

std::optional<int64_t> PlayerMoveAnnotation::cutoutFrameEndMs() const {
    if (!cutout) return std::nullopt;
    if (!cutout->frameDurationMs) return cutout->frameMs + 34;
    // Rounded up so that a fractional duration is not cut short: 1000 plus 33.37 ends at 1034.
    return cutout->frameMs + static_cast<int64_t>(std::ceil(*cutout->frameDurationMs));
}

bool PlayerMoveAnnotation::endsWithinCutoutFrame() const {
    const auto end = cutoutFrameEndMs();
    // An endTimeMs of 0 does not count as an end here; one exactly at the frame's end does.
    return startsOnCutoutFrame() && end && endTimeMs != 0 && *end >= endTimeMs;
}

// A run that starts on the cutout's frame keeps its full length even if the drawing ends sooner.
// Other runs are cut to the time the drawing lasts: start 1000, end 2500 and runMs_ 2000 give
// 1500. An end at or before the start sets no limit.
int64_t PlayerMoveAnnotation::effectiveRunMs() const {
    if (startsOnCutoutFrame()) return runMs_;
    if (startTimeMs < endTimeMs) return std::min(endTimeMs - startTimeMs, runMs_);
    return runMs_;
}

nlohmann::json PlayerMoveAnnotation::storedCutout() const {
    if (cutout) return nlohmann::json::parse(cutoutJSONText(cutout));
    // A stored value that could not be read is handed back as it came, so storing the result again
    // does not lose it.
    if (unreadCutout_) return *unreadCutout_;
    return nullptr;
}

void PlayerMoveAnnotation::readStoredCutout(const nlohmann::json* value) {
    cutout = cutoutSource(value);
    // Cleared first, so that a value from an earlier read cannot come back through storedCutout.
    unreadCutout_.reset();
    if (!cutout && value && !value->is_null()) unreadCutout_ = std::make_shared<const nlohmann::json>(*value);
}

double PlayerMoveAnnotation::runFraction(double t) const {
    const int64_t run = effectiveRunMs();
    // Times before the start clamp to 0, and a run of zero or less counts as finished. Start 1000
    // and run 2000 give 0.25 at 1500.
    return run > 0 ? std::clamp((t - static_cast<double>(startTimeMs)) / static_cast<double>(run), 0.0, 1.0) : 1;
}

std::shared_ptr<PlayerMoveAnnotation> PlayerMoveAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::points, drawing_data::number;
    const auto path = points(member(data, "pathPoints"));
    if (!path || path->size() < 2) return nullptr;
    int64_t runMs = kDefaultRunMs;
    // Converting a double outside the int64_t range is undefined in C++, so NaN, infinities and
    // magnitudes from 9e18 up keep the default. Zero and negative runs pass and are dealt with in
    // runFraction.
    if (const auto run = number(member(data, "runMs")); run && std::isfinite(*run) && std::abs(*run) < 9e18)
        runMs = static_cast<int64_t>(std::trunc(*run));
    auto move = std::make_shared<PlayerMoveAnnotation>(std::move(common), *path, runMs, std::nullopt);
    move->readStoredCutout(member(data, "cutout"));
    return move;
}

void PlayerMoveAnnotation::draw(QPainter& painter, const PlayerCutout* picture, double t) const {
    if (!isVisible || pathPoints.size() < 2) return;
    const double f = runFraction(t);
    const double w = strokeWidth;
    const QVector<qreal> dashes =
        strokeStyle == AnnotationStrokeStyle::dashed ? FamilyStroke::familyDashes(w) : QVector<qreal>{};
    const auto route = routeProgress(pathPoints, f);

    // Without a picture the marker stays at the start of the route, under the line. With one it
    // moves along with the player and is drawn over the line further down.
    if (!picture)
        drawFloorMarkerLayer(painter, startBox(pathPoints.front()), w, FloorMarkerShape::ring, false, color, 0, opacity);

    if (route && route->travelled.size() >= 2) {
        const QPainterPath travelled = FamilyStroke::polyline(route->travelled);
        // The shadow keeps the dash lengths of the line itself.
        QVector<qreal> shadowDashes = dashes;
        strokeShape(painter, travelled, FamilyStroke::pen(FamilyStroke::black(kShadowOpacity * opacity), w + 2, Qt::RoundCap,
                                                          Qt::RoundJoin, shadowDashes));
        strokeShape(painter, travelled, FamilyStroke::pen(FamilyStroke::faded(color, opacity), w, Qt::RoundCap, Qt::RoundJoin, dashes));
        // The minimum applies up to a width of 4. The tip lies a quarter of h ahead of the current
        // point and the wings h behind it, 30 degrees to either side: for h 18 heading right, the
        // tip is at 4.5 and the wings at about -15.6, 9 up and 9 down.
        const double h = std::max(kHeadPerWidth * w, kMinHead);
        const double theta = route->heading;
        const QPointF c = route->current;
        QPainterPath head(c + 0.25 * h * QPointF(std::cos(theta), std::sin(theta)));
        head.lineTo(c - h * QPointF(std::cos(theta - std::numbers::pi / 6), std::sin(theta - std::numbers::pi / 6)));
        head.lineTo(c - h * QPointF(std::cos(theta + std::numbers::pi / 6), std::sin(theta + std::numbers::pi / 6)));
        head.closeSubpath();
        fillShape(painter, head, FamilyStroke::faded(color, opacity));
    }

    if (picture) {
        // A route without length has no progress, so the picture then stands on the first point.
        const QPointF anchor = route ? route->current : pathPoints.front();
        drawFloorMarkerLayer(painter, startBox(anchor), w, FloorMarkerShape::ring, false, color, 0, opacity);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // The placement is combined with the transform already on the painter; restore takes it
        // off again together with the render hints.
        painter.setTransform(picture->placement(anchor), true);
        painter.drawImage(picture->rect, picture->image);
        painter.restore();
    }
}

std::vector<QPointF> PlayerMoveAnnotation::smoothedRoute(const std::vector<QPointF>& p) {
    const size_t n = p.size();
    if (n < 3) return p;
    std::vector<QPointF> smooth;
    smooth.reserve(1 + kSmoothingSteps * (n - 1));
    smooth.push_back(p[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const QPointF b = p[i == 0 ? 0 : i - 1], s = p[i], e = p[i + 1], nx = p[std::min(i + 2, n - 1)];
        // Catmull-Rom tangents written as cubic Bézier control points, so the curve passes through
        // each stored point. At either end the missing neighbour is replaced by the end point
        // itself.
        const QPointF c1 = s + (e - b) / 6, c2 = e - (nx - s) / 6;
        // Starts at 1 because each piece begins where the one before it ended; three points give
        // 33.
        for (int k = 1; k <= kSmoothingSteps; ++k) {
            const double tau = static_cast<double>(k) / kSmoothingSteps, u = 1 - tau;
            smooth.push_back(u * u * u * s + 3 * u * u * tau * c1 + 3 * u * tau * tau * c2 + tau * tau * tau * e);
        }
    }
    return smooth;
}

std::optional<PlayerMoveAnnotation::RouteProgress> PlayerMoveAnnotation::routeProgress(const std::vector<QPointF>& points,
                                                                                      double fraction) {
    const auto s = smoothedRoute(points);
    if (s.size() < 2) return std::nullopt;
    // Each step's length is measured once: a run drawn every frame walks its route twice.
    std::vector<double> lengths(s.size());
    double total = 0;
    for (size_t j = 1; j < s.size(); ++j) total += lengths[j] = distance(s[j - 1], s[j]);
    if (!(total > 0)) return std::nullopt;
    double target = std::clamp(fraction, 0.0, 1.0) * total;
    RouteProgress progress;
    progress.travelled.reserve(s.size() + 1);
    progress.travelled.push_back(s.front());
    for (size_t j = 1; j < s.size(); ++j) {
        const double d = lengths[j];
        // `target` is the length still to walk. Steps of 10 and 30 at fraction 0.5 start with 20
        // and have 10 left after the first, so the point lies a third along the second. The check
        // on d avoids dividing by zero between repeated points.
        if (target <= d) {
            progress.current = d > 0 ? s[j - 1] + (target / d) * (s[j] - s[j - 1]) : s[j - 1];
            progress.travelled.push_back(progress.current);
            progress.heading = std::atan2(s[j].y() - s[j - 1].y(), s[j].x() - s[j - 1].x());
            return progress;
        }
        progress.travelled.push_back(s[j]);
        target -= d;
    }
    // Reached when rounding in the subtractions leaves slightly more than the last step is long;
    // the run then counts as complete.
    progress.current = s.back();
    progress.heading = std::atan2(s.back().y() - s[s.size() - 2].y(), s.back().x() - s[s.size() - 2].x());
    return progress;
}

// Distances are taken from the last kept point, so small steps add up. With spacing 20, x values
// 0, 10, 20, 28 keep 0, 20 and 28, the last through its gap of 8. Had it been 24, its gap of 4
// would be under 6 and the route would end at 20.
std::vector<QPointF> PlayerMoveAnnotation::thinnedRoute(const std::vector<QPointF>& points, double spacing) {
    if (points.empty()) return {};
    std::vector<QPointF> kept{points.front()};
    for (size_t i = 1; i < points.size(); ++i)
        if (distance(points[i], kept.back()) >= spacing) kept.push_back(points[i]);
    if (points.size() > 1 && distance(points.back(), kept.back()) >= kThinningEndGap) kept.push_back(points.back());
    return kept;
}

// Measured on the smoothed route, because the curve can swing outside its stored points. Stroke
// width and arrow head are not included.
QRectF PlayerMoveAnnotation::routeBounds(const std::vector<QPointF>& points) {
    if (points.empty()) return {};
    const auto s = smoothedRoute(points);
    double left = s[0].x(), right = left, top = s[0].y(), bottom = top;
    for (const QPointF& p : s) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(left, top, right - left, bottom - top).united(startBox(points.front()));
}

bool PlayerMoveAnnotation::routeHit(const std::vector<QPointF>& points, QPointF q, double e) {
    if (points.empty()) return false;
    // The whole box counts, corners included, so a route of a single point can still be hit.
    if (startBox(points.front()).adjusted(-e, -e, e, e).contains(q)) return true;
    const auto s = smoothedRoute(points);
    for (size_t j = 1; j < s.size(); ++j)
        if (segmentDistance(q, s[j - 1], s[j]) <= e) return true;
    return false;
}

// `h` is in seconds and `runMs` in milliseconds, so a run of 2500 reads as 2.5s. Without runMs the
// text speaks of no run.
QString PlayerMoveAnnotation::holdExplanation(double h, std::optional<int64_t> runMs) {
    const auto fill = [](const char* key, std::vector<FormatArgument> values) {
        // The text goes through AppLanguage before the values are filled in, so it is looked up as
        // the fixed sentence and not with numbers in it.
        return QString::fromStdString(FormatArguments::fill(AppLanguage::utf8(key), values));
    };
    if (!runMs) {
        if (h > 0) return fill("When the video reaches it, it stops for %.1fs and then carries on. The drawing stays.", {h});
        return AppLanguage::string("The video plays straight past it.");
    }
    const double run = static_cast<double>(*runMs) / 1000;
    if (h > 0) return fill("The video stops on the player for %.1fs, then they run (%.1fs) and it carries on.", {h, run});
    return fill("The video stops while the player runs (%.1fs), then carries on.", {run});
}

} // namespace vantorel
