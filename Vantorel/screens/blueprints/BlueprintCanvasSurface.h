#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include "engines/blueprints/BlueprintEditorViewModel.h"

class QPainter;

namespace vantorel {

// The scrolling, zoomable 2000 × 1500 plane of the blueprint editor: the placed buttons with
// their faces, the link arrows, the group box, the resize handles of a single selection and the
// selection rectangle. Pointer gestures become the view model's operations; the view holds only
// the gesture in progress and the last click, for double clicks.
class BlueprintCanvasSurface : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kButtonDragDistance = 3;
    static constexpr double kMarqueeDragDistance = 5;
    static constexpr double kHandleDragDistance = 2;
    static constexpr double kHandleHitSize = 16;
    static constexpr double kHandleDiameter = 6;
    static constexpr double kCornerRadius = 6;

    explicit BlueprintCanvasSurface(BlueprintEditorViewModel& model, QWidget* parent = nullptr);

    // Called with the dragged button's rectangle in this widget's coordinates while a button or
    // the group is dragged, and with an empty rectangle when the drag ends.
    std::function<void(const QRectF&)> onDraggedFrame;

    // Zooms from the toolbar keep the middle of the view where it is.
    void focusOnViewCentre();
    // Canvas point under a point of the viewport.
    QPointF canvasPoint(QPointF viewportPoint) const;
    // The smallest size a resize may give a button with this label: the label in the 13-point
    // medium font plus room for the padding and, while icons show, the icon.
    static CanvasSize minimumButtonSize(const std::string& label);
    // Where a placed button is drawn: centred on its place, its set size, else its face's own.
    static std::optional<QRectF> drawnFrame(const MomentButton& button, bool showIcons);
    static std::optional<QRectF> drawnFrame(const LayerButton& button, bool showIcons);
    // What lies under the buttons (background, grid, links), drawn once into an image of the
    // painter's visible part and copied from it while it, the zoom and the scroll stay the same:
    // the links' drawing is by far the dearest part of a frame.
    class Backdrop {
    public:
        // `key` names everything `paint` draws; `paint` draws in canvas points, told the visible part.
        void draw(QPainter& painter, size_t key, const std::function<void(QPainter&, const QRectF&)>& paint);
        // What a drag carries along unchanged (the dragged buttons, their group box, the links
        // among them): drawn once, at the drag's start, into an image spanning `bounds` (canvas
        // points), then copied to follow `anchor`, a canvas point that moves with the drag, while
        // `key` and the zoom stay the same and the anchor moves by whole pixels.
        void drawCarried(QPainter& painter, size_t key, QPointF anchor, const QRectF& bounds,
                         const std::function<void(QPainter&, const QRectF&)>& paint);
        // How many times the image was drawn afresh, and the carried one.
        int rebuilds() const { return rebuilds_; } // for tests
        int carriedRebuilds() const { return carriedRebuilds_; } // for tests

    private:
        QImage image_;
        std::optional<size_t> key_;
        QTransform transform_;
        QRectF area_;
        int rebuilds_ = 0;
        QImage carried_;
        std::optional<size_t> carriedKey_;
        QTransform carriedLinear_;
        QPointF carriedOffset_;
        QPointF carriedFraction_;
        int carriedRebuilds_ = 0;
    };

    // Paints the canvas content in canvas points (also used offscreen), leaving out what lies
    // outside the device; with a backdrop the background, grid and links are drawn again only
    // when they changed.
    static void paintCanvas(QPainter& painter, const BlueprintEditorViewModel& model, bool showIcons,
                            Backdrop* backdrop = nullptr);
    // Where the empty canvas's hint stands for the part `visible` of the plane (canvas points):
    // at (1000, 300) when the view shows all of it there, else moved just enough to be read whole
    // (a narrow window shows the plane's left part).
    static QPointF emptyHintCentre(const QRectF& visible);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The platform's double click is a second press here: the click handler counts the taps.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Gesture { none, pendingButton, button, pendingGroup, group, pendingMarquee, marquee, resize };
    void updateScrollRange();
    void zoomKeeping(double zoom, QPointF viewportPoint);
    void clickButton(const std::string& id, bool isMoment, bool shift);
    void openEditor(const std::string& id, bool isMoment);
    std::optional<ResizeEdge> handleAt(QPointF canvas) const;
    void reportDraggedFrame();
    void showMenu(const std::set<std::string>& ids, const std::optional<std::string>& editId, bool editMoment,
                  QPoint globalPos);

    BlueprintEditorViewModel& model_;
    Gesture gesture_ = Gesture::none;
    QPointF pressViewport_;
    QPointF pressCanvas_;
    std::string pressId_;
    bool pressIsMoment_ = true;
    ResizeEdge pressEdge_ = ResizeEdge::right;
    QSizeF pressDrawnSize_;
    std::string lastTapId_;
    QElapsedTimer lastTapTime_;
    double lastZoom_ = 1.0;
    Backdrop backdrop_;
};

} // namespace vantorel
