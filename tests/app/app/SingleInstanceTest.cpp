/*
 * Exercises handing a launch's files to an instance that already listens under the same name. Each
 * test that opens a socket takes a name with a new UUID, so runs do not meet on one socket. The
 * first two tests keep server and client in one process: the blocking client runs on a QThread
 * while the test thread processes the server's events. The race test starts two real child
 * processes instead and reads the role each one prints. The last test feeds text straight to the
 * static filter, without a socket.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "support/Uuid.h"

#include <cstring>
#include <functional>
#include <memory>

namespace vantorel {
namespace {

using ::testing::ElementsAre;

TEST(SingleInstance, ALaterLaunchHandsItsFilesToTheRunningOne) {
    const QString name = QString::fromStdString("vantorel-test-" + newUuidString());
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QStringList received;
    QObject::connect(&running, &SingleInstance::filesReceived, [&](const QStringList& files) { received = files; });

    // The client blocks while it waits for the answer, so it runs beside the server's event loop.
    bool forwarded = false;
    // The sender is built inside the thread, so it belongs to the client's thread and not to the
    // one that serves the connection.
    QThread* client = QThread::create([&] {
        forwarded = SingleInstance(name).forwardToRunningInstance({"/data/Game.vantorel", "/data/a b/Drills.vantorel-playlist"});
    });
    client->start();
    QElapsedTimer clock;
    clock.start();
    while (!client->isFinished() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Joining first makes the write to forwarded complete before it is read, and a QThread must
    // not be deleted while it runs.
    client->wait();
    delete client;
    // One more pass handles what was still queued when the client finished, so received is filled
    // before the comparison.
    QCoreApplication::processEvents();

    EXPECT_TRUE(forwarded);
    EXPECT_THAT(received, ElementsAre("/data/Game.vantorel", "/data/a b/Drills.vantorel-playlist"));
}

TEST(SingleInstance, IdleConnectionsAreDroppedAndBoundedWhileALaunchStillGetsThrough) {
    const QString name = QString::fromStdString("vantorel-test-" + newUuidString());
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QStringList received;
    QObject::connect(&running, &SingleInstance::filesReceived, [&](const QStringList& files) { received = files; });
    // Peers that connect and never send a line.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Three times the bound, so at least two thirds of these sockets have to be turned away.
    for (int i = 0; i < 3 * SingleInstance::kMaxConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(name);
        ASSERT_TRUE(idle.back()->waitForConnected(2000));
    }
    // Counts on the client side. A socket learns that the server closed it while events are
    // processed, so the number grows inside waitFor.
    const auto closed = [&] {
        return std::ranges::count_if(idle, [](const auto& socket) { return socket->state() == QLocalSocket::UnconnectedState; });
    };
    // Processes events until done() holds or the time is up, then asks once more so that a change
    // in the last pass still counts.
    const auto waitFor = [](const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    // Those past the bound go at once; the rest once they have idled.
    EXPECT_TRUE(waitFor([&] { return closed() >= 2 * SingleInstance::kMaxConnections; }, SingleInstance::kIdleConnectionMs / 2))
        << closed() << " closed";
    // The sockets within the bound must go too. Four idle periods leave slack for timers that fire
    // late.
    EXPECT_TRUE(waitFor([&] { return closed() == static_cast<long>(idle.size()); }, 4 * SingleInstance::kIdleConnectionMs))
        << closed() << " closed";

    bool forwarded = false;
    QThread* client = QThread::create([&] { forwarded = SingleInstance(name).forwardToRunningInstance({"/data/Game.vantorel"}); });
    client->start();
    waitFor([&] { return client->isFinished(); }, 10000);
    client->wait();
    delete client;
    QCoreApplication::processEvents();
    EXPECT_TRUE(forwarded);
    EXPECT_THAT(received, ElementsAre("/data/Game.vantorel"));
}

TEST(SingleInstance, NothingRunningMeansTheLaunchCarriesOn) {
    SingleInstance alone(QString::fromStdString("vantorel-test-" + newUuidString()));
    EXPECT_FALSE(alone.forwardToRunningInstance({"/x.vantorel"}, 200));
}

// A socket file nobody listens on, as an instance that crashed leaves it.
void leaveDeadSocket(const QString& name) {
    // On Unix, QLocalServer puts a plain name in the temporary directory, so the dead file has to
    // lie at that same path.
    const QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less keeps one byte for the terminating zero, which the zeroed address already
    // holds.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() creates the file and close() does not remove it. As listen() is never called, a
    // connection to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(SingleInstance, OfTwoLaunchesAtTheSameMomentExactlyOneKeepsRunning) {
    constexpr int kRounds = 16;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString name = QString::fromStdString("vantorel-test-" + newUuidString());
        // A destructor also runs when a failed ASSERT returns early. launches is declared later
        // and so destroyed first, which ends the children before their socket is removed.
        const struct Cleanup {
            QString name;
            ~Cleanup() { QLocalServer::removeServer(name); } // when a failure left a launch's socket
        } cleanup{name};
        // Rounds 1, 3, 5 up to 15 start with a dead socket in the way, so 8 of the 16 also race to
        // replace it.
        if (round % 2 == 1) leaveDeadSocket(name);
        QProcess launches[2];
        // Both are started before either is waited for, so that their startups overlap.
        for (auto& launch : launches) launch.start(QStringLiteral(VANTOREL_SINGLE_INSTANCE_CHILD), {name});
        QString roles[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(launches[i].waitForStarted(10000));
            // waitForReadyRead() waits for new data, so a line that has already arrived must be
            // looked for first.
            ASSERT_TRUE(launches[i].canReadLine() || launches[i].waitForReadyRead(30000));
            roles[i] = QString::fromUtf8(launches[i].readLine()).trimmed();
        }
        // Either launch may win; sorting turns both outcomes into forwarded, primary.
        QStringList sorted{roles[0], roles[1]};
        sorted.sort();
        ASSERT_EQ(sorted, (QStringList{"forwarded", "primary"}));
        const int primary = roles[0] == "primary" ? 0 : 1;
        ASSERT_TRUE(launches[1 - primary].waitForFinished(10000));
        EXPECT_EQ(launches[1 - primary].exitCode(), 0);
        EXPECT_EQ(launches[primary].state(), QProcess::Running);

        // The surviving child is expected to end once it receives this path.
        EXPECT_TRUE(SingleInstance(name).forwardToRunningInstance({"/quit"}, 10000));
        for (auto& launch : launches) {
            // waitForFinished() returns false for a process that has already ended, hence the
            // state check before it.
            EXPECT_TRUE(launch.state() == QProcess::NotRunning || launch.waitForFinished(10000));
            EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
        }
        // A normal exit has to leave neither the socket nor its lock file behind.
        EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath(name)));
        EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath(name + ".lock")));
    }
}

TEST(SingleInstance, OnlyAbsolutePathsAndTheAppsLinksAreAcceptedFromAPeer) {
    // The relative path, the number and the empty string are dropped, the order is kept, and
    // /x/../y.proj comes out resolved as /y.proj.
    EXPECT_THAT(SingleInstance::acceptedPaths(R"(["/ok/a.vantorel", "relative.vantorel", 7, "", "/x/../y.proj"])"),
                ElementsAre("/ok/a.vantorel", "/y.proj"));
    const QStringList sent{"vantorel://auth?code=abc", "/ok/a.vantorel"};
    EXPECT_THAT(SingleInstance::acceptedPaths(SingleInstance::encode(sent)), ElementsAre("vantorel://auth?code=abc", "/ok/a.vantorel"));
    EXPECT_TRUE(SingleInstance::acceptedPaths("not json").isEmpty());
    // Valid JSON is not enough: the root must be an array, so the absolute path inside this object
    // is not taken.
    EXPECT_TRUE(SingleInstance::acceptedPaths(R"({"files": ["/a"]})").isEmpty());
}

} // namespace
} // namespace vantorel
