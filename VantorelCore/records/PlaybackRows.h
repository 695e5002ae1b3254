#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/CustomColumn.h"
#include "records/LayerButton.h"
#include "records/Moment.h"
#include "records/MomentSearch.h"
#include "records/Note.h"
#include "records/PlayerInfo.h"

namespace vantorel {

// The playback screen's rows without any widget: the chip caches of a game, the row filter and
// search, the sort by a stack of columns and the recorded manual order.

using NotesByMoment = std::unordered_map<std::string, std::vector<Note>>;

// A column the rows can be sorted by; a layer-type column carries its type.
struct PlaybackTableColumn {
    enum class Kind { momentName, startTime, duration, layers, notes, originalMomentNum, layerType };
    Kind kind = Kind::startTime;
    std::string layerType;

    static PlaybackTableColumn of(Kind kind) { return {kind, {}}; }
    static PlaybackTableColumn layer(std::string type) { return {Kind::layerType, std::move(type)}; }
    // The key its sort mode is kept under: "momentName", "notes", "layer_<type>"; empty for the
    // columns that always compare values.
    std::string sortModeKey() const;
    bool operator==(const PlaybackTableColumn&) const = default;
};
using PlaybackSortKey = std::pair<PlaybackTableColumn, bool>; // column, ascending

inline constexpr std::string_view kDefaultLayerColorHex = "2979ff";
inline constexpr std::string_view kAllCategoriesName = "All";

// Plain text order: Unicode code points after canonical normalisation, case-sensitive.
bool canonicalLess(std::string_view a, std::string_view b);
// Sorted in that order.
void sortCanonically(std::vector<std::string>& texts);

// What the chips and the table read about a game, rebuilt together whenever its moments change.
struct PlaybackFilterCaches {
    std::vector<std::string> categories;  // sorted
    std::vector<std::string> layerGroups; // sorted
    std::vector<std::string> layerLabels; // sorted
    std::map<std::string, std::string> labelColors;
    std::map<std::string, std::string> groupColors;
    std::map<std::string, int> categoryCounts; // moments per category
    std::map<std::string, int> labelCounts;    // layers per label
    std::map<std::string, int> groupCounts;    // layers per group
    std::unordered_map<std::string, int> originalNumbers;

    // Colours come from the blueprint's layer buttons (first button of a key wins), then from the
    // custom columns for groups still without one.
    static PlaybackFilterCaches build(const std::vector<Moment>& moments, const std::vector<LayerButton>& buttons,
                                      const std::vector<CustomColumn>& customColumns);

    // After the moment at `index` of `moments` changed from `before`, the caches `build` gives for
    // `moments`, reached by touching only the chips the moment carries: an edit of one cell must
    // not go through every moment of the game. Returns true when the original numbers changed.
    bool replaceMoment(const std::vector<Moment>& moments, size_t index, const Moment& before,
                       const std::vector<LayerButton>& buttons, const std::vector<CustomColumn>& customColumns);

    bool operator==(const PlaybackFilterCaches&) const = default;
};

// Each moment's 1-based place among the moments of its category by start time; equal starts keep
// the given order.
std::unordered_map<std::string, int> originalMomentNumbers(const std::vector<Moment>& moments);

// For tests (the application prepares the texts once). What a moment is searched in: its category, its own notes, each layer's group then label, then
// the cached notes of the moment; empty texts included.
MomentSearch::Fields playbackSearchTexts(const Moment& moment, const NotesByMoment& notes);

// The texts playbackSearchTexts gives each moment, prepared once by position in the moments they
// were built from: a search keystroke over a large game then folds nothing and looks no note up.
class PlaybackSearchIndex {
public:
    static PlaybackSearchIndex build(const std::vector<Moment>& moments, const NotesByMoment& notes);
    // The moment at `index` as it is now, with its cached notes.
    void replace(size_t index, const Moment& moment, const NotesByMoment& notes);
    size_t size() const { return rows_.size(); }
    const MomentSearch::Prepared& at(size_t index) const { return rows_[index]; }

private:
    std::vector<MomentSearch::Prepared> rows_;
};

// Every filter but the chips' own sets, which arrive as their working set.
struct PlaybackRowFilter {
    bool chipsActive = false;
    const std::unordered_set<std::string>* workingSet = nullptr;         // used while chips are active
    // The same working set as flags by position in the moments filtered; read instead of
    // `workingSet` when it covers them.
    const std::vector<char>* workingMask = nullptr;
    const std::unordered_set<std::string>* playerMomentIds = nullptr;    // none: no player filter
    std::string category = std::string(kAllCategoriesName);
    bool starredOnly = false;
    std::string search; // matched as typed, not trimmed
    // The moments' search texts, read instead of the moments and notes when it covers them; its
    // holder keeps it built from the moments and notes filtered.
    const PlaybackSearchIndex* searchIndex = nullptr;
    // The categories whose name as shown in the user's language holds the search: their moments
    // are found by it too, beside those whose stored texts hold it.
    const std::unordered_set<std::string>* categoriesShownMatching = nullptr;

    bool isActive() const;
};

// The moments that pass, in their given order; the input as it is when no filter is active.
// For tests and benchmarks, like the other Moment-valued forms here: the application uses the
// index forms.
std::vector<Moment> filterPlaybackRows(const std::vector<Moment>& moments, const PlaybackRowFilter& filter,
                                       const NotesByMoment& notes, std::string_view locale);
// Starred moments first, each group in its previous order.
void putStarredFirst(std::vector<Moment>& rows);

// The same rows as positions in `moments`, so that filtering and ordering copy no moment.
std::vector<size_t> filterPlaybackRowIndices(const std::vector<Moment>& moments, const PlaybackRowFilter& filter,
                                             const NotesByMoment& notes, std::string_view locale);
void putStarredFirst(std::vector<size_t>& rows, const std::vector<Moment>& moments);
// Positions in `moments` laid out as rowsInRecordedOrder lays out those moments.
std::vector<size_t> rowIndicesInRecordedOrder(const std::vector<Moment>& moments, const std::vector<size_t>& rows,
                                              const std::vector<std::string>& recorded);
// True when `rows` already hold exactly the moments at `order` in `source`.
bool rowsMatch(const std::vector<Moment>& rows, const std::vector<Moment>& source, const std::vector<size_t>& order);
// Makes `rows` the moments at `order` in `source`, moving the rows it already holds unchanged
// instead of copying them again.
// Copies of a source's moments made ahead, off the main thread, for a sync to move into its rows
// instead of copying: `rows[positions[i]]` (or `rows[i]`) holds the source's moment at i. Each is
// taken once; one that does not hold the moment wanted is not taken.
struct SpareRows {
    std::vector<Moment> rows;
    const std::vector<size_t>* positions = nullptr;
    std::vector<bool> taken; // as many as rows
    std::vector<std::vector<Moment>> leftOver; // rows replaced, for the holder to free

    Moment* take(size_t position, const Moment& wanted);
    // Where each moment at `order` of `source` is among the spares, all of them taken, when the
    // order wants every spare and none was taken before.
    std::optional<std::vector<size_t>> takeAll(const std::vector<Moment>& source, const std::vector<size_t>& order);
};
void syncRows(std::vector<Moment>& rows, const std::vector<Moment>& source, const std::vector<size_t>& order,
              SpareRows* spares = nullptr);
// The same when `rows` are known to hold the moments at `heldPositions` of `source`: nothing is
// compared. False, with `rows` untouched, when the positions cannot be those of `rows`.
bool syncRowsAt(std::vector<Moment>& rows, const std::vector<size_t>& heldPositions, const std::vector<Moment>& source,
                const std::vector<size_t>& order, SpareRows* spares = nullptr);
// Makes `held` equal to `rows` of the same size by copying only the rows that differ; the first
// and last place copied, both -1 when none was.
std::pair<int, int> copyChangedRows(std::vector<Moment>& held, const std::vector<Moment>& rows);

// The chip counts follow the chips only: moments of the working set per category and per label.
struct PlaybackChipCounts {
    std::map<std::string, int> categories;
    std::map<std::string, int> labels;

    // The counts after one moment changed from `before` to `after`, each side counted when it is in
    // the working set; the keys follow the chips of `caches`, already brought up to date.
    void replaceMoment(const Moment& before, bool beforeCounted, const Moment& after, bool afterCounted,
                       const PlaybackFilterCaches& caches);

    bool operator==(const PlaybackChipCounts&) const = default;
};
PlaybackChipCounts playbackChipCounts(const std::vector<Moment>& moments,
                                      const std::unordered_set<std::string>& workingSet,
                                      const std::vector<std::string>& categories,
                                      const std::vector<std::string>& labels);
// The same counts with the working set as flags by position in `moments`.
PlaybackChipCounts playbackChipCounts(const std::vector<Moment>& moments, const std::vector<char>& workingMask,
                                      const std::vector<std::string>& categories,
                                      const std::vector<std::string>& labels);

// The notes column's text: the cached notes newest first joined by ", ", else the moment's notes.
std::string playbackNotesText(const Moment& moment, const NotesByMoment& notes);
// A layer column's text: the labels of the layers of that group, joined by ", ".
std::string playbackLayerText(const Moment& moment, std::string_view group);

// How the rows are sorted.
struct PlaybackSortSettings {
    std::vector<PlaybackSortKey> stack;
    std::function<bool(const std::string& sortModeKey)> isFrequency; // none: all alphabetical
    bool starredFirst = false;
    const std::unordered_map<std::string, int>* originalNumbers = nullptr;
    const NotesByMoment* notes = nullptr;
};
// A stable sort by the stack, start time ascending breaking the last ties.
std::vector<Moment> sortPlaybackRows(const std::vector<Moment>& rows, const PlaybackSortSettings& settings);
// The same order as positions in `rows`.
std::vector<size_t> sortPlaybackRowIndices(const std::vector<Moment>& rows, const PlaybackSortSettings& settings);

// The rows laid out in the recorded order; rows it does not know follow by start time.
std::vector<Moment> rowsInRecordedOrder(const std::vector<Moment>& rows, const std::vector<std::string>& recorded);
// The recorded order after dropping `dragged` onto `target`; unchanged when nothing moves.
std::vector<std::string> orderAfterMove(const std::string& dragged, const std::string& target,
                                        const std::vector<std::string>& recorded,
                                        const std::vector<Moment>& visibleRows);

// A chip's label: 43 characters or more are cut to 41, trimmed, and followed by "…".
std::string chipLabelText(std::string_view label);
bool chipLabelIsCut(std::string_view label);
inline constexpr size_t kChipLabelCutAt = 43;

// The roster players that the link ids name, in link order; ids compare without letter case.
std::vector<PlayerInfo> linkedRosterPlayers(const std::vector<std::string>& linkIds,
                                            const std::vector<PlayerInfo>& allPlayers);

} // namespace vantorel
