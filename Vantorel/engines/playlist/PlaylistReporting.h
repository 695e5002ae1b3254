#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "log/DiagnosticLog.h"
#include "project/ProjectBundle.h"
#include "ui/GlobalToast.h"

// The playlist manager's shared reporting and bundle-file helpers (one definition for all its files).
namespace vantorel::playlistreport {

inline void logError(DiagnosticSubsystem subsystem, std::string text) {
    DiagnosticLog::log(DiagnosticSeverity::error, subsystem, std::move(text));
}

// How a database failure reads in a log line: its kind's name and number.
inline std::string rendered(const DatabaseError& error) {
    return "DatabaseError " + std::to_string(static_cast<int>(error.kind));
}

// The toast, its English text logged first under the application's area.
inline void toastLogged(const ToastText& text, DiagnosticSeverity severity = DiagnosticSeverity::error) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, text.logText());
    postGlobalToast(text, severity);
}

inline void toast(const ToastText& text, DiagnosticSeverity severity = DiagnosticSeverity::error) {
    postGlobalToast(text, severity);
}

// A playlist's own folder of extracted footage: "embedded_clips/<id>/" for an id that is one plain
// path component, none otherwise.
inline std::optional<std::filesystem::path> embeddedFolderOf(const std::string& playlistId,
                                                             const ProjectBundle& bundle) {
    if (playlistId.empty() || playlistId == "." || playlistId == ".." ||
        playlistId.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    return bundle.bundlePath / "embedded_clips" / playlistId;
}

// The file a stored entry path names inside the bundle: a relative path under "embedded_clips/" or
// "media/" with no ".." component; none for anything else (absolute paths included).
inline std::optional<std::filesystem::path> confinedEntryFile(const std::string& stored, const ProjectBundle& bundle) {
    const std::filesystem::path relative(stored);
    if (stored.empty() || relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    int parts = 0;
    std::string first;
    for (const auto& part : relative) {
        if (part == ".." || part == "." || part.empty()) return std::nullopt;
        if (parts++ == 0) first = part.string();
    }
    if (parts < 2 || (first != "embedded_clips" && first != "media")) return std::nullopt;
    return bundle.bundlePath / relative;
}

inline void removeConfinedFile(const std::optional<std::string>& stored, const std::optional<ProjectBundle>& bundle) {
    if (!stored || !bundle) return;
    if (const auto file = confinedEntryFile(*stored, *bundle)) {
        std::error_code ec;
        std::filesystem::remove(*file, ec);
    }
}

} // namespace vantorel::playlistreport
