#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/Moment.h"
#include "records/Note.h"
#include "records/PlaybackColumns.h"
#include "records/PlaybackRows.h"
#include "records/PlayerInfo.h"
#include "records/Roster.h"
#include "state/MomentFilterModel.h"
#include "services/Published.h"

namespace vantorel {

// What the moments table and event log show besides the moments: the rows after filtering and
// ordering, each moment's number in its category, the chip caches, the column layout and sort,
// and per-moment lookups. One per window, kept in memory only.
class MomentsTableData : public SessionObject {
    Q_OBJECT
public:
    using SortKey = std::pair<PlaybackTableColumn, bool>; // column, ascending

    using SessionObject::SessionObject;

    Published<std::vector<Moment>> tableRows{this};
    Published<std::vector<Moment>> eventLogRows{this};
    Published<std::unordered_map<std::string, int>> originalMomentNumbers{this};
    Published<int> starredCount{this, 0};
    Published<std::vector<std::string>> cachedAvailableCategories{this};
    Published<std::vector<std::string>> cachedAvailableLayerTypes{this};
    Published<std::vector<std::string>> cachedAvailableLayerValues{this};
    Published<std::map<std::string, std::string>> cachedLayerValueColors{this};
    Published<std::map<std::string, int>> cachedCategoryCounts{this};
    Published<std::map<std::string, int>> cachedLayerValueCounts{this};
    Published<std::map<std::string, std::string>> cachedLayerTypeColors{this};
    Published<std::vector<TableColumnDef>> columnOrder{this};
    Published<std::set<std::string>> hiddenColumnKeys{this};
    Published<std::vector<SortKey>> sortStack{this, {{PlaybackTableColumn::of(PlaybackTableColumn::Kind::startTime), true}}};
    Published<bool> showOnlyStarred{this, false};
    Published<int> activeFilterCount{this, 0};
    Published<std::unordered_map<std::string, std::vector<Note>>> momentNotesCache{this};
    Published<std::unordered_map<std::string, std::vector<std::string>>> momentPlayerIds{this};
    Published<std::unordered_map<std::string, std::unordered_map<std::string, std::string>>> cellTextColors{this};
    Published<std::vector<Team>> allTeams{this};
    Published<std::vector<PlayerInfo>> allPlayers{this};
    std::unordered_map<std::string, PlayerInfo> playersById;

    // The first player of a shared id wins.
    void rebuildPlayersById();
    std::vector<std::string> players(const std::string& momentId) const;
    void linkPlayer(const std::string& playerId, const std::string& momentId);
    void unlinkPlayer(const std::string& playerId, const std::string& momentId);
    // The moment's notes that concern one of its linked players.
    std::vector<Note> playerNotes(const std::string& momentId) const;

    // The stored form of one moment in place of its copies among the rows, each keeping its
    // place, with the chip counts it changed; announced once. Rows are filtered, ordered and
    // counted by the playback screen (its controller), over the core's rules.
    void replaceMoment(const Moment& moment, std::map<std::string, int> layerValueCounts);

signals:
    // Told just before the change announcement that a replaceMoment makes, so that a table can
    // redraw that moment's row alone.
    void momentReplaced(const std::string& momentId);
};

// Each moment's number within its category, in start order; equal starts keep the given order.
std::unordered_map<std::string, int> originalNumbers(const std::vector<Moment>& moments);

} // namespace vantorel
