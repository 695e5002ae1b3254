#pragma once

#include <optional>

#include <QColor>
#include <QString>
#include <QStringView>

namespace vantorel {

// Colours as hex text: "5adc8c", "#5ADC8C", "F0A" (each digit doubled) or "80FF0000" (alpha
// first). Non-alphanumeric characters around the digits are ignored; a text of any other length
// is refused.
struct HexColor {
    // The colour of the text, or none when its trimmed length is not 3, 6 or 8.
    static std::optional<QColor> parse(QStringView text);
    // The colour of the text; opaque black when it has no usable length. Never fails.
    static QColor color(QStringView text);
    static QColor color(const char* text) { return color(QString::fromLatin1(text)); }
    // "#" and six upper-case digits of the sRGB components, alpha ignored; none outside sRGB.
    static std::optional<QString> hexString(const QColor& color);
    // 0.299 R + 0.587 G + 0.114 B on the sRGB components as they are; 0 outside sRGB.
    static double luminance(const QColor& color);
    // Lower-cased hex digits only, in order ("#FF5252" → "ff5252"); full-width digits count.
    static QString normalized(QStringView text);
};

} // namespace vantorel
