#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/Moment.h"
#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

// One clip of a side-by-side compare: what its side shows and which stretch of which video it
// plays. Times are whole milliseconds within the video the clip plays from.
struct CompareSource {
    // A moment's numbered label ("Shot 3") in its colour.
    struct Badge {
        std::string text;
        std::string colorHex;
        bool operator==(const Badge&) const = default;
    };

    // A clip of a playbook: an extracted file that starts at the clip's own start.
    struct PlaybookClip {
        std::optional<std::string> id;
        std::string gameId;
        std::optional<std::string> gameName;
        int64_t startTimeMs = 0;
        int64_t endTimeMs = 0;
        std::string title;
        std::optional<int64_t> trimStartMs, trimEndMs; // game time
        std::optional<std::string> momentCategory, momentColorHex;
        std::optional<int64_t> momentNumber;
    };

    std::string id;
    std::string title;  // empty when the badge already names it
    std::string detail; // start and length, or length only
    std::optional<Badge> badge;
    std::string gameId;
    std::optional<std::string> gameName;
    int64_t startMs = 0;
    int64_t endMs = 0;
    int angle = 0;
    std::optional<std::string> fileURL; // file footage only: the video's path

    bool operator==(const CompareSource&) const = default;

    using Numbers = std::unordered_map<std::string, int>;
    // Where a playbook clip's extracted file is; none when it can't be found.
    using ClipMedia = std::function<std::optional<std::string>(const PlaybookClip&)>;

    // Each builder gives two sources, each longer than 50 ms, or none.
    static std::optional<std::vector<CompareSource>> sources(const std::vector<Moment>& moments, const std::string& gameId,
                                                             const std::optional<std::string>& gameName,
                                                             const Numbers& numbers, int angle);
    static std::optional<std::vector<CompareSource>> sources(const std::vector<PlaylistClipWithMetadata>& rows,
                                                             const std::unordered_map<std::string, std::string>& gameNames,
                                                             const Numbers& numbers, int angle);
    static std::optional<std::vector<CompareSource>> sources(const std::vector<PlaybookClip>& clips, const ClipMedia& media);
    static std::optional<CompareSource> source(const PlaybookClip& clip, const ClipMedia& media);
};

// Whole seconds as "m:ss"; "0:00" when negative or not finite.
std::string compareLengthText(double seconds);

} // namespace vantorel
