/*
 * Builds the fixed palettes from rows of hex text, picks one by mode and style, and does the
 * colour arithmetic for readable text. Each palette is a function-local static made on first call,
 * so the references handed out stay valid and a changed accent needs a copy. The contrast helpers
 * feed legibleOn, which moves an ink towards black or white until it can be read on its ground.
 */
#include "ui/ThemeColors.h"

#include <algorithm>
#include <cmath>

#include "ui/HexColor.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

QColor hex(const char* text) { return HexColor::color(text); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)); }
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

// Mirrors the roles of ThemeColors, with the two overlays given as opacities of black and white.
// `make` fills ThemeColors by position, so a role added or moved there must move in `make` and in
// the rows too; two swapped colours would still compile.
struct Row {
    const char* primaryBackground;
    const char* secondaryBackground;
    const char* tertiaryBackground;
    const char* surfaceBackground;
    const char* cardBackground;
    const char* inputBackground;
    const char* primaryText;
    const char* secondaryText;
    const char* tertiaryText;
    const char* quaternaryText;
    const char* primaryBorder;
    const char* secondaryBorder;
    const char* accent;
    const char* accentSecondary;
    const char* accentLight;
    const char* hover;
    const char* selected;
    const char* disabled;
    double overlayDark;
    double overlayLight;
};

ThemeColors make(const Row& r) {
    return ThemeColors{hex(r.primaryBackground), hex(r.secondaryBackground), hex(r.tertiaryBackground),
                       hex(r.surfaceBackground), hex(r.cardBackground),      hex(r.inputBackground),
                       hex(r.primaryText),       hex(r.secondaryText),       hex(r.tertiaryText),
                       hex(r.quaternaryText),    hex(r.primaryBorder),       hex(r.secondaryBorder),
                       hex(r.accent),            hex(r.accentSecondary),     hex(r.accentLight),
                       hex(r.hover),             hex(r.selected),            hex(r.disabled),
                       black(r.overlayDark),     white(r.overlayLight)};
}

} // namespace

const ThemeColors& ThemeColors::dark() {
    static const ThemeColors p = make({"0D0D0D", "151619", "151619", "1A1B1D", "1A1B1D", "151619", "FFFFFF", "E4E4E6",
                                       "85868A", "6A6A6A", "222329", "222329", "2979FF", "1C283D", "2979FF", "222329",
                                       "202127", "4A4A4A", 0.6, 0.1});
    return p;
}

const ThemeColors& ThemeColors::silver() {
    static const ThemeColors p = make({"DDDDE0", "D2D2D6", "D2D2D6", "E8E8EC", "E8E8EC", "E8E8EC", "1C1B1E", "4A4A50",
                                       "6B6B70", "8A8A90", "B8B8BC", "C5C5CA", "2979FF", "C5D8F0", "2979FF", "C8C8CC",
                                       "C5D8F0", "A0A0A5", 0.35, 0.5});
    return p;
}

const ThemeColors& ThemeColors::soft() {
    static const ThemeColors p = make({"E8E7EA", "DFDEE2", "DFDEE2", "F0F0F3", "F0F0F3", "F0F0F3", "242428", "525258",
                                       "6B6B70", "8A8A90", "C0C0C5", "CCCCD0", "2979FF", "D5E5F5", "2979FF", "D5D5D9",
                                       "D5E5F5", "A8A8AD", 0.3, 0.65});
    return p;
}

const ThemeColors& ThemeColors::bright() {
    static const ThemeColors p = make({"F5F5F3", "FAFAF8", "F0F0EE", "FFFFFF", "FFFFFF", "FAFAF8", "2C2C2C", "5A5A5A",
                                       "6B6B6B", "8A8A8A", "C5C3BE", "D0CEC9", "2979FF", "E3F2FD", "64B5F6", "EEECE8",
                                       "E3F2FD", "B0B0B0", 0.25, 0.85});
    return p;
}

// The style is read in light mode only; an empty or unknown one gives silver.
const ThemeColors& ThemeColors::palette(bool isLight, const QString& style) {
    if (!isLight) return dark();
    const QString s = style.toLower();
    if (s == u"bright") return bright();
    if (s == u"soft") return soft();
    return silver();
}

// Works on a copy because `this` may be one of the shared static palettes. accentSecondary and
// accentLight keep the palette's values.
ThemeColors ThemeColors::withAccent(const QString& hexText) const {
    ThemeColors copy = *this;
    copy.accent = HexColor::color(hexText);
    return copy;
}

// Returns a copy, which doesn't follow later theme changes, and creates the shared manager if it
// isn't there yet.
ThemeColors ThemeColors::current() { return ThemeManager::shared().colors(); }

namespace {

// Undoes the sRGB curve for each channel before weighting; the weights add up to 1, so black gives
// 0 and white 1. Alpha plays no part.
double wcagLuminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Lighter over darker, so the order of the arguments doesn't matter: 1 for equal colours, 1.05 /
// 0.05 = 21 for black and white.
double wcagContrast(const QColor& a, const QColor& b) {
    const double la = wcagLuminance(a), lb = wcagLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Black at 0.6 over white gives 1 + (0 - 1) * 0.6 = 0.4 in each channel. The result is opaque, and
// an alpha held by `top` itself is ignored.
QColor ThemeColors::laidOver(const QColor& top, double alpha, const QColor& ground) {
    const auto mix = [alpha](double a, double b) { return b + (a - b) * alpha; };
    return QColor::fromRgbF(mix(top.redF(), ground.redF()), mix(top.greenF(), ground.greenF()),
                            mix(top.blueF(), ground.blueF()));
}

// Black and white contrast equally with a ground of luminance near 0.179, hence the 0.18 that
// picks the direction. The chosen end gives at least about 4.56, so the default 4.5 is reached on
// any ground; a higher ratio may run all 40 steps and return plain black or white short of it.
QColor ThemeColors::legibleOn(const QColor& ink, const QColor& ground, double ratio) {
    if (wcagContrast(ink, ground) >= ratio) return ink;
    // Towards the end of the scale farther from the ground, in small steps.
    const double towards = wcagLuminance(ground) > 0.18 ? 0.0 : 1.0;
    QColor mixed = ink;
    for (int step = 1; step <= 40; ++step) {
        const double t = step / 40.0;
        // Mixed from `ink` each time, not from the last step, so `t` is the true share of the way.
        mixed = QColor::fromRgbF(ink.redF() + (towards - ink.redF()) * t, ink.greenF() + (towards - ink.greenF()) * t,
                                 ink.blueF() + (towards - ink.blueF()) * t, ink.alphaF());
        if (wcagContrast(mixed, ground) >= ratio) break;
    }
    return mixed;
}

} // namespace vantorel
