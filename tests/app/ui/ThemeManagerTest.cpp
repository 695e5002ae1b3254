/*
 * Checks how theme settings and the system's light or dark state become a palette, and how a
 * running theme manager reacts when either changes. The resolution and colour tests call plain
 * functions with tables of inputs, while the manager tests drive in-memory sources and watch three
 * outputs: the aboutToChange signal, the appearance pin and the repaint. Construction already pins
 * and paints, so the tests that count later calls first note how many there were.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <cmath>

#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/SystemAppearance.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {
namespace {

// A theme over settings and a system appearance the test controls, recording the hooks' calls.
struct ThemeFixture {
    // Members are destroyed in reverse order, so `theme` goes before the settings, the system and
    // the two vectors its hooks write to. The vectors must also exist before `theme` is built,
    // because its constructor calls the hooks.
    MemoryThemeInputs settings;
    FixedSystemAppearance system{false};
    std::vector<std::optional<QString>> pins;
    std::vector<ThemeColors> paints;
    std::unique_ptr<ThemeManager> theme;

    // The hooks capture `this`, so a fixture must stay where it was built.
    explicit ThemeFixture(ThemeInputs start = {}) : settings(std::move(start)) {
        theme = std::make_unique<ThemeManager>(
            settings, system,
            AppAppearance{[this](const std::optional<QString>& name) { pins.push_back(name); },
                          [this](const ThemeColors& colors) { paints.push_back(colors); }});
    }
    // Edits a copy and hands it over whole, so changing several fields still reaches the manager
    // as one change.
    void set(auto edit) {
        ThemeInputs next = settings.current();
        edit(next);
        settings.set(next);
    }
};

ThemeInputs inputs(const char* mode, const char* style = "silver", const char* accent = "2979ff", double font = 0) {
    return ThemeInputs{mode, style, accent, font};
}

// Explicit modes are paired with the opposite system state, so a result that leaked in from the
// system would fail. The mode and style are matched without regard to case; an unknown mode such
// as "Sepia" gives dark, and an unknown style such as "paper" gives the silver palette. Only the
// two Auto rows follow the system.
TEST(ThemeResolution, ModeStyleAndAccentPickThePalette) {
    struct Case {
        ThemeInputs in;
        bool systemIsLight;
        bool isLight;
        const char* primaryBackground;
    } cases[] = {
        {inputs("Dark"), true, false, "#0D0D0D"},
        {inputs("dARK", "bright"), true, false, "#0D0D0D"}, // style ignored in dark
        {inputs("Sepia"), true, false, "#0D0D0D"},
        {inputs("Light", "bright"), false, true, "#F5F5F3"},
        {inputs("light", "BRIGHT"), false, true, "#F5F5F3"},
        {inputs("Light", "soft"), false, true, "#E8E7EA"},
        {inputs("Light", "paper"), false, true, "#DDDDE0"},
        {inputs("Auto", "silver"), true, true, "#DDDDE0"},
        {inputs("Auto", "silver"), false, false, "#0D0D0D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.in.themeMode + "/" + c.in.lightModeStyle).toStdString());
        const ResolvedTheme resolved = ResolvedTheme::resolve(c.in, c.systemIsLight);
        EXPECT_EQ(resolved.isLight, c.isLight);
        EXPECT_EQ(HexColor::hexString(resolved.colors.primaryBackground), QString(c.primaryBackground));
        // The key holds the inputs as given, so "dARK" is not normalised in it.
        EXPECT_EQ(resolved.key, (ResolvedTheme::Key{c.isLight, c.in}));
    }
}

// WCAG's contrast ratio, measured here apart from the code under test.
double measuredContrast(const QColor& a, const QColor& b) {
    // Undoes the sRGB curve for each channel before weighting. The weights add up to 1, so white
    // has luminance 1 and black 0.
    const auto lum = [](const QColor& c) {
        const auto ch = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    // The lighter colour goes on top whichever way round the arguments come, so the ratio is at
    // least 1; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A fixed colour keeps itself where it reads, and otherwise moves just far enough towards the end
// of the scale away from its ground, keeping its hue.
TEST(ThemeColors, AFixedColourIsMadeLegibleOnlyWhereItWouldNotRead) {
    struct Case {
        const char* ink;
        const char* ground;
        double ratio;
        bool kept;
    } cases[] = {
        {"5adc8c", "0d0d0d", 4.5, true},  // the success green on the dark theme
        {"5adc8c", "dddde0", 4.5, false}, // on the silver light theme
        {"ffffff", "dddde0", 4.5, false},
        {"ff9500", "d2d2d6", 4.5, false},
        {"222329", "1a1b1d", 3.0, false}, // a dark mark on a dark card turns lighter
        {"c5c5ca", "e8e8ec", 3.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ink) + " on " + c.ground);
        const QColor ink = HexColor::color(c.ink), ground = HexColor::color(c.ground);
        const QColor made = ThemeColors::legibleOn(ink, ground, c.ratio);
        // There is no tolerance here: a colour rounded to just under the ratio fails.
        EXPECT_GE(measuredContrast(made, ground), c.ratio);
        EXPECT_EQ(made == ink, c.kept);
        // For a ratio of 4.5 the result must land from 4.5 to just under 5.5, so jumping straight
        // to black or white would not pass on these grounds.
        if (!c.kept) EXPECT_LT(measuredContrast(made, ground), c.ratio + 1.0) << "no further than needed";
        // Qt reports hue -1 for greys and white, which have no hue to keep; white ink therefore
        // skips this check.
        if (!c.kept && ink.hsvHue() >= 0) EXPECT_NEAR(made.hsvHue(), ink.hsvHue(), 3);
    }
}

// Each channel is mixed as tint x alpha + ground x (1 - alpha). For red that is 41 x 0.2 + 210 x
// 0.8 = 176.2, which rounds to b0; green gives 192.2 (c0) and blue 222.2 (de).
TEST(ThemeColors, ATintLaidOverAGroundIsTheColourPainted) {
    // The silver library's selected row: the accent at 20 % over its background.
    EXPECT_EQ(ThemeColors::laidOver(HexColor::color("2979ff"), 0.2, HexColor::color("d2d2d6")).name(), QStringLiteral("#b0c0de"));
    EXPECT_EQ(ThemeColors::laidOver(Qt::white, 1.0, Qt::black), QColor(Qt::white));
    EXPECT_EQ(ThemeColors::laidOver(Qt::white, 0.0, Qt::black), QColor(Qt::black));
}

TEST(ThemeResolution, AnAccentOverrideTouchesOnlyTheAccent) {
    const ThemeColors& bright = ThemeColors::bright();
    // Overriding with the accent the bright palette already has changes nothing, which also shows
    // that a leading # and capitals are accepted.
    EXPECT_EQ(ResolvedTheme::resolve(inputs("Light", "bright", "#2979FF"), false).colors, bright);

    const ThemeColors red = ResolvedTheme::resolve(inputs("Light", "bright", "ff0000"), false).colors;
    ThemeColors expected = bright;
    expected.accent = QColor(255, 0, 0);
    EXPECT_EQ(red, expected);
    // The lighter accent is not derived from the override: it stays blue beside a red accent.
    EXPECT_EQ(HexColor::hexString(red.accentLight), QStringLiteral("#64B5F6"));

    // An accent that cannot be read as a colour turns black; it does not fall back to the
    // palette's own.
    for (const char* bad : {"", "zzzzzz"})
        EXPECT_EQ(ResolvedTheme::resolve(inputs("Dark", "silver", bad), false).colors.accent, QColor(0, 0, 0));
}

// The constructor itself resolves, pins and paints once, so a window built right after it already
// finds the right colours.
TEST(ThemeManager, AppliesTheSettingsAtOnceWithoutANotice) {
    MemoryThemeInputs settings(inputs("Light", "bright"));
    FixedSystemAppearance system(false);
    int paints = 0;
    std::vector<std::optional<QString>> pins;
    ThemeManager theme(settings, system,
                       {[&](const std::optional<QString>& n) { pins.push_back(n); }, [&](const ThemeColors&) { ++paints; }});
    EXPECT_TRUE(theme.isLightMode());
    EXPECT_EQ(theme.colors(), ThemeColors::bright());
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(pins, (std::vector<std::optional<QString>>{QStringLiteral("light")}));
}

TEST(ThemeManager, AFontAdjustmentSendsOneNoticeAndScalesFonts) {
    ThemeFixture f;
    // scaledSystemFont is not handed a theme, so the fixture's settings have to become the shared
    // source for it to see the adjustment. The previous source is put back at the end, since the
    // shared pointer would otherwise outlive `f`. EXPECT is used throughout because a failing
    // ASSERT would return before that.
    ThemeInputSource* previous = &ThemeInputSource::shared();
    ThemeInputSource::setShared(&f.settings);
    QSignalSpy notices(f.theme.get(), &ThemeManager::aboutToChange);
    const size_t paintsBefore = f.paints.size();

    f.set([](ThemeInputs& in) { in.fontSizeAdjustment = 2; });
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(f.paints.size(), paintsBefore + 1);
    EXPECT_EQ(f.paints.back(), ThemeColors::dark()) << "same colours, repainted";
    // The adjustment is added in points: 12 + 2 = 14.
    EXPECT_DOUBLE_EQ(scaledSystemFont(12).pointSizeF(), 14.0);

    f.set([](ThemeInputs&) {}); // the same settings again
    EXPECT_EQ(notices.count(), 1);
    ThemeInputSource::setShared(previous);
}

TEST(ThemeManager, FollowsTheSystemOnlyInAutoMode) {
    ThemeFixture f(inputs("Dark"));
    QSignalSpy notices(f.theme.get(), &ThemeManager::aboutToChange);
    // The system turns light while the mode is Dark; the manager stays dark, but the new state is
    // there for Auto to pick up below.
    f.system.set(true);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_FALSE(f.theme->isLightMode());

    f.set([](ThemeInputs& in) { in.themeMode = "Auto"; });
    EXPECT_EQ(notices.count(), 1);
    EXPECT_TRUE(f.theme->isLightMode());
    // Auto removes the pin instead of naming the current look, so the application can follow the
    // system.
    EXPECT_EQ(f.pins.back(), std::nullopt);

    f.system.set(false);
    EXPECT_EQ(notices.count(), 2);
    EXPECT_EQ(f.theme->colors(), ThemeColors::dark());
    const size_t paints = f.paints.size();
    f.system.set(false); // a second signal for the same switch
    EXPECT_EQ(notices.count(), 2);
    EXPECT_EQ(f.paints.size(), paints);
    // The key records the chosen mode, not the dark look it resolved to.
    EXPECT_EQ(f.theme->key().inputs.themeMode, QStringLiteral("Auto"));
}

TEST(ThemeManager, PinsTheAppearanceOnEveryRefresh) {
    EXPECT_EQ(ThemeManager::appearanceName("DARK"), QStringLiteral("dark"));
    // Unknown modes pin dark, in step with the palette they resolve to.
    EXPECT_EQ(ThemeManager::appearanceName("Sepia"), QStringLiteral("dark"));
    EXPECT_EQ(ThemeManager::appearanceName("light"), QStringLiteral("light"));
    EXPECT_EQ(ThemeManager::appearanceName("Auto"), std::nullopt);

    ThemeFixture f(inputs("Auto"));
    const size_t pins = f.pins.size();
    f.system.set(f.system.isLight()); // nothing changes, yet the pin is asked again
    EXPECT_EQ(f.pins.size(), pins + 1);
}

} // namespace
} // namespace vantorel
