/*
 * Turns the player ids stored against a moment into `Player` records, in two separate steps.
 * linkedPlayerIds reads ids alone from the project database; index and resolvePlayers then work in
 * memory on a roster the caller supplies. Code that resolves many moments against one roster can
 * build the index once and pass it to the second resolvePlayers overload.
 */
#include "database/MomentPlayerLinks.h"

#include <cctype>
#include <unordered_map>

#include <sqlite3.h>

#include "database/Statement.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Ids that are not UUID text get a fresh one, so a row still has an identity of the expected form.
std::string playerIdentity(const std::string& id) {
    if (!isUuidString(id)) return newUuidString();
    std::string upper = id;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

std::vector<std::string> MomentPlayerLinks::linkedPlayerIds(sqlite3* db, const std::string& momentId) {
    std::vector<std::string> ids;
    Statement st(db, "SELECT player_id FROM moment_players WHERE moment_id = ?");
    if (!st.ok()) return ids;
    st.bindText(1, momentId);
    while (st.step() == SQLITE_ROW) ids.push_back(st.text(0));
    return ids;
}

// Keys are views of the roster's own id strings and values are pointers to its elements, so
// growing or changing the vector can leave both dangling.
MomentPlayerLinks::RosterById MomentPlayerLinks::index(const std::vector<PlayerInfo>& roster) {
    RosterById byId;
    byId.reserve(roster.size());
    for (const auto& info : roster) byId.try_emplace(info.id, &info);
    return byId;
}

std::vector<Player> MomentPlayerLinks::resolvePlayers(const std::vector<std::string>& ids,
                                                    const std::vector<PlayerInfo>& roster) {
    return resolvePlayers(ids, index(roster));
}

std::vector<Player> MomentPlayerLinks::resolvePlayers(const std::vector<std::string>& ids, const RosterById& byId) {
    std::vector<Player> players;
    for (const auto& id : ids) {
        const auto found = byId.find(id);
        // An id the roster lacks is dropped, so the result can be shorter than `ids`.
        if (found == byId.end()) continue;
        const PlayerInfo& info = *found->second;
        Player player;
        player.id = playerIdentity(info.id);
        player.name = info.name;
        player.number = info.jerseyNumber;
        player.position = info.position ? info.position->code : std::string();
        player.notes = info.notes.value_or("");
        players.push_back(std::move(player));
    }
    return players;
}

} // namespace vantorel
