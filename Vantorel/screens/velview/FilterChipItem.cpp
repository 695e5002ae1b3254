/*
 * Paints one chip by hand and hands left presses to the owner's action. A press changes nothing in
 * the chip itself: the owner decides on the new mode and brings it back through update, which
 * stores it, renews the tip and asks for a repaint. The mode then picks the outline, the fill and
 * the text colour.
 */
#include "screens/velview/FilterChipItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

FilterChipItem::FilterChipItem(QColor color, QString label, int count, FilterChipMode mode, std::function<void()> action,
                               QWidget* parent)
    : QWidget(parent), color_(std::move(color)), label_(std::move(label)), count_(count), mode_(mode),
      action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label_);
    showTip();
}

// The tip is also what a screen reader says the chip does.
void FilterChipItem::showTip() {
    setToolTip(tip(mode_));
    setAccessibleDescription(toolTip());
}

QString FilterChipItem::tip(FilterChipMode mode) {
    return AppLanguage::string(mode == FilterChipMode::reference
                                   ? "Reference (intersect). Double-click to remove."
                                   : "Click to add (union). Double-click to cross-reference (narrows the others).");
}

// This overload hides QWidget::update, so the repaint has to be asked for by its qualified name.
// The mode is stored before showTip, which reads it.
void FilterChipItem::update(int count, FilterChipMode mode) {
    count_ = count;
    mode_ = mode;
    showTip();
    QWidget::update();
}

QSize FilterChipItem::sizeHint() const {
    return {200, QFontMetrics(scaledSystemFont(11)).height() + 14};
}

void FilterChipItem::paintEvent(QPaintEvent*) {
    const ThemeColors c = ThemeColors::current();
    const bool active = mode_ != FilterChipMode::inactive;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the 2 wide reference outline reaches 1 beyond the frame;
    // the inset keeps that inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = color_;
    fill.setAlphaF(active ? 0.12f : 0.0f);
    QColor outline = color_;
    qreal outlineWidth = 1;
    if (mode_ == FilterChipMode::reference) outlineWidth = 2;
    else if (mode_ == FilterChipMode::union_) outline.setAlphaF(0.4f);
    else outline = Qt::transparent;
    p.setPen(QPen(outline, outlineWidth));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 8, 8);

    QColor dot = color_;
    dot.setAlphaF(active ? 1.0f : 0.4f);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    const qreal midY = frame.center().y();
    p.drawEllipse(QPointF(frame.left() + 8 + 4, midY), 4, 4);

    const QColor text = active ? c.primaryText : c.tertiaryText;
    const QFont countFont = scaledSystemFont(10);
    const QString countText = QString::number(count_);
    const QFontMetricsF countMetrics(countFont);
    const qreal capsuleWidth = countMetrics.horizontalAdvance(countText) + 12;
    const qreal capsuleHeight = countMetrics.height() + 4;
    // The capsule is placed from the right edge before the label, because its width grows with the
    // digits of the count and the label gets what is left.
    const QRectF capsule(frame.right() - 8 - capsuleWidth, midY - capsuleHeight / 2, capsuleWidth, capsuleHeight);
    QColor capsuleFill = color_;
    capsuleFill.setAlphaF(0.2f);
    p.setBrush(active ? capsuleFill : c.cardBackground);
    p.drawRoundedRect(capsule, capsuleHeight / 2, capsuleHeight / 2);
    p.setFont(countFont);
    p.setPen(text);
    p.drawText(capsule, Qt::AlignCenter, countText);

    const QFont labelFont = scaledSystemFont(11);
    p.setFont(labelFont);
    // 22 is the dot's inset of 8, its diameter of 8 and a gap of 6. In a widget 200 wide with a
    // count text 12 wide, the capsule starts at 199 - 8 - 24 = 167, so the label runs from 23 and
    // is 167 - 6 - 23 = 138 wide; longer text is elided.
    const QRectF labelRect(frame.left() + 8 + 8 + 6, frame.top(), capsule.left() - 6 - (frame.left() + 22), frame.height());
    p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, static_cast<int>(labelRect.width())));
}

// QWidget's double-click handler forwards to this one, so a double click runs the action twice.
void FilterChipItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A double click arrives as press, release, double-click press: each press is one click.
    if (action_) action_();
}

} // namespace vantorel
