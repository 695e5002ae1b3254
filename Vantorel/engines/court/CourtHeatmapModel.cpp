/*
 * Runs the external engine that draws a game's court heatmaps and turns its files and output into
 * a phase to show. refresh derives the phase from what is on disk, while generate starts a run
 * whose process id, progress lines and end are queued to the main thread, ending in finishRun. One
 * model runs one engine at a time; runningGameId_ names the game being worked on and loadedGameId_
 * the one on screen, and they may differ. candidateTimes is a separate, shorter engine call that
 * touches none of this state.
 */
#include "engines/court/CourtHeatmapModel.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <fstream>
#include <sstream>
#include <system_error>

#include <QCoreApplication>
#include <QPointer>

#include "court/HeatmapCourt.h"
#include "court/PossessionCsv.h"
#include "engines/assistant/EngineProcess.h"
#include "engines/court/PossessionAnalysisModel.h"
#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Compared with a strict greater-than in progressText: 59 still reads as tracking the court, 60 as
// locating players.
constexpr int kPlayerStagePercent = 59; // above it the engine locates players

std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void reportHeatmaps(const ToastText& message, const std::string& logLine, DiagnosticSeverity severity) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, logLine);
    postGlobalToast(message, severity);
}

// The engine and whatever it started.
void endProcess(long long pid) { EngineProcess::end(pid); }

} // namespace

CourtHeatmapModel::CourtHeatmapModel(QObject* parent) : QObject(parent) {}

CourtHeatmapModel::~CourtHeatmapModel() {
    // The process id may not have arrived yet; the launch callback in generate then finds the
    // model gone and ends the process itself.
    if (process_) endProcess(*process_);
}

// Picks the game's first video and maps its stored path into the bundle's videos folder. Returns
// nothing without videos or when the path climbs upwards.
std::optional<fs::path> CourtHeatmapModel::gameVideoFile(const ProjectBundle& bundle,
                                                         std::vector<DatabaseManager::VideoInfo> videos) {
    // Videos with a sequence order come first, in that order; the rest follow as they were given,
    // because the sort is stable. Orders of none, 2 and 1 put the video with 1 in front.
    std::stable_sort(videos.begin(), videos.end(), [](const auto& a, const auto& b) {
        if (a.sequenceOrder && b.sequenceOrder) return *a.sequenceOrder < *b.sequenceOrder;
        return a.sequenceOrder.has_value() && !b.sequenceOrder.has_value();
    });
    if (videos.empty()) return std::nullopt;
    std::string stored = videos.front().filePath;
    // The folder name is added again by videosPath, so it must go from the stored path:
    // "videos/videos/a.mp4" becomes "a.mp4".
    for (size_t at; (at = stored.find("videos/")) != std::string::npos;) stored.erase(at, 7);
    // Joining a path that starts with a slash would replace the bundle folder instead of extending
    // it. The min covers an empty or all-slash text, where the search returns npos.
    stored.erase(0, std::min(stored.find_first_not_of('/'), stored.size()));
    const fs::path relative(stored);
    // A database from elsewhere must not point the engine at files outside the bundle.
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    return bundle.videosPath / relative;
}

// The suffix goes after the full file name, extension included, so two videos that differ only in
// extension keep separate anchors.
fs::path CourtHeatmapModel::anchorsFile(const fs::path& videoFile) {
    fs::path file = videoFile;
    file += HeatmapAnchors::fileSuffix;
    return file;
}

fs::path CourtHeatmapModel::resultFolder(const ProjectBundle& bundle, const std::string& gameId) {
    return bundle.bundlePath / kAnalysisFolder / kHeatmapsFolder / gameId;
}

int CourtHeatmapModel::countAnchorFrames(const fs::path& anchors) {
    const auto text = readText(anchors);
    return text ? HeatmapAnchors::count(*text) : 0;
}

// Gives a result only when it is complete: a missing or unreadable meta file, or one missing team
// image, yields nothing, and the callers then treat the heatmaps as not generated.
std::optional<CourtHeatmapModel::HeatmapResult> CourtHeatmapModel::loadResult(const fs::path& folder,
                                                                             const fs::path& anchors) {
    const auto text = readText(folder / HeatmapMeta::fileName);
    if (!text) return std::nullopt;
    const auto meta = HeatmapMeta::read(*text);
    if (!meta) return std::nullopt;
    HeatmapResult result{meta->teams, meta->coveragePct, meta->anchorFrames,
                         Date::fromUnixSeconds(static_cast<double>(meta->generatedAt)), meta->generationSeconds, {}, false};
    // The overloads taking an error code keep a file system failure from throwing.
    std::error_code error;
    for (size_t i = 0; i < meta->teams.size(); ++i) {
        const fs::path image = folder / HeatmapMeta::imageName(i);
        if (!fs::exists(image, error)) return std::nullopt;
        result.imageURLs.push_back(image);
    }
    const auto modified = fs::last_write_time(anchors, error);
    // If the anchors' time cannot be read, the result still loads and calibrationStale stays
    // false.
    if (!error) {
        // The file clock's epoch is not fixed by the standard, so the time is converted to the
        // system clock before it is compared with Unix seconds.
        const auto unix = std::chrono::file_clock::to_sys(modified);
        const double seconds = std::chrono::duration<double>(unix.time_since_epoch()).count();
        // Anchors changed after the generation make the heatmaps outdated: generated at 1000 and
        // anchors written at 1000.5 gives stale.
        result.calibrationStale = seconds > meta->generatedAt;
    }
    return result;
}

// Spaces and tabs around the line are dropped, then the number after the prefix is read: "
// PROGRESS 60 " gives the player text with 60. Any other line gives nothing and leaves the shown
// progress as it was.
std::optional<QString> CourtHeatmapModel::progressText(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::string_view trimmed = std::string_view(line).substr(first, line.find_last_not_of(" \t") - first + 1);
    constexpr std::string_view prefix = "PROGRESS ";
    if (!trimmed.starts_with(prefix)) return std::nullopt;
    const auto percent = PossessionCsv::integer(trimmed.substr(prefix.size()));
    if (!percent) return std::nullopt;
    return localized(*percent > kPlayerStagePercent ? "Locating players \u2014 %lld%%" : "Tracking the court \u2014 %lld%%",
                     {static_cast<long long>(*percent)});
}

void CourtHeatmapModel::setGenerating(std::optional<std::string> gameId, QString progress) {
    runningGameId_ = std::move(gameId);
    progress_ = std::move(progress);
    // The phase belongs to the game on screen, so a run for another game leaves it alone.
    if (runningGameId_ && runningGameId_ == loadedGameId_) phase_ = {Phase::Kind::generating, 0, std::nullopt};
    emit changed();
}

// The checks go from strongest to weakest: a running engine wins even without a video or bundle,
// then come missing inputs, missing anchors and a complete result. What remains is a calibrated
// game without usable heatmaps, shown with its number of anchor frames.
void CourtHeatmapModel::refresh(const std::optional<std::string>& gameId, const std::optional<fs::path>& videoFile,
                                const std::optional<ProjectBundle>& bundle) {
    // finishRun compares against this id to tell whether its game is still on screen.
    loadedGameId_ = gameId;
    phase_ = [&]() -> Phase {
        if (gameId && runningGameId_ == gameId) return {Phase::Kind::generating, 0, std::nullopt};
        if (!gameId || !videoFile || !bundle) return {Phase::Kind::unavailable, 0, std::nullopt};
        const fs::path anchors = anchorsFile(*videoFile);
        std::error_code error;
        if (!fs::exists(anchors, error)) return {Phase::Kind::needsCalibration, 0, std::nullopt};
        if (auto result = loadResult(resultFolder(*bundle, *gameId), anchors))
            return {Phase::Kind::ready, 0, std::move(result)};
        return {Phase::Kind::readyToGenerate, countAnchorFrames(anchors), std::nullopt};
    }();
    emit changed();
}

void CourtHeatmapModel::generate(const std::string& gameId, const fs::path& videoFile, const ProjectBundle& bundle) {
    // A second request is dropped even for another game, since process_ and progress_ can describe
    // one run only.
    if (runningGameId_) return;
    const auto engine = PossessionAnalysisModel::engineDirectory();
    if (!engine) {
        reportHeatmaps(ToastText::key("Engine not configured"), "Court heatmaps: engine not configured",
                       DiagnosticSeverity::error);
        return;
    }
    const fs::path output = resultFolder(bundle, gameId);
    std::error_code ignored; // the engine reports a folder it cannot write to
    fs::create_directories(output.parent_path(), ignored);
    phase_ = {Phase::Kind::generating, 0, std::nullopt};
    progress_ = QStringLiteral("Starting\u2026");
    generationStartedAt_ = Date::now();
    // Left over from an earlier cancelled run, this flag would make processArrived end the new
    // engine at once.
    cancelRequested_ = false;
    process_.reset();
    runningGameId_ = gameId;
    loadedGameId_ = gameId;
    emit changed();

    // The engine can outlive the model. Each callback therefore holds a guarded pointer and tests
    // it only in the work queued to the application's thread.
    QPointer<CourtHeatmapModel> self(this);
    const auto onMain = [](auto work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    // If the model is gone when the id arrives, nobody else could end the engine, so it is ended
    // here.
    const auto onLaunch = [self, onMain](long long pid) {
        onMain([self, pid] {
            if (self) self->processArrived(pid);
            else endProcess(pid);
        });
    };
    const auto onLine = [self, onMain](const std::string& line) {
        if (auto text = progressText(line))
            onMain([self, text = *text] {
                // A line queued before the end of the run can be handled after it; without a
                // running game it is ignored.
                if (self && self->runningGameId_) {
                    self->progress_ = text;
                    emit self->changed();
                }
            });
    };
    // The continuation runs on whichever thread completes the future, so it only queues finishRun.
    // Game id, video and bundle are captured as copies because the caller's references may be gone
    // by then.
    EngineProcess::run(engine->string(), kScript, {videoFile.string(), "--out", output.string()}, {}, onLaunch, onLine)
        .then(QtFuture::Launch::Sync, [self, onMain, gameId, videoFile, bundle](EngineProcess::Output out) {
            onMain([self, out = std::move(out), gameId, videoFile, bundle] {
                if (self) self->finishRun(out.ok, out.errorMessage(), gameId, videoFile, bundle);
            });
        });
}

void CourtHeatmapModel::processArrived(long long pid) {
    // The run has already finished, so storing the id would leave a dead process in process_ for
    // the destructor to end.
    if (!runningGameId_) return;
    process_ = pid;
    // A cancel that came before the process id must still end the engine.
    if (cancelRequested_) endProcess(pid);
}

// Only asks the engine to stop. The phase and the running id change later, when the ended process
// leads to finishRun.
void CourtHeatmapModel::cancel() {
    if (!runningGameId_) return;
    cancelRequested_ = true;
    if (process_) endProcess(*process_);
}

void CourtHeatmapModel::finishRun(bool ok, const std::optional<std::string>& errorMessage, const std::string& gameId,
                                  const fs::path& videoFile, const ProjectBundle& bundle) {
    process_.reset();
    // Must be cleared before refresh is called below, which would otherwise report the game as
    // still generating.
    runningGameId_.reset();
    generationStartedAt_.reset();
    // Another game is on screen: its phase stays as it is, and no toast appears for this run. A
    // later refresh of the finished game reads the outcome from disk.
    if (loadedGameId_ != gameId) return emit changed();
    // A cancelled run is no failure, so nothing is reported and the phase comes from the files,
    // which may still hold an earlier result.
    if (cancelRequested_) return refresh(gameId, videoFile, bundle);
    const fs::path anchors = anchorsFile(videoFile);
    // Success needs both a clean exit and a complete result on disk; if the files cannot be
    // loaded, control falls through to the failure below.
    if (ok)
        if (auto result = loadResult(resultFolder(bundle, gameId), anchors)) {
            phase_ = {Phase::Kind::ready, 0, std::move(result)};
            emit changed();
            reportHeatmaps(ToastText::key("Court heatmaps are ready"), "Court heatmaps are ready",
                           DiagnosticSeverity::success);
            return;
        }
    phase_ = {Phase::Kind::readyToGenerate, countAnchorFrames(anchors), std::nullopt};
    emit changed();
    if (errorMessage)
        reportHeatmaps(ToastText::key("Court heatmaps: %@", {EngineProcess::shownMessage(*errorMessage)}),
                       "Court heatmaps: " + *errorMessage,
                       DiagnosticSeverity::error);
    else
        reportHeatmaps(ToastText::key("Court heatmap generation failed \u2014 check the engine setup"),
                       "Court heatmap generation failed \u2014 check the engine setup", DiagnosticSeverity::error);
}

// Reads the engine's output line by line: "CANDIDATE 12.5" adds 12.5, a line whose time cannot be
// parsed is skipped, and the warning sets uniformSampling for the caller.
CourtHeatmapModel::CandidateAnswer CourtHeatmapModel::candidateAnswer(bool ok, const std::string& stdoutText,
                                                                     const std::optional<std::string>& errorMessage) {
    if (!ok) {
        if (errorMessage)
            return std::unexpected(EngineFailure{EngineProcess::isOwnMessage(*errorMessage) ? ToastText::key(*errorMessage)
                                                                                             : ToastText::verbatim(*errorMessage)});
        return std::unexpected(EngineFailure{ToastText::key("Couldn't pick calibration frames \u2014 check the engine setup")});
    }
    CandidateTimes answer;
    constexpr std::string_view candidate = "CANDIDATE ";
    for (const auto line : PossessionCsv::lines(stdoutText)) {
        if (line.starts_with(candidate)) {
            // Finite, non-negative times only: "nan" is no frame of a video.
            if (const auto t = PossessionCsv::seconds(line.substr(candidate.size()))) answer.times.push_back(*t);
        } else if (line.starts_with("WARN: uniform sampling")) {
            answer.uniformSampling = true;
        }
    }
    // A run that succeeded without one usable time still counts as a failure, since a calibration
    // needs a frame to begin with.
    if (answer.times.empty())
        return std::unexpected(EngineFailure{ToastText::key("Couldn't pick calibration frames from this video")});
    return answer;
}

void CourtHeatmapModel::candidateTimes(const fs::path& videoFile, int count, QObject* context,
                                       std::function<void(CandidateAnswer)> done) {
    QPointer<QObject> guard(context);
    // Each answer is queued, even the immediate one for a missing engine, so done does not run
    // before candidateTimes has returned. It is dropped if the context object has been destroyed
    // by then.
    const auto deliver = [guard, done](CandidateAnswer answer) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, done, answer = std::move(answer)] {
            if (guard) done(answer);
        }, Qt::QueuedConnection);
    };
    const auto engine = PossessionAnalysisModel::engineDirectory();
    if (!engine) return deliver(std::unexpected(EngineFailure{ToastText::key("Engine not configured")}));
    EngineProcess::run(engine->string(), kScript, {videoFile.string(), "--candidate-times", std::to_string(count)}, {})
        .then(QtFuture::Launch::Sync, [deliver](EngineProcess::Output out) {
            deliver(candidateAnswer(out.ok, out.stdoutText, out.errorMessage()));
        });
}

} // namespace vantorel
