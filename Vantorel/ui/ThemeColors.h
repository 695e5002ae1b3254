#pragma once

#include <QColor>

namespace vantorel {

// The named colours of the current appearance that the diagnostics windows use.
struct ThemeColors {
    QColor primaryBackground;
    QColor surfaceBackground;
    QColor secondaryBorder;
    QColor primaryText;
    QColor secondaryText;
    QColor tertiaryText;
    QColor accent;

    static ThemeColors current(); // the dark palette until the theme manager chooses
};

} // namespace vantorel
