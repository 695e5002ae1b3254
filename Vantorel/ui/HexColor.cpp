/*
 * Converts between colours and hex text. Parsing trims the ends, scans the digits into one
 * integer, then lets the trimmed length choose how that integer splits into channels. The other
 * direction works on components converted to RGB first, so colours held in another model such as
 * HSV are handled too.
 */
#include "ui/HexColor.h"

#include <cmath>

namespace vantorel {

namespace {

bool isKept(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Letters and marks outside ASCII are kept, so they add to the length even though they are not
    // hex digits.
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The text with every non-alphanumeric character at either end removed, as code points.
QStringView trimmed(QStringView text, qsizetype& codePoints) {
    const QChar* begin = text.data();
    const QChar* end = begin + text.size();
    // Reads one code point and sets width to the UTF-16 units it spans; limit stops it from
    // looking past the end for a low surrogate.
    auto pointAt = [&](const QChar* p, const QChar* limit, int& width) -> char32_t {
        width = 1;
        if (p->isHighSurrogate() && p + 1 < limit && p[1].isLowSurrogate()) {
            width = 2;
            return QChar::surrogateToUcs4(p[0], p[1]);
        }
        return p->unicode();
    };
    int width = 1;
    while (begin < end && !isKept(pointAt(begin, end, width))) begin += width;
    while (end > begin) {
        const QChar* last = end - 1;
        // Steps back to the high surrogate so that a pair is judged, and removed, as one
        // character.
        if (last->isLowSurrogate() && last > begin && last[-1].isHighSurrogate()) --last;
        if (isKept(pointAt(last, end, width))) break;
        end = last;
    }
    // Characters outside the BMP take two QChars, so the view's size could overstate the length.
    codePoints = 0;
    for (const QChar* p = begin; p < end; p += width) {
        pointAt(p, end, width);
        ++codePoints;
    }
    return QStringView(begin, end - begin);
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Reads hex digits from the start (an optional 0x prefix first) up to the first other
// character; saturates like a scanner that overflows.
uint64_t scanHex(QStringView text) {
    qsizetype i = 0;
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2]) >= 0) i = 2;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0) break;
        // A value above this bound has its top four bits in use, and the next shift would lose
        // them. Parsing scans before it checks the length, so long texts do get here.
        if (value > (UINT64_MAX >> 4)) return UINT64_MAX;
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    return value;
}

} // namespace

std::optional<QColor> HexColor::parse(QStringView text) {
    qsizetype count = 0;
    const QStringView digits = trimmed(text, count);
    const uint64_t v = scanHex(digits);
    int a = 255, r = 0, g = 0, b = 0;
    switch (count) {
    case 8:
        // "80FF0000" gives alpha 0x80 = 128, then falls through for red 255, green 0 and blue 0.
        a = static_cast<int>((v >> 24) & 255);
        [[fallthrough]];
    case 6:
        r = static_cast<int>((v >> 16) & 255);
        g = static_cast<int>((v >> 8) & 255);
        b = static_cast<int>(v & 255);
        break;
    case 3:
        // Multiplying by 17 (0x11) doubles a digit: "F0A" gives 15 * 17 = 255, 0 and 10 * 17 =
        // 170, the same as "FF00AA".
        r = static_cast<int>((v >> 8) & 15) * 17;
        g = static_cast<int>((v >> 4) & 15) * 17;
        b = static_cast<int>(v & 15) * 17;
        break;
    default:
        return std::nullopt;
    }
    return QColor(r, g, b, a);
}

QColor HexColor::color(QStringView text) { return parse(text).value_or(QColor(0, 0, 0, 255)); }

std::optional<QString> HexColor::hexString(const QColor& color) {
    if (!color.isValid()) return std::nullopt;
    const QColor rgb = color.toRgb();
    auto byte = [](float component) {
        // Rounds to the nearest byte, so 0.2 gives 51, written "33". Extended RGB components can
        // lie outside 0 to 1; the clamp keeps each at two digits.
        return std::clamp(static_cast<int>(std::lround(static_cast<double>(component) * 255.0)), 0, 255);
    };
    return QString::asprintf("#%02X%02X%02X", byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF()));
}

double HexColor::luminance(const QColor& color) {
    if (!color.isValid()) return 0;
    const QColor rgb = color.toRgb();
    return (0.299 * rgb.redF() + 0.587 * rgb.greenF()) + 0.114 * rgb.blueF();
}

QString HexColor::normalized(QStringView text) {
    QString out;
    out.reserve(text.size());
    // Lower-casing first also turns full-width A–F into full-width a–f, so the one range below
    // covers both.
    for (const QChar c : text.toString().toLower()) {
        char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) u = u - 0xFF10 + '0'; // full-width digits
        else if (u >= 0xFF41 && u <= 0xFF46) u = u - 0xFF41 + 'a'; // full-width a–f
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')) out += QChar(u);
    }
    return out;
}

} // namespace vantorel
