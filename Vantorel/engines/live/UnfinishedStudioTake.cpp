/*
 * Keeps a small JSON note in a session's folder for as long as its take is unsaved. Writing the
 * note marks the take as unfinished, deleting it clears the mark, and a scan of the sessions
 * folder turns the remaining notes back into takes. The note's presence is the only mark, and its
 * modification time gives the order of the scan's result.
 */
#include "engines/live/UnfinishedStudioTake.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "log/DiagnosticLog.h"
#include "support/AtomicFile.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

void logUnfinishedTake(DiagnosticSeverity severity, std::string message,
                       std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::liveCapture, std::move(message), std::nullopt, where);
}

// A missing file or broken JSON does not throw here: parsing yields a discarded value, which is
// not an object, so the result is none. Only the game id and bundle are required; other fields
// fall back to their defaults when absent.
std::optional<UnfinishedStudioTake> readUnfinishedTake(const fs::path& sessionDir) {
    std::ifstream in(sessionDir / UnfinishedStudioTake::kFileName);
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object() || !json.contains("gameId") || !json.contains("bundle")) return std::nullopt;
    // Catches fields of the wrong type, such as a number for "gameId", so one bad note cannot stop
    // the scan.
    try {
        UnfinishedStudioTake take;
        take.sessionDir = sessionDir;
        take.gameId = json.at("gameId").get<std::string>();
        take.bundle = fs::path(json.at("bundle").get<std::string>());
        if (json.contains("video") && json["video"].is_string()) take.video = fs::path(json["video"].get<std::string>());
        if (json.contains("blueprint") && json["blueprint"].is_object()) take.blueprint = json["blueprint"].get<Blueprint>();
        // An unknown quality name falls back to medium rather than rejecting the take.
        if (json.contains("quality") && json["quality"].is_string())
            take.quality = captureQualityFromString(json["quality"].get<std::string>()).value_or(CaptureQuality::medium);
        take.videoIsInFolder = json.value("videoIsInFolder", false);
        return take;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

bool UnfinishedStudioTake::remember() const {
    // Absent optionals are stored as null, which the reader's type checks turn back into empty
    // ones.
    nlohmann::json json = {{"gameId", gameId},
                           {"bundle", bundle.string()},
                           {"video", video ? nlohmann::json(video->string()) : nlohmann::json(nullptr)},
                           {"quality", std::string(toString(quality))},
                           {"videoIsInFolder", videoIsInFolder}};
    json["blueprint"] = blueprint ? nlohmann::json(*blueprint) : nlohmann::json(nullptr);
    if (const auto error = writeFileReplacing(sessionDir / kFileName, json.dump(2))) {
        logUnfinishedTake(DiagnosticSeverity::error, "The unfinished take could not be noted: " + logSafeDescription(error));
        return false;
    }
    return true;
}

void UnfinishedStudioTake::forget(const fs::path& sessionDir) {
    std::error_code ignored;
    // Removing a note that is not there is no error, so this may be called twice.
    fs::remove(sessionDir / kFileName, ignored);
}

bool UnfinishedStudioTake::isUnfinished(const fs::path& sessionDir) {
    std::error_code ignored;
    return fs::exists(sessionDir / kFileName, ignored);
}

std::vector<UnfinishedStudioTake> UnfinishedStudioTake::find(const fs::path& root) {
    std::vector<std::pair<fs::file_time_type, UnfinishedStudioTake>> found;
    std::error_code error;
    // A root that is missing or unreadable gives an empty list. An error midway ends the scan but
    // keeps what was found so far.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // A note without a session database beside it is passed over silently, as the take's
        // moments would have no source.
        if (!it->is_directory(ignored) || !isUnfinished(it->path()) || !fs::exists(it->path() / "session.db", ignored))
            continue;
        auto take = readUnfinishedTake(it->path());
        if (!take) {
            logUnfinishedTake(DiagnosticSeverity::error, "An unfinished take could not be read");
            continue;
        }
        // If the time cannot be read, the call returns the smallest file time, which sorts that
        // take first.
        found.emplace_back(fs::last_write_time(it->path() / kFileName, ignored), std::move(*take));
    }
    // Sorts by time alone, so takes need no ordering of their own; equal times keep the order of
    // the scan.
    std::ranges::stable_sort(found, {}, &decltype(found)::value_type::first);
    std::vector<UnfinishedStudioTake> takes;
    for (auto& [when, take] : found) takes.push_back(std::move(take));
    return takes;
}

} // namespace vantorel
