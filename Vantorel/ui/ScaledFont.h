#pragma once

#include <functional>

#include <QFont>

namespace vantorel {

// Points added to every scaled font; set by the settings, 0 until then.
inline std::function<double()> fontSizeAdjustment = [] { return 0.0; };

// The system font of `weight` at `size` points plus the user's font-size adjustment.
QFont scaledSystemFont(double size, QFont::Weight weight = QFont::Normal);

} // namespace vantorel
