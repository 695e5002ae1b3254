#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// The application's log: one file per local calendar day in the Logs folder, one line per event,
// written on a queue of its own so that no caller ever waits for the disk.
class LogFileWriter {
public:
    static constexpr int64_t kDailyLogCapBytes = 10 * 1024 * 1024;
    static constexpr int kKeptDays = 7;
    static constexpr const char* kQueueName = "com.vantorel.logwriter";

    struct Environment {
        // The Logs folder; none drops the lines of the day.
        std::function<std::optional<std::filesystem::path>()> logsFolder;
        std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
        std::string homePath; // replaced by "~" in event texts
    };

    // "Logs" inside the application's support folder, created when missing.
    static std::optional<std::filesystem::path> defaultLogsFolder();
    static Environment defaultEnvironment();
    static LogFileWriter& shared(); // lives for the whole process

    explicit LogFileWriter(Environment environment);
    ~LogFileWriter(); // writes what is queued, then stops
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Queues the event's line and returns at once; error and critical lines are synced to disk.
    void write(const DiagnosticEvent& event);
    // Queues a line of captured output: level "PRINT", tag "stdout" or "stderr".
    void writeCaptured(std::string level, std::string tag, std::string text);
    // Returns once every line queued before it is in the file and synced.
    void flush();

    // Day files of the folder, newest day first, at most `limit`.
    std::vector<std::filesystem::path> recentLogFiles(size_t limit) const;
    static std::vector<std::filesystem::path> recentLogFiles(const std::optional<std::filesystem::path>& folder,
                                                             size_t limit);

    // Sends everything written to `fd` into this log as lines tagged `name`. The earlier destination
    // of the stream sees nothing more. The writer must outlive the process's use of the stream.
    void captureStandardOutput(int fd, const std::string& name);
    // Standard output, then standard error, into the shared log; once per process.
    static void captureStandardStreams();
    // Gives every captured stream its earlier destination back (what is written later misses the
    // log), so that a program started now and outliving this process can still write to them.
    static void releaseStandardStreams();

private:
    struct Task {
        std::string level;
        std::string tag;
        std::string text;
        bool maskHome = false;
        bool flush = false;
        std::function<void()> barrier; // set for flush(): runs after the lines before it are written
    };

    void enqueue(Task task);
    void run();
    void writeLine(const Task& task);
    void switchToDay(const std::string& day, std::chrono::system_clock::time_point now);
    void deleteOldDayFiles(const std::filesystem::path& folder, std::chrono::system_clock::time_point now) const;
    void writeBuffered();
    void syncFile();
    void stamp(std::chrono::system_clock::time_point now, std::string& day, std::string& stampText);

    Environment environment_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> pending_;
    bool stopping_ = false;

    // Touched only on the writer's thread.
    int handle_ = -1;
    std::string currentDay_;
    int64_t bytesWritten_ = 0;
    bool capReached_ = false;
    std::string buffer_;
    std::time_t stampSecond_ = -1;
    std::string stampDay_;
    std::string stampPrefix_;
    std::optional<std::filesystem::path> folder_;

    std::thread worker_;
};

} // namespace vantorel
