#pragma once

#include <cstdint>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/AnalysisColumns.h"
#include "import/MomentPlacement.h"

namespace vantorel {

struct AnalysisLayerValue {
    std::string group;
    std::string value;
    auto operator<=>(const AnalysisLayerValue&) const = default;
};

// The longest a game's footage may run: times before 0 or past this mark are no moment of a game.
inline constexpr int64_t kLongestGameMs = 24ll * 60 * 60 * 1000;

struct ParsedEvent {
    std::string category;
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::optional<std::string> notes;
    std::optional<std::string> player; // one name or several separated by commas
    std::optional<std::string> team;
    std::vector<AnalysisLayerValue> layers;
    bool operator==(const ParsedEvent&) const = default;

    // The trimmed value of the first layer of `group` (case-insensitive) that is not blank.
    std::optional<std::string> layerValue(std::string_view group) const;
    // Whether start and end lie from 0 to kLongestGameMs.
    bool fitsAGame() const { return startMs >= 0 && endMs >= 0 && startMs <= kLongestGameMs && endMs <= kLongestGameMs; }
};

// How a Synergy export's moments are named.
enum class MomentNaming { title, playType };
std::string toString(MomentNaming naming);
// "Title" / "Play Type": the layer group that gives the name.
std::string columnName(MomentNaming naming);

struct AnalysisImportResult {
    std::vector<ParsedEvent> events;
    std::vector<std::string> headers;
    ColumnMapping mapping;
    std::string sourceFormat;
    std::vector<std::string> uniqueCategories;
    std::vector<AnalysisLayerValue> uniqueLayerTypes;
    std::set<std::string> proseCategories;
    // The colours the file itself gives its categories (six hex digits), as SportsCode rows do.
    std::map<std::string, std::string> fileColors;
    // Data rows (counted from 1, the header row not counted) left out because a time lies outside
    // what a game can hold.
    std::vector<int64_t> rowsOutsideAGame;

    std::vector<MomentNaming> namingChoices() const;
    AnalysisImportResult named(MomentNaming naming) const;

    static std::vector<std::string> playerNames(const std::optional<std::string>& cell);
    struct RosterNames {
        std::set<std::string> teams;
        std::set<std::string> players;
    };
    RosterNames rosterNames() const;
};

// The ways an analysis import fails. Equal when case and payload are equal.
struct AnalysisImportError {
    enum class Kind {
        unsupportedFormat, parsingFailed, noRequiredColumns, videoImportFailed, perClipNeedsEmptyGame,
        perClipNoDestination, perClipCountMismatch, perClipCopyFailed, perClipUnreadableMedia, writeFailed,
        momentsBeyondFootage, needsSyncPoint, fileNotFound, noEventsFound, alreadyImported, noDestinationGame,
        unknownEncoding
    };
    Kind kind = Kind::noEventsFound;
    std::string text;               // unsupportedFormat, parsingFailed, videoImportFailed
    std::vector<std::string> names; // noRequiredColumns (found), perClipCopyFailed (failed), perClipUnreadableMedia
    int64_t first = 0;              // clips / rows / failed / momentsSpanMs
    int64_t second = 0;             // existingVideos / clips / total / footageMs
    SyncPointQuestion question;     // needsSyncPoint
    bool operator==(const AnalysisImportError&) const = default;

    static AnalysisImportError of(Kind kind);
    static AnalysisImportError withText(Kind kind, std::string text);
    static AnalysisImportError noRequiredColumns(std::vector<std::string> found);
    static AnalysisImportError perClipNeedsEmptyGame(int64_t clips, int64_t existingVideos);
    static AnalysisImportError perClipNoDestination(int64_t clips);
    static AnalysisImportError perClipCountMismatch(int64_t rows, int64_t clips);
    static AnalysisImportError perClipCopyFailed(std::vector<std::string> failed, int64_t total);
    static AnalysisImportError perClipUnreadableMedia(std::vector<std::string> names);
    static AnalysisImportError writeFailed(int64_t failed, int64_t total);
    static AnalysisImportError momentsBeyondFootage(int64_t momentsSpanMs, int64_t footageMs);
    static AnalysisImportError needsSyncPoint(SyncPointQuestion question);

    std::string message(std::string_view locale) const;
};

struct AnalysisImportSummary {
    int64_t momentsCreated = 0;
    int64_t categoriesCreated = 0;
    int64_t layersCreated = 0;
    int64_t notesCreated = 0;
    int64_t videosImported = 0;
    bool perClip = false;
    std::optional<std::string> blueprintId;
    std::optional<int64_t> shiftedByMs;
    std::vector<int64_t> rowsOutsideAGame; // named in the report
    bool operator==(const AnalysisImportSummary&) const = default;

    std::string report(std::string_view locale) const;
};

// A video file the commit copied into the bundle, waiting for its row.
struct PendingVideo {
    std::string relativePath;
    std::string cameraAngle;
    int64_t durationMs = 0;
    double frameRate = 0;
    int width = 0;
    int height = 0;
    std::optional<int64_t> sequenceOrder;
    bool operator==(const PendingVideo&) const = default;
};

struct AnalysisRosterPolicy {
    bool link = false;
    bool create = false;
    static AnalysisRosterPolicy make(bool link, bool create) { return {link, link && create}; }
    static AnalysisRosterPolicy matchOnly() { return {true, false}; }
    static AnalysisRosterPolicy createMissing() { return {true, true}; }
    static AnalysisRosterPolicy ignore() { return {false, false}; }
    bool operator==(const AnalysisRosterPolicy&) const = default;
};

// The ten colours imported categories and layer buttons take in turn.
const std::vector<std::string>& importPalette();

} // namespace vantorel
