#include "diagnostics/CrashSentinel.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <system_error>
#include <typeinfo>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "log/DiagnosticLog.h"
#include "log/LogFileWriter.h"

namespace vantorel {

namespace {

constexpr int kFatalSignals[] = {SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGILL};
constexpr size_t kAlternateStackBytes = 256 * 1024;

// Process-wide, written once at install before any handler exists; read by the handlers.
int gCrashNoteFd = -1;
std::string* gCrashNotePath = nullptr;
// Whether this run has left its note: a later signal (the abort after an uncaught exception)
// keeps it. A signal also keeps a note left by an earlier run; an uncaught exception replaces it.
enum NoteState : int { kNoNote, kWritingNote, kNoteWritten };
std::atomic<int> gNoteState{kNoNote};
static_assert(std::atomic<int>::is_always_lock_free);
// How long a thread that faults while another writes the note waits for it: that thread's
// re-raise ends the process, and ending it sooner would cut the note short.
constexpr int kWaitForNoteSteps = 300;
constexpr long kWaitForNoteStepNanoseconds = 10'000'000;

void writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0) return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

// Only async-signal-safe calls from here on: no allocation, no locks, no stdio.
void onFatalSignal(int signalNumber) {
    const int fd = gCrashNoteFd;
    int state = kNoNote;
    if (fd >= 0 && gNoteState.compare_exchange_strong(state, kWritingNote)) {
        char line[32] = "Fatal signal ";
        size_t length = std::strlen(line);
        char digits[12];
        int count = 0;
        for (unsigned value = static_cast<unsigned>(signalNumber); count == 0 || value > 0; value /= 10)
            digits[count++] = static_cast<char>('0' + value % 10);
        while (count > 0) line[length++] = digits[--count];
        line[length++] = '\n';
        // The first crash's note stays until a clean shutdown clears it, even across runs.
        struct stat status {};
        const bool holdsNote = ::fstat(fd, &status) == 0 && status.st_size > 0;
        if (!holdsNote && ::lseek(fd, 0, SEEK_SET) == 0) {
            writeAll(fd, line, length);
            void* frames[CrashSentinel::kSignalStackFrames];
            const int depth = ::backtrace(frames, CrashSentinel::kSignalStackFrames);
            ::backtrace_symbols_fd(frames, depth, fd);
            ::fsync(fd);
        }
        gNoteState = kNoteWritten;
    } else if (state == kWritingNote) {
        const timespec step{0, kWaitForNoteStepNanoseconds};
        for (int i = 0; i < kWaitForNoteSteps && gNoteState.load() == kWritingNote; ++i) ::nanosleep(&step, nullptr);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    ::raise(signalNumber);
}

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? readable.get() : name;
}

std::vector<std::string> currentStack() {
    void* frames[64];
    const int depth = ::backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, depth), &std::free);
    std::vector<std::string> lines;
    for (int i = 0; symbols && i < depth; ++i) lines.emplace_back(symbols.get()[i]);
    return lines;
}

[[noreturn]] void onTerminate() {
    if (const auto exception = std::current_exception(); exception && gCrashNotePath) {
        const auto* type = abi::__cxa_current_exception_type();
        std::string name = type ? demangled(type->name()) : "unknown";
        std::optional<std::string> reason;
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
        }
        const auto note =
            CrashSentinel::exceptionNote(std::chrono::system_clock::now(), name, reason, currentStack());
        // The same file, truncated and rewritten in place, so the abort's signal handler sees it.
        const int fd = ::open(gCrashNotePath->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeAll(fd, note.data(), note.size());
            ::fsync(fd);
            ::close(fd);
            gNoteState = kNoteWritten;
        }
    }
    std::abort();
}

void installAlternateSignalStack() {
    // Leaked on purpose: the handler may run on it until the process ends.
    static auto* memory = new char[kAlternateStackBytes];
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    ::sigaltstack(&stack, nullptr);
}

void installSignalHandlers() {
    void* primer[1];
    ::backtrace(primer, 1); // loads the unwinder now, never inside the handler
    installAlternateSignalStack();
    for (int signalNumber : kFatalSignals) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace

CrashSentinel& CrashSentinel::shared() {
    static auto* sentinel = new CrashSentinel(Environment{
        &LogFileWriter::defaultLogsFolder, [](const DiagnosticEvent& event) { DiagnosticLog::log(event); },
        [] { LogFileWriter::shared().flush(); }});
    return *sentinel;
}

CrashSentinel::CrashSentinel(Environment environment) : environment_(std::move(environment)) {}

std::string CrashSentinel::exceptionNote(std::chrono::system_clock::time_point time, const std::string& name,
                                         const std::optional<std::string>& reason,
                                         const std::vector<std::string>& stack) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::string note = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +0000\nUncaught exception: {}\nReason: {}\n",
                                   utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                                   utc.tm_sec, name, reason.value_or("unknown"));
    const size_t kept = std::min<size_t>(stack.size(), kExceptionStackLines);
    for (size_t i = 0; i < kept; ++i) {
        if (i > 0) note += '\n';
        note += stack[i];
    }
    return note;
}

void CrashSentinel::installAtLaunch() {
    const auto folder = environment_.logsFolder ? environment_.logsFolder() : std::nullopt;
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);

    const auto marker = *folder / kMarkerName;
    if (std::filesystem::exists(marker, ignored)) {
        previousSessionEndedUncleanly_ = true;
        environment_.log(DiagnosticEvent::make(DiagnosticSeverity::error, DiagnosticSubsystem::crash,
                                               "Previous session ended uncleanly (crash or force quit)"));
    }
    std::ofstream(marker, std::ios::binary | std::ios::trunc) << "running\n";

    if (!gCrashNotePath) gCrashNotePath = new std::string((*folder / kCrashNoteName).string());
    std::set_terminate(onTerminate);

    // Not truncated: the note of the previous run stays readable until this run crashes.
    const int fd = ::open(gCrashNotePath->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    gCrashNoteFd = fd;
    installSignalHandlers();
}

void CrashSentinel::markCleanShutdown() {
    environment_.log(
        DiagnosticEvent::make(DiagnosticSeverity::info, DiagnosticSubsystem::app, "app terminating cleanly"));
    if (environment_.flushLog) environment_.flushLog();
    const auto folder = environment_.logsFolder ? environment_.logsFolder() : std::nullopt;
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::remove(*folder / kMarkerName, ignored);
    std::filesystem::remove(*folder / kCrashNoteName, ignored);
}

} // namespace vantorel
