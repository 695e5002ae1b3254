#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

// A movie being written on a worker thread, as the session runner drives it: run() blocks until
// it ends; progress(), status() and cancelExport() may be called from any thread meanwhile.
class MovieExportSession {
public:
    enum class Status { waiting, exporting, completed, failed, cancelled };

    virtual ~MovieExportSession() = default;
    virtual void run() = 0;
    virtual void cancelExport() = 0;
    virtual double progress() const = 0; // 0…1
    virtual Status status() const = 0;
    // English, names no path; set when the status is failed.
    virtual std::optional<std::string> error() const = 0;
};

// Runs a session to its end on the calling thread while a second thread reports its progress
// every 0.2 s (the first report at once); reports 1 once more when it completed. Answers its
// final status.
MovieExportSession::Status runMovieExportSession(MovieExportSession& session,
                                                 const std::function<void(double)>& progress);

} // namespace vantorel
