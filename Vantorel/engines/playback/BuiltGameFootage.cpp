/*
 * Answers requests for a game's angle assets from a short list of recent results, from a build
 * already running, or from a new build on a worker thread. A key made from the video rows and the
 * presence of their files decides whether an earlier result still fits. Finished builds return to
 * the main thread, which alone touches the shared lists, and are stored before the waiting callers
 * are answered. Notices about missing or unplayable videos are remembered so that they are not
 * repeated on each load.
 */
#include "engines/playback/BuiltGameFootage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <fmt/format.h>

#include "engines/playback/SequentialComposition.h"
#include "container/BundleVideoPath.h"
#include "database/StoredFilePath.h"
#include "support/ThreadSignalStack.h"

namespace vantorel {

namespace {

// Builds every angle's asset; blocking, off the main thread (spliced angles probe their parts).
BuiltGameFootage::AngleAssets buildAngles(const std::vector<GameAngle>& angles, const std::filesystem::path& bundle) {
    BuiltGameFootage::AngleAssets assets;
    for (const GameAngle& angle : angles) {
        // A single-file angle is not probed; its length comes from the stored row, with negatives
        // raised to 0, so 12500 ms becomes 12.5 s. An unresolved file leaves an empty path, which
        // keeps the angle's place in the list.
        if (!angle.isSpliced) {
            const auto file = BundleVideoPath::resolve(angle.videos.front().filePath, bundle);
            auto asset = std::make_shared<AngleAsset>();
            asset->parts.push_back({file.value_or(std::filesystem::path()),
                                    static_cast<double>(std::max<int64_t>(0, angle.videos.front().durationMs)) / 1000.0});
            assets.push_back(std::move(asset));
            continue;
        }
        std::vector<std::filesystem::path> parts;
        // Parts whose path does not resolve are left out before joining.
        for (const FootageVideo& video : angle.videos)
            if (const auto file = BundleVideoPath::resolve(video.filePath, bundle)) parts.push_back(*file);
        if (auto joined = buildSequentialComposition(parts)) {
            assets.push_back(std::make_shared<AngleAsset>(std::move(*joined)));
        } else {
            // The placeholder holds the angle's position, so the assets still match the angles by
            // index.
            auto placeholder = std::make_shared<AngleAsset>();
            placeholder->joined = true;
            placeholder->isPlaceholder = true;
            assets.push_back(std::move(placeholder));
        }
    }
    return assets;
}

} // namespace

BuiltGameFootage::BuiltGameFootage(QObject* parent) : QObject(parent) {}

// One string per video, for example "v1|videos/a.mp4|Main|-|90000|true", where "-" means no
// sequence order. A file that appears or vanishes flips the last field, so the kept result no
// longer matches.
std::vector<std::string> BuiltGameFootage::footageKey(const std::vector<VideoFileCheck>& checks) {
    std::vector<std::string> key;
    for (const VideoFileCheck& check : checks) {
        const FootageVideo& v = check.video;
        key.push_back(fmt::format("{}|{}|{}|{}|{}|{}", v.videoId, v.filePath, v.cameraAngle,
                                  v.sequenceOrder ? std::to_string(*v.sequenceOrder) : "-", v.durationMs,
                                  check.exists ? "true" : "false"));
    }
    return key;
}

void BuiltGameFootage::angles(const std::string& gameId, const GameVideoSource& source,
                              const std::filesystem::path& bundle, std::function<void(AngleAssets)> done) {
    const auto videos = source ? source(gameId) : std::vector<FootageVideo>{};
    const auto checks = checkVideoFiles(videos, bundle);
    const auto missing = missingVideoFiles(checks);
    const auto key = footageKey(checks);

    const auto hit = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const Kept& k) { return k.gameId == gameId && k.key == key; });
    if (hit != kept_.end()) {
        // Moves the hit to the front and shifts the ones before it back: with A, B, C and a hit on
        // C the order becomes C, A, B. The callback then runs at once, before this method returns.
        std::rotate(kept_.begin(), hit, hit + 1);
        done(kept_.front().assets);
        return;
    }
    // Joins a running build only if its key matches too; otherwise the caller would get footage
    // for outdated rows.
    if (const auto found = building_.find(gameId); found != building_.end() && found->second->key == key) {
        found->second->waiters.push_back(std::move(done));
        return;
    }
    auto build = std::make_shared<Build>();
    build->key = key;
    build->waiters.push_back(std::move(done));
    // Replaces an older build of this game with another key. That one still finishes and answers
    // its own waiters, because its task holds it.
    building_[gameId] = build;

    const auto angles = GameAngle::angles(videos);
    QPointer<BuiltGameFootage> self(this);
    (void)QtConcurrent::run([self, angles, bundle, gameId, build, missing] {
        ThreadSignalStack::ensureForCurrentThread();
        auto assets = buildAngles(angles, bundle);
        // The pointer is read only on the main thread: the window may close while this runs, so the
        // result goes to the application, which outlives it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, gameId, build, missing, assets = std::move(assets)]() mutable {
                if (self) self->finishBuild(gameId, build, missing, std::move(assets));
            },
            Qt::QueuedConnection);
    });
}

void BuiltGameFootage::finishBuild(const std::string& gameId, const std::shared_ptr<Build>& build,
                                   const std::vector<MissingVideoFile>& missing, AngleAssets assets) {
    // Compares the build itself, not just the game, so an outdated build finishing late does not
    // remove the newer one's entry.
    if (const auto found = building_.find(gameId); found != building_.end() && found->second == build)
        building_.erase(found);
    tellMissing(missing, gameId);
    // Keeps at most one result per game, whatever its key was.
    std::erase_if(kept_, [&](const Kept& k) { return k.gameId == gameId; });
    const bool hasPlaceholder =
        std::any_of(assets.begin(), assets.end(), [](const AngleAssetPtr& a) { return a->isPlaceholder; });
    // An empty result or one with a placeholder is handed out but not kept, so the next request
    // tries the join again.
    if (!assets.empty() && !hasPlaceholder) {
        kept_.insert(kept_.begin(), {gameId, build->key, assets});
        // The newest is at the front, so shrinking drops the least recently used game.
        if (kept_.size() > kKeptGames) kept_.resize(kKeptGames);
    }
    // Runs last, so a waiter that asks for the same game again meets the updated lists and cannot
    // add itself to the one being walked.
    for (auto& waiter : build->waiters) waiter(assets);
}

void BuiltGameFootage::tellMissing(const std::vector<MissingVideoFile>& missing, const std::string& gameId) {
    std::vector<std::string> stored;
    std::vector<std::string> shown;
    for (const auto& file : missing) {
        stored.push_back(file.stored);
        shown.push_back(file.shown);
    }
    auto& told = toldMissing_[gameId];
    // Only a changed list is told. The new list is stored even when it is empty, so a video that
    // is found and later goes missing again is reported again.
    if (told == stored) return;
    told = stored;
    if (const auto notice = missingVideosNotice(shown))
        say(*notice, DiagnosticSeverity::warning,
            std::to_string(missing.size()) + " of the game's videos not found on this computer");
}

void BuiltGameFootage::tellUnplayable(const std::optional<std::filesystem::path>& file, const std::string& log) {
    const std::string name = file ? file->filename().string() : std::string();
    // Remembers the file name without its folder, so files of the same name in different folders
    // are told once between them.
    if (!toldUnplayable_.insert(name).second) return;
    say(videoLoadFailureMessage(file), DiagnosticSeverity::error, log);
}

void BuiltGameFootage::say(const ToastText& text, DiagnosticSeverity severity, const std::string& log) {
    // A set callback takes over completely: neither the diagnostic report nor the toast below
    // happens here.
    if (tell) {
        tell(text, severity, log);
        return;
    }
    if (severity != DiagnosticSeverity::debug) CoreDiagnostics::report(severity, DiagnosticSubsystem::video, log);
    // Without a player manager to speak for it (a clip player of its own), the window's toast tells.
    postGlobalToast(text, severity);
}

} // namespace vantorel
