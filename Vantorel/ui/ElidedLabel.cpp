/*
 * Lets a layout shrink a label below its text's width by reporting a tiny minimum, then cuts the
 * text to the actual width at each paint.
 */
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace vantorel {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ElidedLabel::minimumSizeHint() const {
    // QLabel's hint supplies only the height; the width becomes room for one "…" plus the margins.
    const QSize full = QLabel::minimumSizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + contentsMargins().left() +
                contentsMargins().right(),
            full.height()};
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    // The mode changes no size hint, so a repaint is enough.
    update();
}

bool ElidedLabel::isElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = contentsRect();
    // elidedText returns the text unchanged when it fits, which the tooltip test below relies on.
    const QString shown = fontMetrics().elidedText(text(), elideMode_, box.width());
    // Set here because QLabel announces no text change; painting follows every one.
    setToolTip(shown == text() ? QString() : text());
    style()->drawItemText(&painter, box, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace vantorel
