#include "movie/MovieExportSession.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantorel {

MovieExportSession::Status runMovieExportSession(MovieExportSession& session,
                                                 const std::function<void(double)>& progress) {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread polling([&] {
        std::unique_lock lock(mutex);
        while (!stopped) {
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
