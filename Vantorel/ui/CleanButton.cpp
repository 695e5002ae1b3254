#include "ui/CleanButton.h"

#include <QPainter>

namespace vantorel {

CleanButton::CleanButton(QWidget* parent) : QToolButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize CleanButton::sizeHint() const { return iconSize(); }

void CleanButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(labelOpacity());
    const QRect label(QPoint(0, 0), iconSize());
    icon().paint(&painter, label.translated(rect().center() - label.center()), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace vantorel
