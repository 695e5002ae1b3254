/*
 * Turns a recorded bundle folder into a project in two stages. The movie is probed on a pool
 * thread, then the result is queued to the application's thread, where the database work and file
 * writing happen. Rows go in under one transaction that stays open while the two side files are
 * written, so a failure in either file can still be rolled back. The commit follows, and only
 * after it come the blueprint choice, the registry entry and the mark on the session. A missing
 * video row or a moment that cannot be started is logged and does not stop the rest.
 */
#include "engines/live/StudioBundleFinalizer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include "database/DatabaseManager.h"
#include "engines/blueprints/ProjectBlueprintChoices.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "import/Sportscode.h"
#include "import/SportscodeDatabase.h"
#include "log/DiagnosticLog.h"
#include "movie/MediaProbe.h"
#include "project/ProjectManager.h"
#include "support/AtomicFile.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Used when the probe gives no positive, finite frame rate.
constexpr double kFallbackFrameRate = 30;

void logFinalize(DiagnosticSeverity severity, std::string message,
                 std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::liveCapture, std::move(message), std::nullopt, where);
}

std::string finalizeSummary(const DatabaseError& error) {
    return "DatabaseError " + std::to_string(static_cast<int>(error.kind));
}

} // namespace

// Compares path text only, so links are not resolved and the disk is not read. With bundle "/a/b",
// "/a/b/videos/m.mp4" gives "videos/m.mp4", while "/a/b/videos/x/m.mp4" gives none because its
// folder differs.
std::optional<std::string> StudioBundleFinalizer::relativeVideoPath(const fs::path& movie, const fs::path& bundle) {
    const fs::path videos = (bundle / "videos").lexically_normal();
    const fs::path folder = movie.parent_path().lexically_normal();
    // Normalising keeps a trailing slash, so "/a/videos/" and "/a/videos" would compare unequal
    // without this. The size check leaves a bare "/" intact.
    const auto trimmed = [](const fs::path& p) {
        std::string s = p.string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    };
    if (trimmed(videos) != trimmed(folder)) return std::nullopt;
    return "videos/" + movie.filename().string();
}

void StudioBundleFinalizer::finalize(Request request, StandaloneSessionDatabase* session,
                                     std::function<void(std::optional<fs::path>)> done) {
    // The request and callback move into the task, but the session is held as a plain pointer, so
    // it must stay alive until the queued write has run.
    QThreadPool::globalInstance()->start([request = std::move(request), session, done = std::move(done)]() mutable {
        const auto info = probeMedia(request.videoURL);
        // Fractions of a millisecond are cut off: 12.3456 s becomes 12345. An unreadable movie
        // gives 0.
        const int64_t durationMs = info && info->durationSeconds > 0 ? static_cast<int64_t>(info->durationSeconds * 1000) : 0;
        // NaN already fails the comparison with 0, but infinity passes it, hence the separate
        // finite check.
        const double rate = info && info->frameRate > 0 && std::isfinite(info->frameRate) ? info->frameRate : kFallbackFrameRate;
        std::optional<CaptureSize> size;
        // Both sides must be known; otherwise the size stays empty and the quality's size is used
        // when the video row is written.
        if (info && info->displayWidth() > 0 && info->displayHeight() > 0)
            size = CaptureSize{info->displayWidth(), info->displayHeight()};
        // Queued rather than called directly, so the database work and the callback run in the
        // application's event loop, not on the pool thread.
        QMetaObject::invokeMethod(
            qApp, [request = std::move(request), session, done = std::move(done), durationMs, rate, size] {
                done(write(request, session, durationMs, rate, size));
            },
            Qt::QueuedConnection);
    });
}

std::optional<fs::path> StudioBundleFinalizer::write(const Request& request, StandaloneSessionDatabase* session,
                                                     int64_t durationMs, double frameRate,
                                                     std::optional<CaptureSize> movieSize) {
    const fs::path& bundle = request.bundle;
    // The folder name without its extension names the project, the game, the metadata and the
    // registry entry alike.
    const std::string name = bundle.stem().string();
    const std::string dbPath = (bundle / "project.db").string();
    DatabaseManager database(dbPath);
    if (!database.openProjectConnection(dbPath, DatabaseManager::OpenMode::create)) {
        logFinalize(DiagnosticSeverity::error, "Failed to create project in bundle database");
        return std::nullopt;
    }
    if (!database.beginTransaction()) {
        logFinalize(DiagnosticSeverity::error, "Failed to create project in bundle database");
        return std::nullopt;
    }
    // From here on every failing exit goes through this helper, which rolls back the open
    // transaction before logging. It deletes no files, so a step that fails after a file was
    // written must remove that file first.
    const auto fail = [&](std::string message) -> std::optional<fs::path> {
        database.rollbackTransaction();
        logFinalize(DiagnosticSeverity::error, std::move(message));
        return std::nullopt;
    };
    const auto project = database.createProject(name, "Basketball", std::nullopt);
    if (!project) return fail("Failed to create project in bundle database");
    const auto game = database.createGame(*project, name, 0, Date::now(), GameVideoMode::angles);
    if (!game) return fail("Failed to create game in bundle database");
    if (const auto path = relativeVideoPath(request.videoURL, bundle)) {
        const CaptureSize size = movieSize.value_or(captureSize(request.quality));
        // A failed video row is only logged: the moments are still worth saving without it.
        if (const auto saved = database.saveVideo(*game, *path, "Main", durationMs, frameRate, size.width, size.height,
                                                  "h264", std::nullopt, std::nullopt);
            !saved)
            logFinalize(DiagnosticSeverity::error, "Failed to save video record: " + finalizeSummary(saved.error()));
    } else {
        logFinalize(DiagnosticSeverity::warning, "[finalize] The recording is not in the analysis — recorded without its video");
    }
    std::map<std::string, std::vector<StandaloneSessionDatabase::SessionLayer>> layers;
    // The layers are read once, for the first moment's game, so the moments are expected to share
    // one game in the session database.
    if (!request.moments.empty() && session) layers = session->getLayers(request.moments.front().gameId);
    for (const Moment& moment : request.moments) {
        // The new row has its own id. The session's moment id serves only to look up the layers,
        // which are then attached to the new one.
        const auto started = database.startMoment(*game, moment.momentCategory, moment.color, moment.startTimestampMs,
                                                   std::nullopt);
        if (!started) {
            logFinalize(DiagnosticSeverity::error,
                        "Failed to start moment " + moment.id + ": " + finalizeSummary(started.error()));
            // Skipping the moment skips its layers and end time too, since they need the new row's
            // id.
            continue;
        }
        if (const auto it = layers.find(moment.id); it != layers.end())
            for (const auto& layer : it->second) database.addLayer(started->id, layer.layerType, layer.value, layer.timestampMs);
        // A moment without an end time is left without one in the project as well.
        if (moment.endTimestampMs)
            if (const auto ended = database.endMoment(started->id, *moment.endTimestampMs); !ended)
                logFinalize(DiagnosticSeverity::error,
                            "Failed to end moment " + started->id + ": " + finalizeSummary(ended.error()));
    }

    nlohmann::json metadata = {{"project_id", *project}, {"name", name},           {"sport", "Basketball"},
                               {"season", nullptr},     {"version", "1.0"},       {"created_date", Date::now().iso8601()},
                               {"bundle_format", "folder"}};
    if (const auto error = writeFileReplacing(bundle / "metadata.json", metadata.dump(2)))
        return fail("Failed to finalize bundle: " + logSafeDescription(error));
    std::map<std::string, std::string> colors;
    // For buttons sharing a name the first one's colour stays, because emplace does not overwrite.
    for (const auto& button : request.tagButtons) colors.emplace(button.name, button.color);
    const Sportscode::ExportOptions options{true, true};
    // Reads through the connection that holds the open transaction, so the rows just added are
    // seen before they are committed.
    auto document = SportscodeDatabase::document(database, *game, options, colors);
    // If the document cannot be built from the database, an empty one is written, so the bundle
    // still gets its coding file.
    const std::string xml = document ? document->xml : Sportscode::document({}, {}, {}, {}, options).xml;
    if (const auto error = writeFileReplacing(bundle / "coding.xml", xml)) {
        std::error_code ignored;
        fs::remove(bundle / "metadata.json", ignored);
        return fail("Failed to finalize bundle: " + logSafeDescription(error));
    }
    // Committing last means both files already exist once the project becomes permanent. If it
    // fails, both are removed again so that no half-made project remains.
    if (!database.commitTransaction()) {
        std::error_code ignored;
        fs::remove(bundle / "metadata.json", ignored);
        fs::remove(bundle / "coding.xml", ignored);
        return fail("Failed to finalize bundle: commit");
    }
    database.checkpoint();
    if (request.blueprintId) ProjectBlueprintChoices().setChosenBlueprintId(*request.blueprintId, *project);
    ProjectManager::shared().addToRegistry(*project, bundle, name);
    if (session) session->markFinished(); // the take lives in the analysis now
    return bundle;
}

} // namespace vantorel
