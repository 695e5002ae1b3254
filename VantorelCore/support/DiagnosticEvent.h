#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <system_error>

namespace vantorel {

enum class DiagnosticSeverity : int { debug = 0, info = 1, success = 2, warning = 3, error = 4, critical = 5 };

std::optional<DiagnosticSeverity> diagnosticSeverityFromRaw(int raw);
// "DEBUG", "INFO", "OK", "WARN", "ERROR", "CRIT": the level as written in the log.
std::string_view label(DiagnosticSeverity severity);
std::string_view symbolName(DiagnosticSeverity severity);

enum class DiagnosticSubsystem {
    database, project, video, playback, exporting, importing, annotation, playlist, moments, roster,
    blueprint, playDiagram, liveCapture, network, window, navigation, app, crash
};

std::string_view toString(DiagnosticSubsystem subsystem); // the raw value ("export" for exporting)
std::optional<DiagnosticSubsystem> diagnosticSubsystemFromString(std::string_view raw);
std::string displayName(DiagnosticSubsystem subsystem); // the tag of log lines ("Import", "Nav" …)

// Everything the system reports about itself, with the source location where it happened.
struct DiagnosticEvent {
    DiagnosticSeverity severity = DiagnosticSeverity::info;
    DiagnosticSubsystem subsystem = DiagnosticSubsystem::app;
    std::string message; // English
    std::optional<std::string> hint;
    std::string file;     // "Module/File.cpp"
    std::string function;
    int64_t line = 0;

    static DiagnosticEvent make(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                                std::optional<std::string> hint = std::nullopt,
                                std::source_location where = std::source_location::current());

    // "File.cpp:12 function"
    std::string location() const;
    // "<location> — <message>" and "  → try: <hint>" when there is a hint.
    std::string text() const;
};

// The core library's two hooks into the application's log and toasts. Both do nothing until
// the application installs its own at start-up; written once then, only read afterwards.
struct CoreDiagnostics {
    static std::function<void(const DiagnosticEvent&)> sink;
    static std::function<void(const std::string&)> notice;

    static void report(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                       std::optional<std::string> hint = std::nullopt,
                       std::source_location where = std::source_location::current());
    static void database(DiagnosticSeverity severity, std::string message,
                         std::optional<std::string> hint = std::nullopt,
                         std::source_location where = std::source_location::current());
};

// The only forms in which file locations and failures appear in log messages.
std::string logSafeName(const std::filesystem::path& path); // "<.mp4 file>", "<file>"
std::string logSafeName(std::string_view path);
std::string logSafeDescription(const std::error_code& error); // "<category> <code>"
std::string logSafeDescription(const std::exception& error);

} // namespace vantorel
