#pragma once

#include <algorithm>

#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

#include "ui/ScaledFont.h"

namespace vantorel {

// Buttons, menu entries and tabs read "&" as a shortcut mark; a name the user typed is shown as typed.
inline QString asTyped(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// A label in the scaled system font of `size` and `weight`, in `color`, on no background.
inline QLabel* themedText(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

// Lets `label` wrap between its words, and no narrower than its widest word: in a narrow column a
// longer text in another language takes more lines instead of widening the column.
inline QLabel* wrapByWords(QLabel* label) {
    label->setWordWrap(true);
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    label->setMinimumWidth(widest + 2);
    return label;
}

// An upright scroll area without frame or background of its own, its content as wide as it is.
inline QScrollArea* clearScrollArea(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

} // namespace vantorel
