/*
 * Paints the frames of playlist rows and supplies the small parts that sit in them. paintRowFrame
 * has two paths: a frame without a visible border is a kept pixmap put down by drawRoundedFill,
 * and a bordered one is drawn afresh in bands. The kept pixmaps are shared by the callers through
 * one static list, so painting belongs on the GUI thread. The handle, badge and hover controls
 * hold state given through setMoves, setLook and setShown.
 */
#include "screens/playlists/RowFrameParts.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "screens/playlists/RowMenus.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr double kRowCornerRadius = 8;
constexpr double kDimmedArrowOpacity = 0.3;
constexpr int kHoverFadeMs = 120;

// Rows of a row's outlined frame drawn at a time: its corners give each row several spans.
constexpr int kRowFrameBandRows = 12;
// Kept fills: a list shows a handful of row sizes and looks.
constexpr size_t kKeptRoundedFills = 32;

// The rounded fill of `box` with corners of `radius` on a widget of `size`, drawn once into a
// clear copy and kept.
const QPixmap& keptRoundedFill(QSize size, qreal ratio, const QRectF& box, double radius, const QColor& fill) {
    // The fields before copy form the key. Each one changes the pixels, so leaving one out of the
    // comparison would return a picture made for another look.
    struct Kept {
        QSize size;
        qreal ratio;
        QRectF box;
        double radius;
        QRgb fill;
        QPixmap copy;
    };
    static std::vector<Kept> kept;
    // Pixmaps go before the application does.
    [[maybe_unused]] static const bool released = (qAddPostRoutine([] { kept.clear(); }), true);
    for (const Kept& k : kept)
        if (k.size == size && k.ratio == ratio && k.box == box && k.radius == radius && k.fill == fill.rgba()) return k.copy;
    // Drops the fill that was added first, however recently it was used, so the list stays at 32
    // or fewer.
    if (kept.size() >= kKeptRoundedFills) kept.erase(kept.begin());
    // The pixmap is sized in device pixels: 200 by 40 at a ratio of 1.5 becomes 300 by 60. Setting
    // the ratio then lets the box be drawn in widget coordinates.
    QPixmap copy(size * ratio);
    copy.setDevicePixelRatio(ratio);
    copy.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is copied into the list.
        QPainter painter(&copy);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        painter.fillPath(path, fill);
    }
    kept.push_back({size, ratio, box, radius, fill.rgba(), copy});
    // The reference points into the vector, and the next call may shift or reallocate it, so the
    // caller has to draw at once and not hold on to it.
    return kept.back().copy;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}
} // namespace

void drawRoundedFill(QPainter& painter, const QWidget& on, const QRectF& box, double radius, const QColor& fill) {
    // Drawn at the origin because the pixmap covers the whole widget, with the box already in its
    // place inside.
    painter.drawPixmap(0, 0, keptRoundedFill(on.size(), on.devicePixelRatioF(), box, radius, fill));
}

void emptyForRefill(QLayout* layout) {
    // Widgets in nested layouts are hidden as well. The walk comes before the clearing, as it
    // needs the items still in the layout.
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* widget = layout->itemAt(i)->widget()) widget->hide();
        if (QLayout* inner = layout->itemAt(i)->layout()) emptyForRefill(inner);
    }
    clearLayout(layout);
}

void setPartStyleSheet(QWidget* part, const QString& sheet) {
    // Setting a style sheet makes Qt style the widget again even if the text is the same, so an
    // equal one is skipped.
    if (part->styleSheet() != sheet) part->setStyleSheet(sheet);
}

void focusRowThen(bool isSelected, const std::function<void()>& onFocus, const std::function<void()>& onSelect,
                  const std::function<void()>& action) {
    // onFocus takes precedence and onSelect is only the fallback. The action runs after either, so
    // it finds the row already focused, and it also runs when the row was selected before.
    if (!isSelected) {
        if (onFocus)
            onFocus();
        else if (onSelect)
            onSelect();
    }
    if (action) action();
}

void paintInBands(QPainter& painter, const QRect& area, int rows, const std::function<void()>& paint) {
    // An area 30 pixels high with 12 rows a band gives bands of 12, 12 and 6. The + 1 is there
    // because QRect's bottom is the last row inside. rows must be positive or the loop wouldn't
    // advance, and paint has to draw the same picture each time.
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)), Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

void paintRowFrame(QWidget& row, const RowLook& look) {
    QPainter painter(&row);
    // A pen is centred on its path, so the box moves in by half the border: a width of 2 insets it
    // by 1 and the stroke ends at the widget's edge.
    const double inset = look.border.isValid() ? look.borderWidth / 2 : 0;
    const QRectF box = QRectF(row.rect()).adjusted(inset, inset, -inset, -inset);
    // A valid but fully clear border takes the kept path too, with its inset still applied, so the
    // fill keeps the size it has inside a visible border.
    if (!look.border.isValid() || look.border.alpha() == 0) return drawRoundedFill(painter, row, box, kRowCornerRadius, look.fill);
    QPainterPath path;
    path.addRoundedRect(box, kRowCornerRadius, kRowCornerRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInBands(painter, row.rect(), kRowFrameBandRows, [&] {
        painter.fillPath(path, look.fill);
        painter.setPen(QPen(look.border, look.borderWidth));
        painter.drawPath(path);
    });
}

ReorderHandle::ReorderHandle(QWidget* parent) : QWidget(parent) {
    const QColor color = ThemeManager::shared().colors().tertiaryText;
    up_ = new RowSymbolButton(QStringLiteral("chevron.up"), 8, color, QSize(18, 14), this);
    down_ = new RowSymbolButton(QStringLiteral("chevron.down"), 8, color, QSize(18, 14), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 4, 2, 4);
    column->setSpacing(2);
    column->addWidget(up_, 0, Qt::AlignHCenter);
    column->addWidget(down_, 0, Qt::AlignHCenter);
    // The arrows are dimmed but not disabled, so a click still arrives and the flag is tested
    // here.
    connect(up_, &QAbstractButton::clicked, this, [this] {
        if (canMoveUp_ && onMoveUp) onMoveUp();
    });
    connect(down_, &QAbstractButton::clicked, this, [this] {
        if (canMoveDown_ && onMoveDown) onMoveDown();
    });
    setMoves(false, false);
}

void ReorderHandle::setMoves(bool canMoveUp, bool canMoveDown) {
    canMoveUp_ = canMoveUp;
    canMoveDown_ = canMoveDown;
    const QColor color = ThemeManager::shared().colors().tertiaryText;
    // The current symbol is passed back in so that only its colour changes.
    up_->setSymbol(up_->symbol(), canMoveUp ? color : withOpacity(color, kDimmedArrowOpacity));
    down_->setSymbol(down_->symbol(), canMoveDown ? color : withOpacity(color, kDimmedArrowOpacity));
    up_->setCursor(canMoveUp ? Qt::PointingHandCursor : Qt::ArrowCursor);
    down_->setCursor(canMoveDown ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ReorderHandle::paintEvent(QPaintEvent*) {
    if (!hovering_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(path, ThemeManager::shared().colors().secondaryBorder);
}

void ReorderHandle::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void ReorderHandle::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

RowIndexBadge::RowIndexBadge(int side, double radius, double fontSize, QWidget* parent)
    : QAbstractButton(parent), side_(side), radius_(radius) {
    setFixedSize(side, side);
    setFont(scaledSystemFont(fontSize, QFont::Bold));
    setFocusPolicy(Qt::NoFocus);
}

void RowIndexBadge::setLook(const QString& number, const QColor& text, const QColor& fill) {
    setText(number);
    // Square for one or two digits (their ink may reach a pixel past its edges, as it always has);
    // a longer number widens it into a pill around the number.
    const int ink = QFontMetrics(font()).tightBoundingRect(number).width();
    // With a side of 20, ink up to 21 pixels stays in the square, while 22 gives a width of 28,
    // three pixels of room on each side.
    const int width = ink <= side_ + 1 ? side_ : ink + 6;
    if (width != this->width()) setFixedSize(width, side_);
    text_ = text;
    fill_ = fill;
    update();
}

void RowIndexBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, fill_);
    painter.setPen(text_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

RowHoverControls::RowHoverControls(QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(5, 2, 5, 2);
    line->setSpacing(4);
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0);
    setGraphicsEffect(fade);
    hide();
}

void RowHoverControls::setShown(bool shown) {
    // Returning here keeps repeated calls from starting another fade to the same end.
    if (shown == shown_) return;
    shown_ = shown;
    // The cast relies on the effect set in the constructor; giving the widget another kind of
    // effect would break it.
    auto* fade = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    // No start value is set, so the fade begins at the present opacity and a change halfway
    // doesn't jump.
    auto* animation = new QPropertyAnimation(fade, "opacity", this);
    animation->setDuration(kHoverFadeMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(shown ? 1.0 : 0.0);
    // Shown before the fade starts, since a hidden widget would let it pass unseen; hiding waits
    // for the end.
    if (shown) show();
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        // Reads the state at the end of the fade, not at its start, so controls asked back in the
        // meantime stay visible.
        if (!shown_) hide();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RowHoverControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, ThemeManager::shared().colors().primaryBorder);
}

} // namespace vantorel
