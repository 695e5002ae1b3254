/*
 * Adds a logo label and a thin coloured line to a row the caller supplies, both created as
 * children of `parent`.
 */
#include "ui/AppMark.h"

#include <QBoxLayout>
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QLabel>

namespace vantorel {

void addAppMark(QBoxLayout& row, QWidget* parent, const QColor& divider, const QString& name) {
    auto* logo = new QLabel(parent);
    logo->setObjectName(name + QStringLiteral("Logo"));
    logo->setPixmap(QIcon(QStringLiteral(":/icons/vantorel.svg")).pixmap(QSize(64, 16)));
    row.addWidget(logo);
    auto* rule = new QFrame(parent);
    rule->setObjectName(name + QStringLiteral("Divider"));
    rule->setFixedSize(1, 14);
    // QColor::name() gives "#RRGGBB", so an alpha value in `divider` has no effect here.
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(divider.name()));
    row.addWidget(rule);
}

} // namespace vantorel
