#pragma once

#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLayout;
class QPainter;

namespace vantorel {

class RowSymbolButton;

// Empties a layout that is filled again at once: its widgets are hidden now (they go later), so
// the old content never shows beside the new.
void emptyForRefill(QLayout* layout);

// Gives a part of a row its style sheet when it differs from the one it has: each setting
// polishes the part again, which a row brought up to date on every change would pay for nothing.
void setPartStyleSheet(QWidget* part, const QString& sheet);

// A hover control of a row acts on the selected row: an unselected row is focused first
// (`onFocus`, else `onSelect`), then the control's own action runs.
void focusRowThen(bool isSelected, const std::function<void()>& onFocus, const std::function<void()>& onSelect,
                  const std::function<void()>& action);

// Runs `paint` once for each band of `area` at most `rows` pixels high, clipped to that band: Qt's
// raster engine hands a fill of about a hundred spans or more to its fill threads, whose hand-off
// and hand-back cost more than a small fill; band by band, each fill stays below that. The pixels
// come out as from one run.
void paintInBands(QPainter& painter, const QRect& area, int rows, const std::function<void()>& paint);

// Fills `box` on `on` with corners of `radius` as an antialiased fill of the rounded outline
// would, pixel for pixel, from a copy drawn once: one fill comes out the same drawn into a clear
// copy and the copy laid on, and every row of a list has the same one.
void drawRoundedFill(QPainter& painter, const QWidget& on, const QRectF& box, double radius, const QColor& fill);

// The fill and outline of a list row: a rounded rectangle of radius 8.
struct RowLook {
    QColor fill;
    QColor border; // invalid: no outline
    double borderWidth = 1;
};
void paintRowFrame(QWidget& row, const RowLook& look);

// The up and down chevrons that move a row one place; an arrow whose move is not allowed is
// dimmed and ignores clicks. A wash shows behind both while the pointer is over them.
class ReorderHandle final : public QWidget {
    Q_OBJECT
public:
    explicit ReorderHandle(QWidget* parent = nullptr);
    void setMoves(bool canMoveUp, bool canMoveDown);
    std::function<void()> onMoveUp, onMoveDown;
    // For tests: the handle's arrows.
    RowSymbolButton* upArrow() const { return up_; }
    RowSymbolButton* downArrow() const { return down_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    RowSymbolButton* up_;
    RowSymbolButton* down_;
    bool canMoveUp_ = false, canMoveDown_ = false;
    bool hovering_ = false;
};

// The number of a row in a small badge: a circle (clip rows) or a rounded square (custom
// items). A click on it selects at once.
class RowIndexBadge final : public QAbstractButton {
    Q_OBJECT
public:
    RowIndexBadge(int side, double radius, double fontSize, QWidget* parent = nullptr);
    void setLook(const QString& number, const QColor& text, const QColor& fill);
    QSize sizeHint() const override { return {std::max(side_, width()), side_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int side_;
    double radius_;
    QColor text_, fill_;
};

// The controls a row shows while the pointer is over it, on a rounded `primaryBorder` fill; they
// fade in and out.
class RowHoverControls final : public QWidget {
    Q_OBJECT
public:
    explicit RowHoverControls(QWidget* parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool shown_ = false;
};

} // namespace vantorel
