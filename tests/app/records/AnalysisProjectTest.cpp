/*
 * Checks the line that tells how long ago a project was last opened, and the locale behind it. The
 * time now is handed in where the language is given, so both ends of the span are exact; the last
 * test instead goes through the stored setting and the real clock.
 */
#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

#include "records/AnalysisProject.h"

using namespace vantorel;

namespace {

// Only the fields the line needs are set. Hours count back from `now`: 2 gives a time 7200 seconds
// earlier.
AnalysisProject openedHoursAgo(Date now, double hours) {
    AnalysisProject entry;
    entry.id = "P1";
    entry.title = "Spring";
    entry.lastOpened = now.addingSeconds(-hours * 3600);
    return entry;
}

} // namespace

TEST(AnalysisProject, LastOpenedLineFollowsTheChosenLanguage) {
    const Date now = Date::now();
    // One entry serves all languages, so only the language argument can change the text.
    const auto entry = openedHoursAgo(now, 2);
    EXPECT_EQ(entry.lastOpenedText("en", now), "Last opened 2 hours ago");
    // The whole line follows, not only the relative date inside it.
    EXPECT_TRUE(entry.lastOpenedText("fr", now).startsWith("Ouvert il y a 2 heures")) << entry.lastOpenedText("fr", now).toStdString();
    EXPECT_TRUE(entry.lastOpenedText("es", now).startsWith("Abierto hace 2 horas")) << entry.lastOpenedText("es", now).toStdString();
    // The setting stores the language's name, not its code.
    EXPECT_TRUE(entry.lastOpenedText("french", now).startsWith("Ouvert il y a 2 heures"))
        << entry.lastOpenedText("french", now).toStdString();
    EXPECT_TRUE(entry.lastOpenedText("spanish", now).startsWith("Abierto hace 2 horas"));
    EXPECT_EQ(entry.lastOpenedText("english", now), "Last opened 2 hours ago");
}

TEST(AnalysisProject, LocaleKeepsTheSystemRegionAndUnknownChoicesMeanTheSystem) {
    // The expected value comes from the machine running the test, so no fixed region is assumed.
    const std::string system = QLocale::system().name().toStdString();
    EXPECT_EQ(AnalysisProject::localeFor("system"), system);
    EXPECT_EQ(AnalysisProject::localeFor("klingon"), system);
    // Just the language part is compared, as the region after it depends on the system.
    EXPECT_EQ(AnalysisProject::localeFor("fr").substr(0, 2), "fr");
}

TEST(AnalysisProject, LastOpenedLineReadsTheStoredLanguage) {
    // This goes to the application's default settings, which other tests share, so it is removed
    // at the end.
    QSettings().setValue("appLanguage", "fr");
    // 30 hours is a day and a quarter; the line names the one whole day.
    const auto entry = openedHoursAgo(Date::now(), 30);
    EXPECT_TRUE(entry.lastOpenedText().contains("il y a 1 jour")) << entry.lastOpenedText().toStdString();
    QSettings().remove("appLanguage");
}
