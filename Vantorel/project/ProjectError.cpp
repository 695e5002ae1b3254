/*
 * Turns a failure kind and its optional payload into text for the user. The constructor hands a
 * message key and its arguments to LocalizedFailure, and message() later words the same key in the
 * locale asked for. Both go through keyOf, so the stored key and the displayed text can't drift
 * apart.
 */
#include "project/ProjectError.h"

#include "records/Localized.h"

namespace vantorel {

namespace {

std::string_view keyOf(ProjectError::Kind kind) {
    using Kind = ProjectError::Kind;
    switch (kind) {
    case Kind::videoImportFailed: return "Video import failed: %@";
    case Kind::databaseError: return "Database error: %@";
    case Kind::notOneGame: return "%@";
    case Kind::projectAlreadyExists: return "A project with this name already exists";
    case Kind::projectNotFound: return "Project file not found";
    case Kind::invalidProjectBundle: return "Invalid or corrupted project bundle";
    case Kind::openInWindow: return "This project is still open in a window. Close it first, then remove it.";
    case Kind::projectsOpenElsewhere:
        return "Other windows still have projects open. Close them first, then clear all data.";
    case Kind::registryNotWritten:
        return "The project list couldn't be saved, so nothing was removed. Check there is room on this Mac, then "
               "try again.";
    case Kind::notAProjectBundle:
        return "That folder isn't this analysis's bundle, so it was left on disk.";
    case Kind::analysisClosed:
        return "The analysis was closed before the videos were added, so none were added.";
    }
    return "";
}

// A kind whose key contains %@ must be listed here, or its payload won't reach the stored
// arguments.
std::vector<std::string> argumentsOf(ProjectError::Kind kind, const std::string& payload) {
    using Kind = ProjectError::Kind;
    if (kind == Kind::videoImportFailed || kind == Kind::databaseError || kind == Kind::notOneGame) return {payload};
    return {};
}

} // namespace

// The base class is initialised before payload_, so argumentsOf copies the payload before it is
// moved away.
ProjectError::ProjectError(Kind kind, std::string payload)
    : LocalizedFailure(std::string(keyOf(kind)), argumentsOf(kind, payload)), kind_(kind),
      payload_(std::move(payload)) {}

// For videoImportFailed with payload "disk full", the key "Video import failed: %@" gives "Video
// import failed: disk full" where the key is left untranslated.
std::string ProjectError::message(std::string_view locale) const {
    if (kind_ == Kind::notOneGame) return payload_;
    // A refused database file gives a sentence that has its own translations; SQLite's texts stay as they are.
    if (kind_ == Kind::databaseError)
        return Localized::formatted(keyOf(kind_), locale, {Localized::string(payload_, locale)});
    return Localized::formatted(keyOf(kind_), locale, arguments());
}

} // namespace vantorel
