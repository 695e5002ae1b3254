/*
 * Checks a queue that runs work one piece at a time on its own thread: async only queues, sync
 * waits and hands back the result or the exception. Plain variables are shared with the queued
 * work without locks, which holds only because of that order.
 */
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/SerialQueue.h"

using namespace vantorel;

TEST(SerialQueue, RunsWorkInOrderOnOneThreadAndReturnsValues) {
    SerialQueue queue("com.vantorel.test");
    std::vector<int> order;
    std::thread::id worker;
    for (int i = 0; i < 50; ++i)
        queue.async([&, i] {
            order.push_back(i);
            worker = std::this_thread::get_id();
        });
    // Queued behind the 50 pieces, so it returns after they ran, and order and worker can then be
    // read here.
    const int size = queue.sync([&] { return static_cast<int>(order.size()); });
    EXPECT_EQ(size, 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueue, SyncFromItsOwnThreadRunsInline) {
    SerialQueue queue("com.vantorel.test");
    // Waiting for its own thread would deadlock, so the inner call runs at once: 7 + 1 = 8.
    const int value = queue.sync([&] { return queue.sync([] { return 7; }) + 1; });
    EXPECT_EQ(value, 8);
}

TEST(SerialQueue, SyncPassesExceptionsToTheCallerAndKeepsRunning) {
    SerialQueue queue("com.vantorel.test");
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    // No caller waits for this exception, and it must not end the worker.
    queue.async([] { throw std::runtime_error("dropped"); });
    EXPECT_EQ(queue.sync([] { return 3; }), 3);
}

TEST(SerialQueue, ConcurrentCallersAreSerialised) {
    SerialQueue queue("com.vantorel.test");
    int counter = 0; // unguarded on purpose: only the queue touches it
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) queue.sync([&] { ++counter; });
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(queue.sync([&] { return counter; }), 2000);
}

TEST(SerialQueue, DestructionRunsWhatIsQueued) {
    std::atomic<int> ran = 0;
    {
        SerialQueue queue("com.vantorel.test");
        for (int i = 0; i < 20; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 20);
}
