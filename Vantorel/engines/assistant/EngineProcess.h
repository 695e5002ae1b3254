#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFuture>

namespace vantorel {

// Runs one script of the local analysis engine as a child process: the engine folder's
// ".venv/bin/python -u <engineDir>/<script> <arguments…>", its output streamed line by line while
// it runs and gathered whole when it ends. Keeps nothing between runs.
struct EngineProcess {
    static constexpr const char* kLaunchFailed = "ERROR: analysis engine couldn't start";

    struct Output {
        bool ok = false; // launched and ended with status 0
        std::string stdoutText;
        std::string stderrText;
        // The engine's own message: the last line starting "ERROR:" on standard error, else on
        // standard output, without the prefix and trimmed of spaces and tabs.
        std::optional<std::string> errorMessage() const;
    };

    // Called once right after the launch with the child's process id, so that a caller can end
    // it early (SIGTERM); the run then ends normally with `ok` false.
    using Register = std::function<void(long long pid)>;
    // Every non-empty line of either stream as it arrives, from a worker thread; lines of one
    // stream keep their order.
    using OnLine = std::function<void(const std::string& line)>;

    // Never fails: a child that cannot start gives `ok` false and kLaunchFailed on standard error.
    // The work runs on a worker thread; the future resolves there.
    static QFuture<Output> run(const std::string& engineDir, const std::string& script,
                               const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment, Register onLaunch = {},
                               OnLine onLine = {});

    // Lines of `text`, split at LF, CR, CR LF, VT, FF, U+0085, U+2028 and U+2029; empty ones dropped.
    static std::vector<std::string> lines(std::string_view text);
};

} // namespace vantorel
