#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include "screens/timeline/TimelineGeometry.h"

class QLineEdit;

namespace vantorel {

class TimelineSession;
struct ThemeColors;

// The ruler, row labels, rows of bars and the playhead, painted straight from the session's
// drawn rows; only what the viewport shows is painted. Mouse input goes to the session.
class TimelineTrackArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr const char* kRowDragMimeType = "com.vantorel.timeline-row-reorder";

    explicit TimelineTrackArea(TimelineSession& session, QWidget* parent = nullptr);

    // The layout of the time axis for the current width and zoom.
    TimelineGeometry::AxisLayout layout() const;
    double zoomLevel() const;
    // Where content x and row offsets land in the viewport.
    double viewportX(double contentX) const;
    double rowTop(size_t row) const; // from the top of the rows, unscrolled
    // The row under a viewport y, if any.
    std::optional<size_t> rowAt(double viewportY) const;
    // The bar under a viewport point: row index and bar index.
    std::optional<std::pair<size_t, size_t>> barAt(QPointF viewportPoint) const;
    void revealRow(const std::string& row);
    void centrePlayhead();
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
    QPointer<QLineEdit> renameField_;
    bool wasZoomed_ = false;
    // A zoom about the pointer keeps its time there: the playhead is not centred after it.
    bool keepsPointerTime_ = false;
};

} // namespace vantorel
