#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vantorel {

// The symbol names the interface uses ("checkmark.circle.fill") mapped, in one table, to icons
// of the freedesktop icon theme (Breeze by default).
struct Symbols {
    // The theme icon name of a symbol; the symbol itself when the table has no entry.
    static QString themeName(const QString& symbol);
    // The icon of a symbol; empty when neither the table nor the theme knows it.
    static QIcon icon(const QString& symbol);
    // The symbol drawn in one colour at `pixels` × `pixels` (device-independent), the icon's
    // own shape kept; a null pixmap for an unknown symbol.
    static QPixmap tinted(const QString& symbol, int pixels, const QColor& color, qreal devicePixelRatio = 1.0);
    // The symbol in one colour as an icon (buttons on the dark theme); the plain icon when the
    // symbol has no shape to tint.
    static QIcon tintedIcon(const QString& symbol, const QColor& color);
    // A filled circle `points` across in one colour (state and colour dots of rows and toggles).
    static QIcon dot(const QColor& color, int points, qreal devicePixelRatio = 1.0);
    // Makes Breeze the icon theme when the desktop names none, and its fallback in any case.
    static void installIconTheme();
};

} // namespace vantorel
