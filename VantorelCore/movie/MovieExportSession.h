#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace vantorel {

// A movie being written on a worker thread, as the session runner drives it: run() blocks until
// it ends; progress(), status() and cancelExport() may be called from any thread meanwhile.
class MovieExportSession {
public:
    enum class Status { waiting, exporting, completed, failed, cancelled };

    virtual ~MovieExportSession() = default;
    // Blocks until the movie is written, failed or cancelled. Runs once.
    void run();
    void cancelExport() { cancelled_ = true; }
    double progress() const { return progress_.load(); } // 0…1
    Status status() const { return status_.load(); }
    // English, names no path; set when the status is failed.
    std::optional<std::string> error() const;

protected:
    // Writes the movie, leaving nothing behind unless it completed; false when it failed or was
    // cancelled.
    virtual bool write() = 0;
    // Keeps the first reason given.
    void fail(std::string message);

    std::atomic<bool> cancelled_ = false;
    std::atomic<double> progress_ = 0;

private:
    std::atomic<Status> status_ = Status::waiting;
    mutable std::mutex errorMutex_;
    std::optional<std::string> error_;
};

// Runs a session to its end on the calling thread while a second thread reports its progress
// every 0.2 s (the first report at once); reports 1 once more when it completed. Answers its
// final status.
MovieExportSession::Status runMovieExportSession(MovieExportSession& session,
                                                 const std::function<void(double)>& progress);

} // namespace vantorel
