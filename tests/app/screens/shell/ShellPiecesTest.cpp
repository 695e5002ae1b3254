#include <QSettings>

#include <gmock/gmock.h>

#include "screens/shell/HelpTopic.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/shell/Tips.h"

using namespace vantorel;

TEST(Tips, ScreenShortcutsWaitsForThreePillClicksShowsOnceAndAnHourApart) {
    QSettings settings;
    settings.remove("tips");
    const qint64 now = 1'000'000;
    Tips::donate(Tips::kScreenPillClicked);
    Tips::donate(Tips::kScreenPillClicked);
    EXPECT_FALSE(Tips::isEligible(Tip::screenShortcuts, settings, now));
    Tips::donate(Tips::kScreenPillClicked);
    EXPECT_TRUE(Tips::isEligible(Tip::screenShortcuts, settings, now));
    Tips::markShown(Tip::screenShortcuts, settings, now);
    EXPECT_FALSE(Tips::isEligible(Tip::screenShortcuts, settings, now + 10 * Tips::kHourSeconds));
    EXPECT_FALSE(Tips::isEligible(Tip::toolLock, settings, now + 60)) << "one hint an hour";
    EXPECT_TRUE(Tips::isEligible(Tip::toolLock, settings, now + Tips::kHourSeconds));
    Tips::invalidate(Tip::toolLock);
    EXPECT_FALSE(Tips::isEligible(Tip::toolLock, settings, now + 2 * Tips::kHourSeconds));
    EXPECT_EQ(Tips::message(Tip::screenShortcuts),
              "Ctrl+1 VelView \u00B7 Ctrl+2 Capture \u00B7 Ctrl+3 Playback \u00B7 Ctrl+4 Notes \u00B7 Ctrl+5 Playlist "
              "\u00B7 Ctrl+6 Annotation \u00B7 Ctrl+7 Blueprints \u00B7 Ctrl+8 Roster");
    settings.remove("tips");
}

TEST(HelpTopic, AddressesAreTheSiteHelpSectionAndPage) {
    EXPECT_EQ(helpAddress(HelpTopic::general, "https://vantorel.example").toString(), "https://vantorel.example/help");
    EXPECT_EQ(helpAddress(HelpTopic::tagAGameWithHotkeys, "https://vantorel.example/").toString(),
              "https://vantorel.example/help/desktop/tag-a-game-with-hotkeys");
}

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
    EXPECT_FALSE(MainNavItems::target(MainNavItem::playbook));
    EXPECT_EQ(MainNavItems::fromRawValue("Capture"), MainNavItem::tagging);
    EXPECT_FALSE(MainNavItems::fromRawValue("capture"));
}
