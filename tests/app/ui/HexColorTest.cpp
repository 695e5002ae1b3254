/*
 * Checks reading colour text, writing it back and reducing it to a comparable form. parse()
 * answers none when the length is unusable, and color() builds on the same rules but gives opaque
 * black instead, so each case is run through both.
 */
#include <gtest/gtest.h>

#include "ui/HexColor.h"

namespace vantorel {
namespace {

// Expected channels are listed red, green, blue, alpha, although eight-digit text puts alpha
// first: "80FF0000" is red with alpha 0x80.
struct HexCase {
    const char* text;
    std::optional<std::array<int, 4>> rgba; // none: refused
};

TEST(HexColor, ParsesTheAcceptedFormsAndRefusesOtherLengths) {
    // Length is judged after spaces and # are removed, so "##" counts as empty. Three digits are
    // doubled, F0A to FF00AA. "12GG34" has an accepted length but reads only 12, which lands in
    // blue.
    const HexCase cases[] = {
        {"5adc8c", std::array{0x5a, 0xdc, 0x8c, 255}},
        {"#5ADC8C", std::array{0x5a, 0xdc, 0x8c, 255}},
        {" 5adc8c ", std::array{0x5a, 0xdc, 0x8c, 255}},
        {"F0A", std::array{0xff, 0x00, 0xaa, 255}},
        {"80FF0000", std::array{0xff, 0, 0, 0x80}},
        {"FF0000", std::array{0xff, 0, 0, 255}},
        {"0x1234", std::array{0, 0x12, 0x34, 255}}, // six characters counted, prefix read
        {"12GG34", std::array{0, 0, 0x12, 255}},    // digits read up to the first non-digit
        {"zzzzzz", std::array{0, 0, 0, 255}},
        {"", std::nullopt},
        {"12345", std::nullopt},
        {"1234567", std::nullopt},
        {"123456789", std::nullopt},
        {"##", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = HexColor::parse(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, before the optional values are dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.rgba.has_value());
        const QColor never = HexColor::color(QString::fromUtf8(c.text));
        if (!c.rgba) {
            EXPECT_EQ(never, QColor(0, 0, 0, 255)) << "unusable text gives opaque black";
            continue;
        }
        const auto [r, g, b, a] = *c.rgba;
        EXPECT_EQ(*parsed, QColor(r, g, b, a));
        EXPECT_EQ(never, *parsed);
    }
    // 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(HexColor::color("80FF0000").alphaF(), 0.502, 0.001);
}

TEST(HexColor, WritesSixUpperCaseDigitsAndMeasuresLuminance) {
    EXPECT_EQ(HexColor::hexString(HexColor::color("5adc8c")), QStringLiteral("#5ADC8C"));
    EXPECT_EQ(HexColor::hexString(QColor::fromRgbF(0.5f, 0, 0)), QStringLiteral("#800000")); // 127.5 rounds up
    // An invalid QColor has no text form, unlike black.
    EXPECT_EQ(HexColor::hexString(QColor()), std::nullopt);
    EXPECT_DOUBLE_EQ(HexColor::luminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(HexColor::luminance(Qt::black), 0.0);
    EXPECT_NEAR(HexColor::luminance(QColor(0, 255, 0)), 0.587, 1e-6);
}

TEST(HexColor, NormalisedFormKeepsOnlyLowerCaseHexDigits) {
    EXPECT_EQ(HexColor::normalized(u"#FF5252"), QStringLiteral("ff5252"));
    EXPECT_EQ(HexColor::normalized(u"ff5252"), QStringLiteral("ff5252"));
    // The escapes are full-width capital F; they are folded to plain f, and the space and hyphen
    // are dropped.
    EXPECT_EQ(HexColor::normalized(u"\uFF26\uFF26 52-52"), QStringLiteral("ff5252"));
}

} // namespace
} // namespace vantorel
