#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engines/annotation/AnnotationManager.h"

namespace vantorel {

class Annotation;

// Drawings that analyses kept under "playbook_0" in game time, before playlists carried their own
// drawings: found in the project databases and matched to the one clip that covers each.
namespace PlaybookAnnotationCarryOver {

// One clip of the selected playlist as the search sees it; trims play no part.
struct ClipSpan {
    int64_t index = 0;
    std::string gameId;
    int64_t startMs = 0;
    int64_t endMs = 0;
    bool operator==(const ClipSpan&) const = default;
};

// One row of a project's `annotations` table.
struct LegacyRow {
    std::optional<std::string> id;
    std::optional<std::string> videoId;
    std::optional<std::string> type;
    std::optional<std::string> data;
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::optional<std::string> color;
    double strokeWidth = 0;
    double opacity = 0;
    bool isVisible = false;
    bool isLocked = false;

    // The annotation manager's row form, still keyed "playbook_0" and timed in game time.
    AnnotationRow row() const;
};

struct Found {
    int64_t clipIndex = 0;
    LegacyRow row;
};

struct SearchResult {
    std::vector<Found> found;
    // Every database read, or the ones read hold every wanted game.
    bool complete = true;
};

struct Unreadable {};
struct NoGames {};
struct ProjectDrawings {
    std::set<std::string> games;
    std::vector<LegacyRow> rows;
};
using ProjectOutcome = std::variant<Unreadable, NoGames, ProjectDrawings>;

// Off the main thread: read-only connections of its own.
SearchResult search(const std::vector<std::filesystem::path>& databases, const std::vector<ClipSpan>& spans);
ProjectOutcome readProject(const std::filesystem::path& database);
// The one span of those games covering the time (start included, end excluded); none for zero or several.
std::optional<ClipSpan> uniqueClip(int64_t atMs, const std::set<std::string>& games, const std::vector<ClipSpan>& spans);
// Keys a decoded drawing to the item and moves its times onto the clip's own time line.
void rekey(Annotation& drawing, const std::string& itemId, int64_t clipStartMs);

} // namespace PlaybookAnnotationCarryOver

} // namespace vantorel
