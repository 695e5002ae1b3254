#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace vantorel {

// Where the text picture of a slide puts its parts, in the picture's points, y down.
struct SlideTextLayout {
    double margin = 0;     // 8 % of the width, on every side
    double textWidth = 0;
    double titleSize = 0;  // 7.5 % of the height
    double notesSize = 0;  // 4.2 % of the height
    double gap = 0;        // 4.5 % of the height, only with both texts
    QString title, notes;  // trimmed; empty ones are left out
    QRectF titleRect, notesRect;

    static SlideTextLayout of(const QString& title, const QString& notes, QSizeF size);
};

// A slide drawn from text: the title large and centred over its notes (or a message), on near
// black, of exactly `size`. Long texts wrap by words and are never cut. Never fails.
QImage renderSlideTextImage(const QString& title, const QString& notes, QSizeF size);

} // namespace vantorel
