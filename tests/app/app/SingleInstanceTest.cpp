#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "app/SingleInstance.h"
#include "support/Uuid.h"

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
    QThread* client = QThread::create([&] {
        forwarded = SingleInstance(name).forwardToRunningInstance({"/data/Game.vantorel", "/data/a b/Drills.vantorel-playlist"});
    });
    client->start();
    QElapsedTimer clock;
    clock.start();
    while (!client->isFinished() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client->wait();
    delete client;
    QCoreApplication::processEvents();

    EXPECT_TRUE(forwarded);
    EXPECT_THAT(received, ElementsAre("/data/Game.vantorel", "/data/a b/Drills.vantorel-playlist"));
}

TEST(SingleInstance, NothingRunningMeansTheLaunchCarriesOn) {
    SingleInstance alone(QString::fromStdString("vantorel-test-" + newUuidString()));
    EXPECT_FALSE(alone.forwardToRunningInstance({"/x.vantorel"}, 200));
}

TEST(SingleInstance, OnlyAbsolutePathsAreAcceptedFromAPeer) {
    EXPECT_THAT(SingleInstance::acceptedPaths(R"(["/ok/a.vantorel", "relative.vantorel", 7, "", "/x/../y.proj"])"),
                ElementsAre("/ok/a.vantorel", "/y.proj"));
    EXPECT_TRUE(SingleInstance::acceptedPaths("not json").isEmpty());
    EXPECT_TRUE(SingleInstance::acceptedPaths(R"({"files": ["/a"]})").isEmpty());
}

} // namespace
} // namespace vantorel
