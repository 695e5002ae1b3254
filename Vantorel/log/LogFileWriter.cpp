/*
 * Turns events and captured output into lines of a day file, with one worker thread doing the file
 * writing. Callers append tasks to pending_ under mutex_; run() takes the whole batch, composes
 * its lines into buffer_ and writes that once per batch, or earlier for a barrier or an error
 * line. The handle, day, byte count and buffer need no lock because the worker alone uses them
 * until the destructor has joined it. Captured streams arrive through a pipe, whose reader thread
 * queues lines like any other caller.
 */
#include "log/LogFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QDir>

#include <fmt/format.h>

#include "services/AppContainer.h"
#include "services/AppLanguage.h"
#include "support/ThreadSignalStack.h"

namespace vantorel {

namespace {

constexpr std::string_view kDayFilePrefix = "vantorel-";
constexpr std::string_view kCapLine = " [WARN] [Log] daily log cap reached \u2014 suppressing further lines\n";

std::tm localTime(std::time_t seconds) {
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

std::string dayText(const std::tm& parts) {
    return fmt::format("{:04}-{:02}-{:02}", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// Every occurrence of `home` in `text` becomes "~"; an empty or root home would mask nothing useful.
void maskHomeFolder(std::string& text, const std::string& home) {
    if (home.empty() || home == "/") return;
    // The search resumes one character on, just past the "~" put in, so replaced text is not
    // scanned again.
    for (size_t at = text.find(home); at != std::string::npos; at = text.find(home, at + 1))
        text.replace(at, home.size(), "~");
}

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end counts
        // as invalid instead of reading past the view.
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The smallest code point each length may encode, indexed by length; anything lower is an
        // overlong form. For example C0 AF decodes to 0x2F, below 0x80, and is refused, while E2
        // 82 AC gives 0x20AC and passes. Surrogates and values above 0x10FFFF are refused too.
        static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kMinimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> LogFileWriter::defaultLogsFolder() {
    const auto container = AppContainer::directory();
    if (!container) return std::nullopt;
    return *container / "Logs";
}

LogFileWriter::Environment LogFileWriter::defaultEnvironment() {
    return Environment{&LogFileWriter::defaultLogsFolder, std::chrono::system_clock::now,
                       QDir::homePath().toStdString()};
}

LogFileWriter& LogFileWriter::shared() {
    // Never destroyed: captured output and late log calls may arrive until the process ends.
    static auto* writer = new LogFileWriter(defaultEnvironment());
    return *writer;
}

LogFileWriter::LogFileWriter(Environment environment) : environment_(std::move(environment)) {
    // Started in the body, when every member the worker reads has been initialised.
    worker_ = std::thread([this] { run(); });
}

LogFileWriter::~LogFileWriter() {
    {
        // Set under the mutex so that the worker cannot miss it between testing its wait condition
        // and going to sleep. The handle is closed only after the join, because the worker may
        // still be draining tasks into it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    if (handle_ >= 0) ::close(handle_);
}

void LogFileWriter::write(const DiagnosticEvent& event) {
    enqueue(Task{std::string(label(event.severity)), displayName(event.subsystem), event.text(), true,
                 event.severity >= DiagnosticSeverity::error, {}});
}

void LogFileWriter::writeCaptured(std::string level, std::string tag, std::string text) {
    enqueue(Task{std::move(level), std::move(tag), std::move(text), false, false, {}});
}

void LogFileWriter::flush() {
    // The barrier refers to this local promise, which the wait below keeps in place until it is
    // set. Calling flush() on the writer's own thread would block for good, since that thread has
    // to run the barrier.
    std::promise<void> done;
    auto finished = done.get_future();
    enqueue(Task{{}, {}, {}, false, false, [this, &done] {
                     syncFile();
                     done.set_value();
                 }});
    finished.wait();
}

void LogFileWriter::enqueue(Task task) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        // Read in the same locked section as the push; otherwise two callers could both see a
        // non-empty queue and neither would wake the worker.
        wasEmpty = pending_.empty();
        pending_.push_back(std::move(task));
    }
    // The worker drains everything pending in one go, so only the first task of a batch wakes it.
    if (wasEmpty) wake_.notify_one();
}

void LogFileWriter::run() {
    pthread_setname_np(pthread_self(), "vantorel.logwri");
    const ThreadSignalStack signalStack; // a crash on this thread still leaves its note
    std::vector<Task> batch;
    for (;;) {
        // Cleared outside the lock, so old tasks are destroyed without holding callers up and the
        // swap hands pending_ an empty vector.
        batch.clear();
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) return; // stopping and drained
            // Takes all tasks in constant time, so the mutex is never held during disk work.
            batch.swap(pending_);
        }
        for (const Task& task : batch) {
            if (task.barrier) {
                // Lines ahead of the barrier may still sit in buffer_; they must reach the file
                // before the barrier syncs it.
                writeBuffered();
                task.barrier();
            } else {
                writeLine(task);
            }
        }
        writeBuffered();
    }
}

void LogFileWriter::stamp(std::chrono::system_clock::time_point now, std::string& day, std::string& stampText) {
    using namespace std::chrono;
    const auto sinceEpoch = now.time_since_epoch();
    // Rounding down keeps the milliseconds between 0 and 999, even before the epoch: 12.345 s
    // splits into 12 and 345.
    const auto second = floor<seconds>(sinceEpoch);
    const auto millis = duration_cast<milliseconds>(sinceEpoch - second).count();
    const std::time_t secondValue = static_cast<std::time_t>(second.count());
    // Local time is worked out again only when the second changes; lines within the same second
    // reuse the cached day and prefix and differ in their milliseconds.
    if (secondValue != stampSecond_) {
        const auto parts = localTime(secondValue);
        stampSecond_ = secondValue;
        stampDay_ = dayText(parts);
        stampPrefix_ = fmt::format("{} {:02}:{:02}:{:02}", stampDay_, parts.tm_hour, parts.tm_min, parts.tm_sec);
    }
    day = stampDay_;
    stampText = fmt::format("{}.{:03}", stampPrefix_, millis);
}

void LogFileWriter::writeLine(const Task& task) {
    // The stamp is the time the worker composes the line, not the time it was queued.
    const auto now = environment_.now();
    std::string day;
    std::string stampText;
    stamp(now, day, stampText);
    // currentDay_ starts empty, so the first line opens a file by this same path. If that fails,
    // lines are dropped until the day changes, as nothing else tries again.
    if (day != currentDay_) switchToDay(day, now);
    if (handle_ < 0) return;

    // Tested before the line is added, so the last one may overshoot: at 10,485,759 bytes a
    // 200-byte line still goes in, and the next one meets the cap.
    if (bytesWritten_ < kDailyLogCapBytes) {
        std::string text = task.text;
        if (task.maskHome) maskHomeFolder(text, environment_.homePath);
        const size_t start = buffer_.size();
        buffer_ += stampText;
        buffer_ += " [";
        buffer_ += task.level;
        buffer_ += "] [";
        buffer_ += task.tag;
        buffer_ += "] ";
        buffer_ += text;
        buffer_ += '\n';
        // Counted when composed, so a failed write still moves the day towards its cap.
        bytesWritten_ += static_cast<int64_t>(buffer_.size() - start);
        if (task.flush) {
            writeBuffered();
            syncFile();
        }
    } else if (!capReached_) {
        // Makes the notice appear once until switchToDay() resets the flag.
        capReached_ = true;
        buffer_ += stampText;
        buffer_ += kCapLine;
    }
}

void LogFileWriter::writeBuffered() {
    if (buffer_.empty()) return;
    if (handle_ >= 0) {
        const char* data = buffer_.data();
        size_t left = buffer_.size();
        while (left > 0) {
            // write() may accept only part of the data, so the loop advances by what was taken; an
            // interrupted call is simply repeated.
            const ssize_t written = ::write(handle_, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break; // the lines are lost; the caller is never told
            data += written;
            left -= static_cast<size_t>(written);
        }
    }
    buffer_.clear();
}

void LogFileWriter::syncFile() {
    if (handle_ >= 0) ::fsync(handle_);
}

void LogFileWriter::switchToDay(const std::string& day, std::chrono::system_clock::time_point now) {
    // Lines still buffered belong to the previous day and must go out before its handle is closed.
    writeBuffered();
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    // Recorded before the folder and file are tried, so a failure costs one attempt a day instead
    // of one for each line.
    currentDay_ = day;
    bytesWritten_ = 0;
    capReached_ = false;

    folder_ = environment_.logsFolder ? environment_.logsFolder() : std::nullopt;
    if (!folder_) return;
    std::error_code ignored;
    std::filesystem::create_directories(*folder_, ignored);
    const auto file = *folder_ / fmt::format("{}{}.log", kDayFilePrefix, day);
    // Append mode continues the day's existing file after a restart, and close-on-exec keeps the
    // handle out of programs started from here.
    handle_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (handle_ < 0) return;
    // Earlier content counts towards the cap: a file already holding 4 MiB leaves room for 6 MiB
    // more.
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    bytesWritten_ = end < 0 ? 0 : static_cast<int64_t>(end);
    deleteOldDayFiles(*folder_, now);
}

void LogFileWriter::deleteOldDayFiles(const std::filesystem::path& folder,
                                      std::chrono::system_clock::time_point now) const {
    auto parts = localTime(std::chrono::system_clock::to_time_t(now));
    // mktime() normalises a day below 1: on 3 March of a non-leap year, 3 - 7 = -4 becomes 24
    // February. Files dated before that are removed, and the cut-off day itself stays. The -1
    // below lets mktime() work out daylight saving for the new date.
    parts.tm_mday -= kKeptDays;
    parts.tm_isdst = -1;
    if (std::mktime(&parts) == static_cast<std::time_t>(-1)) return;
    const std::string cutOff = dayText(parts);

    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto& path = it->path();
        if (path.extension() != ".log") continue;
        const std::string stem = path.stem().string();
        if (!stem.starts_with(kDayFilePrefix)) continue;
        // Text order: names whose rest is not a date (letters sort after digits) are never removed.
        if (stem.substr(kDayFilePrefix.size()) < cutOff) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
}

std::vector<std::filesystem::path> LogFileWriter::recentLogFiles(size_t limit) const {
    // Asks the environment for the folder again, since folder_ belongs to the worker and this runs
    // on the caller's thread.
    return recentLogFiles(environment_.logsFolder ? environment_.logsFolder() : std::nullopt, limit);
}

std::vector<std::filesystem::path> LogFileWriter::recentLogFiles(const std::optional<std::filesystem::path>& folder,
                                                                 size_t limit) {
    std::vector<std::filesystem::path> files;
    if (!folder) return files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
        const auto& path = it->path();
        if (path.extension() == ".log" && path.filename().string().starts_with(kDayFilePrefix))
            files.push_back(path);
    }
    // Dates in the names are zero-padded with the year first, so descending text order is newest
    // first.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() > b.filename().string(); });
    if (files.size() > limit) files.resize(limit);
    return files;
}

namespace {
// Where standard output and error went before they were captured, kept for programs this process
// leaves running after it ends: they must not inherit a pipe whose reader dies with it.
std::mutex gCapturedStreamsMutex;
std::vector<std::pair<int, int>> gCapturedStreams; // the stream, a copy of its earlier destination
} // namespace

void LogFileWriter::captureStandardOutput(int fd, const std::string& name) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // The copy is numbered 3 or higher, clear of the standard streams, and closes on exec. It must
    // be made before dup2() replaces what fd refers to.
    const int earlier = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // The pipe stays open for the rest of the process; only the reader thread uses its read end.
    if (::dup2(ends[1], fd) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        if (earlier >= 0) ::close(earlier);
        return;
    }
    if (earlier >= 0) {
        const std::lock_guard lock(gCapturedStreamsMutex);
        gCapturedStreams.emplace_back(fd, earlier);
    }
    // Output to a pipe is normally block-buffered by stdio, which would hold lines back; line
    // buffering passes them on at each newline.
    if (fd == STDOUT_FILENO) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    if (fd == STDERR_FILENO) std::setvbuf(stderr, nullptr, _IONBF, 0);

    const std::string level = AppLanguage::utf8("PRINT");
    std::thread([this, readEnd = ends[0], level, name] {
        pthread_setname_np(pthread_self(), "vantorel.capture");
        const ThreadSignalStack signalStack;
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t count = ::read(readEnd, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;
            const std::string_view bytes(chunk, static_cast<size_t>(count));
            if (!isValidUtf8(bytes)) continue;
            // Splits at newlines and skips empty lines: "a\n\nb" queues "a" and "b", the last
            // piece needing no newline.
            for (size_t start = 0; start < bytes.size();) {
                size_t end = bytes.find('\n', start);
                if (end == std::string_view::npos) end = bytes.size();
                if (end > start) writeCaptured(level, name, std::string(bytes.substr(start, end - start)));
                start = end + 1;
            }
        }
    }).detach();
}

void LogFileWriter::releaseStandardStreams() {
    // Text still in the stdio buffers goes into the pipe, and so into the log, before the
    // descriptors change.
    std::fflush(stdout);
    std::fflush(stderr);
    const std::lock_guard lock(gCapturedStreamsMutex);
    // The saved copies stay open, so calling this again has the same effect.
    for (const auto& [fd, earlier] : gCapturedStreams) ::dup2(earlier, fd);
}

void LogFileWriter::captureStandardStreams() {
    static std::atomic<bool> captured{false};
    if (captured.exchange(true)) return;
    shared().captureStandardOutput(STDOUT_FILENO, "stdout");
    shared().captureStandardOutput(STDERR_FILENO, "stderr");
}

} // namespace vantorel
