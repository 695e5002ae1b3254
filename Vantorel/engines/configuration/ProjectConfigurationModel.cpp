/*
 * Edits a project's games and their videos, and runs the wizard's import of new videos. An edit
 * writes to the database first, shows a toast with the outcome, then rereads the affected games
 * into videosByGame and footage, which the query methods answer from. An import goes from
 * prepareImport, which ties wizard slot 0 to an existing game, through confirmImport, which finds
 * or creates a game for the slots and copies the files one after another, to finishImport, which
 * writes the merged orders and reports the counts. The state of a running import lives in a shared
 * ImportRun, because the copies end in callbacks.
 */
#include "engines/configuration/ProjectConfigurationModel.h"

#include <QPointer>

#include "database/MomentSpanReader.h"
#include "engines/playback/FootageChecks.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "engines/wizard/WizardState.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "support/Uuid.h"
#include "project/ProjectSource.h"
#include "services/WindowUndoStack.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The values are matched by position, so a change to FootageVideo's order has to be repeated here.
FootageVideo footageVideo(const DatabaseManager::VideoInfo& v) {
    return {v.videoId, v.filePath, v.cameraAngle, v.durationMs, v.frameRate, int(v.width), int(v.height), v.sequenceOrder};
}

std::vector<int64_t> lengths(const std::vector<DatabaseManager::VideoInfo>& videos) {
    std::vector<int64_t> out;
    for (const auto& v : videos) out.push_back(v.durationMs);
    return out;
}

} // namespace

// The bundle comes from a callback that is asked again at each use, so a change of bundle is seen.
// Both an empty callback and a null undo stack are tested for before this class calls them.
ProjectConfigurationModel::ProjectConfigurationModel(DatabaseManager& database, std::string projectId,
                                                     std::function<std::optional<ProjectBundle>()> bundle,
                                                     WindowUndoStack* undo, std::string locale, QObject* parent)
    : QObject(parent), database_(database), projectId_(std::move(projectId)), bundle_(std::move(bundle)), undo_(undo),
      locale_(std::move(locale)) {
    importWizard = std::make_unique<WizardState>();
}

ProjectConfigurationModel::~ProjectConfigurationModel() = default;

// The key does two jobs: the log gets it untranslated, the toast gets its translation in the
// current locale. Returning void lets callers leave with `return report(...)`.
void ProjectConfigurationModel::report(bool success, const std::string& key, const std::string& function,
                                       DiagnosticSubsystem area) {
    ProjectLog::log(success ? DiagnosticSeverity::success : DiagnosticSeverity::error, area, key, std::nullopt,
                    std::source_location::current());
    (void)function;
    emit toast(AppLanguage::string(key.c_str(), AppLanguage::currentLocale()), success ? kSuccessIcon : kFailureIcon,
               success ? kSuccessColor : kFailureColor);
}

void ProjectConfigurationModel::post(const char* name) { NotificationCenter::shared().post(name); }

// A failed read gives an empty list, just like a project without games. loadVideos emits changed()
// as well, so two games cause three signals.
void ProjectConfigurationModel::loadGames() {
    games = database_.getGames(projectId_).value_or(std::vector<Game>{});
    for (const auto& game : games) loadVideos(game.id);
    emit changed();
}

void ProjectConfigurationModel::loadVideos(const std::string& gameId) {
    auto videos = database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
    std::vector<FootageVideo> rows;
    for (const auto& v : videos) rows.push_back(footageVideo(v));
    // Only the times: a game may hold a hundred thousand moments, and the check needs no more.
    auto spans = readMomentSpans(database_, gameId);
    // Calling an empty std::function throws, hence the test first.
    const auto bundle = bundle_ ? bundle_() : std::nullopt;
    footage.insert_or_assign(gameId, ConfigurationFootage(std::move(rows), std::move(spans),
                                                          bundle ? std::optional(bundle->bundlePath) : std::nullopt));
    // Moved last, because the rows above are built from the same vector.
    videosByGame[gameId] = std::move(videos);
    emit changed();
}

bool ProjectConfigurationModel::isMerged(const std::string& gameId) { return database_.hasVideoSequence(gameId); }

// Answers from the footage cached by the last loadVideos. A game that was not loaded gives an
// empty list, the same answer as one without problems.
std::vector<std::string> ProjectConfigurationModel::problems(const std::string& gameId) const {
    const auto it = footage.find(gameId);
    if (it == footage.end()) return {};
    return it->second.warnings(locale_, [](const ToastText& t) { return t.displayText().toStdString(); });
}

void ProjectConfigurationModel::deleteGame(const std::string& gameId) {
    if (!VoiceNoteFiles::deleteGame(gameId, projectId_, bundle_ ? bundle_() : std::nullopt, database_))
        return report(false, "Failed to delete game", "deleteGame(_:)");
    report(true, "Game deleted", "deleteGame(_:)");
    loadGames();
    post("GamesChanged");
}

// The || stops at the first failure, so the order is cleared only once the row is gone, and
// success is reported only when both steps worked.
void ProjectConfigurationModel::deleteVideo(const DatabaseManager::VideoInfo& video, const std::string& gameId) {
    if (!database_.deleteVideo(video.videoId) || !database_.clearSequenceOrder(gameId))
        return report(false, "Failed to remove video", "deleteVideo(_:fromGameId:)");
    // Only the row goes: the file stays in the analysis, where another row may name it too (the
    // same camera file added to a game twice is stored once).
    report(true, "Video removed", "deleteVideo(_:fromGameId:)");
    loadVideos(gameId);
    post("RefreshVideoGrid");
}

// Counts the cached list, so a game not yet loaded has 0 videos.
int ProjectConfigurationModel::videoCount(const std::string& gameId) const {
    const auto it = videosByGame.find(gameId);
    return it == videosByGame.end() ? 0 : int(it->second.size());
}

// Fills the edit field with the stored name, or with the display name when the game has none. An
// unknown id leaves a rename in progress as it was.
void ProjectConfigurationModel::startRename(const std::string& gameId) {
    const auto game = std::ranges::find(games, gameId, &Game::id);
    if (game == games.end()) return;
    editingGameId = gameId;
    editingGameName = game->name ? *game->name : game->displayName();
    emit changed();
}

// The name is copied and the edit closed before the rename, because renameGame reloads the games
// and so emits changed() while still running; listeners then already see the edit as closed. An
// empty name just ends the edit.
void ProjectConfigurationModel::saveGameName(const std::string& gameId) {
    const std::string name = editingGameName;
    editingGameId.reset();
    if (name.empty()) return void(emit changed());
    renameGame(gameId, name);
    // Needed when the rename fails: renameGame then emits only the toast, and the closed edit
    // would not be shown.
    emit changed();
}

void ProjectConfigurationModel::renameGame(const std::string& gameId, const std::string& name) {
    if (name.empty()) return;
    if (!database_.renameGame(gameId, name)) return report(false, "Failed to rename game", "saveGameName(_:)");
    report(true, "Game renamed", "saveGameName(_:)");
    loadGames();
}

bool ProjectConfigurationModel::addGame(const std::string& name, Date date) {
    // The count of loaded games is passed along for the new game, 3 when three are loaded, so
    // loadGames has to have run before.
    if (!database_.createGame(projectId_, name, int64_t(games.size()), date, GameVideoMode::angles)) {
        report(false, "Failed to add game", "addGame()");
        return false;
    }
    report(true, "Game added", "addGame()");
    loadGames();
    post("GamesChanged");
    return true;
}

// The log gets the slug, which does not vary with the language, while the toast gets the localised
// name.
void ProjectConfigurationModel::updateVideoAngle(const DatabaseManager::VideoInfo& video, CameraAngle angle,
                                                 const std::string& gameId) {
    const std::string key(slug(angle));
    if (!database_.setVideoCameraAngle(video.videoId, key))
        return report(false, "Failed to update angle", "updateVideoAngle(video:newAngle:gameId:)");
    ProjectLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::project, "video angle updated to " + key);
    emit toast(AppLanguage::string("Angle updated to %@", AppLanguage::currentLocale(), {localizedName(angle, locale_)}),
               kSuccessIcon, kSuccessColor);
    loadVideos(gameId);
    post("RefreshVideoGrid");
}

void ProjectConfigurationModel::moveVideo(const DatabaseManager::VideoInfo& video, const std::string& fromGameId,
                                          const std::string& toGameId) {
    // Read from the database rather than from videosByGame, so the check uses the rows as stored
    // now.
    const auto target = database_.getVideosForGame(toGameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
    // Without a sequence order the target's videos are camera angles of one game, whose lengths
    // have to agree, so the newcomer's length is compared with theirs before anything is written.
    // One ordered video is enough to make the target a merged timeline, where lengths may differ.
    // An empty target is checked too, with the moved length alone in the list.
    if (std::ranges::none_of(target, [](const auto& v) { return v.sequenceOrder.has_value(); })) {
        auto all = lengths(target);
        all.push_back(video.durationMs);
        if (const auto mismatch = AngleLengths::mismatch(all)) {
            ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, mismatch->lengthsDifferText("en"));
            emit toast(QString::fromStdString(mismatch->lengthsDifferText(locale_)), kFailureIcon, kFailureColor);
            return;
        }
    }
    if (!database_.moveVideo(video.videoId, toGameId))
        return report(false, "Failed to move video", "moveVideo(video:fromGameId:toGameId:)");
    // Only the toast depends on finding the game in the loaded list; the reloads below run either
    // way.
    if (const auto game = std::ranges::find(games, toGameId, &Game::id); game != games.end()) {
        ProjectLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::project, "video moved to another game");
        emit toast(AppLanguage::string("Moved to %@", AppLanguage::currentLocale(), {game->displayName(locale_)}),
                   kSuccessIcon, kSuccessColor);
    }
    // Both games changed: one lost a video, the other gained it.
    loadVideos(fromGameId);
    loadVideos(toGameId);
    post("RefreshVideoGrid");
}

void ProjectConfigurationModel::setArrangement(const std::string& gameId, bool sequential) {
    // Read before the change, since these rows are also what undo goes back to.
    const auto videos = database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
    const bool wasMerged = std::ranges::any_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); });
    // A game counts as merged as soon as one video has a sequence order. An empty game therefore
    // counts as split, and asking to split it does nothing.
    if (wasMerged == sequential) return;
    // Only splitting needs equal lengths, because the videos then become camera angles; parts of a
    // timeline may differ.
    if (!sequential)
        if (const auto mismatch = AngleLengths::mismatch(lengths(videos))) {
            ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, mismatch->lengthsDifferText("en"));
            emit toast(QString::fromStdString(mismatch->lengthsDifferText(locale_)), kFailureIcon, kFailureColor);
            return;
        }
    if (const auto done = database_.setVideoArrangement(gameId, sequential); !done) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                        "Changing the video arrangement failed (DatabaseError " +
                            std::to_string(static_cast<int>(done.error().kind)) + ")");
        emit toast(QString::fromStdString(done.error().message()), kFailureIcon, kFailureColor);
        return;
    }
    // With a and b ordered and c not, timeline becomes {a, b} and all becomes {a, b, c}. The first
    // restores a timeline after a split, the second clears the order after a merge.
    std::vector<std::string> timeline, all;
    for (const auto& v : videos) {
        all.push_back(v.videoId);
        if (v.sequenceOrder) timeline.push_back(v.videoId);
    }
    if (undo_) {
        QPointer<ProjectConfigurationModel> self(this);
        // The step captures the database by pointer and not through self, so it can still write
        // after the model is gone.
        DatabaseManager* database = &database_;
        // The sheet may be closed by the time the step is undone: the grids reload all the same.
        auto reload = [self, gameId] {
            if (self) self->loadVideos(gameId);
            NotificationCenter::shared().post("RefreshVideoGrid");
        };
        // Undo works from the saved ids instead of calling setVideoArrangement with the opposite
        // value, so the earlier order itself comes back. Redo repeats the original call.
        undo_->registerUndo(
            AppLanguage::string(sequential ? "Merge Into Timeline" : "Split Into Angles"),
            [database, wasMerged, timeline, all, reload] {
                if (wasMerged) (void)database->setVideoSequenceOrder(timeline);
                else (void)database->clearVideoSequenceOrder(all);
                reload();
            },
            [database, gameId, sequential, reload] {
                (void)database->setVideoArrangement(gameId, sequential);
                reload();
            });
    }
    report(true, sequential ? "Merged into one timeline" : "Split into camera angles", "setArrangement(_:for:)");
    loadVideos(gameId);
    post("RefreshVideoGrid");
}

// The merged state is asked of the database, while the count is the caller's. With one video the
// control is enabled but merging is not; with none, both are off.
ProjectConfigurationModel::ArrangementControl ProjectConfigurationModel::arrangementControl(const std::string& gameId,
                                                                                            int videoCount) {
    ArrangementControl control;
    control.merged = isMerged(gameId);
    control.enabled = videoCount > 0;
    control.mergeEnabled = videoCount >= 2;
    control.label = AppLanguage::string(control.merged ? "Timeline" : "Angles");
    control.symbol = control.merged ? "film.stack" : "rectangle.3.group";
    control.tip = AppLanguage::string(videoCount >= 2 ? "How this game's videos are arranged"
                                                      : "A merged timeline needs at least two videos");
    return control;
}

// Sets the sheet up with one slot that stands for the existing game. Videos from an earlier use
// are cleared first, so they are not imported again.
void ProjectConfigurationModel::prepareImport(const std::string& gameId) {
    WizardState& sheet = *importWizard;
    sheet.clearVideos();
    sheet.gameMode = ProjectGameMode::multipleGames;
    sheet.multiGameOrganization = MultiGameOrganization::separate;
    const auto game = std::ranges::find(games, gameId, &Game::id);
    // The slot gets a new id of its own; the link to the real game is importWizardGameIds, keyed
    // by slot index. Its arrangement is taken from the database, so videos added to a merged game
    // continue its timeline.
    sheet.games = {WizardGame{newUuidString(), game != games.end() ? game->displayName() : std::string(), Date::now(),
                              std::string(), isMerged(gameId)}};
    importWizardGameIds = {{0, gameId}};
    sheet.notify();
}

// Gives nothing when slot 0 is not tied to a game or that game is no longer loaded.
std::optional<std::string> ProjectConfigurationModel::importTargetLine() {
    const auto target = importWizardGameIds.find(0);
    if (target == importWizardGameIds.end()) return std::nullopt;
    const auto game = std::ranges::find(games, target->second, &Game::id);
    if (game == games.end()) return std::nullopt;
    // In the user's language like the rest of the sheet; only the game's name is kept as it is.
    const std::string layout = AppLanguage::utf8(isMerged(game->id) ? "one merged timeline" : "camera angles", locale_);
    return AppLanguage::string("Adding to %1$@ \u2014 %2$@", locale_, {game->displayName(), layout}).toStdString();
}

// Slots without an entry in importWizardGameIds are the games still to be created: three slots
// with only 0 tied give {1, 2}.
std::vector<int> ProjectConfigurationModel::newImportGames() const {
    std::vector<int> out;
    for (int i = 0; i < int(importWizard->games.size()); ++i)
        if (!importWizardGameIds.contains(i)) out.push_back(i);
    return out;
}

// The first new slot speaks for the rest, which works because setNewGamesArrangement gives them
// the same value. Without new slots the answer is false.
bool ProjectConfigurationModel::newGamesArrangement() const {
    const auto fresh = newImportGames();
    return !fresh.empty() && importWizard->games[size_t(fresh.front())].isSequential;
}

void ProjectConfigurationModel::setNewGamesArrangement(bool sequential) {
    for (const int i : newImportGames()) importWizard->games[size_t(i)].isSequential = sequential;
    importWizard->notify();
}

void ProjectConfigurationModel::confirmImportWizard(std::function<void()> done) {
    confirmImport(*importWizard, importWizardGameIds, std::move(done));
}

} // namespace vantorel

namespace vantorel {

namespace {

// One file of an import, with where it goes.
struct ImportItem {
    fs::path file;
    std::string gameId;
    std::string angle; // the sheet's angle text, empty when none was chosen
    int merge = -1;    // index of its merged timeline, -1 for a camera angle
};

// A merged game of an import: its videos before, then the ones added, in sheet order.
struct MergedTimeline {
    std::string gameId;
    std::vector<std::string> existingIds;
    std::vector<std::string> newIds;
};

std::string databaseErrorCode(const DatabaseError& error) {
    return "DatabaseError " + std::to_string(static_cast<int>(error.kind));
}

} // namespace

// Shared by the callbacks of one import, so it outlives confirmImport, which returns while files
// may still be waiting.
struct ImportRun {
    std::vector<ImportItem> items;
    std::vector<MergedTimeline> merged;
    // Index of the next file to start; the run is over when it equals items.size().
    size_t next = 0;
    long long added = 0;
    // Lines of the form "name: reason"; the first one is shown in the toast when nothing was
    // added.
    std::vector<std::string> gameFailures;
    std::vector<std::string> videoFailures;
    // Bundle and language are fixed at the start, so a later switch does not affect files still
    // waiting.
    ProjectBundle bundle;
    std::string language;
    std::function<void()> done;
};

// Checks come first, then games are created, then the file list is built and the first copy
// started. `done` is called only from finishImport, so an import turned away here does not call
// it.
void ProjectConfigurationModel::confirmImport(WizardState& wizard, const std::map<int, std::string>& gameIds,
                                              std::function<void()> done) {
    if (projectId_.empty()) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                        "confirmImportWizard: no navigationState.currentProject");
        postGlobalToast(ToastText::key("Couldn't add videos \u2014 no analysis is open."), DiagnosticSeverity::error);
        return;
    }
    emit importStarted();
    const auto bundle = requireProjectBundle(bundle_, BundleAction::addVideos);
    if (!bundle) return;
    const std::string language = AppLanguage::currentLocale();
    std::map<int, std::vector<int64_t>> existing;
    for (const auto& [index, gameId] : gameIds) {
        const auto videos = database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
        // A merged game takes any length; its parts are no camera angles to compare.
        if (std::ranges::none_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); }))
            existing[index] = lengths(videos);
    }
    // Refused before a game is created, so the database is unchanged.
    if (const auto warning = wizard.footageWarning(existing, language)) {
        emit importRefused(QString::fromStdString(*warning));
        return;
    }

    ++importsRunning_;
    auto run = std::make_shared<ImportRun>();
    run->bundle = *bundle;
    run->language = language;
    run->done = std::move(done);
    // Runs parallel to wizard.games, one entry per slot. A game that could not be created leaves
    // an empty id, which keeps the later indexes right and makes the loop below skip its videos.
    std::vector<std::string> targets;
    for (int i = 0; i < int(wizard.games.size()); ++i) {
        if (const auto it = gameIds.find(i); it != gameIds.end()) {
            targets.push_back(it->second);
            continue;
        }
        const WizardGame& planned = wizard.games[size_t(i)];
        // The slot index is added to the count of loaded games, so new games keep the sheet's
        // order: with two games loaded, slot 1 gets 3.
        const auto created = database_.createGame(projectId_, planned.name, int64_t(games.size()) + i, planned.date,
                                                  GameVideoMode::angles);
        if (created) {
            ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::project, "import wizard: created game " + *created);
            targets.push_back(*created);
        } else {
            run->gameFailures.push_back(planned.name + ": " + created.error().message());
            ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                            "import wizard: couldn't create game at index " + std::to_string(i) + ": " +
                                databaseErrorCode(created.error()));
            targets.emplace_back();
        }
    }
    // Taken once: the sheet may be edited again while the files are copied.
    const auto planned = wizard.games;
    const auto angles = wizard.angleAssignments;
    for (const auto& [g, entries] : wizard.videosByGame()) {
        if (g < 0 || g >= int(targets.size()) || targets[size_t(g)].empty()) continue;
        const std::string& gameId = targets[size_t(g)];
        int merge = -1;
        if (g < int(planned.size()) && planned[size_t(g)].isSequential) {
            MergedTimeline timeline{gameId, {}, {}};
            // The videos already there are noted first, because new ones go after them. A game
            // created just now has none.
            for (const auto& v : database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{}))
                timeline.existingIds.push_back(v.videoId);
            run->merged.push_back(std::move(timeline));
            // An index and not a pointer, since the vector may reallocate as further timelines are
            // added.
            merge = int(run->merged.size()) - 1;
        }
        for (const auto& [index, video] : entries)
            run->items.push_back({video.url, gameId,
                                  size_t(index) < angles.size() ? angles[size_t(index)] : std::string(), merge});
    }

    QPointer<ProjectConfigurationModel> self(this);
    auto step = std::make_shared<std::function<void()>>();
    // The step holds itself only weakly; each pending import holds it until the next file starts.
    *step = [self, run, weak = std::weak_ptr<std::function<void()>>(step)] {
        if (!self) return;
        // An empty file list ends here at once, and finishImport reports that nothing was added.
        if (run->next == run->items.size()) return self->finishImport(*run);
        // Whoever is calling the step holds it, so the lock succeeds; the import callback then
        // takes over this strong reference.
        auto step = weak.lock();
        const ImportItem item = run->items[run->next++];
        std::optional<int64_t> order;
        if (item.merge >= 0) {
            const auto& timeline = run->merged[size_t(item.merge)];
            // Counts from zero behind what is there: three earlier videos and one new one give 4.
            // A failed file adds no id, so the next file takes the same number and no gap appears.
            order = int64_t(timeline.existingIds.size() + timeline.newIds.size());
        }
        ProjectManager& manager = self->projects ? *self->projects : ProjectManager::shared();
        manager.importVideos({item.file}, item.gameId, run->bundle, self->database_, VideoImportMode::copy, order,
                             [self, run, step, item](ProjectManager::ImportResult result) {
            // The model may have been destroyed during the copy, so it is tested again.
            if (!self) return;
            // The analysis went while the file was copied: its database is gone, so the run ends here.
            if (!result && result.error().kind() == ProjectError::Kind::analysisClosed) return;
            const std::string name = item.file.filename().string();
            if (!result) {
                run->videoFailures.push_back(name + ": " + result.error().message(run->language));
            } else if (item.merge >= 0) {
                auto& ids = run->merged[size_t(item.merge)].newIds;
                // Appended before the next file starts, since that file's order is worked out from
                // the size of newIds.
                ids.insert(ids.end(), result->begin(), result->end());
                run->added += static_cast<long long>(result->size());
            } else if (result->empty()) {
                // An import that succeeded without a row counts as a failure, and this also guards
                // front() below.
                run->videoFailures.push_back(name + ": saved no row");
            } else {
                // Empty or unrecognised angle text falls back to baseline. If the angle cannot be
                // set, only a warning is logged, because the video itself was added.
                const CameraAngle angle = cameraAngleFromLooseName(item.angle).value_or(CameraAngle::baseline);
                if (const auto set = self->database_.setVideoCameraAngle(result->front(), std::string(slug(angle))); !set)
                    ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                                    "import wizard: couldn't set angle for " + result->front() + ": " +
                                        databaseErrorCode(set.error()));
                ++run->added;
            }
            // The next file starts from the event loop, so the stack never grows with the list.
            QMetaObject::invokeMethod(self, [step] { (*step)(); }, Qt::QueuedConnection);
        });
    };
    (*step)();
}

void ProjectConfigurationModel::finishImport(ImportRun& run) {
    // Each merged game's timeline: its earlier videos in their order, then the new ones.
    for (const auto& timeline : run.merged) {
        // Nothing new arrived, so the stored order is left alone.
        if (timeline.newIds.empty()) continue;
        std::vector<std::string> ids = timeline.existingIds;
        ids.insert(ids.end(), timeline.newIds.begin(), timeline.newIds.end());
        // The videos are in the game by now and stay counted as added, so two copied files whose
        // merge fails are reported as 2 added and 1 failed.
        if (const auto set = database_.setVideoSequenceOrder(ids); !set)
            run.videoFailures.push_back("couldn't merge into one timeline: " + set.error().message());
    }
    // Game failures go first, so front() names a game whenever one could not be created.
    std::vector<std::string> failures = run.gameFailures;
    failures.insert(failures.end(), run.videoFailures.begin(), run.videoFailures.end());
    const long long failed = static_cast<long long>(failures.size());
    // This local string hides the member `games` for the rest of the method.
    const std::string games = std::to_string(run.gameFailures.size());
    const std::string videos = std::to_string(run.videoFailures.size());
    const std::string added = std::to_string(run.added);
    const auto log = [](DiagnosticSeverity severity, DiagnosticSubsystem area, const std::string& message) {
        ProjectLog::log(severity, area, message);
    };
    // The number added decides first: 0 is an error whatever failed, 3 with no failure is a
    // success, and 3 with one failure is a warning.
    if (run.added == 0) {
        log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
            "import wizard: added nothing (" + games + " game, " + videos + " video failures)");
        emit toast(AppLanguage::string("Couldn't add any videos%@", run.language,
                                       {failures.empty() ? std::string() : " \u2014 " + failures.front()}),
                   kFailureIcon, kFailureColor);
        log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
            "import wizard: added nothing \u2014 " + games + " game(s) and " + videos + " video(s) failed");
    } else if (failed == 0) {
        log(DiagnosticSeverity::success, DiagnosticSubsystem::app,
            ToastText::key(countedKey(run.added, "Added %lld video", "Added %lld videos"), {run.added}).logText());
        emit toast(AppLanguage::string(countedKey(run.added, "Added %lld video", "Added %lld videos"), run.language, {run.added}), kSuccessIcon, kSuccessColor);
    } else {
        log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
            "import wizard: " + added + " added, " + std::to_string(failed) + " failed");
        emit toast(AppLanguage::string("Added %1$lld videos; %2$lld couldn't be added", run.language, {run.added, failed}),
                   kWarningIcon, kWarningColor);
        log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
            "import wizard: partial \u2014 " + added + " added, " + std::to_string(failed) + " failed");
    }
    // The caches are reloaded and the run is counted off before done and importFinished, so both
    // find the new videos in place.
    loadGames();
    post("RefreshVideoGrid");
    --importsRunning_;
    if (run.done) run.done();
    emit importFinished();
}

} // namespace vantorel
