/*
 * Brings chosen videos into a bundle in two stages, so a batch can still be dropped after staging.
 * stageOne probes a file, copies or moves it into a job folder and measures it; recordEach later
 * moves it to its place in the game and saves a database row. discard deletes staged copies or
 * sends moved files back, and clearAbandonedStaging tidies folders that no kept job owns. Videos
 * change place through moveFile, which refuses a taken destination. In move mode the staged file
 * may be the sole copy of the user's video, so the clean-up steps spare it.
 */
#include "project/VideoStaging.h"

#include <cmath>
#include <functional>
#include <fstream>

#include <QImage>

#include "container/BundleVideoPath.h"
#include "database/DatabaseManager.h"
#include "support/DiagnosticEvent.h"
#include "movie/MediaProbe.h"
#include "movie/VideoThumbnail.h"
#include "project/ProjectBundle.h"
#include "project/ProjectLog.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

void removeIfEmpty(const fs::path& folder) {
    std::error_code ignored;
    // is_empty is also true of a zero-length file, so the directory test keeps such a file from
    // being deleted.
    if (fs::is_directory(folder, ignored) && fs::is_empty(folder, ignored)) fs::remove(folder, ignored);
}

// Looks at the link itself, not its target: a dangling symbolic link still occupies its name and
// counts as present.
bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// A copy that never replaces a file already at `to`.
std::error_code copyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::none, error);
    return error;
}

// A rename within one file system, else a copy followed by removing the original.
std::error_code moveFile(const fs::path& from, const fs::path& to) {
    // On POSIX systems rename silently replaces an existing file, hence the check beforehand.
    if (present(to)) return std::make_error_code(std::errc::file_exists);
    std::error_code error;
    fs::rename(from, to, error);
    // Also the way out on success, when error is clear. Just a move between file systems goes on
    // to the copy below.
    if (error != std::errc::cross_device_link) return error;
    if ((error = copyFile(from, to))) {
        std::error_code ignored;
        fs::remove(to, ignored);
        return error;
    }
    // The original goes last, once the copy is complete. If removing it fails, both files exist
    // and the error is returned.
    fs::remove(from, error);
    return error;
}

// "name.ext", then "name 2.ext", "name 3.ext" … the first whose bundle place is free.
std::string freeName(const std::string& fileName, const std::function<bool(const std::string&)>& isTaken) {
    // With "clip.mp4" and "clip 2.mp4" taken, the result is "clip 3.mp4". Just the last extension
    // is split off, so "a.b.mp4" becomes "a.b 2.mp4".
    if (!isTaken(fileName)) return fileName;
    const fs::path name(fileName);
    for (int n = 2;; ++n) {
        const std::string candidate = name.stem().string() + " " + std::to_string(n) + name.extension().string();
        if (!isTaken(candidate)) return candidate;
    }
}

class NotAVideoCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "VideoStaging"; }
    std::string message(int) const override { return "the file holds no video that can be played"; }
};

} // namespace

std::error_code VideoStaging::notAVideo() {
    // Error categories compare by address, so a single static instance is needed for two of these
    // codes to be equal. The value must not be 0, which would read as success.
    static const NotAVideoCategory category;
    return {1, category};
}

// Works in two steps: the data first arrives under a temporary name in the same folder and is then
// renamed, so a file at destination is whole. The caller picks a name that is unique in the
// folder.
std::error_code VideoStaging::copyIntoStaging(const fs::path& source, const fs::path& destination,
                                              const fs::path& folder, const std::string& name, VideoImportMode mode) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return error;
    // The suffix tells clearAbandonedStaging what it may delete: a ".partial" is a copy whose
    // original stayed in place, while a ".moving" may be all that is left of the video.
    const fs::path temporary = folder / (name + (mode == VideoImportMode::move ? ".moving" : ".partial"));
    error = mode == VideoImportMode::move ? moveFile(source, temporary) : copyFile(source, temporary);
    if (!error) error = moveFile(temporary, destination);
    // If the first move succeeded and the second failed, the source is gone and the temporary file
    // holds the video, so it is kept. With the source still in place the temporary file is
    // expendable.
    if (error && present(source)) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return error;
}

// Compares sizes first, which settles most differing files without reading them, then the bytes in
// blocks of 1 MiB. Two files of 2.5 MiB take three rounds, the last with half a block. A file that
// cannot be opened counts as different.
bool VideoStaging::sameContent(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    const auto sizeA = fs::file_size(a, ea), sizeB = fs::file_size(b, eb);
    if (ea || eb || sizeA != sizeB) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> bufA(1 << 20), bufB(1 << 20);
    while (fa && fb) {
        fa.read(bufA.data(), std::streamsize(bufA.size()));
        fb.read(bufB.data(), std::streamsize(bufB.size()));
        if (fa.gcount() != fb.gcount()) return false;
        // Compares just the bytes read this round; after a short last read the rest of the buffer
        // still holds the previous block.
        if (!std::equal(bufA.begin(), bufA.begin() + fa.gcount(), bufB.begin())) return false;
    }
    return true;
}

bool VideoStaging::writeThumbnail(const fs::path& video, const fs::path& destination) {
    std::error_code ignored;
    fs::create_directories(destination.parent_path(), ignored);
    const auto frame = VideoThumbnail::grab(video);
    if (!frame) {
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                        "Thumbnail generation failed: " + frame.error().message);
        return false;
    }
    // QImage borrows the pixel buffer without copying it, so frame has to live until the save is
    // done. Each pixel takes four bytes, hence the line length of width * 4.
    const QImage image(frame->pixels.data(), frame->width, frame->height, frame->width * 4,
                       QImage::Format_RGBA8888);
    // Written beside and renamed, so a thumbnail that exists is always whole.
    const fs::path partial = destination.string() + ".partial";
    // The format is named because Qt could not derive it from the ".partial" ending.
    if (!image.save(QString::fromStdString(partial.string()), "JPG", kThumbnailJpegQuality)) {
        fs::remove(partial, ignored);
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                        "Thumbnail generation failed: the picture could not be saved");
        return false;
    }
    std::error_code error;
    fs::rename(partial, destination, error);
    if (error) fs::remove(partial, ignored);
    return !error;
}

// Probing and comparing come before the transfer, since a move takes the source away. existing is
// the bundle file that already has this video's name, if there is one; equal content reuses it and
// leaves the source alone, even in move mode.
std::expected<StagedVideo, std::error_code>
VideoStaging::stageOne(const fs::path& source, const fs::path& jobFolder, VideoImportMode mode,
                       const std::optional<fs::path>& existing, const fs::path& thumbnailsFolder) {
    StagedVideo video;
    video.source = source;
    video.fileName = source.filename().string();
    // A missing source fails below with its own error.
    const auto info = probeMedia(source);
    // Audio alone is accepted; a present file that cannot be probed, or has neither stream, is
    // refused before anything is moved.
    if (present(source) && (!info || (!info->hasVideo && !info->hasAudio))) return std::unexpected(notAVideo());
    if (existing && present(*existing) && sameContent(*existing, source)) {
        video.file = *existing;
    } else {
        if (existing && present(*existing)) {
            // Another file already has this name in the game: this one gets a name of its own.
            const fs::path folder = existing->parent_path();
            // Relies on the existing name ending in the source's file name: "G1_clip.mp4" has 11
            // characters and "clip.mp4" has 8, so the prefix is the first 3, "G1_". Free names are
            // then tested with that prefix in front.
            const std::string prefix = existing->filename().string().substr(
                0, existing->filename().string().size() - video.fileName.size());
            video.fileName = freeName(video.fileName, [&](const std::string& n) { return present(folder / (prefix + n)); });
        }
        // A fresh UUID keeps two chosen files of the same name apart in the shared job folder; the
        // readable name travels in video.fileName.
        const std::string name = newUuidString();
        const fs::path destination = jobFolder / (name + source.extension().string());
        if (const auto error = copyIntoStaging(source, destination, jobFolder, name, mode))
            return std::unexpected(error);
        video.file = destination;
        video.stagingFolder = jobFolder;
        video.movedFromCoach = mode == VideoImportMode::move;
    }
    // Values the probe does not give keep the defaults of StagedVideo, so an audio file is
    // recorded as 1920 by 1080 at 30 frames per second.
    if (info && info->hasVideo) {
        if (info->width > 0 && info->height > 0) video.width = info->displayWidth(), video.height = info->displayHeight();
        if (!info->videoCodec.empty()) video.codec = info->videoCodec;
        if (info->frameRate > 0 && std::isfinite(info->frameRate)) video.frameRate = info->frameRate;
    }
    // Measured at the new place, because after a move nothing is left at source.
    video.durationMs = videoDurationMs(video.file);
    // Without the bundle's thumbnails folder a picture would land in the working folder.
    const std::string thumbnail = newUuidString() + kThumbnailSuffix;
    if (!thumbnailsFolder.empty() && writeThumbnail(video.file, thumbnailsFolder / thumbnail))
        video.thumbnailPath = "thumbnails/" + thumbnail;
    return video;
}

void VideoStaging::clearAbandonedStaging(const fs::path& root, const std::set<fs::path>& keeping) {
    std::error_code error;
    fs::directory_iterator entries(root, error);
    if (error) return;
    // Both sides are normalised, so "jobs/./a" in keeping still protects "jobs/a".
    std::set<fs::path> kept;
    for (const auto& folder : keeping) kept.insert(folder.lexically_normal());
    for (const auto& entry : entries) {
        if (kept.contains(entry.path().lexically_normal())) continue;
        std::error_code ignored;
        // Just ".partial" files go. A finished video or a ".moving" file stays, and its folder
        // with it, as removeIfEmpty leaves a folder that still holds something.
        for (const auto& inner : fs::directory_iterator(entry.path(), ignored))
            if (inner.path().extension() == ".partial") fs::remove(inner.path(), ignored);
        removeIfEmpty(entry.path());
    }
    removeIfEmpty(root);
}

// placedAt maps a position in staged to the place in the bundle that video was moved to; it is
// needed because video.file still names the staging place after recordEach.
void VideoStaging::discard(const std::vector<StagedVideo>& staged, const std::map<size_t, fs::path>& placedAt) {
    for (size_t i = 0; i < staged.size(); ++i) {
        const StagedVideo& video = staged[i];
        if (!video.stagingFolder) continue; // a bundle file that staging reused stays
        const auto placed = placedAt.find(i);
        std::optional<fs::path> current;
        if (present(video.file)) current = video.file;
        else if (placed != placedAt.end() && present(placed->second)) current = placed->second;
        if (!current) continue;
        std::error_code error;
        if (!video.movedFromCoach) {
            fs::remove(*current, error);
        } else {
            // The moved video then stays where it is, and its folder is not empty and so survives
            // the clean-up below.
            if (present(video.source)) continue; // nothing at the user's place is ever replaced
            if ((error = moveFile(*current, video.source)))
                ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                                "A moved video could not go back where it came from: " + logSafeDescription(error));
        }
        if (placed != placedAt.end() && *current == placed->second) removeIfEmpty(current->parent_path());
    }
    removeEmptyStagingFolders(staged);
}

// The result has one element per staged video, in the same order, empty where the move or the save
// failed; each failure also adds a line to failures. One failed video does not stop the rest.
std::vector<std::optional<std::string>>
VideoStaging::recordEach(const std::vector<StagedVideo>& staged, const std::string& gameId, const ProjectBundle& bundle,
                         DatabaseManager& database, std::optional<int64_t> sequenceOrder,
                         std::vector<std::string>& failures, std::vector<fs::path>* placed) {
    std::vector<std::optional<std::string>> ids;
    for (const StagedVideo& video : staged) {
        std::string fileName = video.fileName;
        auto stored = [&](const std::string& name) {
            return BundleVideoPath::relativePath(BundleVideoPath::videosFolder, gameId, name);
        };
        fs::path destination = bundle.bundlePath / stored(fileName);
        // Equal paths mean staging reused the file already in the bundle: it needs no move, and
        // freeName would find it taken by itself.
        if (video.file != destination) {
            // Two cameras often name their files alike: a taken name gets a free variant, never
            // a replaced file.
            fileName = freeName(fileName, [&](const std::string& n) { return present(bundle.bundlePath / stored(n)); });
            destination = bundle.bundlePath / stored(fileName);
            std::error_code ignored;
            fs::create_directories(destination.parent_path(), ignored);
            if (const auto error = moveFile(video.file, destination)) {
                failures.push_back(logSafeName(std::string_view(video.fileName)) + ": " + logSafeDescription(error));
                ids.emplace_back();
                // An empty path keeps placed in step with staged.
                if (placed) placed->emplace_back();
                continue;
            }
        }
        // Noted before the database call: if the save fails, the file already lies in the bundle
        // and the caller can still learn where.
        if (placed) placed->push_back(destination);
        const auto id = database.saveVideo(gameId, stored(fileName), "baseline", video.durationMs, video.frameRate,
                                           video.width, video.height, video.codec, video.thumbnailPath, sequenceOrder);
        if (!id) {
            const std::string text = logSafeName(std::string_view(video.fileName)) + ": DatabaseError " +
                                     std::to_string(static_cast<int>(id.error().kind));
            failures.push_back(text);
            ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                            "importVideos: database save failed for " + logSafeName(std::string_view(video.fileName)) +
                                " into project " + bundle.projectId + ", game " + gameId + ": " + text);
            ids.emplace_back();
            continue;
        }
        ids.emplace_back(*id);
    }
    return ids;
}

void VideoStaging::removeEmptyStagingFolders(const std::vector<StagedVideo>& staged) {
    // A set, because the videos of one job share a folder. The job folder goes before its parent,
    // which can be empty just after that; other jobs' folders keep the parent alive.
    std::set<fs::path> folders;
    for (const auto& video : staged)
        if (video.stagingFolder) folders.insert(*video.stagingFolder);
    for (const auto& folder : folders) {
        removeIfEmpty(folder);
        removeIfEmpty(folder.parent_path());
    }
}

} // namespace vantorel
