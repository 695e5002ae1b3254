/*
 * Runs tasks through a real Qt event loop to show that they come in order of delay and that a
 * cancelled one stays out.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "services/EngineScheduler.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

void runEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QtEngineScheduler, RunsTasksInTurnAndNeverACancelledOne) {
    QtEngineScheduler scheduler;
    std::vector<std::string> ran;
    scheduler.schedule(0.05, [&] { ran.push_back("later"); });
    scheduler.schedule(0, [&] { ran.push_back("at once"); });
    // Due between the other two, so if cancelling failed it would come second and break the order
    // checked below.
    const auto cancelled = scheduler.schedule(0.01, [&] { ran.push_back("cancelled"); });
    scheduler.cancel(cancelled);
    EXPECT_TRUE(ran.empty()); // never inline
    runEventsUntil([&] { return ran.size() == 2; });
    QCoreApplication::processEvents();
    EXPECT_THAT(ran, ElementsAre("at once", "later"));
}

} // namespace
} // namespace vantorel
