/*
 * Checks that the button's name, symbol and fill follow the state its caller sets, and that a
 * press only emits clicked. Colours are read from a grabbed picture of the button, so what is
 * tested is the painting itself, not a stored value.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/PresentToggleButton.h"
#include "ui/ThemeColors.h"

namespace vantorel {
namespace {

// The colour at the button's left edge, inside its rounded corners.
QColor fillOf(PresentToggleButton& button) { return button.grab().toImage().pixelColor(3, button.height() / 2); }

TEST(PresentToggleButton, ShowsTheStateItIsGivenAndNamesItEvenWithoutItsLabel) {
    PresentToggleButton button;
    button.resize(button.sizeHint());
    // Measured before the loop changes anything; the last case must leave the label off for the
    // final comparison to mean something.
    const int withLabel = button.sizeHint().width();
    struct Case {
        bool presenting;
        bool label;
        const char* name;
        const char* symbol;
        QColor fill;
    };
    const std::vector<Case> cases = {
        {false, true, "Present", "tv", ThemeColors::current().accent},
        {true, true, "Stop Presenting", "tv.slash", QColor(PresentToggleButton::kPresentingColor)},
        {true, false, "Stop Presenting", "tv.slash", QColor(PresentToggleButton::kPresentingColor)},
    };
    for (const Case& c : cases) {
        button.setPresenting(c.presenting);
        button.setShowsLabel(c.label);
        // The label changes the size hint, so the button is fitted again before its picture is
        // sampled.
        button.resize(button.sizeHint());
        EXPECT_EQ(button.accessibleName(), QString::fromLatin1(c.name));
        EXPECT_EQ(button.symbolName(), QString::fromLatin1(c.symbol));
        // rgb() leaves out the alpha value, so only the colour channels are compared.
        EXPECT_EQ(fillOf(button).rgb(), c.fill.rgb()) << c.name;
    }
    EXPECT_LT(button.sizeHint().width(), withLabel) << "without its label only the symbol shows";
}

TEST(PresentToggleButton, DisabledItFadesAndIgnoresPressesAndItNeverFlipsItself) {
    PresentToggleButton button;
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy presses(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses.count(), 1);
    EXPECT_FALSE(button.isPresenting()) << "the caller passes the new state back";

    // Taken while enabled, as the reference for the faded fill below.
    const QColor enabled = fillOf(button);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses.count(), 1);
    EXPECT_NE(fillOf(button).rgb(), enabled.rgb());
}

} // namespace
} // namespace vantorel
