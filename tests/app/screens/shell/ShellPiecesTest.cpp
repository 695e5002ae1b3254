/*
 * These tests cover the small parts around the main screens: hint eligibility, help addresses, and
 * the navigation pills with their bar. Tips and the bar's hidden flag live in the application's
 * QSettings, so state outlasts a test unless it is removed, and the tests that touch it clear
 * their keys at both ends. The bar ties the parts together: selecting a pill moves the
 * NavigationState and donates a click to Tips, while the hidden flag drives several bars and the
 * button that brings them back.
 */
#include <QCoreApplication>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gmock/gmock.h>

#include "screens/shell/HelpTopic.h"
#include "screens/shell/MainNavigationBar.h"
#include "services/SettingsManager.h"
#include "services/Tips.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "ui/ThemeColors.h"

using namespace vantorel;

// Time is passed in as seconds, so the spacing can be tested without waiting. Donations are
// written without a settings argument, yet they are read back through the local QSettings because
// both use the same default store.
TEST(Tips, ScreenShortcutsWaitsForThreePillClicksShowsOnceAndAnHourApart) {
    QSettings settings;
    settings.remove("tips");
    const qint64 now = 1'000'000;
    Tips::donate(Tips::kScreenPillClicked);
    Tips::donate(Tips::kScreenPillClicked);
    // Two donations are one short of the three needed; the next one makes the hint eligible.
    EXPECT_FALSE(Tips::isEligible(Tip::screenShortcuts, settings, now));
    Tips::donate(Tips::kScreenPillClicked);
    EXPECT_TRUE(Tips::isEligible(Tip::screenShortcuts, settings, now));
    Tips::markShown(Tip::screenShortcuts, settings, now);
    // Ten hours is well past the hourly spacing, so the refusal comes from the hint having been
    // shown already.
    EXPECT_FALSE(Tips::isEligible(Tip::screenShortcuts, settings, now + 10 * Tips::kHourSeconds));
    EXPECT_FALSE(Tips::isEligible(Tip::toolLock, settings, now + 60)) << "one hint an hour";
    // The hourly limit is shared between hints and its end is inclusive: exactly 3600 seconds
    // after the other hint was shown, this one may appear.
    EXPECT_TRUE(Tips::isEligible(Tip::toolLock, settings, now + Tips::kHourSeconds));
    Tips::invalidate(Tip::toolLock);
    // The spacing has long passed, so only the invalidation can be holding the hint back.
    EXPECT_FALSE(Tips::isEligible(Tip::toolLock, settings, now + 2 * Tips::kHourSeconds));
    EXPECT_EQ(Tips::message(Tip::screenShortcuts),
              "Ctrl+1 VelView \u00B7 Ctrl+2 Capture \u00B7 Ctrl+3 Playback \u00B7 Ctrl+4 Notes \u00B7 Ctrl+5 Playlist "
              "\u00B7 Ctrl+6 Annotation \u00B7 Ctrl+7 Blueprints \u00B7 Ctrl+8 Roster");
    settings.remove("tips");
}

TEST(HelpTopic, AddressesAreTheSiteHelpSectionAndPage) {
    EXPECT_EQ(helpAddress(HelpTopic::general, "https://vantorel.example").toString(), "https://vantorel.example/help");
    // A trailing slash on the site address must not double up in the result, and a specific topic
    // adds a desktop page below the help section, whereas the general one stops at it.
    EXPECT_EQ(helpAddress(HelpTopic::tagAGameWithHotkeys, "https://vantorel.example/").toString(),
              "https://vantorel.example/help/desktop/tag-a-game-with-hotkeys");
}

// The two mappings are not inverses. Several screens light the same pill, and a pill can lead to a
// different screen from the one it shares a name with: templates highlights for the templates
// screen but opens blueprints.
TEST(MainNavItems, HighlightAndTargetsFollowTheTables) {
    struct Case {
        AppScreen screen;
        MainNavItem highlighted;
    };
    const Case cases[] = {
        {AppScreen::home, MainNavItem::velView},         {AppScreen::createAnalysisWizard, MainNavItem::velView},
        {AppScreen::tagging, MainNavItem::tagging},      {AppScreen::moments, MainNavItem::tagging},
        {AppScreen::templates, MainNavItem::templates},  {AppScreen::rosterManagement, MainNavItem::roster},
        {AppScreen::liveCapture, MainNavItem::liveCapture}, {AppScreen::sorter, MainNavItem::sorter},
    };
    for (const auto& c : cases) EXPECT_EQ(MainNavItems::activeItem(c.screen), c.highlighted);
    EXPECT_EQ(MainNavItems::target(MainNavItem::tagging), AppScreen::moments);
    EXPECT_EQ(MainNavItems::target(MainNavItem::templates), AppScreen::blueprints);
    // The playbook pill has no target screen because it opens a window instead, so callers must
    // handle an empty result.
    EXPECT_FALSE(MainNavItems::target(MainNavItem::playbook));
    EXPECT_EQ(MainNavItems::fromRawValue("Capture"), MainNavItem::tagging);
    // Raw values are matched with their exact case.
    EXPECT_FALSE(MainNavItems::fromRawValue("capture"));
}

TEST(MainNavItems, PillColoursFollowTheAppearance) {
    ThemeColors theme = ThemeColors::palette(false, QString());
    // Three distinct made-up colours show which theme field each pill reads; a swapped field would
    // fail the comparison.
    theme.accent = QColor("#112233");
    theme.accentSecondary = QColor("#445566");
    theme.primaryText = QColor("#778899");
    const QColor white(Qt::white), none(Qt::transparent);
    struct Case {
        MainNavItem item;
        bool active, light;
        QColor background, text, border;
    };
    // Playback takes its colours from the theme, except when inactive in light mode, where they
    // are fixed. Live capture and playbook use fixed colours of their own, with a border in each
    // case listed.
    const Case cases[] = {
        {MainNavItem::playback, true, true, QColor("#112233"), white, none},
        {MainNavItem::playback, true, false, QColor("#112233"), white, none},
        {MainNavItem::playback, false, true, QColor("#e0e0e4"), QColor("#5a5a60"), none},
        {MainNavItem::playback, false, false, QColor("#445566"), QColor("#778899"), none},
        {MainNavItem::liveCapture, true, true, QColor("#e8c5cb"), QColor("#7a2030"), QColor("#c08090")},
        {MainNavItem::liveCapture, true, false, QColor("#7a3340"), white, QColor("#ff5252")},
        {MainNavItem::liveCapture, false, true, QColor("#f0dde0"), QColor("#8a4050"), QColor("#c08090")},
        {MainNavItem::liveCapture, false, false, QColor("#52242b"), QColor("#e0a0a8"), QColor("#ff5252")},
        {MainNavItem::playbook, false, true, QColor("#e5d8f0"), QColor("#6a3890"), QColor("#a080c0")},
        {MainNavItem::playbook, false, false, QColor("#3d2258"), QColor("#c0a0d8"), QColor("#8b5fbf")},
    };
    for (const auto& c : cases) {
        const auto colors = MainNavItems::colors(c.item, c.active, c.light, theme);
        SCOPED_TRACE(std::string(MainNavItems::rawValue(c.item)) + (c.active ? " active" : " inactive") +
                     (c.light ? " light" : " dark"));
        EXPECT_EQ(colors.background, c.background);
        EXPECT_EQ(colors.text, c.text);
        EXPECT_EQ(colors.border, c.border);
    }
}

// Two bars share one navigation state, which lets the test see that hiding one hides the other
// too, while ShowNavButton is visible exactly when the bars are not.
TEST(MainNavigationBar, APillMovesTheWindowAndHidingHidesEveryBar) {
    QSettings().remove(MainNavigationBar::kHiddenSetting);
    QSettings().remove("tips");
    NavigationState navigation;
    MainNavigationBar first(navigation);
    MainNavigationBar second(navigation);
    ShowNavButton showNav;
    EXPECT_TRUE(showNav.isHidden());

    first.select(MainNavItem::tagging);
    // The bar's active screen and pill property are read after an event pass, so an update that is
    // posted rather than made at once is still seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigation.currentScreen(), AppScreen::moments);
    EXPECT_EQ(first.activeScreen(), AppScreen::moments);
    EXPECT_TRUE(first.pill(MainNavItem::tagging)->property("active").toBool());
    QSettings settings;
    EXPECT_EQ(Tips::donations(Tips::kScreenPillClicked, settings), 1);

    int windowsOpened = 0;
    // The hook is static and captures a local by reference, so it has to be cleared before this
    // test returns or a later call would write to a dead variable.
    MainNavigationBar::openPlaybookWindow = [&] { ++windowsOpened; };
    first.select(MainNavItem::playbook);
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_EQ(Tips::donations(Tips::kScreenPillClicked, settings), 1) << "window pills count no click";
    MainNavigationBar::openPlaybookWindow = nullptr;

    MainNavigationBar::setHiddenEverywhere(true);
    EXPECT_TRUE(first.isHidden() && second.isHidden());
    EXPECT_FALSE(showNav.isHidden());
    MainNavigationBar::setHiddenEverywhere(false);
    EXPECT_FALSE(second.isHidden());
    EXPECT_TRUE(showNav.isHidden());
    // The View menu's command writes the same setting: every bar follows, and the menu reads it back.
    SettingsManager::shared().setNavigationBarHidden(true);
    EXPECT_TRUE(first.isHidden() && second.isHidden());
    EXPECT_FALSE(showNav.isHidden());
    // Clicking the button writes the shared setting back to false, so both the manager and the
    // bars change without a direct call to either.
    showNav.click();
    EXPECT_FALSE(SettingsManager::shared().navigationBarHidden());
    EXPECT_FALSE(first.isHidden());
    QSettings().remove(MainNavigationBar::kHiddenSetting);
    QSettings().remove("tips");
}
