/*
 * Paints a drawing that is still being placed: either a player's run with the cut-out player at
 * its end, or a chain of linked floor markers, each with a prompt near the latest point. It takes
 * the tool, colours and pick state from the AnnotationManager and the cut-out from the hold
 * runtime, and changes neither. draw is the entry that combines the other functions. pendingCutout
 * decides whether the player can be shown, and that in turn decides where the run's marker stands.
 */
#include "screens/annotation/PendingPlacement.h"

#include <cmath>
#include <numbers>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "services/AppLanguage.h"
#include "state/AnnotationHoldRuntime.h"

namespace vantorel::PendingPlacement {

namespace {

constexpr double kMarkerIconSize = 150; // the marker's box: 150 × 60 centred on its point
constexpr double kSpinSeconds = 4;      // the last link node's marker turns once in this time

// Where the run of `nodes` ends, or the first node when there is no run to speak of.
QPointF runEnd(const std::vector<QPointF>& nodes) {
    // Progress 1 asks for the far end of the run. `nodes` must not be empty, because front() is
    // the fallback; both callers check this first.
    if (const auto route = PlayerMoveAnnotation::routeProgress(nodes, 1)) return route->current;
    return nodes.front();
}

void marker(QPainter& painter, QPointF at, const QColor& color, double opacity, double strokeWidth, bool spins,
            double phase) {
    drawFloorMarkerLayer(painter, floorMarkerBox(at, kMarkerIconSize), strokeWidth, FloorMarkerShape::ring, spins,
                         color, spins ? phase : 0, opacity);
}

} // namespace

// Returns the cut-out only when every condition holds: the move tool, a hold runtime, a node, a
// pick with a source, a current time on the cut-out's frame and a finished cut-out. Any other case
// gives nullopt, and draw then shows the run without the player.
std::optional<PendingCutout> pendingCutout(const AnnotationManager& manager, const AnnotationHoldRuntime* hold,
                                           const DrawingPlace& place, const std::vector<QPointF>& nodes) {
    if (manager.currentTool() != AnnotationToolType::playerMove || !hold || nodes.empty()) return std::nullopt;
    const auto pick = manager.movePick(place);
    if (!pick) return std::nullopt;
    const PlayerCutoutSource* source = nullptr;
    // A picked player and one being cut again keep their source in different places. The pointer
    // leads into `pick`, so it is valid only as long as that is.
    if (pick->kind == PlayerMovePick::Case::picked && pick->source) source = &*pick->source;
    else if (pick->kind == PlayerMovePick::Case::recutting && pick->recut) source = &pick->recut->source;
    if (!source) return std::nullopt;
    if (!hold->isOnCutoutFrame(*source, std::nullopt, static_cast<double>(manager.currentTimeMs()))) return std::nullopt;
    const PlayerCutout* cut = hold->readyCutout(*source, place.surface.angleId);
    if (!cut) return std::nullopt;

    std::vector<QPointF> outline = source->outline().value_or(cut->outline);
    // While a new cut is under way its own outline takes precedence. Otherwise the source's
    // outline is used if it has one, and the cut-out's own outline comes last.
    if (pick->kind == PlayerMovePick::Case::recutting) outline = pick->recut->outline;
    // Maps the cut-out's coordinates to the canvas with the player standing at the end of the run.
    // The inverse is kept in the result for the way back.
    const QTransform toCanvas = cut->placement(runEnd(nodes));
    PendingCutout pending{*source, *cut, {}, toCanvas.inverted()};
    pending.outline.reserve(outline.size());
    for (QPointF p : outline) pending.outline.push_back(toCanvas.map(p));
    return pending;
}

void drawRoute(QPainter& painter, const std::vector<QPointF>& route, const QColor& color, double opacity,
               double w, bool startMarker) {
    if (route.empty()) return;
    // Drawn before the length check, so a single node already shows its marker, and before the
    // line, so the line lies on top.
    if (startMarker) marker(painter, route.front(), color, opacity, w, false, 0);
    const auto run = PlayerMoveAnnotation::routeProgress(route, 1);
    if (!run || run->travelled.size() < 2) return;
    QPainterPath path(run->travelled.front());
    for (size_t i = 1; i < run->travelled.size(); ++i) path.lineTo(run->travelled[i]);
    const QColor c = FamilyStroke::faded(color, opacity);
    // The dark stroke goes first and is 2 wider, which leaves a rim of 1 on each side of the
    // coloured line.
    painter.strokePath(path, FamilyStroke::pen(FamilyStroke::black(0.35 * opacity), w + 2, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, FamilyStroke::pen(c, w, Qt::RoundCap, Qt::RoundJoin));
    // The arrow head grows with the line but is never shorter than 18: width 3 gives 18, width 6
    // gives 27, and the change comes at width 4.
    const double l = std::max(4.5 * w, 18.0);
    const double a = run->heading, side = std::numbers::pi / 6;
    const QPointF e = run->current;
    // The tip lies a quarter of the length beyond the end of the run, and the two rear corners lie
    // a full length behind it, 30 degrees to either side of the heading. With length 18 the tip is
    // 4.5 ahead.
    QPainterPath head(e + 0.25 * l * QPointF(std::cos(a), std::sin(a)));
    head.lineTo(e - l * QPointF(std::cos(a - side), std::sin(a - side)));
    head.lineTo(e - l * QPointF(std::cos(a + side), std::sin(a + side)));
    head.closeSubpath();
    painter.fillPath(head, c);
}

void drawPrompt(QPainter& painter, const QString& text, QPointF at) {
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    // Measured with the same flags as the drawing below, so the plate fits the wrapped text. Lines
    // wrap at a width of 900.
    const QRectF measured =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, 900, 200), Qt::AlignCenter | Qt::TextWordWrap, text);
    // The plate is centred on the point and starts 60 below it. A text of 300 × 26 at (500, 400)
    // gets a plate at (342, 460) of 316 × 34.
    const QRectF plate(at.x() - measured.width() / 2 - 8, at.y() + 60, measured.width() + 16, measured.height() + 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 191));
    painter.drawRoundedRect(plate, 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(plate, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

void draw(QPainter& painter, const AnnotationManager& manager, const AnnotationHoldRuntime* hold,
          const DrawingPlace& place, const std::vector<QPointF>& nodes, const std::optional<PlayerOutlineEdit>& pull,
          bool interactive, Date date) {
    // The two pick states below come before the test for empty nodes, because their prompts stand
    // at the pick's seed and need no node.
    const auto pick = manager.movePick(place);
    if (pick && pick->kind == PlayerMovePick::Case::nobody) {
        drawPrompt(painter,
                   AppLanguage::string("No player found — draw a loop around the player, or click here again for a run without one"),
                   pick->seed);
        return;
    }
    if (pick && pick->kind == PlayerMovePick::Case::finding) {
        drawPrompt(painter, AppLanguage::string("Finding the player…"), pick->seed);
        return;
    }
    if (nodes.empty()) return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor& colour = manager.selectedColor;
    const double opacity = manager.opacity, w = manager.strokeWidth;
    if (manager.currentTool() == AnnotationToolType::playerMove) {
        const auto cut = pendingCutout(manager, hold, place, nodes);
        // With a cut-out the marker moves from the start of the run to its end, under the player,
        // so only one of the two is drawn.
        drawRoute(painter, nodes, colour, opacity, w, !cut);
        if (cut) {
            const QPointF anchor = runEnd(nodes);
            marker(painter, anchor, colour, opacity, w, false, 0);
            // A soft rim in the drawing colour sets the lifted player off the picture.
            if (cut->outline.size() >= 3) {
                QPainterPath rim(cut->outline.front());
                for (size_t i = 1; i < cut->outline.size(); ++i) rim.lineTo(cut->outline[i]);
                rim.closeSubpath();
                // The wide faint stroke and the narrow stronger one overlap, so the rim fades
                // outwards.
                for (const auto& [width, alpha] : {std::pair{12.0, 0.18}, std::pair{6.0, 0.3}})
                    painter.strokePath(rim, FamilyStroke::pen(FamilyStroke::faded(colour, alpha), width, Qt::RoundCap,
                                                              Qt::RoundJoin));
            }
            painter.save();
            // `true` combines the placement with the painter's present transform; replacing it
            // would lose the scaling of the canvas. The inner restore brings canvas coordinates
            // back, which the outline overlay below needs.
            painter.setTransform(cut->cutout.placement(anchor), true);
            painter.drawImage(cut->cutout.rect, cut->cutout.image);
            painter.restore();
            // An outline being pulled is shown only if it belongs to this same source. One left
            // over from another cut-out is ignored in favour of the present outline.
            if (interactive)
                PlayerOutlineEdit::drawOverlay(pull && pull->source == cut->source ? pull->outline : cut->outline,
                                               painter, colour);
        }
        const QString prompt = pick && pick->kind == PlayerMovePick::Case::recutting
                                   ? AppLanguage::string("Cutting the player again…")
                                   : movePrompt(static_cast<int>(nodes.size()), cut.has_value());
        drawPrompt(painter, prompt, nodes.back());
    } else {
        const QColor c = FamilyStroke::faded(colour, opacity);
        QPen line(c, w, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        line.setMiterLimit(10);
        // All links are gathered into one path and stroked once, so places where they cross do not
        // become denser at partial opacity.
        QPainterPath links;
        for (const auto& [from, to] : PlayerLinkAnnotation::linkSegments(nodes, false, kMarkerIconSize)) {
            links.moveTo(from);
            links.lineTo(to);
        }
        painter.strokePath(links, line);
        const double turns = date.referenceSeconds() / kSpinSeconds;
        // Keeps only the fraction of a turn: 10 seconds make 2.5 turns and so phase 0.5. Because
        // of floor, the phase stays from 0 up to 1 for negative times too.
        const double phase = turns - std::floor(turns);
        // The markers are painted over the links, and only the last one spins, which shows where
        // the next link will start.
        for (size_t i = 0; i < nodes.size(); ++i)
            marker(painter, nodes[i], colour, opacity, w, i + 1 == nodes.size(), phase);
        const size_t n = nodes.size();
        const QString prompt = n == 1   ? AppLanguage::string("Click the next player")
                               : n == 2 ? AppLanguage::string("Return to link · Esc to cancel")
                                        : AppLanguage::string("Click the first player to close · Return to link · Esc to cancel");
        drawPrompt(painter, prompt, nodes.back());
    }
    painter.restore();
}

} // namespace vantorel::PendingPlacement
