/*
 * Makes an analysis on disk out of a posted recording and then has it opened. install() listens on
 * the shared notification center and passes each matching post to handle(), which works in a fixed
 * order: payload, bundle, database, game, video, moments, checkpoint, opening. Each step needs the
 * result of the ones before it, so a failure up to the game ends the run. A video or a moment that
 * fails is counted in the outcome and reported, and the rest still goes on.
 */
#include "app/LiveCaptureHandOff.h"

#include <QUrl>

#include "app/ShellLog.h"
#include "database/DatabaseManager.h"
#include "movie/MediaProbe.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "services/NotificationCenter.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxNameSuffix = 99;

void fail(const char* line, const char* toast) {
    ShellLog::log(DiagnosticSeverity::error, line);
    postGlobalToast(ToastText::key(toast), DiagnosticSeverity::error);
}

// Two hand-offs in the same minute ask for the same name: the later one takes "(2)", "(3)" …
std::expected<ProjectBundle, ProjectError> createAnalysis(const std::string& name) {
    auto& manager = ProjectManager::shared();
    auto created = manager.createProject(name, "Basketball", std::nullopt);
    // Only a name clash is tried again; another error leaves the loop at once and is returned. The
    // suffixes run from 2 to 99, so at most 99 names are tried, the plain one included.
    for (int n = 2; !created && created.error().kind() == ProjectError::Kind::projectAlreadyExists && n <= kMaxNameSuffix;
         ++n)
        created = manager.createProject(name + " (" + std::to_string(n) + ")", "Basketball", std::nullopt);
    return created;
}

// Copies the recording into the bundle (beside its target first) and registers it with the game.
bool importVideo(const fs::path& video, const ProjectBundle& bundle, DatabaseManager& database,
                 const std::string& gameId) {
    std::error_code error;
    // Probing comes first, so a file without a video stream is turned down before the bundle is
    // touched.
    const auto info = probeMedia(video);
    if (!info || !info->hasVideo) return false;
    fs::create_directories(bundle.videosPath, error);
    fs::path target = bundle.videosPath / video.filename();
    // The number goes before the extension: with "game.mp4" already there, the copy is named "game
    // 2.mp4".
    for (int n = 2; fs::exists(target, error); ++n)
        target = bundle.videosPath / (video.stem().string() + " " + std::to_string(n) + video.extension().string());
    // The copy grows under another name and gets its real one by a rename inside the same folder,
    // so an interrupted copy never stands under the final name. A leftover partial file is
    // overwritten.
    const fs::path partial = target.string() + ".partial";
    if (!fs::copy_file(video, partial, fs::copy_options::overwrite_existing, error)) {
        fs::remove(partial, error);
        return false;
    }
    fs::rename(partial, target, error);
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    std::string codec;
    for (const auto& stream : info->streams)
        if (stream.kind == MediaStreamKind::video) {
            codec = stream.codecName;
            break;
        }
    // The path is stored starting at "videos/", not as an absolute one. The duration is cut to
    // whole milliseconds: 12.3456 seconds become 12345.
    const auto saved = database.saveVideo(gameId, "videos/" + target.filename().string(), "main",
                                          static_cast<int64_t>(info->durationSeconds * 1000), info->frameRate,
                                          info->displayWidth(), info->displayHeight(), codec, std::nullopt, std::nullopt);
    return saved.has_value();
}

fs::path videoPath(const QVariant& value) {
    // A plain path such as "/tmp/a.mp4" has no scheme, so it does not count as a local file URL
    // and is taken as text below.
    const QUrl url = value.toUrl();
    if (url.isLocalFile()) return fs::path(url.toLocalFile().toStdString());
    return fs::path(value.toString().toStdString());
}

void openWhereTheUserWorks(const std::string& projectId) {
    ProjectContext* active = ProjectContext::active();
    NavigationState* navigation = active ? NavigationState::of(active->navigationState()) : nullptr;
    // An active window that shows no analysis takes the new one itself; one that already shows an
    // analysis keeps it, and another window is asked for.
    if (navigation && !navigation->currentProjectId()) {
        navigation->openProject(projectId);
        return;
    }
    if (ProjectOpenRouter::openWindow) ProjectOpenRouter::openWindow(projectId);
}

} // namespace

std::function<void(const std::string&)> LiveCaptureHandOff::openAnalysis = openWhereTheUserWorks;

std::string LiveCaptureHandOff::analysisName(const QDateTime& when) {
    return "Live Capture " + when.toString(QStringLiteral("dd-MM-yyyy HH.mm")).toStdString();
}

void LiveCaptureHandOff::install() {
    static bool installed = false;
    // A second connection would make two analyses out of one post, so later calls return here.
    if (std::exchange(installed, true)) return;
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &NotificationCenter::shared(),
                     [](const QString& name, const QVariantMap& userInfo) {
                         if (name == QLatin1String(kNotification)) handle(userInfo);
                     });
}

LiveCaptureHandOff::Outcome LiveCaptureHandOff::handle(const QVariantMap& userInfo, const QDateTime& now) {
    Outcome outcome;
    const auto videoValue = userInfo.value(QStringLiteral("videoURL"));
    const auto momentsValue = userInfo.value(QStringLiteral("moments"));
    // Checked before anything is created, so a malformed post leaves no bundle behind. An empty
    // list of moments passes.
    if (!videoValue.isValid() || !momentsValue.canConvert<std::vector<Moment>>()) {
        ShellLog::log(DiagnosticSeverity::error, "Missing data in OpenLiveCaptureInAnalysis notification");
        return outcome;
    }
    const fs::path video = videoPath(videoValue);
    const auto moments = momentsValue.value<std::vector<Moment>>();
    const std::string name = analysisName(now);

    auto bundle = createAnalysis(name);
    if (!bundle) {
        fail("Failed to create project for live capture import",
             "Couldn't create a project for the recording \u2014 the video is still saved in its folder.");
        return outcome;
    }
    // Set as soon as the bundle exists, so the caller learns its id even when the game can't be
    // created.
    outcome.projectId = bundle->projectId;
    DatabaseManager database(bundle->databasePath.string());
    // A failed opening is carried over as the game's error, so the one check below covers both
    // steps.
    auto opened = database.openProjectConnection(bundle->databasePath.string());
    auto game = opened ? database.createGame(bundle->projectId, bundle->name, 0, Date::now(), GameVideoMode::angles)
                       : std::unexpected(opened.error());
    if (!game) {
        fail("Failed to create game for live capture import",
             "Couldn't set up the game for the recording \u2014 the video is still saved in its folder.");
        return outcome;
    }
    outcome.videoImported = importVideo(video, *bundle, database, *game);
    if (!outcome.videoImported)
        fail("Failed to import video into project: the copy into the analysis did not complete",
             "Recording opened, but the video couldn't be imported \u2014 it's still in its folder.");
    for (const Moment& moment : moments) {
        auto started = database.startMoment(*game, moment.momentCategory, moment.color, moment.startTimestampMs,
                                            std::nullopt);
        bool written = started.has_value();
        // A moment without an end time counts as written once its start is stored.
        if (written && moment.endTimestampMs)
            written = database.endMoment(started->id, *moment.endTimestampMs).has_value();
        ++(written ? outcome.momentsWritten : outcome.momentsSkipped);
    }
    if (outcome.momentsSkipped > 0) {
        ShellLog::log(DiagnosticSeverity::warning,
                      "live capture import skipped " + std::to_string(outcome.momentsSkipped) + " moment(s)");
        postGlobalToast(ToastText::key("%lld of the recording's moments couldn't be added.",
                                       {static_cast<long long>(outcome.momentsSkipped)}),
                        DiagnosticSeverity::warning);
    }
    // The opener gets nothing but the id and has to find the moments in the stored database, so
    // the checkpoint comes before it.
    database.checkpoint();
    if (openAnalysis) openAnalysis(outcome.projectId);
    return outcome;
}

} // namespace vantorel
