// The keep-awake hold against a real session bus started for the test, with a screen saver
// service on it that records the inhibitors it holds; and the logged refusal where no bus answers.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "support/DiagnosticEvent.h"
#include "platform/power/KeepAwake.h"
#include "platform/power/PlayingVideoHold.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

constexpr const char* kSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* kSaverPath = "/org/freedesktop/ScreenSaver";

// The desktop's screen saver as the bus sees it: hands out cookies and takes them back.
class ScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::map<uint, QString> held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        std::lock_guard lock(mutex_);
        held_[++lastCookie_] = application + ": " + reason;
        return lastCookie_;
    }
    void UnInhibit(uint cookie) {
        std::lock_guard lock(mutex_);
        held_.erase(cookie);
    }

private:
    mutable std::mutex mutex_;
    std::map<uint, QString> held_;
    uint lastCookie_ = 0;
};

// A private session bus for the test's process; the system bus is pointed at nothing, so the
// hold can only come from the session's screen saver.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        // Its socket lives in the test's own folder, so nothing is left in /tmp.
        const QString address = QStringLiteral("unix:path=") + QString::fromStdString((folder_ / "bus").string());
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--address=" + address});
        if (!daemon_.waitForStarted(5000)) return;
        for (int i = 0; i < 100 && address_.isEmpty(); ++i) {
            daemon_.waitForReadyRead(100);
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }

private:
    test::TempDir folder_;
    QProcess daemon_;
    QString address_;
};

// Stops the service's thread however the test ends: a thread destroyed while running aborts the
// whole program, and with it the report of what failed.
struct StoppedAtExit {
    QThread& thread;
    ~StoppedAtExit() {
        thread.quit();
        thread.wait();
    }
};

void pointSystemBusAtNothing() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantorel-test-bus"); }

} // namespace

// A process reaches its buses once, and the tests before this one may have reached them while no
// bus was there: the hold is tried in a process of this program of its own, which runs this test
// alone. The refusal below holds either way, since the private bus is gone by then.
TEST(KeepAwake, HoldsTheScreenSaverWhileAliveAndReleasesItAfter) {
    constexpr const char* kOnItsOwn = "VANTOREL_KEEP_AWAKE_ON_ITS_OWN";
    if (!qEnvironmentVariableIsSet(kOnItsOwn)) {
        QProcess own;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kOnItsOwn, "1");
        own.setProcessEnvironment(environment);
        own.setProcessChannelMode(QProcess::MergedChannels);
        own.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=KeepAwake.HoldsTheScreenSaverWhileAliveAndReleasesItAfter"});
        ASSERT_TRUE(own.waitForFinished(120000)) << "the test's own process did not end";
        const QString output = QString::fromUtf8(own.readAll());
        if (output.contains("[  SKIPPED ]")) GTEST_SKIP() << "dbus-daemon could not start a session bus";
        EXPECT_TRUE(own.exitStatus() == QProcess::NormalExit && own.exitCode() == 0) << output.toStdString();
        return;
    }
    PrivateSessionBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not start a session bus";
    pointSystemBusAtNothing();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    // The service answers on its own thread: the hold's calls block the main thread.
    QThread serviceThread;
    std::unique_ptr<ScreenSaverService> saverOwner(new ScreenSaverService);
    ScreenSaverService* saver = saverOwner.get();
    saver->moveToThread(&serviceThread);
    serviceThread.start();
    StoppedAtExit stopped{serviceThread};
    QDBusConnection serviceConnection = QDBusConnection::connectToBus(bus.address(), "keep-awake-test-saver");
    ASSERT_TRUE(serviceConnection.isConnected());
    ASSERT_TRUE(serviceConnection.registerObject(kSaverPath, saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceConnection.registerService(kSaverService));

    for (int round = 0; round < 2; ++round) {
        {
            KeepAwake awake("Adding videos to an analysis");
            EXPECT_TRUE(awake.isHolding());
            const auto held = saver->held();
            ASSERT_EQ(held.size(), 1u);
            EXPECT_EQ(held.begin()->second, "Vantorel: Adding videos to an analysis");
        }
        EXPECT_TRUE(saver->held().empty()) << "round " << round;
    }

    // Playing video: one inhibitor for however many players play, handed back with the last.
    PlayingVideoHold::begin();
    PlayingVideoHold::begin();
    EXPECT_TRUE(PlayingVideoHold::isHolding());
    auto held = saver->held();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.begin()->second, "Vantorel: Playing video");
    PlayingVideoHold::end();
    EXPECT_EQ(saver->held().size(), 1u) << "one player still plays";
    PlayingVideoHold::end();
    EXPECT_FALSE(PlayingVideoHold::isHolding());
    EXPECT_TRUE(saver->held().empty());

    serviceConnection.unregisterService(kSaverService);
    serviceConnection.unregisterObject(kSaverPath);
    QDBusConnection::disconnectFromBus("keep-awake-test-saver");
}

TEST(KeepAwake, WithoutABusHoldsNothingAndSaysSoInTheLog) {
    pointSystemBusAtNothing();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantorel-test-session-bus");
    std::vector<DiagnosticEvent> logged;
    auto previous = CoreDiagnostics::sink;
    CoreDiagnostics::sink = [&](const DiagnosticEvent& event) { logged.push_back(event); };
    {
        KeepAwake awake("Adding videos to an analysis");
        EXPECT_FALSE(awake.isHolding());
    }
    CoreDiagnostics::sink = previous;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, "keep-awake unavailable: no bus answered the inhibit request");
    EXPECT_EQ(logged[0].severity, DiagnosticSeverity::info);
}

#include "KeepAwakeTest.moc"
