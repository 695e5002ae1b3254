#pragma once

#include <QPixmap>
#include <QString>

#include "ui/ThemeColors.h"

namespace vantorel {

// The card that follows the pointer while a playlist row or an item row is dragged: a handle
// symbol and the title on one line, at most 240 points wide.
namespace PlaybookDragPreview {

constexpr int kMaxWidth = 240;
QPixmap image(const QString& title, const ThemeColors& theme, qreal devicePixelRatio = 1);

} // namespace PlaybookDragPreview

} // namespace vantorel
