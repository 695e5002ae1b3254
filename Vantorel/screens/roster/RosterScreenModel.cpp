/*
 * Moves roster data between the teams store and the window's RosterSession and turns each failed
 * write into text for the user. Loading runs from teams to players to clip counts: loadTeams ends
 * in loadPlayers or selectTeam, and loadPlayers ends in refreshClipCounts. The session holds the
 * state, so the methods read the current selection, filters and edited fields from there and write
 * results back to it. Edits and removals report through toasts and then reload, while the two add
 * methods return the message to their caller and leave the reload to it.
 */
#include "screens/roster/RosterScreenModel.h"

#include <algorithm>

#include "engines/tagging/MomentStore.h"
#include "services/AppLanguage.h"
#include "state/RosterSession.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/RosterName.h"
#include "ui/Alerts.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

std::string teamsErrorText(const TeamsError& error) { return error.message(AppLanguage::currentLocale()); }

} // namespace

// The values carry no leading '#'. The list is built on the first call and lives until the program
// ends, so callers may keep the reference.
const std::vector<std::string>& RosterScreenModel::availableColors() {
    static const std::vector<std::string> colors = {"3b82f6", "10b981", "f59e0b", "ef4444", "8b5cf6", "ec4899"};
    return colors;
}

// The environment's pointers are not owned here. Session, teams and toasts are dereferenced
// without a test and must be set and outlive this object; moments and confirmBeforeDelete may be
// left empty.
RosterScreenModel::RosterScreenModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {}

// Reloads the list and keeps the selection if a team with the same id is still there. In that case
// the position filter and the player being edited stay as they are, because selectTeam, which
// clears them, is skipped. Otherwise the first team is selected, and with an empty list the old
// selection is left for the caller to clear.
void RosterScreenModel::loadTeams() {
    auto& s = session();
    s.teams = teams().getTeams();
    std::map<std::string, int> counts;
    for (const auto& team : s.teams.get()) counts[team.id] = static_cast<int>(teams().getPlayers(team.id).size());
    s.teamPlayerCounts = counts;
    if (s.selectedTeam.get()) {
        const auto& teamsNow = s.teams.get();
        const auto same = std::ranges::find_if(teamsNow, [&](const Team& t) { return t.id == s.selectedTeam.get()->id; });
        if (same != teamsNow.end()) {
            // The stored record replaces the session's copy, so a changed name or colour shows up
            // although the id is the same.
            const Team team = *same;
            s.selectedTeam = team;
            loadPlayers(team);
            return;
        }
    }
    if (!s.teams->empty()) selectTeam(s.teams->front());
}

// Switching teams drops the open player and the position filter, since both belong to the previous
// team. The groups and positions come from the team's sport and are read before the players.
void RosterScreenModel::selectTeam(const Team& team) {
    auto& s = session();
    s.selectedTeam = team;
    s.selectedPlayer = std::nullopt;
    s.selectedPositionGroup = std::nullopt;
    std::optional<SportType> sport;
    for (const auto& candidate : teams().getSportTypes())
        if (candidate.id == team.sportTypeId) {
            sport = candidate;
            break;
        }
    s.sportType = sport;
    if (sport) {
        s.positionGroups = teams().getPositionGroups(sport->id);
        s.allPositions = teams().getPositions(sport->id);
    }
    loadPlayers(team);
}

// Also corrects this team's entry in the count map, so the sidebar number agrees with the list
// just read without counting the other teams again.
void RosterScreenModel::loadPlayers(const Team& team) {
    auto& s = session();
    s.players = teams().getPlayers(team.id);
    s.teamPlayerCounts.modify([&](auto& counts) { counts[team.id] = static_cast<int>(s.players->size()); });
    refreshClipCounts();
}

// Reads the session's players, so it must run after they are set. The map is replaced as a whole:
// without a usable moment store it becomes empty, and with one each listed player has an entry,
// even if it is 0.
void RosterScreenModel::refreshClipCounts() {
    std::map<std::string, int> counts;
    if (const MomentStore* clips = moments(); clips && *clips)
        for (const auto& player : session().players.get())
            counts[player.id] = static_cast<int>(clips->countClipsForPlayer(player.id));
    session().playerClipCounts = counts;
}

// Returns true when the deletion may go ahead. If confirmBeforeDelete is set and answers false, no
// alert appears and the result is true at once.
bool RosterScreenModel::asks(const QString& title, const QString& text) {
    if (env_.confirmBeforeDelete && !env_.confirmBeforeDelete()) return true;
    Alert alert;
    alert.title = title;
    alert.text = text;
    alert.style = Alert::Style::warning;
    // The order matters: present returns the index of the chosen button, so 0 means Delete. The
    // default is index 1, Cancel, which keeps a quick Return from deleting.
    alert.buttons = {localized("Delete"), localized("Cancel")};
    alert.defaultButton = 1;
    alert.parent = env_.alertParent;
    return Alerts::present(alert) == 0;
}

void RosterScreenModel::deleteTeam(const Team& chosen) {
    const Team team = chosen; // the reload below replaces the list the caller may point into
    const auto counted = session().teamPlayerCounts->find(team.id);
    // The count comes from the session's map, not from a new query; a team without an entry is
    // announced with 0 players.
    const long long players = counted == session().teamPlayerCounts->end() ? 0 : counted->second;
    if (!asks(localized("Delete Team"),
              localized("Delete “%@” with its %lld players and their photos? This can't be undone.", {team.name, players})))
        return;
    if (auto deleted = teams().deleteTeam(team.id); !deleted) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::roster, "team delete failed");
        toasts().report(ToastText::key("Failed to delete team: %@", {teamsErrorText(deleted.error())}),
                        DiagnosticSeverity::error);
        return;
    }
    toasts().report(ToastText::key("Team deleted successfully"), DiagnosticSeverity::success);
    loadTeams();
    // If the deleted team was selected, loadTeams has already moved to the first remaining one.
    // The ids still match here when no team was left to select, and then the selection and its
    // players have to be emptied by hand.
    auto& s = session();
    if (s.selectedTeam.get() && s.selectedTeam.get()->id == team.id) {
        s.selectedTeam = std::nullopt;
        s.selectedPlayer = std::nullopt;
        s.players = std::vector<PlayerInfo>{};
    }
}

// Choosing the active group again clears the filter; another group replaces it, so at most one is
// active. Groups are compared by id.
void RosterScreenModel::togglePositionGroup(const PositionGroup& group) {
    auto& s = session();
    if (s.selectedPositionGroup.get() && s.selectedPositionGroup.get()->id == group.id) s.selectedPositionGroup = std::nullopt;
    else s.selectedPositionGroup = group;
}

// A player must pass both filters. With a group chosen, players without a position group drop out.
// The search matches anywhere in the name, ignoring case, or in the digits of the jersey number:
// "1" finds 10 and 21. The order of the session's list is kept.
std::vector<PlayerInfo> RosterScreenModel::filteredPlayers() const {
    const auto& s = session();
    const QString search = QString::fromStdString(s.searchText.get());
    std::vector<PlayerInfo> shown;
    for (const auto& player : s.players.get()) {
        if (s.selectedPositionGroup.get() &&
            (!player.positionGroup || player.positionGroup->id != s.selectedPositionGroup.get()->id))
            continue;
        if (!search.isEmpty()) {
            const bool byName = QString::fromStdString(player.name).contains(search, Qt::CaseInsensitive);
            const bool byNumber = player.jerseyNumber && QString::number(*player.jerseyNumber).contains(search);
            if (!byName && !byNumber) continue;
        }
        shown.push_back(player);
    }
    return shown;
}

// Counts the whole team, whatever the search or group filter hides. A group without players has no
// entry, so a lookup must allow for a missing key.
std::map<std::string, int> RosterScreenModel::positionGroupCounts() const {
    std::map<std::string, int> counts;
    for (const auto& player : session().players.get())
        if (player.positionGroup) ++counts[player.positionGroup->id];
    return counts;
}

// The working copy is filled before the signal goes out, so a receiver can read the edited fields
// straight away.
void RosterScreenModel::selectPlayer(const PlayerInfo& player) {
    session().editPlayer(player);
    emit playerChosen();
}

void RosterScreenModel::closeEditor() { session().selectedPlayer = std::nullopt; }

// Checks the edited text first and writes nothing if it is refused. Without a selected player it
// does nothing. After a refusal the edited fields stay in the session, so the user can correct
// them and save again.
void RosterScreenModel::savePlayerChanges() {
    auto& s = session();
    if (!s.selectedPlayer.get()) return;
    const PlayerInfo player = *s.selectedPlayer.get();
    const auto checked = checkPlayerForm({s.editedName, s.editedJerseyNumber, s.editedHeightCm, s.editedWeightKg},
                                         "Name cannot be empty");
    if (!checked) {
        toasts().report(ToastText::key(checked.error()), DiagnosticSeverity::error);
        return;
    }
    // The update passes a full set of fields, so dominantFoot is carried over from the selected
    // player instead of being left empty. An empty position id means no position and is stored as
    // none.
    PlayerFields fields{checked->name,
                        checked->jerseyNumber,
                        s.editedPositionId->empty() ? std::nullopt : std::optional(s.editedPositionId.get()),
                        checked->heightCm,
                        checked->weightKg,
                        s.editedDateOfBirthText(),
                        optionalTrimmed(s.editedNationality),
                        player.dominantFoot,
                        s.editedColorIndicator.get(),
                        optionalTrimmed(s.editedNotes)};
    if (auto saved = teams().updatePlayer(player.id, fields); !saved) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app, "player update refused");
        if (saved.error().isJerseyNumberTaken())
            toasts().report(ToastText::verbatim(teamsErrorText(saved.error())), DiagnosticSeverity::error);
        else
            toasts().report(ToastText::key("Failed to update player"), DiagnosticSeverity::error);
        // The store's own wording (SQLite's, or the clash), which carries none of the player's data.
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to update player: " + saved.error().text);
        return;
    }
    toasts().report(ToastText::key("Player updated"), DiagnosticSeverity::success);
    if (s.selectedTeam.get()) loadPlayers(*s.selectedTeam.get());
}

void RosterScreenModel::deletePlayer(const PlayerInfo& chosen) {
    // Copied because loadPlayers replaces the session's list, which the argument may point into,
    // and the id is needed after that.
    const PlayerInfo player = chosen;
    if (!asks(localized("Delete Player"), localized("Delete %@ from the roster? This can't be undone.", {player.name})))
        return;
    if (!teams().deletePlayer(player.id)) {
        toasts().report(ToastText::key("Failed to delete player"), DiagnosticSeverity::error);
        return;
    }
    toasts().report(ToastText::key("Player deleted successfully"), DiagnosticSeverity::success);
    auto& s = session();
    if (s.selectedTeam.get()) loadPlayers(*s.selectedTeam.get());
    // Closes the editor if it was showing the deleted player; an editor open on another player
    // stays open.
    if (s.selectedPlayer.get() && s.selectedPlayer.get()->id == player.id) s.selectedPlayer = std::nullopt;
}

// Returns text for the sheet to show, or none on success. The session is not reloaded here, so the
// caller has to do that. A taken jersey number gets the store's message alone; other errors get it
// after a "Failed to create player" prefix.
std::optional<QString> RosterScreenModel::addPlayer(const std::string& teamId, const NewPlayer& player) {
    const auto checked = checkPlayerForm(player.form, "Please enter a name");
    if (!checked) return localized(checked.error());
    PlayerFields fields{checked->name,
                        checked->jerseyNumber,
                        player.positionId,
                        checked->heightCm,
                        checked->weightKg,
                        player.dateOfBirth,
                        optionalTrimmed(player.nationality),
                        std::nullopt,
                        player.colorIndicator,
                        optionalTrimmed(player.notes)};
    const auto added = teams().addPlayer(teamId, fields);
    if (added) return std::nullopt;
    if (added.error().isJerseyNumberTaken()) return QString::fromStdString(teamsErrorText(added.error()));
    return localized("Failed to create player: %@", {teamsErrorText(added.error())});
}

// Refusals come in a fixed order: a blank name, then no basketball sport type, then the database.
// New teams get the basketball sport type. The colour is stored with one leading '#': "2979ff"
// becomes "#2979ff", and "#2979ff" stays as it is.
std::optional<QString> RosterScreenModel::createTeam(const NewTeam& team) {
    const auto name = nonEmptyTrimmed(team.name);
    if (!name) return QString::fromStdString(teamCreationMessage(TeamCreationFailure::noName));
    const auto sport = basketballSportTypeId(teams());
    if (!sport) return QString::fromStdString(teamCreationMessage(TeamCreationFailure::noBasketball));
    const std::string color = team.primaryColor.starts_with('#') ? team.primaryColor : "#" + team.primaryColor;
    const auto created =
        teams().createTeam(*name, nonEmptyTrimmed(team.shortName), nonEmptyTrimmed(team.organization), *sport, color);
    if (!created) return QString::fromStdString(teamCreationMessage(TeamCreationFailure::database, created.error()));
    return std::nullopt;
}

void RosterScreenModel::startRosterImport(std::function<void(const RosterImportRequest&)> openSheet) {
    // The answer may come after the screen is gone, so the callback holds a QPointer, which turns
    // null when this object is destroyed. An empty result does nothing.
    QPointer<RosterScreenModel> self(this);
    RosterFile::chooseAndRead(teams(), session().selectedTeam.get(),
                              [self, openSheet = std::move(openSheet)](std::optional<RosterFileResult> result) {
                                  if (self && result) self->showFileResult(*result, openSheet);
                              });
}

void RosterScreenModel::showFileResult(const RosterFileResult& result,
                                       const std::function<void(const RosterImportRequest&)>& openSheet) {
    if (const auto* failure = std::get_if<RosterFileFailure>(&result)) {
        toasts().report(ToastText::key(failure->messageKey()), DiagnosticSeverity::error);
        return;
    }
    if (openSheet) openSheet(std::get<RosterImportRequest>(result));
}

// The teams are reloaded first, because a newly created team has to be in the session's list
// before it can be found by id and selected.
void RosterScreenModel::rosterImported(const std::string& teamId, const RosterImporter::Outcome& outcome) {
    loadTeams();
    for (const auto& team : session().teams.get())
        if (team.id == teamId) {
            const Team chosen = team;
            selectTeam(chosen);
            break;
        }
    // With failures the toast names them, joined as "A, B", and the success toast is left out.
    // Otherwise added and updated are summed: 3 added and 2 updated report 5 players.
    if (!outcome.failed.empty()) {
        std::string names;
        for (const auto& name : outcome.failed) names += (names.empty() ? "" : ", ") + name;
        toasts().report(ToastText::key("Not imported: %@. The other players were.", {names}), DiagnosticSeverity::error);
        return;
    }
    toasts().report(ToastText::key(countedKey(static_cast<long long>(outcome.added + outcome.updated), "Imported %lld player", "Imported %lld players"), {static_cast<long long>(outcome.added + outcome.updated)}),
                    DiagnosticSeverity::success);
}

// For example, 1200 gives 300 and is raised to 320, 1440 gives 360, and 1920 gives 480 and is cut
// to 380.
int RosterScreenModel::editorPanelWidth(int geometryWidth) { return std::clamp(geometryWidth / 4, 320, 380); }

// Repeated spaces count as one break, so "luka  de jong" gives "LD". A single word gives one
// letter and an empty name an empty string.
QString RosterScreenModel::playerInitials(const std::string& name) {
    const auto words = QString::fromStdString(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString initials;
    for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i) initials += words[i].left(1).toUpper();
    return initials;
}

// A jersey number used twice needs its arguments built here, because the number goes in as an
// integer between two texts. The other kinds supply their own list. The argument order has to fit
// the placeholders of the message.
QString rosterProblemText(const RosterCSV::Problem& problem) {
    const std::string key(problem.messageKey());
    if (problem.kind == RosterCSV::Problem::Kind::jerseyTwice)
        return AppLanguage::string(key.c_str(), std::nullopt,
                                   {problem.player, static_cast<long long>(problem.number), problem.written});
    std::vector<FormatArgument> arguments;
    for (auto& argument : problem.arguments()) arguments.emplace_back(argument);
    return AppLanguage::string(key.c_str(), std::nullopt, arguments);
}

// A kept jersey passes its number before the text; the other kinds pass the text alone.
QString rosterNoteText(const RosterImportPlan::Note& note) {
    const std::string key(note.messageKey());
    if (note.kind == RosterImportPlan::Note::Kind::jerseyKept)
        return AppLanguage::string(key.c_str(), std::nullopt, {static_cast<long long>(note.number), note.text});
    return AppLanguage::string(key.c_str(), std::nullopt, {note.text});
}

} // namespace vantorel
