/*
 * Takes a movie session from waiting to one final status and reports its progress while it writes.
 * runMovieExportSession() blocks in run() while a second thread reads the atomic progress and
 * calls the callback, then joins that thread before giving the status. The error text has its own
 * mutex.
 */
#include "movie/MovieExportSession.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantorel {

void MovieExportSession::run() {
    Status expected = Status::waiting;
    // The exchange succeeds for one caller; a later or second call returns at once and writes
    // nothing.
    if (!status_.compare_exchange_strong(expected, Status::exporting)) return;
    if (write()) {
        progress_ = 1.0;
        status_ = Status::completed;
        return;
    }
    status_ = cancelled_ ? Status::cancelled : Status::failed;
    if (status_ == Status::failed) fail("the movie could not be written");
}

std::optional<std::string> MovieExportSession::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void MovieExportSession::fail(std::string message) {
    std::lock_guard lock(errorMutex_);
    // A reason kept by write() stays, so the general text from run() is a fallback.
    if (!error_) error_ = std::move(message);
}

MovieExportSession::Status runMovieExportSession(MovieExportSession& session,
                                                 const std::function<void(double)>& progress) {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread polling([&] {
        std::unique_lock lock(mutex);
        while (!stopped) {
            // Unlocked while the callback runs, so a slow one does not hold up the stop.
            lock.unlock();
            if (progress) progress(session.progress());
            lock.lock();
            wake.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopped; });
        }
    });
    session.run();
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    wake.notify_all();
    polling.join();
    const auto status = session.status();
    if (status == MovieExportSession::Status::completed && progress) progress(1.0);
    return status;
}

} // namespace vantorel
