#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engines/videoimport/GameStore.h"
#include "records/Moment.h"
#include "records/MomentButton.h"
#include "screens/timeline/TimelineTrack.h"

namespace vantorel {

// How the timeline's rows are made from a game's moments and which of them are shown. Pure, so
// the build runs off the main thread.
namespace TimelineRows {

inline constexpr const char* kDefaultRowHex = "666666";

// First fit in start order: each bar takes the lowest lane whose last bar ends at or before its
// start. Answers the bars sorted by start (stable) with their lanes.
std::vector<TimelineSegment> assignLanes(std::vector<TimelineSegment> segments);

// The game's footage length in seconds: the sequenced parts summed, else the longest video.
double videoLengthSeconds(const std::vector<GameStore::VideoInfo>& videos);
// The footage a move must stay inside, in milliseconds: the positive durations of the parts that
// play one after another added up, else the longest video; 0 without videos.
int64_t footageLengthMs(const std::vector<GameStore::VideoInfo>& videos);

struct Build {
    std::vector<TimelineTrack> tracks; // by category name, code point order
    std::optional<double> duration;    // seconds, when positive
};
// The rows of the moments (database order): colours from the moments, then from the blueprint's
// buttons, else grey; running moments get no bar and categories without a bar no row.
Build build(const std::vector<Moment>& moments, const std::vector<MomentButton>& buttons, double videoSeconds);

// The four rows shown when no game can be loaded.
std::vector<TimelineTrack> defaultTracks();

struct Filters {
    std::set<std::string> activeMoments; // row names to show
    std::set<std::string> activeLayers;  // layer types a moment must carry
    bool referenceFiltersSet = false;
    bool chipsActive = false;
    const std::unordered_set<std::string>* workingSet = nullptr; // read when chips are active
    // Whether any row or bar may be left out.
    bool narrows() const {
        return !activeMoments.empty() || !activeLayers.empty() || referenceFiltersSet || chipsActive;
    }
};
// The rows and bars that pass the filters, in the stored order.
std::vector<TimelineTrack> visibleTracks(const std::vector<TimelineTrack>& tracks, const std::vector<Moment>& moments,
                                         const Filters& filters, const std::vector<std::string>& order);

// "New Row", else "New Row 2", "New Row 3" … the first no row has.
std::string newRowName(const std::set<std::string>& existing);

// The moment ids of every bar of the named rows.
std::set<std::string> momentIds(const std::vector<TimelineTrack>& tracks, const std::set<std::string>& rows);

} // namespace TimelineRows

} // namespace vantorel
