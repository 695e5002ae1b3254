#pragma once

#include <QColor>
#include <QString>

namespace vantorel {

// The twenty colour roles every view draws with.
struct ThemeColors {
    QColor primaryBackground;
    QColor secondaryBackground;
    QColor tertiaryBackground;
    QColor surfaceBackground;
    QColor cardBackground;
    QColor inputBackground;
    QColor primaryText;
    QColor secondaryText;
    QColor tertiaryText;
    QColor quaternaryText;
    QColor primaryBorder;
    QColor secondaryBorder;
    QColor accent;
    QColor accentSecondary;
    QColor accentLight;
    QColor hover;
    QColor selected;
    QColor disabled;
    QColor overlayDark;
    QColor overlayLight;

    // The four fixed palettes, built once.
    static const ThemeColors& dark();
    static const ThemeColors& silver();
    static const ThemeColors& soft();
    static const ThemeColors& bright();

    // Dark whatever the style; light: "bright", "soft", else silver (case-insensitive).
    static const ThemeColors& palette(bool isLight, const QString& style);
    // A copy whose `accent` alone is the colour of the hex text.
    ThemeColors withAccent(const QString& hex) const;

    // The shared theme's current roles.
    static ThemeColors current();

    // `ink` where it stands out from `ground` by the contrast ratio asked (WCAG's measure), else
    // `ink` mixed towards black (on a light ground) or white (on a dark one) just far enough: fixed
    // colours (a success green, a warning orange) stay readable in either theme.
    static QColor legibleOn(const QColor& ink, const QColor& ground, double ratio = 4.5);
    // `top` laid at `alpha` over `ground`, as painted: the colour a reader sees.
    static QColor laidOver(const QColor& top, double alpha, const QColor& ground);

    bool operator==(const ThemeColors&) const = default;
};

} // namespace vantorel
