#include "ui/CleanButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>

namespace vantorel {

CleanButton::CleanButton(QWidget* parent) : QToolButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize CleanButton::sizeHint() const {
    return toolButtonStyle() == Qt::ToolButtonIconOnly ? iconSize() : QToolButton::sizeHint();
}

void CleanButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(labelOpacity());
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The label alone, where it stands released: no bevel, no hover, no pressed shift.
    option.state &= ~(QStyle::State_Sunken | QStyle::State_MouseOver | QStyle::State_On | QStyle::State_Raised);
    option.rect = rect();
    style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, this);
}

} // namespace vantorel
