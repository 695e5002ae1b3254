/*
 * Builds diagnostic events, turns them into log text and passes them to the application's hooks. A
 * report takes the caller's source location, shortens its path and function signature, and hands
 * the finished event to the sink. The severity and subsystem functions translate between enum
 * values, stored raw forms and display words. The log-safe helpers reduce paths and errors to a
 * form without file names or message text.
 */
#include "support/DiagnosticEvent.h"

#include <array>
#include <cctype>
#include <typeinfo>

#include <fmt/format.h>

namespace vantorel {

namespace {

// Indexed by the enum's numeric value, so the order must match DiagnosticSubsystem exactly. A new
// subsystem needs its entry at the same position and a larger array size.
constexpr std::array<std::string_view, 18> kSubsystemRaw = {
    "database", "project", "video", "playback", "export", "importing", "annotation", "playlist", "moments",
    "roster", "blueprint", "playDiagram", "liveCapture", "network", "window", "navigation", "app", "crash"};

// "VantorelCore/database/DatabaseManager.cpp" -> "VantorelCore/DatabaseManager.cpp": module and file.
std::string moduleAndFile(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const std::string_view fileName = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The slashes around the marker keep "Vantorel" from matching inside "VantorelCore". The core
    // name is tried first, so it wins when a path contains both folders. The marker without its
    // first slash covers relative paths that begin with the module.
    for (std::string_view module : {"VantorelCore", "Vantorel"}) {
        const std::string marker = "/" + std::string(module) + "/";
        if (path.find(marker) != std::string_view::npos || path.starts_with(marker.substr(1)))
            return fmt::format("{}/{}", module, fileName);
    }
    return std::string(fileName);
}

// "void vantorel::CrashSentinel::installAtLaunch()" -> "installAtLaunch()": the name a reader
// looks for, without return type, scopes or parameter types.
std::string shortFunctionName(std::string_view signature) {
    // The parameters are cut off before the search for "::", since a parameter type such as
    // std::string would otherwise supply the last scope. The space search then drops the return
    // type of a function without scope: "int main()" gives "main()".
    const auto open = signature.find('(');
    std::string_view name = signature.substr(0, open);
    if (const auto scope = name.rfind("::"); scope != std::string_view::npos) name.remove_prefix(scope + 2);
    if (const auto space = name.rfind(' '); space != std::string_view::npos) name.remove_prefix(space + 1);
    // With nothing left before the parenthesis, the full signature is more useful than a bare
    // "()".
    if (name.empty()) return std::string(signature);
    return std::string(name) + "()";
}

} // namespace

std::optional<DiagnosticSeverity> diagnosticSeverityFromRaw(int raw) {
    // The bounds repeat the first and last enum values and must move with them, or a new severity
    // would be rejected here.
    if (raw < 0 || raw > 5) return std::nullopt;
    return static_cast<DiagnosticSeverity>(raw);
}

std::string_view label(DiagnosticSeverity severity) {
    switch (severity) {
    case DiagnosticSeverity::debug: return "DEBUG";
    case DiagnosticSeverity::info: return "INFO";
    case DiagnosticSeverity::success: return "OK";
    case DiagnosticSeverity::warning: return "WARN";
    case DiagnosticSeverity::error: return "ERROR";
    case DiagnosticSeverity::critical: return "CRIT";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "INFO";
}

std::string_view symbolName(DiagnosticSeverity severity) {
    switch (severity) {
    case DiagnosticSeverity::debug:
    case DiagnosticSeverity::info: return "info.circle.fill";
    case DiagnosticSeverity::success: return "checkmark.circle.fill";
    case DiagnosticSeverity::warning: return "exclamationmark.triangle.fill";
    case DiagnosticSeverity::error: return "exclamationmark.octagon.fill";
    case DiagnosticSeverity::critical: return "xmark.octagon.fill";
    }
    return "info.circle.fill";
}

std::string_view toString(DiagnosticSubsystem subsystem) { return kSubsystemRaw[static_cast<size_t>(subsystem)]; }

// Exact, case-sensitive match on the raw value: "export" gives exporting, while "exporting" gives
// nothing.
std::optional<DiagnosticSubsystem> diagnosticSubsystemFromString(std::string_view raw) {
    for (size_t i = 0; i < kSubsystemRaw.size(); ++i)
        if (kSubsystemRaw[i] == raw) return static_cast<DiagnosticSubsystem>(i);
    return std::nullopt;
}

// The listed cases are those where capitalising the raw value would not give the wanted tag:
// "importing" would become "Importing". The rest take the default path, so "export" becomes
// "Export".
std::string displayName(DiagnosticSubsystem subsystem) {
    switch (subsystem) {
    case DiagnosticSubsystem::importing: return "Import";
    case DiagnosticSubsystem::playDiagram: return "PlayDiagram";
    case DiagnosticSubsystem::liveCapture: return "LiveCapture";
    case DiagnosticSubsystem::navigation: return "Nav";
    default: {
        std::string name(toString(subsystem));
        // toupper is undefined for negative values other than EOF, hence the cast through unsigned
        // char.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return name;
    }
    }
}

DiagnosticEvent DiagnosticEvent::make(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                                      std::optional<std::string> hint, std::source_location where) {
    // The values follow the declaration order of the struct's fields; reordering those fields
    // breaks this.
    return DiagnosticEvent{severity,
                           subsystem,
                           std::move(message),
                           std::move(hint),
                           moduleAndFile(where.file_name()),
                           shortFunctionName(where.function_name()),
                           static_cast<int64_t>(where.line())};
}

std::string DiagnosticEvent::location() const {
    std::string_view last = file;
    std::string_view rest = file;
    std::string_view found;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto part = rest.substr(0, slash);
        if (!part.empty()) found = part;
        // Without this exit, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (!found.empty()) last = found;
    return fmt::format("{}:{} {}", last, line, function);
}

std::string DiagnosticEvent::text() const {
    std::string out = location() + " \u2014 " + message;
    if (hint) out += "  \u2192 try: " + *hint;
    return out;
}

std::function<void(const DiagnosticEvent&)> CoreDiagnostics::sink = [](const DiagnosticEvent&) {};
std::function<void(const std::string&)> CoreDiagnostics::notice = [](const std::string&) {};

void CoreDiagnostics::report(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                             std::optional<std::string> hint, std::source_location where) {
    // Calling an empty std::function throws, so a cleared sink drops the event instead. The
    // location is passed on explicitly; the default argument would name this line rather than the
    // caller's.
    if (sink) sink(DiagnosticEvent::make(severity, subsystem, std::move(message), std::move(hint), where));
}

void CoreDiagnostics::database(DiagnosticSeverity severity, std::string message, std::optional<std::string> hint,
                               std::source_location where) {
    report(severity, DiagnosticSubsystem::database, std::move(message), std::move(hint), where);
}

std::string logSafeName(const std::filesystem::path& path) {
    const auto extension = path.filename().extension().string();
    // No extension, or a lone dot as in "name.", says nothing about the type. A name such as
    // ".hidden" also counts as having no extension.
    if (extension.size() <= 1) return "<file>";
    return "<" + extension + " file>";
}

std::string logSafeName(std::string_view path) { return logSafeName(std::filesystem::path(path)); }

// Uses the category and number rather than message().
std::string logSafeDescription(const std::error_code& error) {
    return fmt::format("{} {}", error.category().name(), error.value());
}

std::string logSafeDescription(const std::exception& error) {
    // Also catches std::filesystem::filesystem_error, which derives from system_error and whose
    // what() may contain paths. Other exceptions are named by their dynamic type, with 0 in place
    // of a code.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) return logSafeDescription(system->code());
    return fmt::format("{} 0", typeid(error).name());
}

} // namespace vantorel
