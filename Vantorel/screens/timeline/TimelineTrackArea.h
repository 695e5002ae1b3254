#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVariantAnimation>

#include "screens/timeline/TimelineGeometry.h"

class QLineEdit;
class QScrollBar;

namespace vantorel {

class TimelineSession;
struct ThemeColors;

// The ruler, row labels, rows of bars and the playhead, painted straight from the session's
// drawn rows; only what the viewport shows is painted. Mouse input goes to the session.
class TimelineTrackArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr const char* kRowDragMimeType = "com.vantorel.timeline-row-reorder";
    static constexpr int kZoomScrollMs = 150;
    static constexpr int kRevealScrollMs = 250;
    static constexpr int kRowSettleMs = 450;

    explicit TimelineTrackArea(TimelineSession& session, QWidget* parent = nullptr);

    // The layout of the time axis for the current width and zoom.
    TimelineGeometry::AxisLayout layout() const;
    double zoomLevel() const;
    // Where content x and row offsets land in the viewport.
    double viewportX(double contentX) const;
    double rowTop(size_t row) const; // from the top of the rows, unscrolled
    // Where the row is drawn: its place, or on its way there after a move.
    double shownRowTop(size_t row) const;
    // Moves a dragged row to `index` among the shown rows; the rows glide to their new places.
    void commitRowMove(const std::string& row, int index);
    // The row under a viewport y, if any.
    std::optional<size_t> rowAt(double viewportY) const;
    // The bar under a viewport point: row index and bar index. A click takes a narrow bar over
    // 18 pt; a hover card shows over the bar itself.
    enum class BarHit { click, hover };
    std::optional<std::pair<size_t, size_t>> barAt(QPointF viewportPoint, BarHit hit = BarHit::click) const;
    // The least scrolling that shows the row's label, eased over `animationMs` (0: at once).
    void revealRow(const std::string& row, int animationMs = 0);
    // After a change of the moment selection: its row label into view at once and, zoomed, the
    // start of its bar a moment later, once the anchor has moved to it.
    void revealSelection();
    // Zoomed, the playhead into the middle, eased over `animationMs` (0: at once).
    void centrePlayhead(int animationMs = 0);
    // The zoom level changed: the layout follows, and a zoomed one keeps the playhead centred.
    void zoomChanged();
    // Where the ruler's top is in the viewport: it stays at the top unzoomed, and scrolls up and
    // down with the rows when zoomed.
    double rulerTop() const;
    // The label's name pill in viewport coordinates: what takes its click and its menu.
    QRectF labelPill(size_t row) const;
    // The label frames in viewport coordinates, by row name.
    std::map<std::string, QRectF> labelFrames() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Ctrl with the wheel zooms about the pointer, as a pinch does; the wheel alone scrolls.
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Press { none, ruler, label, rows };
    void relayout();
    void paintRuler(QPainter& painter, const ThemeColors& theme, double contentWidth);
    void paintLabels(QPainter& painter, const ThemeColors& theme);
    void paintRows(QPainter& painter, const ThemeColors& theme, double contentWidth);
    void paintPlayhead(QPainter& painter, double contentWidth);
    void showMomentMenu(size_t row, size_t bar, QPoint globalPos);
    void showRowMenu(size_t row, QPoint globalPos);
    void updateHover(QPointF point);
    void hideHover();
    void autoScrollTick();
    void placeRenameField();
    double contentXAt(double viewportX) const;
    double rowsTopInViewport() const;
    // The first viewport y where rows and labels show: under the ruler unzoomed, the top zoomed.
    double rowsClipTop() const;
    void scrollEased(QScrollBar* bar, int value, int animationMs);

    TimelineSession& session_;
    std::vector<double> rowOffsets_; // top of each drawn row, from the rows' top
    std::vector<double> rowMaxLength_; // longest bar of each row, seconds
    Press press_ = Press::none;
    QPointF pressAt_;
    Qt::KeyboardModifiers pressModifiers_;
    bool dragging_ = false;
    std::optional<size_t> pressRow_;
    std::optional<QPointF> rectStart_, rectCurrent_; // in content coordinates (x along the axis, y from rows' top)
    QTimer autoScroll_;
    int autoScrollDirection_ = 0;
    std::optional<double> dropLineY_;
    std::optional<uint64_t> hoveredBar_;
    QUuid hoverOwner_;
    QPointer<QVariantAnimation> horizontalScroll_, verticalScroll_;
    QPointer<QVariantAnimation> settling_;
    std::map<std::string, double> settleFrom_; // where each row was drawn when the move began
    double settleProgress_ = 1;
    QPointer<QLineEdit> renameField_;
    bool wasZoomed_ = false;
    // A zoom about the pointer keeps its time there: the playhead is not centred after it.
    bool keepsPointerTime_ = false;
};

} // namespace vantorel
