/*
 * Stores a parsed analysis in the database and, on request, drafts a blueprint from its categories
 * and layers. apply runs the steps: it fixes the category colours, matches the file's teams and
 * players with the roster, writes videos and moments in one transaction, and only then drafts. The
 * roster comes first because the moments refer to player ids. Its additions are made outside that
 * transaction, so apply takes them back itself when the write fails. Moments and blueprint buttons
 * share one colour map, so a category looks the same in both.
 */
#include "import/AnalysisImportWriter.h"

#include <algorithm>
#include <set>

#include <sqlite3.h>

#include "container/BundleVideoPath.h"
#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "database/Statement.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "import/AnalysisRoster.h"
#include "import/ImportedMomentRows.h"
#include "records/Blueprint.h"
#include "support/Date.h"
#include "support/TextDecoding.h"
#include "support/Uuid.h"

namespace vantorel::AnalysisImportWriter {

namespace {

constexpr const char* kNewTeamColor = "#2979ff";

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of non-ASCII text can have. It works byte by byte, so in the default C locale only ASCII
// letters change.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A colour from the file wins over the palette. The palette goes by position in the list, so a
// category with its own colour still uses up its turn: with ten colours, the category at index 12
// takes the one at index 2.
std::map<std::string, std::string> categoryColors(const AnalysisImportResult& result) {
    std::map<std::string, std::string> colors;
    const auto& palette = importPalette();
    for (size_t i = 0; i < result.uniqueCategories.size(); ++i) {
        const auto& category = result.uniqueCategories[i];
        const auto given = result.fileColors.find(category);
        colors.emplace(category, given != result.fileColors.end() ? given->second : palette[i % palette.size()]);
    }
    return colors;
}

// Counts of one write, and why it failed.
struct WriteOutcome {
    // The counts are raised while the transaction is still open, so they mean something only when
    // failure is empty.
    int64_t moments = 0, layers = 0, notes = 0, failedEvents = 0;
    std::optional<AnalysisImportError> failure;
};

// The prepared statements of the write, made once for all events.
struct Statements {
    explicit Statements(sqlite3* db)
        : video(db, "INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, "
                    "resolution_width, resolution_height, codec, import_date, thumbnail_path, sequence_order) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'unknown', ?, NULL, ?)"),
          player(db, "INSERT OR IGNORE INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, ?)"),
          rows(db),
          momentNotes(db, "UPDATE tags SET notes = ?, modified_at = ? WHERE tag_id = ?") {}
    Statement video, player;
    ImportedMomentRows rows;
    Statement momentNotes;

    // An INSERT OR IGNORE that skips its row also ends in SQLITE_DONE and counts as success. The
    // reset comes on either outcome, so the statement can be bound and run again for the next row.
    static bool run(Statement& st) {
        const bool done = st.step() == SQLITE_DONE;
        st.reset();
        return done;
    }
};

// Writes one moment and what hangs on it. Only the moment insert itself decides whether the event
// counts as failed.
void writeEvent(Statements& st, const ParsedEvent& event, const std::string& gameId,
                const std::map<std::string, std::string>& colors, const std::map<std::string, std::string>& players,
                int64_t now, WriteOutcome& out) {
    const std::string momentId = newUuidString();
    const auto color = colors.find(event.category);
    if (!st.rows.insertMoment(momentId, gameId, event.category,
                              color == colors.end() ? std::optional<std::string>() : std::optional(color->second),
                              event.startMs, event.endMs, std::nullopt, now)) {
        ++out.failedEvents;
        // Layers, players and notes all refer to the moment's id, so without the moment none of
        // them is written.
        return;
    }
    ++out.moments;
    for (const auto& layer : event.layers)
        if (st.rows.insertLayer(momentId, layer.group, event.startMs, layer.value, now)) ++out.layers;
    // Names without a roster id are passed over. With linking switched off the map is empty, so no
    // player rows are written at all.
    for (const auto& name : AnalysisImportResult::playerNames(event.player)) {
        const auto found = players.find(name);
        if (found == players.end()) continue;
        st.player.bindText(1, momentId);
        st.player.bindText(2, found->second);
        st.player.bindInt64(3, now);
        Statements::run(st.player);
    }
    if (event.notes && !event.notes->empty()) {
        // The text is kept in two places, as a note of its own and in the notes column of the
        // moment's row. Only the first raises the count, so one noted event counts once in the
        // summary.
        if (st.rows.insertMomentNote(momentId, gameId, *event.notes, now)) ++out.notes;
        st.momentNotes.bindText(1, utf8Repaired(*event.notes));
        st.momentNotes.bindInt64(2, now);
        st.momentNotes.bindText(3, momentId);
        Statements::run(st.momentNotes);
    }
}

// Either everything goes in or nothing does: an error returned from the callback makes the
// transaction roll back. The outcome is filled through a reference, so a reason set inside the
// callback outlives it.
WriteOutcome writeAll(DatabaseManager& db, const AnalysisImportResult& result, const std::string& gameId,
                      const std::vector<PendingVideo>& pendingVideos, const std::map<std::string, std::string>& colors,
                      const std::map<std::string, std::string>& players) {
    WriteOutcome out;
    const auto total = static_cast<int64_t>(result.events.size());
    // One unit on the queue: no other caller's statement can join this transaction or be lost with
    // its rollback.
    auto written = db.transaction("import analysis", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        Statements st(c);
        if (!st.video.ok() || !st.player.ok() || !st.rows.ok() || !st.momentNotes.ok()) {
            // No event has been tried yet, so all of them are reported as failed.
            out.failure = AnalysisImportError::writeFailed(total, total);
            return prepareFailure(c);
        }
        // One time for all rows, so everything from the same import carries the same stamp.
        const int64_t now = nowStoredMilliseconds();
        for (const auto& video : pendingVideos) {
            st.video.bindText(1, newUuidString());
            st.video.bindText(2, gameId);
            st.video.bindText(3, video.relativePath);
            st.video.bindText(4, video.cameraAngle);
            st.video.bindInt64(5, video.durationMs);
            st.video.bindDouble(6, video.frameRate);
            st.video.bindInt64(7, video.width);
            st.video.bindInt64(8, video.height);
            st.video.bindInt64(9, now);
            st.video.bindInt64(10, video.sequenceOrder);
            // Unlike a failed moment, a failed video row ends the write at once, with the file's
            // display name in the error.
            if (!Statements::run(st.video)) {
                out.failure = AnalysisImportError::withText(
                    AnalysisImportError::Kind::videoImportFailed,
                    "could not record " + BundleVideoPath::displayName(video.relativePath));
                return executionFailure(c);
            }
        }
        // Every event is tried, so the failure reports how many did not go in.
        for (const auto& event : result.events) writeEvent(st, event, gameId, colors, players, now, out);
        if (out.failedEvents > 0) {
            // With 3 of 120 moments refused the error carries 3 and 120, yet the other 117 are
            // rolled back too.
            out.failure = AnalysisImportError::writeFailed(out.failedEvents, total);
            return std::unexpected(DatabaseError{DatabaseError::Kind::executionFailed, "moment insert failed"});
        }
        return {};
    });
    // Covers a transaction that failed without the callback giving a reason, for example at its
    // commit. A reason already set is more exact and is kept.
    if (!written && !out.failure) out.failure = AnalysisImportError::writeFailed(total, total);
    return out;
}

} // namespace

// A category without an entry in the map gets an empty colour. The button is event-based, with
// manual triggers on both sides.
MomentButton importedMomentButton(const std::string& category, const std::map<std::string, std::string>& colors) {
    const auto color = colors.find(category);
    return MomentButton::make(newUuidString(), category, category, color == colors.end() ? "" : color->second,
                              std::nullopt, false, MomentDurationType::eventBased, std::nullopt,
                              MomentEventTrigger::manual(), MomentEventTrigger::manual(), std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt);
}

std::optional<std::string> draftBlueprint(DatabaseManager& db, const std::string& name,
                                          const AnalysisImportResult& result,
                                          const std::map<std::string, std::string>& colors) {
    Blueprint blueprint;
    blueprint.id = newUuidString();
    blueprint.name = name;
    // Prose categories come from free text, so they are left out; their moments keep them as
    // category all the same.
    for (const auto& category : result.uniqueCategories)
        if (!result.proseCategories.contains(category)) blueprint.moments.push_back(importedMomentButton(category, colors));
    const auto& palette = importPalette();
    for (size_t i = 0; i < result.uniqueLayerTypes.size(); ++i) {
        LayerButton button;
        button.id = newUuidString();
        button.layerType = result.uniqueLayerTypes[i].value;
        button.category = result.uniqueLayerTypes[i].group;
        // Layers take palette colours by their own position, starting again from the first, so a
        // layer and a category may share a colour.
        button.color = palette[i % palette.size()];
        blueprint.layers.push_back(std::move(button));
    }
    blueprint.createdAt = Date::now();
    db.saveDraftBlueprint(blueprint);
    // The save logs its own failure; the id is reported only for a draft that is there.
    const auto saved = db.loadDraftBlueprint();
    // Comparing the ids and not just asking for a draft matters, because an older draft could be
    // the one that is read back.
    if (!saved || saved->id != blueprint.id) return std::nullopt;
    return blueprint.id;
}

// Prefers the type named "Basketball", matched exactly, then takes the first in the list. An empty
// list gives an empty id.
std::string importSportTypeId(const std::vector<SportType>& sportTypes) {
    for (const auto& type : sportTypes)
        if (type.name == "Basketball") return type.id;
    return sportTypes.empty() ? std::string() : sportTypes.front().id;
}

// Matches names regardless of ASCII case and, if create is set, adds those that are missing. Teams
// are settled before players, because a player is looked up only within the team the file gives.
// The ids of everything added are returned as well, so that apply can remove exactly those again.
RosterLinks rosterLinks(const AnalysisImportResult& result, bool create, AnalysisRoster& roster) {
    RosterLinks links;
    const auto names = result.rosterNames();
    if (names.teams.empty() && names.players.empty()) return links;
    std::map<std::string, std::string> existing;
    // When two roster teams differ only in case, try_emplace keeps the first one listed.
    for (const auto& team : roster.teams()) existing.try_emplace(lower(team.name), team.id);
    const std::string sportTypeId = create ? importSportTypeId(roster.sportTypes()) : std::string();
    for (const auto& name : names.teams) {
        if (const auto found = existing.find(lower(name)); found != existing.end()) {
            // Links are keyed by the spelling in the file, so "Blue" and "BLUE" each get an entry
            // that leads to the same team.
            links.teams[name] = found->second;
            continue;
        }
        if (!create) continue;
        Team team;
        team.id = newUuidString();
        team.name = name;
        team.sportTypeId = sportTypeId;
        team.primaryColor = kNewTeamColor;
        const bool added = roster.createTeam(team);
        roster.teamsChanged();
        if (!added) continue;
        links.addedTeams.push_back(team.id);
        links.teams[name] = team.id;
        // Makes a second spelling of the same name in this file find the new team instead of
        // creating another.
        existing[lower(name)] = team.id;
    }
    // The first event that names a player together with a team decides that player's team. A
    // player listed under "Blue" in one event and "Red" in a later one is looked up in "Blue"
    // only.
    std::map<std::string, std::string> teamOfPlayer;
    for (const auto& event : result.events) {
        if (!event.team) continue;
        for (const auto& player : AnalysisImportResult::playerNames(event.player)) teamOfPlayer.try_emplace(player, *event.team);
    }
    std::map<std::string, std::vector<PlayerInfo>> teamPlayers;
    std::map<std::string, int64_t> nextNumber;
    for (const auto& name : names.players) {
        const auto team = teamOfPlayer.find(name);
        // A player who appears in no event with a team cannot be placed, so no link is made and no
        // player is created. The same holds below when the team was neither matched nor added.
        if (team == teamOfPlayer.end()) continue;
        const auto teamId = links.teams.find(team->second);
        if (teamId == links.teams.end()) continue;
        auto [known, fresh] = teamPlayers.try_emplace(teamId->second);
        // Each team's players are read from the roster once; later names of that team use the list
        // kept here.
        if (fresh) known->second = roster.players(teamId->second);
        auto& players = known->second;
        const auto match = std::find_if(players.begin(), players.end(),
                                         [&](const PlayerInfo& p) { return lower(p.name) == lower(name); });
        if (match != players.end()) {
            links.players[name] = match->id;
            continue;
        }
        if (!create) continue;
        std::set<int64_t> worn;
        for (const auto& p : players)
            if (p.jerseyNumber) worn.insert(*p.jerseyNumber);
        // The first new player of a team starts the search at the number of players it has, later
        // ones just past the last number given. With 12 players the search starts at 12; if that
        // gives 14, the next one starts at 15.
        const int64_t number = firstFreeNumber(
            nextNumber.contains(teamId->second) ? nextNumber[teamId->second] : static_cast<int64_t>(players.size()), worn);
        // Moved on before the player is created, so a failed creation leaves its number unused in
        // this import.
        nextNumber[teamId->second] = number + 1;
        const std::string id = newUuidString();
        if (!roster.createPlayer(id, teamId->second, name, number)) continue;
        links.addedPlayers.push_back(id);
        links.players[name] = id;
        PlayerInfo added;
        added.id = id;
        added.teamId = teamId->second;
        added.name = name;
        added.jerseyNumber = number;
        // Keeps the local list in step with the roster: another spelling of this name then
        // matches, and the number counts as worn for the next player.
        players.push_back(std::move(added));
    }
    return links;
}

// Needs any staged video described in pendingVideos, as their rows go in with the moments. On
// failure it returns the reason and drafts no blueprint.
std::expected<AnalysisImportSummary, AnalysisImportError>
apply(DatabaseManager& db, const AnalysisImportResult& result, const std::string& gameId, bool createBlueprint,
      const std::string& blueprintName, AnalysisRosterPolicy roster, const std::vector<PendingVideo>& pendingVideos,
      std::optional<int64_t> shiftedByMs, AnalysisRoster* rosterStore) {
    const auto colors = categoryColors(result);
    RosterLinks links;
    // Without linking, or without a roster store, links stays empty and the moments are written
    // without players.
    if (roster.link && rosterStore) links = rosterLinks(result, roster.create, *rosterStore);

    const WriteOutcome out = writeAll(db, result, gameId, pendingVideos, colors, links.players);
    if (out.failure) {
        // Nothing of this import stays: the teams and players it added go too.
        if (rosterStore) {
            // Players are removed before the teams they were added to.
            for (const auto& id : links.addedPlayers) rosterStore->removePlayer(id);
            for (const auto& id : links.addedTeams) rosterStore->removeTeam(id);
            if (!links.addedTeams.empty()) rosterStore->teamsChanged();
        }
        return std::unexpected(*out.failure);
    }
    AnalysisImportSummary summary;
    summary.momentsCreated = out.moments;
    // Counts the distinct categories of the file, including prose ones that get no blueprint
    // button.
    summary.categoriesCreated = static_cast<int64_t>(result.uniqueCategories.size());
    summary.layersCreated = out.layers;
    summary.notesCreated = out.notes;
    summary.videosImported = static_cast<int64_t>(pendingVideos.size());
    // A sequence order on at least one video marks the import as one clip per moment.
    summary.perClip = std::any_of(pendingVideos.begin(), pendingVideos.end(),
                                  [](const PendingVideo& v) { return v.sequenceOrder.has_value(); });
    // Drafted only once the moments are in, so a failed import leaves no draft behind.
    if (createBlueprint) summary.blueprintId = draftBlueprint(db, blueprintName, result, colors);
    summary.shiftedByMs = shiftedByMs;
    summary.rowsOutsideAGame = result.rowsOutsideAGame;
    return summary;
}

} // namespace vantorel::AnalysisImportWriter
