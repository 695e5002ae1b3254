/*
 * Checks the application object from its welcome window to the end of the event loop, and that a
 * theme mode set in the settings reaches the theme. Each test builds its own `Application`, but
 * the settings and the theme are shared by the whole process, so the theme test has to put back
 * what it changes.
 */
#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/WelcomeWindow.h"
#include "services/SettingsManager.h"
#include "ui/ThemeManager.h"

using namespace vantorel;

TEST(Application, ShowsTheWelcomeWindowUnderTheVantorelName) {
    EXPECT_EQ(QCoreApplication::organizationName(), "Vantorel");
    EXPECT_EQ(QCoreApplication::applicationName(), "Vantorel");
    Application app;
    app.showWelcome();
    ASSERT_NE(app.welcomeWindow(), nullptr);
    EXPECT_TRUE(app.welcomeWindow()->isVisible());
    EXPECT_EQ(app.welcomeWindow()->windowTitle(), "Welcome to Vantorel");
}

TEST(Application, ClosingTheLastWindowEndsTheEventLoopCleanly) {
    Application app;
    app.showWelcome();
    // Queued now and run once `exec` below has started, so the close happens inside the running
    // loop.
    QTimer::singleShot(0, app.welcomeWindow(), [&] { app.welcomeWindow()->close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends a loop that the close did not end: after 10 s `exec` returns 99, and the test fails
    // instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10'000);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST(Application, ThemeChangesInTheSettingsReachTheThemeAtOnce) {
    QSettings().remove("themeMode");
    const QString previous = SettingsManager::shared().themeMode();
    Application::LaunchSteps steps;
    // Only the theme step is taken from the standard launch; the others stay as a new
    // `LaunchSteps` has them.
    steps.createTheme = Application::LaunchSteps::standard().createTheme;
    Application app;
    app.launch(steps);
    // Dark is checked before Light, so the second check sees a real change whichever mode the test
    // started in.
    SettingsManager::shared().setThemeMode("Dark");
    QCoreApplication::processEvents();
    EXPECT_FALSE(ThemeManager::shared().isLightMode());
    SettingsManager::shared().setThemeMode("Light");
    QCoreApplication::processEvents();
    EXPECT_TRUE(ThemeManager::shared().isLightMode());
    // Through the settings, so that the theme the next tests start from follows too.
    SettingsManager::shared().setThemeMode(previous);
    QCoreApplication::processEvents();
    // Comes last, so that no stored mode is left even if putting the previous one back wrote it.
    QSettings().remove("themeMode");
}
