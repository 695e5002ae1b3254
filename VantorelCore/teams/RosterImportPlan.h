#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/PlayerInfo.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/RosterCSV.h"

namespace vantorel {

// How a roster file's rows land on one team: never taking a number from a player who holds it,
// never renaming or deleting anyone.
namespace RosterImportPlan {

struct Existing {
    std::string id;
    std::string name;
    std::optional<int64_t> jersey;
    std::optional<std::string> positionId;
    bool operator==(const Existing&) const = default;
};

struct PositionOption {
    std::string id;
    std::string code;
    std::vector<std::string> names; // English, French, Spanish display names, then the stored one
    bool operator==(const PositionOption&) const = default;
};

struct Update {
    std::string playerId;
    bool operator==(const Update&) const = default;
};
struct Unchanged {
    std::string playerId;
    bool operator==(const Unchanged&) const = default;
};
struct Add {
    bool operator==(const Add&) const = default;
};
using Kind = std::variant<Update, Unchanged, Add>;

struct Note {
    enum class Kind { jerseyKept, positionUnknown };
    Kind kind = Kind::jerseyKept;
    int64_t number = 0;  // jerseyKept
    std::string text;    // jerseyKept: who keeps the number; positionUnknown: the file's text
    bool operator==(const Note&) const = default;
    std::string_view messageKey() const;
    std::vector<std::string> arguments() const;
};

struct Step {
    int64_t order = 0;
    std::string name;
    std::optional<int64_t> jersey;
    std::optional<std::string> positionId;
    Kind kind = Add{};
    std::vector<Note> notes;
    bool operator==(const Step&) const = default;
    bool changes() const { return !std::holds_alternative<Unchanged>(kind); }
};

std::vector<Existing> existing(const std::vector<PlayerInfo>& players);
std::vector<PositionOption> positionOptions(GlobalTeamsManager& teams, const std::string& sportTypeId);
std::vector<Step> steps(const std::vector<RosterCSV::Row>& rows, const std::vector<Existing>& existing,
                        const std::vector<PositionOption>& positions);
const PositionOption* option(std::string_view text, const std::vector<PositionOption>& positions);
std::string matchKey(std::string_view text);

} // namespace RosterImportPlan

// The writes an import needs, so that the importer runs against any store.
class RosterWriting {
public:
    virtual ~RosterWriting() = default;
    virtual TeamsResult<void> update(const std::string& playerId, std::optional<int64_t> jersey,
                                     const std::optional<std::string>& positionId) = 0;
    virtual TeamsResult<std::string> add(const std::string& name, std::optional<int64_t> jersey,
                                         const std::optional<std::string>& positionId, const std::string& teamId) = 0;
};

// Writes into the teams database, keeping every field of the planned players it does not change.
class GlobalRosterWriter : public RosterWriting {
public:
    GlobalRosterWriter(GlobalTeamsManager& teams, std::vector<PlayerInfo> players)
        : teams_(teams), players_(std::move(players)) {}
    TeamsResult<void> update(const std::string& playerId, std::optional<int64_t> jersey,
                             const std::optional<std::string>& positionId) override;
    TeamsResult<std::string> add(const std::string& name, std::optional<int64_t> jersey,
                                 const std::optional<std::string>& positionId, const std::string& teamId) override;

private:
    GlobalTeamsManager& teams_;
    std::vector<PlayerInfo> players_;
};

namespace RosterImporter {

struct Outcome {
    int64_t added = 0;
    int64_t updated = 0;
    int64_t unchanged = 0;
    std::vector<std::string> failed; // names, in the order the writes failed
    bool operator==(const Outcome&) const = default;
};

// Frees numbers that move between the team's players, updates, then adds; a failed write is
// listed and the rest go on.
Outcome run(const std::vector<RosterImportPlan::Step>& steps, const std::string& teamId,
            const std::vector<RosterImportPlan::Existing>& existing, RosterWriting& writer);

} // namespace RosterImporter

} // namespace vantorel
