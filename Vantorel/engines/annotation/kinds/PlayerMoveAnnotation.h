#pragma once

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/RunTimedAnnotation.h"

#include <QPointF>
#include <QRectF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

struct PlayerCutout;

// A player running a route: the cut-out player runs along the smoothed route over the run time,
// the travelled part drawn behind with an arrowhead at the front.
class PlayerMoveAnnotation final : public Annotation, public MeasurableAnnotation, public RunTimedAnnotation {
public:
    static constexpr int64_t kDefaultRunMs = 1500;
    static constexpr double kDragSpacing = 24; // a dragged route is thinned to this

    struct RouteProgress {
        std::vector<QPointF> travelled;
        QPointF current;
        double heading = 0; // radians
    };

    PlayerMoveAnnotation(AnnotationCommon common, std::vector<QPointF> pathPoints, int64_t runMs,
                         std::optional<PlayerCutoutSource> cutout);

    AnnotationKind kind() const override { return AnnotationKind::playerMove; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<PlayerMoveAnnotation>(*this); }
    MeasurableAnnotation* measurable() override { return this; }
    RunTimedAnnotation* runTimed() override { return this; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<PlayerMoveAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override { draw(painter, nullptr, atMs); }
    void draw(QPainter& painter, const PlayerCutout* cutout, double atMs) const;
    // How far along its route the player has run at `atMs`, 0…1: all the time changes in its picture.
    double runFraction(double atMs) const;

    int64_t runMs() const override { return runMs_; }
    void setRunMs(int64_t runMs) override { runMs_ = runMs; }
    int64_t effectiveRunMs() const override;
    bool startsOnCutoutFrame() const override;
    std::optional<int64_t> cutoutFrameEndMs() const;
    bool endsWithinCutoutFrame() const;

    // The stored "cutout" value: the source's JSON, a stored value this build could not read
    // (kept as it was), or null.
    nlohmann::json storedCutout() const;
    // Reads a stored "cutout" value; one that does not decode is kept to be written back.
    void readStoredCutout(const nlohmann::json* value);
    void setCutout(std::optional<PlayerCutoutSource> source) {
        cutout = std::move(source);
        unreadCutout_.reset();
    }

    static std::vector<QPointF> smoothedRoute(const std::vector<QPointF>& points);
    static std::optional<RouteProgress> routeProgress(const std::vector<QPointF>& points, double fraction);
    static std::vector<QPointF> thinnedRoute(const std::vector<QPointF>& points, double minimumSpacing);
    static QRectF routeBounds(const std::vector<QPointF>& points);
    static bool routeHit(const std::vector<QPointF>& points, QPointF at, double tolerance);
    // The sentence under the hold setting; `runMs` only for a player move.
    static QString holdExplanation(double holdSeconds, std::optional<int64_t> runMs);

    std::vector<QPointF> pathPoints;
    std::optional<PlayerCutoutSource> cutout;

private:
    int64_t runMs_ = kDefaultRunMs;
    std::shared_ptr<const nlohmann::json> unreadCutout_;
};

} // namespace vantorel
