#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The machine figures the report shows; any that cannot be read are none.
struct SystemFigures {
    std::optional<int64_t> processFootprintBytes;
    int64_t physicalMemoryBytes = 0;
    int screens = 0;
    std::string osVersion;

    static SystemFigures current(); // /proc, sysconf, /etc/os-release and the Qt screens
};

// One plain text file with everything a support person needs: versions, the machine's state,
// the last crash, the problems in the newest logs, recent actions and the log tails. It holds
// no project content; log lines and recent actions show the home folder as "~".
class DiagnosticReporter {
public:
    static constexpr int64_t kNewestTailBudget = 3 * 1024 * 1024;
    static constexpr int64_t kOlderTailBudget = 1 * 1024 * 1024;

    struct Environment {
        std::function<std::optional<std::filesystem::path>()> logsFolder;
        std::function<std::vector<std::string>()> breadcrumbs;
        std::function<bool()> previousSessionEndedUncleanly;
        std::function<void()> flushLog;
        std::function<SystemFigures()> figures = &SystemFigures::current;
        std::string homePath;
    };

    // The number of open project windows; set by the project windows' owner, 0 until then.
    static std::function<int()> openProjectWindowCount;

    static Environment sharedEnvironment(); // the shared log, breadcrumbs and crash sentinel
    explicit DiagnosticReporter(Environment environment = sharedEnvironment());

    // Asks for a location with a save panel and writes the report there. Main thread.
    void save(const std::optional<std::string>& projectName, const std::optional<std::string>& projectPath);
    // Writes `text` to `location`, logging the outcome; a failure is also told by a toast.
    bool saveTo(const std::filesystem::path& location, const std::string& text);

    std::string reportText(const std::optional<std::string>& projectName,
                           const std::optional<std::string>& projectPath) const;

    // The end of a file within `budget` bytes, starting at a whole line ("…" marks the cut).
    static std::string tail(const std::filesystem::path& file, int64_t budget);
    // "Vantorel Diagnostic yyyy-MM-dd HH.mm.txt" in local time.
    static std::string suggestedFileName(std::chrono::system_clock::time_point time);
    // A byte count for files in decimal units: "512 bytes", "12 KB", "3.4 MB", "1.23 GB".
    static std::string formatByteCount(int64_t bytes);

private:
    std::vector<std::string> environmentLines(const SystemFigures& figures,
                                              const std::optional<std::string>& projectPath) const;

    Environment environment_;
};

} // namespace vantorel
