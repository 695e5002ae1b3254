#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "playlist/PlaylistFilterPlayer.h"
#include "records/Clip.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "records/PlaylistFilters.h"

namespace vantorel {

// One source playlist the "Copy from Playlist" picker offers.
struct ClipPickerSource {
    std::string id;
    std::string name;
    int64_t clipCount = 0;
    bool operator==(const ClipPickerSource&) const = default;
};

// How one clip of a picker is shown and searched.
struct ClipPickerRow {
    std::string title;
    std::optional<std::string> subtitle;
    bool isStarred = false;
    std::string durationText;
    std::string searchText; // matched, never shown
    bool operator==(const ClipPickerRow&) const = default;
};

// The plain rules of the clip pickers (copy from playlist, browse clips), the add-to-playlist
// modal and the filter sheet, apart from their widgets.
namespace ClipPickerRules {

// "0 clips", "1 clip", "2 clips"; with `selected`, "… selected".
QString clipCountText(int64_t count, bool selected = false);

// The positions of the rows whose search text holds the query, in order.
std::vector<size_t> filtered(const std::vector<ClipPickerRow>& rows, const QString& query);

// Whether every listed id is selected; false for an empty list.
bool allSelected(const std::vector<std::string>& listed, const std::set<std::string>& selected);
// Select-all: unticks the listed ids when all are ticked, else ticks them; others stay.
void toggleAll(const std::vector<std::string>& listed, std::set<std::string>& selected);
void toggle(const std::string& id, std::set<std::string>& selected);
// The ticked ids in list order, whether the current search shows them or not.
std::vector<size_t> chosen(const std::vector<std::string>& ids, const std::set<std::string>& selected);

// A playlist entry as "Copy from Playlist" lists it.
ClipPickerRow describe(const PlaylistClipWithMetadata& entry);

// " · "-joined tags, empty without tags.
std::string tagLine(const Clip& clip);

// "%d:%02d" of a millisecond total, divisions truncating ("0:00" for nothing).
std::string minutesSeconds(int64_t totalMs);
// The add-to-playlist modal's total: the clips' end minus start, summed.
std::string totalDurationText(const std::vector<Clip>& clips);
// The export sheet's total: the entries' effective lengths and the custom items' durations.
std::string exportDurationText(const std::vector<PlaylistClipWithMetadata>& entries,
                               const std::vector<PlaylistCustomItem>& items);

// The filter sheet's choices and the filters they make.
struct FilterChoices {
    std::set<std::string> categories, layers, outcomes, playerIds;
    std::set<int64_t> quarters;
    bool useDuration = false;
    double minDuration = 0, maxDuration = 60;

    // One per group with a choice, one more for the duration switch (0 to 6).
    int activeCount() const;
    // The bounds stay ordered: the other one follows.
    void setMinDuration(double seconds);
    void setMaxDuration(double seconds);
    void clear();
    // Every group without a choice is absent; `sets` always is.
    PlaylistFilters filters(const std::vector<PlaylistFilterPlayer>& players) const;
};
// "#7 Name", or the name alone.
std::string playerChipTitle(const PlaylistFilterPlayer& player);

} // namespace ClipPickerRules

} // namespace vantorel
