/*
 * Saves the wizard's entries as a new analysis, in stages that must keep their order. saveProject
 * checks the entries, creates the project and stages the videos; stagedForSave then writes games,
 * videos and blueprint inside one transaction and commits. A SaveRun carries the state from stage
 * to stage, since staging finishes in a callback. Once staging has succeeded, a failure goes
 * through abandonSave, which puts files back and removes the project before reporting.
 */
#include "engines/wizard/WizardState.h"

#include <QPointer>

#include "database/DatabaseManager.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "records/CameraAngle.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

// State of one save, held by shared pointer: the callbacks capture it, so it outlives the call to
// saveProject that made it.
struct WizardState::SaveRun {
    std::string locale;
    std::function<void(SaveResult)> done;
    ProjectBundle bundle;
    int videoCount = 0;
    // Indexed like importedVideos, because the paths were handed over in that order;
    // writeGameVideos relies on this when it looks up a video by its wizard index.
    std::vector<StagedVideo> staged;
    // Keyed by the index in staged. A video without an entry was given no place by recording.
    std::map<size_t, fs::path> placed; // where recording put each staged video
    std::vector<std::string> gameIds;
};

namespace {

std::string text(const char* key, const std::string& locale, const std::vector<FormatArgument>& arguments = {}) {
    return AppLanguage::string(key, locale, arguments).toStdString();
}

void logSave(DiagnosticSeverity severity, std::string message) {
    ProjectLog::log(severity, DiagnosticSubsystem::importing, std::move(message));
}

} // namespace

void WizardState::saveProject(const std::string& locale, std::function<void(SaveResult)> done) {
    ProjectManager& manager = projects ? *projects : ProjectManager::shared();
    // The footage check comes before createProject, so a refusal here leaves nothing on disk to
    // undo.
    if (auto warning = footageWarning({}, AppLanguage::currentLocale()))
        return done(std::unexpected(ProjectSaveError(std::move(*warning))));

    // Videos of a game that will not be written would be dropped while the save reports success:
    // refused before anything is made.
    const size_t gameCount = gameMode == ProjectGameMode::singleGame ? 1 : games.size();
    int unassigned = 0;
    // With two games and assignments 0, 1, 2 the third video falls under key 2, which is not below
    // 2, so one video is counted and the save is refused. Negative indices are counted as well.
    for (const auto& [g, entries] : videosByGame())
        if (g < 0 || size_t(g) >= gameCount) unassigned += int(entries.size());
    if (unassigned > 0) {
        logSave(DiagnosticSeverity::warning,
                "saveProject: " + std::to_string(unassigned) + " video(s) assigned to no existing game — refused");
        return done(std::unexpected(ProjectSaveError(
            text(countedKey(unassigned, "%lld video belongs to no game of this analysis. Give it a game, then create the analysis again.",
                            "%lld videos belong to no game of this analysis. Give each video a game, then create the analysis again."),
                 locale, {static_cast<long long>(unassigned)}))));
    }

    creationProgress = 0;
    creationStatus = text("Creating project...", locale);
    emit changed();
    const std::optional<std::string> season = competition.empty() ? std::nullopt : std::optional(competition);
    auto bundle = manager.createProject(analysisName, sport, season, season, saveLocation);
    // The callback has not been moved into the run yet, so it can still be called directly here.
    if (!bundle) return done(std::unexpected(ProjectSaveError(AppLanguage::message(bundle.error(), locale))));

    auto run = std::make_shared<SaveRun>();
    run->locale = locale;
    // From this line on, the callback must be reached through run->done; the parameter has been
    // moved from.
    run->done = std::move(done);
    run->bundle = *bundle;
    creationDB = std::make_unique<DatabaseManager>(bundle->databasePath.string());
    run->videoCount = int(importedVideos.size());
    creationProgress = 0.05;
    creationStatus = text(countedKey(static_cast<long long>(run->videoCount), "Importing %lld video...", "Importing %lld videos..."), locale, {static_cast<long long>(run->videoCount)});
    emit changed();

    std::vector<fs::path> urls;
    for (const auto& video : importedVideos) urls.push_back(video.url);
    // Staging may outlast the wizard. The pointer turns null when the wizard is destroyed, and the
    // callbacks test it before touching any member.
    QPointer<WizardState> self(this);
    manager.stageVideos(urls, run->bundle, videoImportMode, std::nullopt,
                        [self, run](int staged) {
        if (!self) return;
        const int n = run->videoCount;
        // Staging fills the range from 0.05 to 0.70: with 4 of 10 videos staged this gives 0.05 +
        // 0.65 * 4 / 10 = 0.31. The lower bound of 1 avoids a division by zero when there are no
        // videos.
        self->creationProgress = 0.05 + 0.65 * std::min(staged, n) / std::max(n, 1);
        self->creationStatus = text(countedKey(static_cast<long long>(n), "Importing %lld video...", "Importing %lld videos..."), run->locale, {static_cast<long long>(n)});
        emit self->changed();
    },
                        [self, run, &manager](ProjectManager::StageResult staged) {
        if (!staged) {
            // Nothing was staged that is left; the empty analysis goes too, so a retry can use the name.
            if (self) self->creationDB.reset();
            // creationDB is released first because it was opened on this project's own database
            // file.
            manager.removeProject(run->bundle.projectId);
            return run->done(std::unexpected(ProjectSaveError(AppLanguage::message(staged.error(), run->locale))));
        }
        if (!self) return;
        self->stagedForSave(run, std::move(*staged));
    });
}

// Second stage, run once all videos are staged. A failure after the transaction has begun must
// roll it back before calling abandonSave, which does not do so itself.
void WizardState::stagedForSave(std::shared_ptr<SaveRun> run, std::vector<StagedVideo> staged) {
    run->staged = std::move(staged);
    const std::string& locale = run->locale;
    creationProgress = 0.7;
    creationStatus = text("Setting up database...", locale);
    emit changed();
    DatabaseManager& database = *creationDB;
    if (!database.beginTransaction()) return abandonSave(run, {}, text("Failed to begin database transaction", locale));

    std::vector<WizardGame> planned = games;
    // Single-game mode writes exactly one game: the first planned one, or one named after the
    // analysis when the plan is empty. Further planned games are ignored.
    if (gameMode == ProjectGameMode::singleGame) {
        WizardGame only = planned.empty() ? WizardGame{{}, analysisName, Date::now(), {}, false} : planned.front();
        planned = {only};
    }
    for (size_t i = 0; i < planned.size(); ++i) {
        auto id = database.createGame(run->bundle.projectId, planned[i].name, int64_t(i), planned[i].date,
                                      GameVideoMode::angles);
        if (!id) {
            database.rollbackTransaction();
            return abandonSave(run, run->gameIds, id.error().message());
        }
        // Ids are appended in plan order, so gameIds[i] belongs to planned[i] and a game index
        // from videosByGame can be used on it directly.
        run->gameIds.push_back(*id);
    }
    for (const auto& [g, entries] : videosByGame()) {
        // The index g must lie within gameIds; the count of unassigned videos in saveProject is
        // what establishes this.
        if (auto failure = writeGameVideos(*run, g, run->gameIds[size_t(g)], entries)) {
            database.rollbackTransaction();
            return abandonSave(run, run->gameIds, std::move(*failure));
        }
    }

    creationProgress = 0.85;
    creationStatus = text("Creating blueprint...", locale);
    emit changed();
    // An empty result does not stop the save: the analysis is committed and merely gets no
    // blueprint choice.
    const auto blueprintId = blueprintForNewAnalysis();

    creationProgress = 0.95;
    creationStatus = text("Finalizing...", locale);
    emit changed();
    if (!database.commitTransaction()) {
        database.rollbackTransaction();
        return abandonSave(run, run->gameIds, text("Failed to commit database transaction", locale));
    }
    // The choices are written after the commit, so a rollback cannot leave one behind for a
    // project that was abandoned.
    if (blueprintId) blueprintChoices.setChosenBlueprintId(*blueprintId, run->bundle.projectId);
    if (const auto team = chosenRosterTeamId()) rosterChoices.setTeams(*team, run->bundle.projectId);
    creationProgress = 1.0;
    creationStatus = text("Done", locale);
    emit changed();
    run->done(run->bundle.projectId);
}

// Writes one game's videos and returns the failure text, or nothing on success. Rolling back is
// left to the caller. Sequential games record their videos one by one with an order number; angle
// games record them in a single call and then set each camera.
std::optional<std::string> WizardState::writeGameVideos(SaveRun& run, int g, const std::string& gameId,
                                                        const std::vector<std::pair<int, VideoFile>>& entries) {
    ProjectManager& manager = projects ? *projects : ProjectManager::shared();
    DatabaseManager& database = *creationDB;
    // A sequential game with a single video has no order to keep, so it takes the angle path.
    const bool sequence = g < int(games.size()) && games[size_t(g)].isSequential && entries.size() > 1;
    auto couldNotImport = [&](size_t j) {
        return text("Video %1$lld of game %2$lld couldn't be imported", run.locale,
                    {static_cast<long long>(j + 1), static_cast<long long>(g + 1)});
    };
    // Records the listed videos with one call; every video must get its row.
    auto record = [&](const std::vector<int>& indices, std::optional<int64_t> order)
        -> std::expected<std::vector<std::string>, size_t> {
        std::vector<StagedVideo> staged;
        for (int i : indices) staged.push_back(run.staged[size_t(i)]);
        std::vector<fs::path> placed;
        const auto ids = manager.recordEachStagedVideo(staged, gameId, run.bundle, database, order, nullptr, &placed);
        // Placements are copied before the ids are checked. If a later video failed first,
        // abandonSave would otherwise not know where the earlier files had gone. Here k counts
        // within this call, while indices[k] is the index in the whole list.
        for (size_t k = 0; k < placed.size(); ++k)
            if (!placed[k].empty()) run.placed[size_t(indices[k])] = placed[k];
        std::vector<std::string> out;
        for (size_t k = 0; k < ids.size(); ++k) {
            // The error is the position within this call, not the wizard index.
            if (!ids[k]) return std::unexpected(k);
            out.push_back(*ids[k]);
        }
        return out;
    };
    if (sequence) {
        // Three parts get the orders 0, 1 and 2. Each call holds one video, so its error position
        // would be 0 each time; j is reported instead.
        for (size_t j = 0; j < entries.size(); ++j)
            if (!record({entries[j].first}, int64_t(j))) return couldNotImport(j);
        return std::nullopt;
    }
    std::vector<int> indices;
    for (const auto& entry : entries) indices.push_back(entry.first);
    const auto ids = record(indices, std::nullopt);
    if (!ids) return couldNotImport(ids.error());
    for (size_t j = 0; j < entries.size(); ++j) {
        // Two numberings meet here: if the game holds videos 2 and 5 of the wizard's list, j = 1
        // selects the second id while index = 5 selects its angle.
        const int index = entries[j].first;
        const std::string given = size_t(index) < angleAssignments.size() ? angleAssignments[size_t(index)] : "";
        // An empty or unrecognised angle name falls back to the baseline camera instead of failing
        // the save.
        const CameraAngle angle = cameraAngleFromLooseName(given).value_or(CameraAngle::baseline);
        if (const auto set = database.setVideoCameraAngle((*ids)[j], std::string(slug(angle))); !set)
            return text("The camera for %1$@ couldn't be set: %2$@", run.locale,
                        {entries[j].second.name, set.error().message()});
    }
    return std::nullopt;
}

// Undoes a save that failed after staging. The files are dealt with first and the project is
// removed only in the callback, because deleting it earlier could take a user's moved video with
// it.
void WizardState::abandonSave(std::shared_ptr<SaveRun> run, const std::vector<std::string>&, std::string message) {
    ProjectManager& manager = projects ? *projects : ProjectManager::shared();
    logSave(DiagnosticSeverity::error, "saveProject: abandoned — " + message);
    QPointer<WizardState> self(this);
    manager.discard(run->staged, run->placed, [self, run, message, &manager] {
        // The half-made analysis goes with its registry entry, so that "Create Project" can be
        // pressed again under the same name; never while a moved video could not go back.
        const bool userFileInside = std::ranges::any_of(run->staged, [](const StagedVideo& v) {
            // With an error code, exists reports false instead of throwing. A source that cannot
            // be checked therefore counts as missing, and the analysis is kept.
            std::error_code ignored;
            return v.movedFromCoach && !fs::exists(v.source, ignored);
        });
        if (self) self->creationDB.reset();
        if (userFileInside)
            logSave(DiagnosticSeverity::error, "saveProject: the new analysis is kept — it holds a moved video");
        else if (const auto removed = manager.removeProject(run->bundle.projectId); !removed)
            logSave(DiagnosticSeverity::error, std::string("saveProject: the new analysis could not be removed: ") +
                                                   removed.error().what());
        // The caller gets the failure that stopped the save, even when removing the project failed
        // too; that second problem is only logged.
        run->done(std::unexpected(ProjectSaveError(message)));
    });
}

} // namespace vantorel
