#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// One block of release notes: a paragraph, or an optional heading over a bulleted list.
struct ReleaseNoteBlock {
    std::optional<std::string> heading;
    std::vector<std::string> items;
    std::optional<std::string> paragraph;
    bool operator==(const ReleaseNoteBlock&) const = default;
};
void from_json(const nlohmann::json& j, ReleaseNoteBlock& block);

// The published notes of one version, by language code ("en", "fr" …).
struct PublishedReleaseNotes {
    std::string version;
    std::map<std::string, std::vector<ReleaseNoteBlock>> notes;
    bool operator==(const PublishedReleaseNotes&) const = default;
};
void from_json(const nlohmann::json& j, PublishedReleaseNotes& notes);

// Notes of a version that the maker has not published yet (the service answered 404).
class ReleaseNotesNotPublishedYet : public std::runtime_error {
public:
    ReleaseNotesNotPublishedYet() : std::runtime_error("release notes not published yet") {}
};

struct ReleaseNotesAPI {
    // "v1/downloads/macos/releases/<version>/notes" under the service base; the platform segment
    // is what the service speaks.
    static std::string notesPath(const std::string& version);

    // Blocking: call from a worker thread. Throws ReleaseNotesNotPublishedYet for 404,
    // ServiceAPIError for other failed answers, HttpTransportError without an answer, and
    // nlohmann::json::exception when the body is not the notes record.
    static PublishedReleaseNotes fetch(const std::string& version, std::chrono::milliseconds timeout,
                                       const std::string& apiBase);
};

} // namespace vantorel
