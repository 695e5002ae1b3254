#include "engines/configuration/ProjectConfigurationModel.h"

#include <QPointer>

#include "container/BundleVideoPath.h"
#include "engines/playback/FootageChecks.h"
#include "engines/wizard/WizardState.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/WindowUndoStack.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

FootageVideo footageVideo(const DatabaseManager::VideoInfo& v) {
    return {v.videoId, v.filePath, v.cameraAngle, v.durationMs, v.frameRate, int(v.width), int(v.height), v.sequenceOrder};
}

std::vector<int64_t> lengths(const std::vector<DatabaseManager::VideoInfo>& videos) {
    std::vector<int64_t> out;
    for (const auto& v : videos) out.push_back(v.durationMs);
    return out;
}

} // namespace

ProjectConfigurationModel::ProjectConfigurationModel(DatabaseManager& database, std::string projectId,
                                                     std::function<std::optional<ProjectBundle>()> bundle,
                                                     WindowUndoStack* undo, std::string locale, QObject* parent)
    : QObject(parent), database_(database), projectId_(std::move(projectId)), bundle_(std::move(bundle)), undo_(undo),
      locale_(std::move(locale)) {}

void ProjectConfigurationModel::report(bool success, const std::string& key, const std::string& function,
                                       DiagnosticSubsystem area) {
    ProjectLog::log(success ? DiagnosticSeverity::success : DiagnosticSeverity::error, area, key, std::nullopt,
                    std::source_location::current());
    (void)function;
    emit toast(AppLanguage::string(key.c_str(), AppLanguage::currentLocale()), success ? kSuccessIcon : kFailureIcon,
               success ? kSuccessColor : kFailureColor);
}

void ProjectConfigurationModel::post(const char* name) { NotificationCenter::shared().post(name); }

void ProjectConfigurationModel::loadGames() {
    games = database_.getGames(projectId_).value_or(std::vector<Game>{});
    for (const auto& game : games) loadVideos(game.id);
    emit changed();
}

void ProjectConfigurationModel::loadVideos(const std::string& gameId) {
    auto videos = database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
    std::vector<FootageVideo> rows;
    for (const auto& v : videos) rows.push_back(footageVideo(v));
    std::vector<MomentSpan> spans;
    for (const auto& m : database_.getMoments(gameId)) spans.push_back({m.startTimestampMs, m.endTimestampMs.value_or(m.startTimestampMs)});
    const auto bundle = bundle_ ? bundle_() : std::nullopt;
    footage.insert_or_assign(gameId, ConfigurationFootage(std::move(rows), std::move(spans),
                                                          bundle ? std::optional(bundle->bundlePath) : std::nullopt));
    videosByGame[gameId] = std::move(videos);
    emit changed();
}

bool ProjectConfigurationModel::isMerged(const std::string& gameId) {
    const auto videos = database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
    return std::ranges::any_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); });
}

std::vector<std::string> ProjectConfigurationModel::problems(const std::string& gameId) const {
    const auto it = footage.find(gameId);
    if (it == footage.end()) return {};
    return it->second.warnings(locale_, [](const ToastText& t) { return t.displayText().toStdString(); });
}

void ProjectConfigurationModel::deleteGame(const std::string& gameId) {
    if (!database_.deleteGame(gameId)) return report(false, "Failed to delete game", "deleteGame(_:)");
    report(true, "Game deleted", "deleteGame(_:)");
    loadGames();
    post("GamesChanged");
}

void ProjectConfigurationModel::deleteVideo(const DatabaseManager::VideoInfo& video, const std::string& gameId) {
    if (!database_.deleteVideo(video.videoId) || !database_.clearSequenceOrder(gameId))
        return report(false, "Failed to remove video", "deleteVideo(_:fromGameId:)");
    // The bundle's copy goes with its row; a stored path outside the bundle is never touched.
    if (const auto bundle = bundle_ ? bundle_() : std::nullopt; bundle && !fs::path(video.filePath).is_absolute())
        if (const auto file = BundleVideoPath::resolve(video.filePath, bundle->bundlePath)) {
            std::error_code error;
            const auto inside = fs::weakly_canonical(*file, error).lexically_relative(fs::weakly_canonical(bundle->bundlePath, error));
            if (!inside.empty() && *inside.begin() != ".." && fs::remove(*file, error); error)
                ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                                "The removed video's file stays in the analysis: " + logSafeDescription(error));
        }
    report(true, "Video removed", "deleteVideo(_:fromGameId:)");
    loadVideos(gameId);
    post("RefreshVideoGrid");
}

void ProjectConfigurationModel::renameGame(const std::string& gameId, const std::string& name) {
    if (name.empty()) return;
    if (!database_.renameGame(gameId, name)) return report(false, "Failed to rename game", "saveGameName(_:)");
    report(true, "Game renamed", "saveGameName(_:)");
    loadGames();
}

bool ProjectConfigurationModel::addGame(const std::string& name, Date date) {
    if (!database_.createGame(projectId_, name, int64_t(games.size()), date, GameVideoMode::angles)) {
        report(false, "Failed to add game", "addGame()");
        return false;
    }
    report(true, "Game added", "addGame()");
    loadGames();
    post("GamesChanged");
    return true;
}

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
    const auto target = database_.getVideosForGame(toGameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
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
    if (const auto game = std::ranges::find(games, toGameId, &Game::id); game != games.end()) {
        ProjectLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::project, "video moved to another game");
        emit toast(AppLanguage::string("Moved to %@", AppLanguage::currentLocale(), {game->displayName(locale_)}),
                   kSuccessIcon, kSuccessColor);
    }
    loadVideos(fromGameId);
    loadVideos(toGameId);
    post("RefreshVideoGrid");
}

void ProjectConfigurationModel::setArrangement(const std::string& gameId, bool sequential) {
    const auto videos = database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
    const bool wasMerged = std::ranges::any_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); });
    if (wasMerged == sequential) return;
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
    std::vector<std::string> timeline, all;
    for (const auto& v : videos) {
        all.push_back(v.videoId);
        if (v.sequenceOrder) timeline.push_back(v.videoId);
    }
    if (undo_) {
        QPointer<ProjectConfigurationModel> self(this);
        DatabaseManager* database = &database_;
        auto reload = [self, gameId] {
            if (!self) return;
            self->loadVideos(gameId);
            self->post("RefreshVideoGrid");
        };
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

} // namespace vantorel

namespace vantorel {

namespace {

// One file of an import, with where it goes.
struct ImportItem {
    fs::path file;
    std::string name;
    std::string gameId;
    std::string angle;                  // the sheet's angle key, empty when none was chosen
    std::optional<int64_t> sequenceOrder; // set when the game is one merged timeline
};

} // namespace

struct ImportRun {
    std::vector<ImportItem> items;
    std::vector<std::string> mergedGames;
    size_t next = 0;
    long long added = 0;
    std::vector<std::string> failures;
    ProjectBundle bundle;
    std::function<void()> done;
};

void ProjectConfigurationModel::confirmImport(WizardState& wizard, const std::map<int, std::string>& gameIds,
                                              std::function<void()> done) {
    const auto bundle = bundle_ ? bundle_() : std::nullopt;
    if (!bundle || projectId_.empty()) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                        "confirmImportWizard: no navigationState.currentProject");
        postGlobalToast(ToastText::key("Couldn't add videos \u2014 no analysis is open."), DiagnosticSeverity::error);
        return;
    }
    std::map<int, std::vector<int64_t>> existing;
    std::map<int, bool> merged;
    for (const auto& [index, gameId] : gameIds) {
        const auto videos = database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{});
        merged[index] = std::ranges::any_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); });
        if (!merged[index]) existing[index] = lengths(videos);
    }
    if (const auto warning = wizard.footageWarning(existing, locale_)) {
        emit importRefused(QString::fromStdString(*warning));
        return;
    }

    auto run = std::make_shared<ImportRun>();
    run->bundle = *bundle;
    run->done = std::move(done);
    int newGames = 0;
    for (const auto& [g, entries] : wizard.videosByGame()) {
        std::string gameId;
        bool sequential = false;
        int64_t order = 0;
        if (const auto it = gameIds.find(g); it != gameIds.end()) {
            gameId = it->second;
            sequential = merged[g];
            if (sequential)
                for (const auto& v : database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{}))
                    order += v.sequenceOrder ? 1 : 0;
        } else {
            const WizardGame* planned = g >= 0 && g < int(wizard.games.size()) ? &wizard.games[size_t(g)] : nullptr;
            const std::string name = planned ? planned->name : "Game " + std::to_string(g + 1);
            const auto created = database_.createGame(projectId_, name, int64_t(games.size()) + newGames++,
                                                      planned ? planned->date : Date::now(), GameVideoMode::angles);
            if (!created) {
                run->failures.push_back(name + ": " + created.error().message());
                continue;
            }
            gameId = *created;
            sequential = planned && planned->isSequential;
        }
        if (sequential) run->mergedGames.push_back(gameId);
        for (const auto& [index, video] : entries)
            run->items.push_back({video.url, video.name, gameId,
                                  size_t(index) < wizard.angleAssignments.size() ? wizard.angleAssignments[size_t(index)] : "",
                                  sequential ? std::optional(order++) : std::nullopt});
    }

    QPointer<ProjectConfigurationModel> self(this);
    auto step = std::make_shared<std::function<void()>>();
    // The step holds itself only weakly; each pending import holds it until the next file starts.
    *step = [self, run, weak = std::weak_ptr<std::function<void()>>(step)] {
        if (!self) return;
        if (run->next == run->items.size()) return self->finishImport(*run);
        auto step = weak.lock();
        const ImportItem item = run->items[run->next++];
        ProjectManager& manager = self->projects ? *self->projects : ProjectManager::shared();
        manager.importVideos({item.file}, item.gameId, run->bundle, self->database_, VideoImportMode::copy,
                             item.sequenceOrder, [self, run, step, item](ProjectManager::ImportResult result) {
            if (!self) return;
            if (!result || result->empty()) {
                const std::string why = result ? std::string("nothing was recorded") : result.error().message();
                ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                                "confirmImportWizard: " + logSafeName(std::string_view(item.name)) + " not added: " + why);
                run->failures.push_back(item.name + ": " + why);
            } else {
                ++run->added;
                if (!item.sequenceOrder) {
                    const CameraAngle angle = cameraAngleFromLooseName(item.angle).value_or(CameraAngle::baseline);
                    (void)self->database_.setVideoCameraAngle(result->front(), std::string(slug(angle)));
                }
            }
            // The next file starts from the event loop, so the stack never grows with the list.
            QMetaObject::invokeMethod(self, [step] { (*step)(); }, Qt::QueuedConnection);
        });
    };
    (*step)();
}

void ProjectConfigurationModel::finishImport(ImportRun& run) {
    // Merged timelines are numbered 0, 1, 2 … again with the new parts last.
    for (const auto& gameId : run.mergedGames) {
        std::vector<std::string> ids;
        for (const auto& v : database_.getVideosForGame(gameId).value_or(std::vector<DatabaseManager::VideoInfo>{}))
            if (v.sequenceOrder) ids.push_back(v.videoId);
        (void)database_.setVideoSequenceOrder(ids);
    }
    const long long failed = static_cast<long long>(run.failures.size());
    const std::string locale = AppLanguage::currentLocale();
    if (run.added > 0 && failed == 0) {
        ProjectLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::project,
                        "confirmImportWizard: added " + std::to_string(run.added) + " video(s)");
        emit toast(AppLanguage::string("Added %lld videos", locale, {run.added}), kSuccessIcon, kSuccessColor);
    } else if (run.added > 0) {
        emit toast(AppLanguage::string("Added %1$lld videos; %2$lld couldn't be added", locale, {run.added, failed}),
                   kWarningIcon, kWarningColor);
    } else {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project, "confirmImportWizard: added nothing");
        emit toast(AppLanguage::string("Couldn't add any videos%@", locale,
                                       {run.failures.empty() ? std::string() : " \u2014 " + run.failures.front()}),
                   kFailureIcon, kFailureColor);
    }
    loadGames();
    post("RefreshVideoGrid");
    if (run.done) run.done();
}

} // namespace vantorel
