#pragma once

#include <QFont>

namespace vantorel {

enum class FontDesign { standard, monospaced, rounded, serif };

// The system font of `weight` and `design` at `size` points plus the user's font size
// adjustment, read from the settings at each call and not clamped (a size below 1 point is
// raised to 1, the smallest Qt draws).
QFont scaledSystemFont(double size, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

} // namespace vantorel
