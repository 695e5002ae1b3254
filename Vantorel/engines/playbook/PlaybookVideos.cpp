/*
 * Imports video files as clips in three stages. The main thread checks the playlist, a worker
 * measures each file and picks its target name, and the main thread then has the files copied and
 * appends a clip for each copy that landed. Because time passes between the stages, each later one
 * looks the playlist up again by id instead of keeping an entry or manifest. Copies that end up in
 * no saved manifest are deleted.
 */
#include "engines/playbook/PlaybookVideos.h"

#include <cmath>

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "log/DiagnosticLog.h"
#include "movie/MediaProbe.h"
#include "package/VideoFileTypes.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The length given to a clip whose file yielded no positive duration, so that its end still lies
// after its start.
constexpr int64_t kPlaybookUnknownVideoMs = 60'000;

// Whole milliseconds, cut and not rounded: 12.3456 s gives 12345. Returns 0 when the probe fails
// or the length is not finite. The clamp comes before the cast because converting a double outside
// the int64_t range is undefined; 9e18 still fits.
int64_t probedVideoMilliseconds(const fs::path& video) {
    const auto info = probeMedia(video);
    if (!info) return 0;
    const double ms = info->durationSeconds * 1000;
    if (!std::isfinite(ms)) return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(ms, -9e18, 9e18)));
}

} // namespace

void PlaybookVideos::importVideosWithPanel(const std::string& playlistId) {
    FilePanel panel;
    panel.message = AppLanguage::string("Import Video");
    panel.nameFilters = {AppLanguage::string("Videos") + QStringLiteral(" (%1)").arg(QString::fromStdString(VideoFileTypes::namePatterns()))};
    // The panel may outlive the manager, so the callback holds a guarded pointer and does nothing
    // once the manager is gone.
    QPointer<PlaybookManager> self(&playbook_);
    FilePanels::presentSeveral(panel, [self, playlistId](std::vector<fs::path> videos) {
        if (self && !videos.empty()) self->videos().importVideos(videos, playlistId);
    });
}

void PlaybookVideos::importVideos(const std::vector<fs::path>& videos, const std::string& playlistId,
                                  std::function<void()> done) {
    // Refers to `done` itself, so it serves the early returns only; `done` is moved into the
    // worker further down.
    const auto finish = [&done] {
        if (done) done();
    };
    const auto* entry = playbook_.entryWithId(playlistId);
    const auto folder = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    if (!folder || videos.empty()) return finish();
    if (!PlaylistFileManifest::read(*folder / PlaylistFileManifest::kManifestName)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "playbook video import: playlist manifest unreadable");
        postGlobalToast(ToastText::key("Couldn't open this playlist to add videos to it."), DiagnosticSeverity::error);
        return finish();
    }
    // Remembered so that the copying stage can tell whether another playbook has been opened while
    // the worker was reading.
    const fs::path playbookFolder = *playbook_.currentPlaybookURL.get();
    const auto clipsFolder = *folder / PlaylistFileManifest::kClipsFolder;
    QPointer<PlaybookManager> self(&playbook_);
    // Durations are read away from the main thread, one file after another.
    (void)QtConcurrent::run([self, videos, clipsFolder, playlistId, playbookFolder, done = std::move(done)] {
        std::vector<VideoImport> records;
        for (const auto& video : videos) {
            auto extension = video.extension().string();
            // Covers a name with no extension and one ending in a bare dot, whose extension is "."
            // with size 1.
            if (extension.size() <= 1) extension = ".mov";
            // The title keeps the file's own stem, while the target gets a fresh UUID, so two
            // videos both called "game.mp4" do not overwrite each other.
            records.push_back({video.stem().string(), probedVideoMilliseconds(video),
                               {video, clipsFolder / ("clip_" + newUuidString() + extension)}});
        }
        // Playbook state belongs to the main thread; the worker only carries `self` along, and it
        // is first looked into here.
        QMetaObject::invokeMethod(qApp, [self, records = std::move(records), playlistId, playbookFolder, done] {
            if (!self) return;
            self->videos().copyImportedVideos(records, playlistId, playbookFolder, done);
        });
    });
}

// Needs at least one record, since the target folder is taken from the first copy; `importVideos`
// returns early on an empty list.
void PlaybookVideos::copyImportedVideos(const std::vector<VideoImport>& records, const std::string& playlistId,
                                        const fs::path& playbookFolder, std::function<void()> done) {
    const auto finish = [&done] {
        if (done) done();
    };
    const auto* entry = playbook_.entryWithId(playlistId);
    if (playbook_.currentPlaybookURL.get() != playbookFolder || !entry) return finish();
    std::vector<FileCopy> files;
    for (const auto& record : records) files.push_back(record.copy);
    QPointer<PlaybookManager> self(&playbook_);
    playbook_.clipCopies().copyFiles(files, files.front().to.parent_path(), playlistId, std::nullopt, playbookFolder, true,
                                     [self, records, playlistId, done](std::optional<std::set<fs::path>> copied) {
                  if (self && copied) self->videos().landImportedVideos(records, *copied, playlistId);
                  // Runs whether or not anything was copied or landed, so a caller waiting for the
                  // end is told in either case.
                  if (done) done();
              });
}

void PlaybookVideos::landImportedVideos(const std::vector<VideoImport>& records, const std::set<fs::path>& copied,
                                        const std::string& playlistId) {
    std::vector<const VideoImport*> landed, failed;
    // Matched by target path, which is unique per record, so the same source picked twice is
    // judged copy by copy.
    for (const auto& record : records) (copied.contains(record.copy.to) ? landed : failed).push_back(&record);
    if (!failed.empty()) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "playbook video import: " + std::to_string(failed.size()) + " file(s) could not be copied");
        postGlobalToast(failed.size() == 1
                            ? ToastText::key("Couldn't import %@.", {failed.front()->copy.from.filename().string()})
                            : ToastText::key("Couldn't import %lld of the videos.", {static_cast<long long>(failed.size())}),
                        DiagnosticSeverity::error);
    }
    if (landed.empty()) return;
    // Read again now, so that edits saved while the files were being copied are not overwritten by
    // an older manifest.
    auto loaded = playbook_.slides().loadManifest(playlistId);
    if (!loaded) {
        PlaybookClipCopies::removeFiles(copied);
        return;
    }
    auto& [url, manifest] = *loaded;
    for (const auto* record : landed) {
        ClipInfo clip;
        clip.gameName = record->title;
        clip.endTimeMs = record->durationMs > 0 ? record->durationMs : kPlaybookUnknownVideoMs;
        clip.title = record->title;
        // Worked out inside the loop, after the previous clip was pushed, so each video is placed
        // after the one before it.
        clip.displayOrder = PlaybookItems::nextDisplayOrder(manifest.clips, manifest.customItems);
        clip.mediaFilename = record->copy.to.filename().string();
        manifest.clips.push_back(std::move(clip));
    }
    // Only a committed manifest makes the copies part of the playlist; if the commit fails, no
    // clip names them and they go.
    if (!playbook_.items().commitAppendedClips(manifest, url, playlistId)) {
        PlaybookClipCopies::removeFiles(copied);
        return;
    }
    // Another playlist may have been selected during the copy; its content on screen is then left
    // alone.
    if (playbook_.selectedPlaylistId_ == playlistId)
        if (const auto* entry = playbook_.entryWithId(playlistId)) playbook_.loadPlaylistContent(*entry);
}

} // namespace vantorel
