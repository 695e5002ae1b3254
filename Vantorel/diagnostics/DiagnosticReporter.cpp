/*
 * Builds a plain-text diagnostic report and saves it where the user chooses. save flushes the log,
 * has reportText gather the whole report, then asks for a location and hands the text to saveTo.
 * reportText reads the ends of recent log files once and uses those same texts both for the
 * problem digest and for the log sections at the end. Outside state comes mostly through the
 * functions in Environment, so a caller can replace the sources. A source that can't be read
 * generally gives a placeholder or a missing section instead of stopping the report.
 */
#include "diagnostics/DiagnosticReporter.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QStringDecoder>

#include <fmt/format.h>

#include "support/AtomicFile.h"
#include "services/AppLanguage.h"
#include "diagnostics/AppUpdateChecker.h"
#include "log/Breadcrumbs.h"
#include "diagnostics/CrashSentinel.h"
#include "diagnostics/DiagnosticDigest.h"
#include "log/DiagnosticLog.h"
#include "log/LogFileWriter.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

// This literal is passed to ToastText::key, so its wording is also the lookup key and has to stay
// in step with any translations.
constexpr const char* kSaveFailedToast = "Couldn't save the diagnostic report \u2014 try a different location.";

std::string localTimeText(std::chrono::system_clock::time_point time, const char* pattern) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[64];
    std::strftime(text, sizeof text, pattern, &parts);
    return text;
}

// Returns the original bytes, not a re-encoded copy, when they decode as UTF-8, and none
// otherwise. The decoder does its work during the conversion to QString, so the unused-looking
// text variable is needed: hasError means nothing before it.
std::optional<std::string> utf8Text(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return bytes;
}

// An empty file gives an empty string, while a file that can't be opened gives none.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// An empty home would match at every position, and "/" would turn every path separator into "~",
// so both leave the text alone. The search resumes one past the match because the replacement is
// one character long.
void maskHome(std::string& text, const std::string& home) {
    if (home.empty() || home == "/") return;
    for (size_t at = text.find(home); at != std::string::npos; at = text.find(home, at + 1))
        text.replace(at, home.size(), "~");
}

// Uses f_bavail, the blocks open to unprivileged processes, rather than f_bfree, which also counts
// reserved ones. The block count is in units of f_frsize: 1000 blocks of 4096 bytes make 4,096,000
// bytes, shown as "4.1 MB".
std::optional<int64_t> freeCapacity(const std::string& path) {
    struct statvfs volume {};
    if (::statvfs(path.c_str(), &volume) != 0) return std::nullopt;
    return static_cast<int64_t>(volume.f_bavail) * static_cast<int64_t>(volume.f_frsize);
}

// Takes the resident set size, which the kernel gives in units of 1024 bytes. "VmRSS: 2048 kB" is
// read as 2048 and returned as 2,097,152. None is returned if the file can't be read or has no
// such line.
std::optional<int64_t> processFootprint() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("VmRSS:")) continue;
        std::istringstream fields(line.substr(6));
        int64_t kilobytes = 0;
        if (fields >> kilobytes) return kilobytes * 1024;
    }
    return std::nullopt;
}

std::string readOsVersion() {
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (!line.starts_with("PRETTY_NAME=")) continue;
        // 12 is the length of "PRETTY_NAME=". Quotes are removed only as a matching pair, so an
        // unquoted value comes through unchanged.
        std::string value = line.substr(12);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    // Reached when the file is missing or has no PRETTY_NAME line.
    return QSysInfo::prettyProductName().toStdString();
}

} // namespace

// Starts with a callable that returns 0, so a report can be made before the owner of the windows
// sets the real one.
std::function<int()> DiagnosticReporter::openProjectWindowCount = [] { return 0; };

SystemFigures SystemFigures::current() {
    SystemFigures figures;
    figures.processFootprintBytes = processFootprint();
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for a figure it can't supply. The check keeps such a value out of the
    // product and leaves the memory size at 0.
    if (pages > 0 && pageSize > 0) figures.physicalMemoryBytes = static_cast<int64_t>(pages) * pageSize;
    figures.screens = static_cast<int>(QGuiApplication::screens().size());
    figures.osVersion = readOsVersion();
    return figures;
}

// The lambdas put off reaching the shared objects until a report asks for them, so building a
// reporter reads no log, breadcrumbs or sentinel. The home path is the exception and is fixed at
// this point.
DiagnosticReporter::Environment DiagnosticReporter::sharedEnvironment() {
    return Environment{&LogFileWriter::defaultLogsFolder,
                       [] { return Breadcrumbs::shared().snapshot(); },
                       [] { return CrashSentinel::shared().previousSessionEndedUncleanly(); },
                       [] { LogFileWriter::shared().flush(); },
                       &SystemFigures::current,
                       QDir::homePath().toStdString()};
}

DiagnosticReporter::DiagnosticReporter(Environment environment) : environment_(std::move(environment)) {}

// Divides by 1000, not 1024. The step to the next unit comes at 999.5 rather than 1000 because
// rounding would otherwise print "1000 KB": 999,499 bytes give "999 KB" and 999,500 give "1.0 MB".
// KB shows no decimals, MB one and larger units two. PB is the last unit, so its number may grow
// past 1000.
std::string DiagnosticReporter::formatByteCount(int64_t bytes) {
    if (bytes < 1000) return fmt::format("{} {}", bytes, bytes == 1 ? "byte" : "bytes");
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000.0;
    size_t unit = 0;
    while (value >= 999.5 && unit + 1 < std::size(kUnits)) {
        value /= 1000.0;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    return fmt::format("{:.{}f} {}", value, decimals, kUnits[unit]);
}

std::string DiagnosticReporter::suggestedFileName(std::chrono::system_clock::time_point time) {
    return "Vantorel Diagnostic " + localTimeText(time, "%Y-%m-%d %H.%M") + ".txt";
}

// With a budget of 10, the 20-byte file "alpha, bravo, charlie", one word a line, is read from
// offset 10. That leaves the final "o" of bravo, its newline and charlie, and the result is
// "…charlie". The partial line is dropped even if the cut happens to fall exactly on a line start.
// The ellipsis is added after the cut, so the result can exceed the budget by its three bytes if
// little was dropped.
std::string DiagnosticReporter::tail(const std::filesystem::path& file, int64_t budget) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "(unreadable)";
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const int64_t size = end < 0 ? 0 : static_cast<int64_t>(end);
    // A file no larger than the budget is read from 0 and gets no ellipsis.
    const int64_t start = budget < size ? size - budget : 0;
    std::string bytes(static_cast<size_t>(size - start), '\0');
    size_t got = 0;
    bool failed = ::lseek(fd, start, SEEK_SET) < 0;
    // The length is fixed before reading, so lines appended meanwhile are left out. pread may
    // return less than asked, hence the loop. A return of 0 means the file has become shorter,
    // which is no failure: resize then cuts off the unfilled zero bytes.
    while (!failed && got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, start + static_cast<off_t>(got));
        if (n < 0) failed = true;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (failed) return "(unreadable)";
    bytes.resize(got);
    if (start > 0) {
        // The cut may fall inside a line, even inside a character: start at the next whole line.
        if (const size_t newline = bytes.find('\n'); newline != std::string::npos)
            bytes = "\u2026" + bytes.substr(newline + 1);
    }
    return utf8Text(bytes).value_or("(unreadable)");
}

std::vector<std::string> DiagnosticReporter::environmentLines(const SystemFigures& figures,
                                                              const std::optional<std::string>& projectPath) const {
    std::vector<std::string> lines;
    const auto machine = formatByteCount(figures.physicalMemoryBytes);
    if (figures.processFootprintBytes)
        lines.push_back("Memory: " + formatByteCount(*figures.processFootprintBytes) + " of " + machine);
    else
        lines.push_back("Memory: unknown (machine has " + machine + ")");
    lines.push_back(fmt::format("Displays: {}", figures.screens));

    // The home volume stands in when no project is open or its volume can't be queried. With a
    // disconnected project drive the report therefore shows the home volume's free space next to
    // "Project volume reachable: NO".
    const auto projectFree = projectPath ? freeCapacity(*projectPath) : std::nullopt;
    if (projectFree) {
        lines.push_back("Free disk (project volume): " + formatByteCount(*projectFree));
    } else if (const auto homeFree = freeCapacity(environment_.homePath.empty() ? "/" : environment_.homePath)) {
        lines.push_back("Free disk (home volume): " + formatByteCount(*homeFree));
    }
    if (projectPath) {
        // The error_code overload keeps exists from throwing. A path that can't be checked counts
        // as not reachable.
        std::error_code ignored;
        lines.push_back(std::string("Project volume reachable: ") +
                        (std::filesystem::exists(*projectPath, ignored)
                             ? "yes"
                             : "NO \u2014 moved, renamed, or on a disconnected drive"));
    }
    lines.push_back(fmt::format("Open project windows: {}", openProjectWindowCount ? openProjectWindowCount() : 0));
    return lines;
}

std::string DiagnosticReporter::reportText(const std::optional<std::string>& projectName,
                                           const std::optional<std::string>& projectPath) const {
    const auto folder = environment_.logsFolder ? environment_.logsFolder() : std::nullopt;
    const auto files = LogFileWriter::recentLogFiles(folder, 2);
    std::vector<std::string> tails;
    // The first file in the list gets the larger budget. tails stays parallel to files, which the
    // log sections at the end rely on.
    for (size_t i = 0; i < files.size(); ++i) tails.push_back(tail(files[i], i == 0 ? kNewestTailBudget : kOlderTailBudget));

    // These views point into the strings in tails, so tails must not be changed or destroyed while
    // lines is in use.
    std::vector<std::string_view> lines;
    for (const auto& text : tails) {
        // The condition is <= so that text after the last newline, even if empty, still forms a
        // line. "a" plus a newline gives "a" and then "": at goes from 0 to 2, which equals the
        // size, and then to 3, which ends the loop.
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            lines.push_back(std::string_view(text).substr(at, end - at));
            at = end + 1;
        }
    }
    const auto problems = DiagnosticDigest::problems(lines);
    auto crumbs = environment_.breadcrumbs ? environment_.breadcrumbs() : std::vector<std::string>{};
    for (auto& crumb : crumbs) maskHome(crumb, environment_.homePath);

    const auto figures = environment_.figures ? environment_.figures() : SystemFigures{};
    std::vector<std::string> sections;
    const bool unclean = environment_.previousSessionEndedUncleanly && environment_.previousSessionEndedUncleanly();
    // The header names the open project on one line: a line break in a name would start a line of its own.
    std::string shownName = projectName ? *projectName : "none";
    std::ranges::replace_if(shownName, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    sections.push_back(fmt::format(
        "=== Vantorel Diagnostic Report ===\nGenerated: {}\nApp: Vantorel {} (build {})\nOS: {}\nOpen project: {}\n"
        "Previous session ended cleanly: {}",
        localTimeText(std::chrono::system_clock::now(), "%Y-%m-%d %H:%M:%S"),
        AppUpdateChecker::shortVersion().value_or("unknown"), AppUpdateChecker::buildString().value_or("?"),
        figures.osVersion, shownName,
        unclean ? "NO (crash or force quit)" : "yes"));
    sections.push_back("=== Environment ===\n" + fmt::format("{}", fmt::join(environmentLines(figures, projectPath), "\n")));
    if (folder) {
        const auto note = readWhole(*folder / CrashSentinel::kCrashNoteName);
        // The crash note is optional: a missing, empty or non-UTF-8 note leaves out the whole
        // section, so the report stays valid text.
        if (note && !note->empty() && utf8Text(*note)) sections.push_back("=== Last crash note ===\n" + *note);
    }
    sections.push_back("=== Problems ===\n" + DiagnosticDigest::text(problems));
    sections.push_back(fmt::format("=== Recent actions (last {}) ===\n{}", crumbs.size(),
                                   crumbs.empty() ? std::string("(none recorded)")
                                                  : fmt::format("{}", fmt::join(crumbs, "\n"))));
    if (files.empty()) sections.push_back("=== Logs ===\n(no log files found)");
    for (size_t i = 0; i < files.size(); ++i)
        sections.push_back("=== Log: " + files[i].filename().string() + " (tail) ===\n" + tails[i]);
    // A blank line separates the sections, and the report ends with a single newline.
    return fmt::format("{}\n", fmt::join(sections, "\n\n"));
}

void DiagnosticReporter::save(const std::optional<std::string>& projectName,
                              const std::optional<std::string>& projectPath) {
    // Has to come before reportText, which reads the log from disk: events still held by the
    // writer would be missing from the tails.
    if (environment_.flushLog) environment_.flushLog();
    // Gathered before the panel opens, so the report shows the state at the time of the request,
    // however long the user takes to choose. Cancelling discards it.
    const std::string text = reportText(projectName, projectPath);
    const QString suggested = QString::fromStdString(suggestedFileName(std::chrono::system_clock::now()));
    const QString chosen = QFileDialog::getSaveFileName(nullptr, AppLanguage::string("Save Diagnostic Report"),
                                                        QDir(FilePanels::proposedFolder()).filePath(suggested));
    if (chosen.isEmpty()) return;
    saveTo(std::filesystem::path(chosen.toStdString()), text);
}

bool DiagnosticReporter::saveTo(const std::filesystem::path& location, const std::string& text) {
    const std::error_code error = writeFileReplacing(location, text);
    if (!error) {
        DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, "diagnostic report saved");
        return true;
    }
    // A failure leaves two error entries, one with the system's reason and one with the message
    // the user saw, so a later report can link the two.
    const auto toast = ToastText::key(kSaveFailedToast);
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                       "Failed to save diagnostic report: " + logSafeDescription(error));
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, toast.logText());
    postGlobalToast(toast, DiagnosticSeverity::error);
    return false;
}

} // namespace vantorel
