#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFuture>

namespace vantorel {

// The bounds of one engine run. Generous: a real run never meets them.
struct EngineLimits {
    std::chrono::milliseconds time = std::chrono::hours(12);
    size_t lineBytes = 1 << 20; // a longer line is cut there; the rest of it is dropped
    size_t keptBytes = 8 << 20; // of each stream's text; earlier lines go first
};

// Runs one script of the local analysis engine as a child process: the engine folder's
// ".venv/bin/python -u <engineDir>/<script> <arguments…>", its output streamed line by line while
// it runs and kept (bounded) when it ends. The child leads a process group of its own, so that
// ending it ends whatever it started. Keeps nothing between runs.
struct EngineProcess {
    static constexpr const char* kLaunchFailed = "ERROR: analysis engine couldn't start";
    static constexpr const char* kTimedOut = "ERROR: the analysis engine ran past its time limit and was stopped";

    using Limits = EngineLimits;

    struct Output {
        bool ok = false; // launched and ended with status 0
        std::string stdoutText;
        std::string stderrText;
        bool timedOut = false;
        // The engine's own message: the last line starting "ERROR:" on standard error, else on
        // standard output, without the prefix and trimmed of spaces and tabs.
        std::optional<std::string> errorMessage() const;
    };
    // An error message as the user reads it: our own two (the launch and the time limit, without
    // their "ERROR: ") in the chosen language, the engine's words as it wrote them.
    static bool isOwnMessage(const std::string& message);
    static std::string shownMessage(const std::string& message);

    // Called once right after the launch with the child's process id, so that a caller can end
    // it early with `end`; the run then ends normally with `ok` false.
    using Register = std::function<void(long long pid)>;
    // Every non-empty line of either stream as it arrives, from a worker thread; lines of one
    // stream keep their order.
    using OnLine = std::function<void(const std::string& line)>;

    // Never fails: a child that cannot start gives `ok` false and kLaunchFailed on standard error,
    // one that outlasts the time limit is ended and gives kTimedOut. The work runs on a worker
    // thread; the future resolves there.
    static QFuture<Output> run(const std::string& engineDir, const std::string& script,
                               const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment, Register onLaunch = {},
                               OnLine onLine = {}, Limits limits = {});

    // Ends the run of `pid` (as `Register` gave it) and every process it started.
    static void end(long long pid);

    // Lines of `text`, split at LF, CR, CR LF, VT, FF, U+0085, U+2028 and U+2029; empty ones dropped.
    static std::vector<std::string> lines(std::string_view text);

    // One output stream read in chunks as they come: whole lines only, decoded as UTF-8 (a
    // character or a line break split between chunks is joined first), each cut at the line cap,
    // and the stream's text kept up to its cap.
    class Stream {
    public:
        explicit Stream(const Limits& limits) : lineCap_(limits.lineBytes), keptCap_(limits.keptBytes) {}
        // The non-empty lines completed by `bytes`; at the end, the last line without a break too.
        std::vector<std::string> feed(std::string_view bytes, bool atEnd = false);
        const std::string& text() const { return kept_; }

    private:
        void finishLine(std::string_view lineBreak, std::vector<std::string>& lines);
        size_t lineCap_, keptCap_;
        std::string carry_; // the start of a line break the chunk cut
        std::string line_;
        std::string kept_;
    };
};

} // namespace vantorel
