// Entry point of the application test programs: the QApplication exists before any test runs,
// and settings, data and caches go to a private folder, never the user's own.
#include <filesystem>

#include <QApplication>
#include <QLocale>
#include <QSettings>

#include <gmock/gmock.h>

#include "app/Application.h"
#include "records/Localized.h"
#include "services/AppLanguage.h"
#include "ui/OpenExternally.h"
#include "testing/TempDir.h"

namespace {

// Suites share a process, in any order: what one leaves queued (a toast posted, an object to
// delete later) is handled when it ends, not in the middle of the next suite's first test; and
// what a launch sets up for the whole process (the language, the locale, Qt's translations, the
// steps a process runs once) is put back as the process started, so each suite starts as the
// first of a process does.
class ResetBetweenSuites final : public testing::EmptyTestEventListener {
public:
    ResetBetweenSuites() : locale_(QLocale()), coreLocale_(vantorel::Localized::currentLocale()) {}

private:
    void OnTestSuiteEnd(const testing::TestSuite&) override {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        using vantorel::AppLanguage;
        QSettings settings;
        settings.remove(AppLanguage::kSettingKey);
        settings.remove(AppLanguage::kLanguagesKey);
        AppLanguage::reloadCatalogues();
        AppLanguage::installQtTranslations("en"); // takes Qt's translations of another language out
        QLocale::setDefault(locale_);
        vantorel::Localized::setCurrentLocale(coreLocale_);
        vantorel::Application::forgetEarlierLaunches();
    }

    const QLocale locale_;
    const std::string coreLocale_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vantorel::test::TempDir home;
    // The runtime folder too: without one Qt makes <tmp>/runtime-<user> and leaves it there.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, QByteArray::fromStdString((home / name).string()));
    // The home folder too: the desktop and documents folders, where new analyses are saved by
    // default, lie in it.
    qputenv("HOME", QByteArray::fromStdString((home / "home").string()));
    std::filesystem::create_directories(home / "home");
    vantorel::Application::configureIdentity();
    QApplication app(argc, argv);
    // A test never opens the developer's browser or file manager, nor, on a machine with neither,
    // raises a "Couldn't Open" alert seconds later in the middle of another test: the stand-in
    // opener answers "opened". Tests of that alert set their own program.
    vantorel::ExternalOpener::program = QStringLiteral("true");
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenSuites);
    return RUN_ALL_TESTS();
}
