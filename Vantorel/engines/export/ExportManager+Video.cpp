/*
 * Turns clips, or one whole game, into movies on the job's thread. exportVideo first finds the
 * footage of the games involved and refuses the job if one is missing, then asks for the
 * destination and hands over to renderVideo, which picks the full game, one merged movie or a
 * folder of single movies. These paths keep their spans inside the footage and end in the same
 * writeMovie, which writes a staged file, lets cancellation reach the running session and installs
 * the result once the session has ended without throwing. Clips outside their footage are
 * collected and reported; they fail the job only when a merged movie would be left empty.
 */
#include "engines/export/ExportManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "log/DiagnosticLog.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/GameFootageLookup.h"
#include "platform/power/KeepAwake.h"
#include "movie/FootageExportSession.h"
#include "movie/FootageRemux.h"
#include "movie/MediaProbe.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"
#include "support/Leftovers.h"

namespace vantorel {

namespace {

constexpr const char* kSessionLabel = "Exporting";
// Characters a clip's title may not bring into its movie's file name.

using FootageMap = std::map<std::string, GameFootage>;

void removeExistingFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// Rounds up, so a last fraction of a millisecond still belongs to the footage: 12.3456 s gives
// 12346. A length that is not finite must not reach the cast, which would be undefined; it becomes
// 0, which callers take as no footage.
int64_t durationMsOf(const AngleAsset& asset) {
    const double seconds = asset.durationSeconds();
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return static_cast<int64_t>(std::ceil(seconds * 1000.0));
}

std::vector<ExportFootagePart> exportParts(const AngleAsset& asset) {
    std::vector<ExportFootagePart> parts;
    for (const FootagePart& part : asset.parts) parts.push_back({part.file, part.durationSeconds, part.hasAudio});
    return parts;
}

// The footage's asset, or videoNotFound when the game has none or it cannot be opened.
AngleAssetPtr assetOf(const std::string& gameId, const FootageMap& footage, GameFootageAssets& assets) {
    const auto found = footage.find(gameId);
    if (found == footage.end()) throw ExportError::videoNotFound();
    AngleAssetPtr asset = assets.asset(found->second);
    if (!asset || asset->isPlaceholder || asset->parts.empty()) throw ExportError::videoNotFound();
    // An unreadable single file still makes an asset; it counts as unopened.
    if (const auto single = asset->singleFile(); single && !probeMedia(*single)) throw ExportError::videoNotFound();
    return asset;
}

void throwIfCancelled(const ExportManager& manager) {
    if (manager.isCancelRequested()) throw ExportError::cancelled();
}

void exportWholeGame(ExportManager& manager, const std::string& gameId, const FootageMap& footage,
                     GameFootageAssets& assets, const std::filesystem::path& output, const ExportOptions& options) {
    const AngleAssetPtr asset = assetOf(gameId, footage, assets);
    const int64_t durationMs = durationMsOf(*asset);
    if (durationMs <= 0) throw ExportError::noFootageInRange();
    manager.updateProgress(AppLanguage::utf8("Exporting the full game"), 0, 1);
    manager.writeMovie({{exportParts(*asset), 0, durationMs}}, options.videoQuality, output,
               [&manager](const std::string&, double fraction) { manager.setPercentage(fraction); });
}

// "Foul 0:13": how the sheet names a clip it left out.
std::string skippedClipName(const Clip& clip) {
    return clip.title.empty() ? clip.formattedStart() : clip.title + " " + clip.formattedStart();
}

// The clips' spans inside their footage, back to back in one movie; clips outside it are named.
void exportMerged(ExportManager& manager, const std::vector<Clip>& clips, const FootageMap& footage,
                  GameFootageAssets& assets, const std::filesystem::path& output, const ExportOptions& options) {
    std::vector<FootageSpan> spans;
    std::vector<std::string> skipped;
    for (size_t index = 0; index < clips.size(); ++index) {
        const Clip& clip = clips[index];
        throwIfCancelled(manager);
        manager.updateProgress(AppLanguage::string("Adding clip %lld", std::nullopt, {static_cast<long long>(index + 1)})
                                   .toStdString(),
                               static_cast<int>(index), static_cast<int>(clips.size()));
        // A clip whose game has no usable asset throws and ends the whole export; a clip whose
        // time lies outside its footage is merely skipped.
        const AngleAssetPtr asset = assetOf(clip.gameId, footage, assets);
        // Clamps the span to the footage. With 60000 ms of footage, a clip from 58000 to 63000
        // keeps 2000 ms, one from -2000 to 5000 starts at 0, and one from 61000 to 65000 gets end
        // 60000, below its start, and is skipped.
        const int64_t start = std::max<int64_t>(0, clip.startTimeMs);
        const int64_t end = std::min(clip.endTimeMs, durationMsOf(*asset));
        if (end <= start) {
            skipped.push_back(skippedClipName(clip));
            continue;
        }
        spans.push_back({exportParts(*asset), start, end - start});
    }
    // Reported before the empty check below, so the names are recorded even when the export then
    // fails because every clip was skipped.
    if (!skipped.empty()) manager.reportSkipped(skipped);
    // Nothing of any clip is in its footage: the movie would have no picture.
    if (spans.empty()) throw ExportError::noFootageInRange();
    // Gathering the clips is quick; the encoding takes the time, so the bar follows the movie written.
    manager.updateProgress(AppLanguage::utf8("Writing the movie"), 0, 1);
    manager.writeMovie(std::move(spans), options.videoQuality, output,
               [&manager](const std::string&, double fraction) { manager.setPercentage(fraction); });
}

// "PnR_ left_right_12m34s.mp4", or with " 2", " 3" … when that name is taken. The start is not
// written "12:34": FAT and exFAT, the file systems of the sticks coaches carry, refuse ':'.
std::string clipFileName(const Clip& clip, const std::string& extension, const std::filesystem::path& folder,
                         std::set<std::string>& usedNames) {
    const int64_t startMs = clip.startTimeMs;
    // A start of 754000 ms gives 754000 / 60000 = 12 minutes and 754 % 60 = 34 seconds. Minutes
    // are not folded into hours: 3725000 ms reads "62m05s".
    const std::string base =
        fmt::format("{}_{}m{:02d}s", ExportManager::sanitizedName(clip.title), startMs / 60000, (startMs / 1000) % 60);
    // Either check alone misses a case: the folder may hold movies of an earlier export, and a
    // skipped clip leaves its name in usedNames without a file. An existence check that fails
    // counts as not taken.
    const auto taken = [&](const std::string& name) {
        std::error_code ignored;
        return usedNames.contains(name) || std::filesystem::exists(folder / name, ignored);
    };
    std::string name = base + "." + extension;
    for (int n = 2; taken(name); ++n) name = fmt::format("{} {}.{}", base, n, extension);
    usedNames.insert(name);
    return name;
}

// One clip into its own movie; false when its time is not in its footage (nothing is left behind).
bool exportClip(const ExportManager& manager, const Clip& clip, const AngleAsset& asset,
                const std::filesystem::path& file, VideoQuality quality, const ClipFootageProgress& progress) {
    try {
        // Every quality cuts the part of the clip inside its footage; a span that holds none
        // would make a movie without video.
        const int64_t start = std::max<int64_t>(0, clip.startTimeMs);
        const int64_t end = std::min(clip.endTimeMs, durationMsOf(asset));
        // Lands in the catch below, which also receives this kind from writeMovie when the staged
        // movie cannot be installed; both become a skipped clip.
        if (end <= start) throw ExportError::noFootageInRange();
        manager.writeMovie({{exportParts(asset), start, end - start}}, quality, file, progress);
        return true;
    } catch (const ExportError& error) {
        if (error.kind() != ExportError::Kind::noFootageInRange) throw;
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting,
                           "ExportManager: a clip's time is outside its video — skipped");
        return false;
    }
}

std::filesystem::path exportEachClip(ExportManager& manager, const std::vector<Clip>& clips,
                                     const FootageMap& footage, GameFootageAssets& assets,
                                     const std::filesystem::path& output, const ExportOptions& options) {
    // "Export_A.mp4" gives the folder "Export_A" beside it. It is made before the empty check, so
    // the returned path exists even without clips.
    const auto folder = std::filesystem::path(output).replace_extension();
    std::filesystem::create_directories(folder);
    if (clips.empty()) return folder;
    const std::string extension = movieExtension(options.videoQuality);
    std::set<std::string> usedNames;
    std::vector<std::string> skipped;
    // The bar moves with the time encoded, each clip weighing its length.
    const auto lengthOf = [](const Clip& clip) { return std::max<int64_t>(0, clip.endTimeMs - clip.startTimeMs); };
    int64_t totalMs = 0;
    for (const Clip& clip : clips) totalMs += lengthOf(clip);
    int64_t doneMs = 0;
    for (size_t index = 0; index < clips.size(); ++index) {
        const Clip& clip = clips[index];
        throwIfCancelled(manager);
        manager.updateProgress(
            AppLanguage::string("Exporting clip %lld", std::nullopt, {static_cast<long long>(index + 1)}).toStdString(),
            static_cast<int>(index), static_cast<int>(clips.size()));
        // Each clip owns the stretch of the bar between these two values. With clips of 10 s and
        // 30 s the second runs from 0.25 to 1, and half of its encoding shows 0.25 + 0.5 * 0.75 =
        // 0.625. The total is 0 when no clip has a length, and the guard then avoids dividing by
        // it.
        const double from = totalMs > 0 ? double(doneMs) / double(totalMs) : 0.0;
        const double to = totalMs > 0 ? double(doneMs + lengthOf(clip)) / double(totalMs) : 1.0;
        // updateProgress has just set the percentage by clip count, 0.5 for the second of two, so
        // the share by length must be set after it.
        if (totalMs > 0) manager.setPercentage(from);
        const AngleAssetPtr asset = assetOf(clip.gameId, footage, assets);
        const auto file = folder / clipFileName(clip, extension, folder, usedNames);
        const auto progress = [&manager, from, to](const std::string&, double fraction) {
            manager.setPercentage(from + fraction * (to - from));
        };
        if (!exportClip(manager, clip, *asset, file, options.videoQuality, progress))
            skipped.push_back(skippedClipName(clip));
        // Moves on for a skipped clip as well, since its length is part of totalMs; otherwise
        // later clips would start too low.
        doneMs += lengthOf(clip);
    }
    if (!skipped.empty()) manager.reportSkipped(skipped);
    return folder;
}

std::filesystem::path renderVideo(ExportManager& manager, const std::vector<Clip>& clips,
                                  const std::optional<std::string>& wholeGame, const FootageMap& footage,
                                  const std::filesystem::path& output, const ExportOptions& options) {
    GameFootageAssets assets(options.includesSound);
    // Held until this function returns or throws, so it spans all the movies of the export.
    const KeepAwake activity(QStringLiteral("Exporting video"));
    if (wholeGame) {
        exportWholeGame(manager, *wholeGame, footage, assets, output, options);
        return output;
    }
    if (!options.mergeClips) return exportEachClip(manager, clips, footage, assets, output, options);
    exportMerged(manager, clips, footage, assets, output, options);
    return output;
}

} // namespace

void ExportManager::writeMovie(std::vector<FootageSpan> spans, VideoQuality quality, const std::filesystem::path& output,
                               const ClipFootageProgress& progress) const {
    const auto staged = stagedMovieURL(output);
    const Leftovers::Note noted(staged);
    const auto cancellation = this->cancellation();
    // Generic because the copying and the encoding session are separate types. The handler is a
    // local of this lambda while the session belongs to the caller, so the handler is destroyed
    // first and its reference to the session does not dangle.
    const auto run = [&](auto& session) {
        stageMovie(session, output);
        std::optional<TaskCancellation::Handler> handler;
        if (cancellation) handler.emplace(cancellation.get(), [&session] { session.cancelExport(); });
        runExportSession(session, kSessionLabel, 0, 1, progress);
    };
    try {
        // The sound was taken out of the parts already when the export leaves it out.
        if (quality == VideoQuality::original && FootageRemux::copyable(spans, true, output.extension().string())) {
            FootageRemux remux(std::move(spans), true);
            run(remux);
        } else {
            FootageExportSession session(std::move(spans), true);
            session.preset = moviePreset(quality);
            run(session);
        }
    } catch (...) {
        // Reached for cancellation as well as failure. An error in removing the staged file is
        // ignored, so the exception that goes on is the one that stopped the session and decides
        // how the job ends.
        removeExistingFile(staged);
        throw;
    }
    // exportClip turns this kind into a skipped clip, while the merged and whole-game exports let
    // it fail the job.
    if (!installStagedMovie(staged, output)) throw ExportError::noFootageInRange();
}

std::map<std::string, GameFootage> ExportManager::footageByGame(const std::vector<std::string>& gameIds,
                                                                const ProjectSource& source) {
    FootageMap footage;
    for (const std::string& gameId : gameIds) {
        // Clips often share a game, and one already found is not looked up again. A game without
        // footage is left out of the map, and exportVideo notices it by counting.
        if (footage.contains(gameId)) continue;
        if (auto found = footageForGame(gameId, source.database, source.bundle)) footage.emplace(gameId, *found);
    }
    return footage;
}

void ExportManager::reportSkipped(const std::vector<std::string>& names) {
    const auto count = static_cast<long long>(names.size());
    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting,
                       fmt::format("export skipped {} clip(s) outside their footage", count));
    postGlobalToast(ToastText::key("%lld clips were skipped — their time isn't in the game's video.", {count}),
                    DiagnosticSeverity::warning);
    // Replaces the stored names instead of adding to them, so callers gather the whole list and
    // report once per job.
    setSkippedClips(names);
}

void ExportManager::exportVideo(const ExportOptions& options, const std::vector<Clip>& clips,
                                const std::optional<std::string>& wholeGame, const std::string& /*projectId*/,
                                const ProjectSource& source) {
    std::vector<std::string> gameIds;
    if (wholeGame) {
        gameIds.push_back(*wholeGame);
    } else {
        for (const Clip& clip : clips) gameIds.push_back(clip.gameId);
    }
    updateProgress(AppLanguage::utf8("Preparing video export"), 0, clips.empty() ? 1 : static_cast<int>(clips.size()));
    const FootageMap footage = footageByGame(gameIds, source);
    // gameIds repeats a game for each of its clips, so the set counts distinct games: clips in A,
    // A and B with only A found give 2 - 1 = 1. The map's keys all come from gameIds, so the
    // unsigned subtraction cannot wrap.
    const auto missing = std::set(gameIds.begin(), gameIds.end()).size() - footage.size();
    if (missing != 0) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::exporting,
                           fmt::format("export refused: {} game(s) without footage", missing));
        postGlobalToast(ToastText::key("Export failed — the video for %lld games in this export isn't on this computer.",
                                       {static_cast<long long>(missing)}),
                        DiagnosticSeverity::error);
        throw ExportError::videoNotFound();
    }
    const std::string extension = movieExtension(options.videoQuality);
    ExportSaveRequest request;
    request.proposedName = proposedFileName(extension);
    request.nameFilter = fmt::format("{} (*.{})", AppLanguage::utf8("Movie"), extension);
    request.directory = options.destinationFolder;
    auto location = chooseSaveLocation(request);
    // The container follows the name; a name without an extension gets the quality's.
    if (!location.has_extension()) location += "." + extension;
    setLastOutputURL(renderVideo(*this, clips, wholeGame, footage, location, options));
}

void ExportManager::writeMovie(const std::filesystem::path& destination, const MovieWrite& write) {
    // Keeps the cancellation alive while the write works with its bare pointer.
    const auto running = cancellation();
    write(
        [this](const std::string& phase, double fraction) {
            // updateProgress puts the percentage back to 0 of 1, so the fraction has to follow it.
            updateProgress(phase, 0, 1);
            setPercentage(fraction);
        },
        running.get());
    // A write that stops quietly on cancellation, without throwing, still ends as cancelled here,
    // and its destination is not published.
    if (isCancelRequested()) throw ExportError::cancelled();
    setLastOutputURL(destination);
}

} // namespace vantorel
