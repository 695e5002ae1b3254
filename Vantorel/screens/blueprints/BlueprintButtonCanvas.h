#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QScrollArea>

#include "records/LayerButton.h"
#include "records/MomentButton.h"

class QLabel;
class QToolButton;

namespace vantorel {

// The blueprint's placed buttons on a 2000 × 1500 plane that scrolls both ways and zooms from its
// top-left corner; a press only reports the button, the embedding screen decides what it means.
// The zoom, the zoom at rest and the zoom tool live in the screen's state: the canvas shows the
// values it is given and reports every change it makes.
class BlueprintButtonCanvas : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double kPlaneWidth = 2000;
    static constexpr double kPlaneHeight = 1500;
    static constexpr double kZoomToolStep = 0.3;
    static constexpr double kDisabledOpacity = 0.4;
    static constexpr QPointF kInitialFocus{1000, 750};

    struct Actions {
        std::function<bool(const MomentButton&)> isMomentActive;
        std::function<void(const MomentButton&)> onMoment;
        std::function<void(const LayerButton&)> onLayer;
        std::function<void(const MomentButton&)> onEditMoment;   // may be empty
        std::function<void(const MomentButton&)> onDeleteMoment; // may be empty
        std::function<void(const LayerButton&)> onEditLayer;     // may be empty
    };

    explicit BlueprintButtonCanvas(Actions actions, QWidget* parent = nullptr);

    // A button that joins an unfiltered set it did not belong to is scrolled into view.
    void setButtons(std::vector<MomentButton> moments, std::vector<LayerButton> layers, bool isFiltered);
    void setEnabledForPresses(bool enabled);
    void setZoom(double zoom, double lastZoom);
    void setZoomToolActive(bool active) { zoomToolActive_ = active; }
    double zoom() const { return zoom_; }
    // Until the user chooses a zoom, the canvas keeps the default 75 % and shows the placed buttons
    // from their own top-left corner, again whenever the unfiltered buttons change; the rest is
    // reached by scrolling, or by zooming out. A zoom step, the zoom tool or a pinch ends it.
    void setKeepsStartView(bool keeps);
    // The rectangle that holds every placed button as drawn (canvas units); empty with none.
    QRectF placedBounds() const;
    double lastZoom() const { return lastZoom_; }
    // Redraws the running outlines.
    void refreshRunning();

    // ---- Geometry (canvas units) ----
    // Where a button is drawn: centred at (x, y), its set size, else its face's.
    static std::optional<QRectF> frameOf(std::optional<double> x, std::optional<double> y,
                                         std::optional<double> width, std::optional<double> height, QSizeF face);
    // The zoom after a zoom-tool click.
    static double zoomToolClick(double zoom);
    // The zoom while a pinch of total scale `scale` runs from `lastZoom`.
    static double pinched(double lastZoom, double scale);
    // The scroll origin that keeps `focus` under the pointer when the zoom changes.
    static QPointF anchoredOrigin(QPointF origin, QPointF focus, double oldZoom, double newZoom);

    // The moment or layer button under a canvas point, topmost first; for tests and clicks.
    struct Hit {
        std::optional<MomentButton> moment;
        std::optional<LayerButton> layer;
    };
    Hit hitAt(QPointF canvasPoint) const;
    // The point under the pointer during the last hover, in canvas units.
    QPointF focus() const { return focus_; }
    // A pinch reported by the platform: begins, scales by a factor, ends.
    void pinchBegin();
    void pinchScale(double factor);
    void pinchEnd();
    // A click at a canvas point: a press, or a zoom-tool step.
    void clickAt(QPointF canvasPoint, Qt::MouseButton button, QPoint globalPos = {});

signals:
    // The user changed the zoom.
    void zoomChanged(double zoom, double lastZoom);
    // The canvas took its start zoom (zoom and zoom at rest alike).
    void startZoomTaken(double zoom);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Ctrl with the wheel zooms about the pointer as a pinch does; the wheel alone scrolls.
    void wheelEvent(QWheelEvent* event) override;

private:
    class Plane;
    friend class Plane;
    void relayout();
    // Scrolls the least that brings a rectangle of the plane (canvas units) into view.
    void scrollToShow(const QRectF& canvasFrame);
    void changeZoom(double zoom, double lastZoom);
    // Takes the start zoom and scrolls to the buttons' top-left corner while the start view is
    // kept and the buttons changed since it last did.
    void showStartView();

    Actions actions_;
    Plane* plane_;
    std::vector<MomentButton> moments_;
    std::vector<LayerButton> layers_;
    bool isFiltered_ = false;
    bool enabled_ = true;
    bool zoomToolActive_ = false;
    double zoom_ = 0.75;
    double lastZoom_ = 0.75;
    double pinchTotal_ = 1;
    QPointF focus_ = kInitialFocus;
    bool keepsStart_ = false;
    QRectF startBounds_;
};

// The zoom controls beside the canvas: out, the percentage, in, reset to 75 %, the zoom tool.
class BlueprintCanvasZoomBar : public QWidget {
    Q_OBJECT
public:
    explicit BlueprintCanvasZoomBar(QWidget* parent = nullptr);
    void setValues(double zoom, bool zoomToolActive);
    // "99%" for 0.999: truncated, never rounded.
    static QString percentText(double zoom);
    static bool showsReset(double zoom);

signals:
    void zoomChanged(double zoom, double lastZoom);
    void zoomToolToggled(bool active);

private:
    QToolButton* out_;
    QLabel* percent_;
    QToolButton* in_;
    QToolButton* reset_;
    QToolButton* tool_;
    double zoom_ = 0.75;
    bool toolActive_ = false;
};

} // namespace vantorel
