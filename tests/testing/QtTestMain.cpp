// Entry point of the application test programs: the QApplication exists before any test runs,
// and settings, data and caches go to a private folder, never the user's own.
#include <filesystem>

#include <QApplication>

#include <gmock/gmock.h>

#include "app/Application.h"
#include "testing/TempDir.h"

namespace {

// Suites share a process: what one leaves queued (a toast posted, an object to delete later) is
// handled when it ends, not in the middle of the next suite's first test.
class DrainBetweenSuites final : public testing::EmptyTestEventListener {
    void OnTestSuiteEnd(const testing::TestSuite&) override {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new DrainBetweenSuites);
    return RUN_ALL_TESTS();
}
