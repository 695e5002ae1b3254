/*
 * Turns a playlist into a manifest and, for the standalone form, into a folder with the footage
 * beside it. Both exports read the games and override rows themselves and let
 * PlaylistFileManifest::describe build the manifest. The standalone one then walks the clips and
 * custom items by index, writes each file it can and enters the file's name in the manifest slot
 * of the same index. The manifest goes to disk only after both loops, because they are still
 * filling in those names.
 */
#include "engines/playlist/PlaylistFileExporter.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/GameFootageLookup.h"
#include "log/DiagnosticLog.h"
#include "playlist/PlaylistFileManifest.h"
#include "ui/GlobalToast.h"

namespace vantorel {

void PlaylistFileExporter::exportReference(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& clips,
                                           const std::map<std::string, int64_t>& momentNumbers,
                                           const std::vector<PlaylistCustomItem>& customItems,
                                           const std::string& projectId, const ProjectSource& from,
                                           const std::filesystem::path& to) {
    // An unreadable database gives empty lists: the clips then go without game names and overrides.
    std::vector<Game> games;
    std::vector<PlaylistClipOverride> overrides;
    if (from.database) {
        if (auto read = from.database->getGames(projectId)) games = std::move(*read);
        overrides = from.database->getPlaylistClipOverrides(playlist.id);
    }
    PlaylistFileManifest::describe(PlaylistFileManifest::kReference,
                                   {playlist, clips, momentNumbers, customItems, games, overrides})
        .write(to);
}

} // namespace vantorel

namespace vantorel {

namespace {

namespace fs = std::filesystem;

void warnExport(const std::string& text) {
    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting, text);
}

// `position` counts from one: the loop passes i + 1, so the first of 12 clips has the text
// “Extracting clip 1/12...”.
std::string exportStatus(long long position, long long count) {
    return ToastText::key("Extracting clip %lld/%lld...", {position, count}).displayText().toStdString();
}

} // namespace

std::optional<std::filesystem::path> PlaylistFileExporter::embeddedCopy(const std::string& storedPath,
                                                                        const std::optional<ProjectBundle>& bundle) {
    return ClipExtractionService::confinedMediaURL(storedPath, bundle);
}

int64_t PlaylistFileExporter::exportStandalone(const Playlist& playlist,
                                               const std::vector<PlaylistClipWithMetadata>& clips,
                                               const std::map<std::string, int64_t>& momentNumbers,
                                               const std::vector<PlaylistCustomItem>& customItems,
                                               const std::string& projectId, const ProjectSource& from,
                                               const std::filesystem::path& to, const Progress& progress,
                                               TaskCancellation* cancellation) {
    const fs::path clipsFolder = to / PlaylistFileManifest::kClipsFolder;
    fs::create_directories(to);
    fs::create_directories(clipsFolder);

    std::vector<Game> games;
    std::vector<PlaylistClipOverride> overrides;
    if (from.database) {
        if (auto read = from.database->getGames(projectId)) games = std::move(*read);
        overrides = from.database->getPlaylistClipOverrides(playlist.id);
    }
    // Only overrides whose file passed embeddedCopy get in, so a hit in this map means there is a
    // file to extract from. emplace keeps the first row if a clip id turns up twice.
    std::map<std::string, fs::path> embeddedMediaByClip;
    for (const auto& row : overrides)
        if (row.embeddedMediaPath)
            if (auto file = embeddedCopy(*row.embeddedMediaPath, from.bundle)) embeddedMediaByClip.emplace(row.clipId, *file);

    // The loops below fill in media names by index, so the manifest's clips and custom items have
    // to stand in the order of the lists passed here. The size checks guard the write, not the
    // match.
    auto manifest = PlaylistFileManifest::describe(PlaylistFileManifest::kStandalone,
                                                   {playlist, clips, momentNumbers, customItems, games, overrides});
    GameFootageAssets assets(true);
    int64_t missingFootageCount = 0;
    const auto n = static_cast<long long>(clips.size());
    for (long long i = 0; i < n; ++i) {
        const auto& row = clips[static_cast<size_t>(i)];
        const std::string status = exportStatus(i + 1, n);
        // Each clip gets an equal slice of the bar. With 4 clips, the one at i = 1 starts at 0.25
        // and has a share of 0.25, so half-way through its extraction the bar stands at 0.375. An
        // empty list never gets here, so n is not zero.
        const double start = static_cast<double>(i) / static_cast<double>(n);
        const double share = 1.0 / static_cast<double>(n);
        if (progress) progress(status, start);
        const std::string name = "clip_" + std::to_string(i) + ".mov";

        std::optional<ClipMediaSource> source;
        // An empty or reversed range leaves `source` unset even where an embedded copy exists, and
        // the clip is counted as missing.
        if (row.clip.startTimeMs < row.clip.endTimeMs) {
            const auto footage = footageForGame(row.clip.gameId, from.database, from.bundle);
            std::optional<GameClipRange> range;
            if (footage) range = GameClipRange{*footage, row.clip.startTimeMs, row.clip.endTimeMs};
            // The embedded copy comes first; the game range goes along with it when there is one,
            // and stands alone only for clips without a copy.
            if (const auto copy = embeddedMediaByClip.find(row.clip.id); copy != embeddedMediaByClip.end())
                source = ClipMediaSource::embedded(copy->second, range);
            else if (range)
                source = ClipMediaSource::gameFootage(*range);
        }
        if (!source) {
            ++missingFootageCount;
            warnExport("Export: a clip has no footage to include");
            continue;
        }
        try {
            extractClipFootage(
                *source, clipsFolder / name, assets, status,
                [&](const std::string& label, double fraction) {
                    if (progress) progress(label, start + std::clamp(fraction, 0.0, 1.0) * share);
                },
                cancellation);
            if (static_cast<size_t>(i) < manifest.clips.size()) manifest.clips[static_cast<size_t>(i)].mediaFilename = name;
        } catch (const std::exception& error) {
            // A cancelled extraction lands in this catch like any other failure. Without this test
            // it would be counted as missing footage, and the loop would go on to the next clip.
            if (cancellation && cancellation->isCancelled()) throw;
            ++missingFootageCount;
            warnExport(std::string("Export: a clip's footage could not be written — ") + error.what());
        }
    }

    const fs::path mediaFolder = to / PlaylistFileManifest::kMediaFolder;
    for (size_t j = 0; j < customItems.size(); ++j) {
        const auto& item = customItems[j];
        std::error_code ec;
        // The error_code overload makes a missing or unreachable file a plain false, so the item
        // is passed over instead of ending the export.
        if (!item.mediaPath || !fs::is_regular_file(*item.mediaPath, ec)) continue;
        fs::create_directories(mediaFolder);
        // extension() keeps its dot, so item 7 with “shot.png” becomes “custom_7.png”, and a file
        // without an extension becomes “custom_7”. The id keeps two items with equally named files
        // apart.
        const std::string name = "custom_" + item.id + fs::path(*item.mediaPath).extension().string();
        // An earlier export into the same folder is replaced, never a reason to fail.
        installCopy(*item.mediaPath, mediaFolder / name);
        if (j < manifest.customItems.size()) manifest.customItems[j].mediaFilename = name;
    }

    manifest.write(to / PlaylistFileManifest::kManifestName);
    if (progress) progress(ToastText::key("Complete").displayText().toStdString(), 1.0);
    return missingFootageCount;
}

} // namespace vantorel
