#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingPlace.h"
#include "engines/annotation/DrawingSpriteCache.h"
#include "engines/annotation/base/ResizeHandle.h"
#include "engines/annotation/cutout/PlayerOutlineEdit.h"

namespace vantorel {

class AnnotationHoldRuntime;
class AnnotationPropertiesPopover;
class MagnifierFrameSampler;

// The transparent drawing surface laid exactly over one video's picture. It keeps only the state
// of the gesture in progress; drawings, tool, style, selection and pending clicks are the
// manager's, so every canvas over the same manager shows the same thing. Still drawings are
// painted once into a cached picture; only what moves by itself is painted every frame.
class AnnotationCanvas : public QWidget {
    Q_OBJECT
public:
    AnnotationCanvas(AnnotationManager& manager, DrawingHost host, QWidget* parent = nullptr);
    ~AnnotationCanvas() override;

    void setSurface(AnnotationSurface surface);
    const AnnotationSurface& surface() const { return surface_; }
    DrawingPlace place() const { return {host_, surface_}; }
    void setInteractive(bool interactive);
    bool isInteractive() const { return interactive_; } // for tests
    void setHold(AnnotationHoldRuntime* hold);
    // The video pixels magnifier lenses show; sampling runs only while one is drawn.
    void setMagnifierSampler(MagnifierFrameSampler* sampler);
    std::function<void(double ms)> onSeekToTimeMs;
    std::function<void()> onDrawingStarted;

    // What is shown now, in drawing order, and which of it moves every frame.
    std::vector<AnnotationPtr> visibleDrawings() const;
    std::vector<std::string> animatedIds(const std::vector<AnnotationPtr>& visible) const;
    bool isAnimating() const { return animation_.isActive(); } // for tests
    // What the next animation frame repaints (view pixels): where the links of the moving set were
    // and are, while links alone move and the still picture holds; the whole canvas otherwise.
    QRegion animationRegion() const;
    bool isPropertiesOpen() const;
    AnnotationPropertiesPopover* propertiesPopover() const; // for tests
    // Ends a gesture the platform cancelled: no open edit, no half-drawn stroke.
    void abandonInteraction();

    // Whether a player can be cut out here: the hold runtime drives a transport that serves this
    // canvas's angle.
    bool canCut() const;
    // The outline pull in progress, if any.
    const std::optional<PlayerOutlineEdit>& outlineEdit() const { return outlineEdit_; } // for tests

    // The right click, and the text editor after a text drawing (view coordinates).
    void rightClick(QPointF view);
    void openTextEditor(QPointF view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void dragChanged(QPointF startView, QPointF view);
    void dragEnded(QPointF view, int clickCount);
    void selectDragChanged(QPointF start, QPointF p);
    void selectDragEnded(QPointF p, QPointF view, int clickCount);
    void drawingDragChanged(QPointF start, QPointF p);
    void drawingDragEnded(QPointF p, QPointF view, int clickCount);
    void endPress();
    void updatePointer(std::optional<QPointF> hover);
    void holdStillCheck(qint64 stamp);
    // What a paint shows: the drawings, those of them the animated pass draws, and the name of the
    // still picture.
    struct Scene {
        std::vector<AnnotationPtr> visible;
        std::vector<std::string> animated;
        std::string identity;
    };
    Scene scene() const;
    // Where each drawing of the animated set covers now (view pixels), when they are all links
    // whose every frame stays within those areas; none when anything else moves.
    using LinkAreas = std::unordered_map<std::string, QRect>;
    std::optional<LinkAreas> linkAreas(const Scene& scene) const;
    // Paints one pass of the drawings into `layer`, off the main thread (see paintInline). With
    // `only`, the picture is right there alone: the layer is cleared there first, and drawings
    // whose `areas` miss it are left out.
    void paintDrawings(QImage& layer, const std::vector<AnnotationPtr>& visible, const std::vector<std::string>& animated,
                       bool animatedPass, DrawingSpriteCache* sprites, const QRegion* only = nullptr,
                       const LinkAreas* areas = nullptr);
    void paintGesture(QPainter& painter);
    void paintPenStroke(QPainter& painter, const QColor& colour);
    void paintDragPreview(QPainter& painter, QPointF start, QPointF end) const;
    void paintPending(QPainter& painter);
    // The player move's side: a finished stroke, the find of the player under a click or inside
    // a loop, and pulling the found player's outline (drawing space).
    void finishMoveStroke(const std::vector<QPointF>& stroke, int clickCount);
    void findPlayer(std::optional<std::vector<QPointF>> outline, QPointF seed);
    std::optional<PlayerOutlineEdit> beginOutlineEdit(QPointF at) const;
    void commitOutlineEdit(const PlayerOutlineEdit& edit);
    void openProperties(QPointF view, bool typeText);
    void changed();
    void updateAnimation();
    ResizeHandle linkHandle(QPointF p) const;

    AnnotationManager& manager_;
    DrawingHost host_;
    AnnotationSurface surface_;
    bool interactive_ = true;
    QPointer<AnnotationHoldRuntime> hold_;
    QPointer<MagnifierFrameSampler> sampler_;

    // Gesture state.
    std::optional<AnnotationToolType> press_;
    std::optional<QPointF> pressView_;
    int pressClicks_ = 1;
    std::optional<QPointF> dragStartPoint_;
    std::optional<QPointF> currentDragPoint_;
    std::vector<QPointF> drawingPoints_;
    std::optional<QPointF> lastDragLocation_;
    bool isActuallyDragging_ = false;
    bool isEditOpen_ = false;
    ResizeHandle activeResizeHandle_;
    qint64 lastDrawingMoveTime_ = 0;
    bool shapeHoldDetected_ = false;
    std::optional<PlayerOutlineEdit> outlineEdit_;

    // The cached still picture and what it shows; the still drawings' own pictures it is put
    // together from; the picture of the moving drawings, drawn anew each frame.
    QImage staticLayer_;
    std::string staticIdentity_;
    DrawingSpriteCache sprites_;
    QImage animatedLayer_;
    DrawingSpriteCache animatedSprites_; // the still parts of moving drawings
    // Where the links of the animated pass stand on screen, as the paints so far left it: a paint
    // of part of the canvas leaves the links elsewhere where they were.
    QRegion shownLinkArea_;
    bool linksAloneShown_ = false; // the last paint's moving drawings were links alone
    // The pen stroke being drawn, in one opaque colour: each move adds its new piece only, and
    // the picture goes down at the colour's opacity.
    struct PenLayer {
        QImage image;
        size_t points = 0;
        QPointF first, last;
        QColor colour;
        double width = 0;
    } penLayer_;
    QTimer animation_;
    QPointer<QWidget> popover_;
};

} // namespace vantorel
