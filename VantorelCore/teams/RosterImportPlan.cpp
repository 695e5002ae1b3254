/*
 * Plans how a roster file's rows change one team's players, then carries the plan out. existing
 * and positionOptions turn database records into plain values, and steps compares the rows with
 * them, writing nothing and giving one Step per row in row order. RosterImporter::run turns those
 * steps into writes through a RosterWriting; it must get the same existing list as steps, since it
 * reads the players' old numbers from it. GlobalRosterWriter passes the writes on to the teams
 * database.
 */
#include "teams/RosterImportPlan.h"

#include <map>
#include <set>

#include "records/SeededTerms.h"
#include "teams/RosterText.h"

namespace vantorel {

namespace RosterImportPlan {

std::string_view Note::messageKey() const {
    return kind == Kind::jerseyKept ? "Number %lld stays with %@." : "Position \u201c%@\u201d not recognised.";
}

// The order must follow the placeholders in messageKey: number 7 and text "Ana" give {"7", "Ana"}
// for "Number 7 stays with Ana."
std::vector<std::string> Note::arguments() const {
    if (kind == Kind::jerseyKept) return {std::to_string(number), text};
    return {text};
}

std::string matchKey(std::string_view text) { return RosterText::matchKey(text); }

std::vector<Existing> existing(const std::vector<PlayerInfo>& players) {
    std::vector<Existing> out;
    out.reserve(players.size());
    for (const auto& player : players)
        out.push_back({player.id, player.name, player.jerseyNumber,
                       player.position ? std::optional<std::string>(player.position->id) : std::nullopt});
    return out;
}

std::vector<PositionOption> positionOptions(GlobalTeamsManager& teams, const std::string& sportTypeId) {
    std::vector<PositionOption> options;
    for (const auto& position : teams.getPositions(sportTypeId))
        options.push_back({position.id,
                           position.code,
                           {SeededTerms::localized(position.name, "en"), SeededTerms::localized(position.name, "fr"),
                            SeededTerms::localized(position.name, "es"), position.name}});
    return options;
}

// The codes of all positions are tried before any display name, so a text that is one position's
// code and another's name goes to the code. The result points into positions and is valid only as
// long as that vector is unchanged.
const PositionOption* option(std::string_view text, const std::vector<PositionOption>& positions) {
    const std::string key = matchKey(text);
    for (const auto& candidate : positions)
        if (matchKey(candidate.code) == key) return &candidate;
    for (const auto& candidate : positions)
        for (const auto& name : candidate.names)
            if (matchKey(name) == key) return &candidate;
    return nullptr;
}

// Works in three stages: match rows to players by matchKey, settle who keeps which number, then
// build the steps. The first existing player with an equal key is the match.
std::vector<Step> steps(const std::vector<RosterCSV::Row>& rows, const std::vector<Existing>& existing,
                        const std::vector<PositionOption>& positions) {
    std::vector<const Existing*> match(rows.size(), nullptr);
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string key = matchKey(rows[r].name);
        for (const auto& player : existing)
            if (matchKey(player.name) == key) {
                match[r] = &player;
                break;
            }
    }
    // The current holder of each number. A number counts as held even if its holder's own row asks
    // for another: with A on 7 and B on 8, rows asking for A 8 and B 7 are both refused.
    std::map<int64_t, const Existing*> held;
    for (const auto& player : existing)
        if (player.jersey) held[*player.jersey] = &player;
    // Where two players share a number, the later one overwrote the earlier above. A matched
    // player whose row gives no number is sure to keep his, so he is put down as the holder.
    for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].jersey && match[r] && match[r]->jersey) held[*match[r]->jersey] = match[r];

    std::vector<const Existing*> refusedBy(rows.size(), nullptr);
    // A refusal can change the holder of a shared number and so refuse a row that passed before,
    // hence the repeat until a pass changes nothing. It ends because a refusal is never withdrawn,
    // so each further pass needs a newly refused row.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (refusedBy[r] || !rows[r].jersey) continue;
            const auto holder = held.find(*rows[r].jersey);
            if (holder == held.end() || (match[r] && match[r]->id == holder->second->id)) continue;
            refusedBy[r] = holder->second;
            changed = true;
            // The refused player stays on his old number, so he is recorded as holding it.
            if (match[r] && match[r]->jersey) held[*match[r]->jersey] = match[r];
        }
    }

    std::vector<Step> plan;
    plan.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const Existing* matched = match[r];
        Step step;
        step.order = row.order;
        // The stored spelling wins, so a row "jose" matched to "José" does not rename him.
        step.name = matched ? matched->name : row.name;
        if (refusedBy[r]) {
            // A refused number leaves a matched player on his own and a new player without one.
            step.jersey = matched ? matched->jersey : std::nullopt;
            step.notes.push_back({Note::Kind::jerseyKept, *row.jersey, refusedBy[r]->name});
        } else {
            // A row without a number means "leave it alone", so the plan never clears a stored
            // number.
            step.jersey = row.jersey ? row.jersey : (matched ? matched->jersey : std::nullopt);
        }
        step.positionId = matched ? matched->positionId : std::nullopt;
        if (row.position) {
            if (const auto* found = option(*row.position, positions)) step.positionId = found->id;
            else step.notes.push_back({Note::Kind::positionUnknown, 0, *row.position});
        }
        // The resulting values are compared, not the row's, so a row whose only change was refused
        // is Unchanged yet still carries its note.
        if (!matched) step.kind = Add{};
        else if (step.jersey == matched->jersey && step.positionId == matched->positionId) step.kind = Unchanged{matched->id};
        else step.kind = Update{matched->id};
        plan.push_back(std::move(step));
    }
    return plan;
}

} // namespace RosterImportPlan

// Sends the full set of fields, taking those the import does not change from the snapshot in
// players_. The braced values are matched by position, so their order matters. An id outside the
// snapshot fails before anything is written.
TeamsResult<void> GlobalRosterWriter::update(const std::string& playerId, std::optional<int64_t> jersey,
                                             const std::optional<std::string>& positionId) {
    const PlayerInfo* player = nullptr;
    for (const auto& candidate : players_)
        if (candidate.id == playerId) player = &candidate;
    if (!player) return std::unexpected(TeamsError::database("RosterImport 1: the player is not in the plan"));
    return teams_.updatePlayer(playerId, {player->name, jersey, positionId, player->heightCm, player->weightKg,
                                          player->dateOfBirth, player->nationality, player->dominantFoot,
                                          player->colorIndicator, player->notes});
}

TeamsResult<std::string> GlobalRosterWriter::add(const std::string& name, std::optional<int64_t> jersey,
                                                 const std::optional<std::string>& positionId,
                                                 const std::string& teamId) {
    PlayerFields fields;
    fields.name = name;
    fields.jerseyNumber = jersey;
    fields.positionId = positionId;
    return teams_.addPlayer(teamId, fields);
}

namespace RosterImporter {

// Makes three passes over the steps, so that old numbers are given up before new ones are written.
// The maps hold state between passes: blocked for players whose clearing failed, cleared for the
// values to put back.
Outcome run(const std::vector<RosterImportPlan::Step>& steps, const std::string& teamId,
            const std::vector<RosterImportPlan::Existing>& existing, RosterWriting& writer) {
    using namespace RosterImportPlan;
    std::map<std::string, const Existing*> byId;
    for (const auto& player : existing) byId.emplace(player.id, &player);
    std::set<std::string> blocked;
    std::map<std::string, Existing> cleared;
    Outcome outcome;

    for (const auto& step : steps) {
        const auto* update = std::get_if<Update>(&step.kind);
        if (!update) continue;
        const auto found = byId.find(update->playerId);
        // Only a player who has a number and ends with a different one is cleared. Going from 7 to
        // 12 writes none first, then 12; a change of position alone skips this pass.
        if (found == byId.end() || !found->second->jersey || step.jersey == found->second->jersey) continue;
        if (writer.update(update->playerId, std::nullopt, found->second->positionId)) {
            cleared.emplace(update->playerId, *found->second);
        } else {
            // Blocking keeps the next pass from trying this player again and listing the name
            // twice.
            blocked.insert(update->playerId);
            outcome.failed.push_back(step.name);
        }
    }
    for (const auto& step : steps) {
        if (std::holds_alternative<Unchanged>(step.kind)) {
            ++outcome.unchanged;
            continue;
        }
        const auto* update = std::get_if<Update>(&step.kind);
        if (!update || blocked.contains(update->playerId)) continue;
        if (writer.update(update->playerId, step.jersey, step.positionId)) {
            ++outcome.updated;
            continue;
        }
        outcome.failed.push_back(step.name);
        // The player was left without a number by the first pass, so the old number and position
        // are written back. The result is dropped because the name is already listed as failed.
        if (const auto before = cleared.find(update->playerId); before != cleared.end())
            (void)writer.update(update->playerId, before->second.jersey, before->second.positionId);
    }
    for (const auto& step : steps) {
        if (!std::holds_alternative<Add>(step.kind)) continue;
        if (writer.add(step.name, step.jersey, step.positionId, teamId)) ++outcome.added;
        else outcome.failed.push_back(step.name);
    }
    return outcome;
}

} // namespace RosterImporter

} // namespace vantorel
