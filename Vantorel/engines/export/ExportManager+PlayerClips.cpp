/*
 * Exports the clips of one player from the games of a project, as one merged movie or as a ZIP
 * with a folder per game. The player's moments are collected first and matched with the footage
 * found for their games; then the destination is asked for, and each moment becomes a video item
 * paired with its game's footage parts. The movies are made through playerClipsWriter, which is
 * set to writeFootageItems here. For a ZIP they go into a temporary folder that is packed last and
 * removed on success and failure alike.
 */
#include "engines/export/ExportManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <uuid/uuid.h>

#include <fmt/format.h>

#include "database/DatabaseManager.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "log/DiagnosticLog.h"
#include "package/ZipArchive.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// A moment that never ended still makes a clip of this length.
constexpr int64_t kOpenPlayerClipMs = 5000;

std::string freshUuid() {
    uuid_t id;
    uuid_generate(id);
    // A UUID's text is 36 characters and the ending null.
    char text[37] = {};
    uuid_unparse_upper(id, text);
    return text;
}

// The name a game's folder takes in the archive; "." and ".." would leave the folder.
std::string gameFolderName(const std::string& displayName) {
    std::string name = ExportManager::sanitizedName(displayName);
    if (name.empty() || name == "." || name == "..") name = "Game";
    return name;
}

// The clips of one game. items[i] belongs to footage[i], so the two lists must grow and move
// together.
struct ClipGroup {
    std::string displayName;
    std::vector<VideoExportItem> items;
    std::vector<std::vector<ExportFootagePart>> footage;
};

// The first note attached to the player decides: when its text is empty the answer is none, and
// later notes are not tried.
std::optional<std::string> playerNote(DatabaseManager& database, const Moment& moment, const std::string& playerId) {
    for (const Note& note : database.getNotes(moment.id, moment.gameId))
        if (note.isAttached(playerId)) return note.content.empty() ? std::nullopt : std::optional(note.content);
    return std::nullopt;
}

} // namespace

PlayerClipsMovieWriter ExportManager::playerClipsWriter = ExportManager::writeFootageItems;

PlayerClipsExportOptions PlayerClipsExportOptions::defaults() {
    PlayerClipsExportOptions options;
    options.quality = defaultExportQuality();
    return options;
}

// Built on the first call and shared after that, so the reference stays valid for callers that
// keep it.
const OverlayConfig& PlayerClipsExportOptions::playerNoteOverlay() {
    static const OverlayConfig overlay{{"notes"}, OverlayConfig::OverlayPosition::bottom, false};
    return overlay;
}

// Each unwanted character becomes one “_”, so the text keeps its length and an empty text stays
// empty.
std::string ExportManager::sanitizedName(std::string text, std::string_view characters) {
    std::ranges::replace_if(
        text, [&](char c) { return isControlInFileName(c) || characters.find(c) != std::string_view::npos; }, '_');
    return text;
}

// Minutes run on past the hour: “Rebound” at 3725000 ms gives “Rebound_62m05s”. The category is
// cleaned because the title has to do as a file name.
std::string ExportManager::playerClipTitle(const std::string& category, int64_t startMs) {
    const int64_t minutes = startMs / 60000;
    const int64_t seconds = (startMs / 1000) % 60;
    return fmt::format("{}_{:02d}m{:02d}s", sanitizedName(category), minutes, seconds);
}

void ExportManager::writeFootageItems(const ExportManager& manager, const PlayerClipsWrite& write,
                                      const std::filesystem::path& destination,
                                      const std::function<void(double)>& progress) {
    std::vector<VideoExportItem> items = write.items;
    // An item already names the first file of its footage, so the part list is added just where a
    // game has several files. std::get throws for an item of another kind; the items built below
    // are all Footage.
    for (size_t index = 0; index < items.size() && index < write.footage.size(); ++index)
        if (write.footage[index].size() > 1) std::get<VideoExportItem::Footage>(items[index].kind).parts = write.footage[index];
    PlaylistVideoExportChoices choices;
    choices.quality = write.quality;
    choices.mergeIntoSingle = write.mergeIntoSingle;
    choices.includeOverlays = write.includeOverlays;
    choices.overlayConfig = write.overlay;
    choices.animateKeyframes = false;
    choices.includesSound = write.includesSound;
    choices.includesVoiceNotes = true;
    // Held in a local for the whole blocking call, since the exporter is handed a bare pointer.
    const auto cancellation = manager.cancellation();
    try {
        PlaylistVideoExporter::exportItems(items, choices, destination,
                                           [&](const std::string&, double fraction) { progress(fraction); },
                                           cancellation.get());
    } catch (const std::exception&) {
        // The exporter tells a cancelled movie as a failed one; the job ends as cancelled.
        if (manager.isCancelRequested()) throw ExportError::cancelled();
        throw;
    }
}

// Needs a database in `source`. The steps that can end the export for want of moments come before
// the save dialog, so the user is not asked for a place when there is nothing to write.
void ExportManager::performPlayerClipsExportAllGames(const PlayerInfo& player, const std::string& projectId,
                                                     const PlayerClipsExportOptions& options,
                                                     const ProjectSource& source) {
    DatabaseManager& database = *source.database;
    // 1. The player's moments, game by game in the analysis's order.
    std::vector<std::pair<Game, std::vector<Moment>>> games;
    // A failed read of the games counts as none and ends in noPlayerClips below.
    for (const Game& game : database.getGames(projectId).value_or(std::vector<Game>{})) {
        auto moments = database.getMomentsForPlayer(player.id, game.id);
        // A game without moments of this player is left out here, so it is never counted among the
        // skipped games.
        if (!moments.empty()) games.emplace_back(game, std::move(moments));
    }
    if (games.empty()) throw ExportError::noPlayerClips();

    // 2. Which of those games have their video here.
    std::vector<std::string> gameIds;
    for (const auto& [game, moments] : games) gameIds.push_back(game.id);
    const auto footage = footageByGame(gameIds, source);

    // 3. Where it goes.
    const std::string base = sanitizedName(player.name) + "_Clips";
    ExportSaveRequest request;
    if (options.mergeIntoSingle) {
        const std::string extension = movieExtension(options.quality);
        request.proposedName = base + "." + extension;
        request.nameFilter = fmt::format("{} (*.{})", AppLanguage::utf8("Movie"), extension);
    } else {
        request.proposedName = base + ".zip";
        request.nameFilter = fmt::format("{} (*.zip)", AppLanguage::utf8("ZIP archive"));
    }
    // A slash left in the proposed name would be read as a folder separator.
    std::ranges::replace(request.proposedName, '/', '-');
    request.proposedName = sanitizedName(request.proposedName, kShortNameCharacters);
    auto destination = chooseSaveLocation(request);
    if (!destination.has_extension())
        destination += options.mergeIntoSingle ? "." + movieExtension(options.quality) : std::string(".zip");

    // 4. The clips, game by game.
    GameFootageAssets assets(options.includesSound);
    std::vector<ClipGroup> groups;
    int skippedGames = 0;
    std::vector<std::string> skippedClips; // "Rebound 3:25", as the sheets name clips left out
    for (const auto& [game, moments] : games) {
        AngleAssetPtr asset;
        if (const auto found = footage.find(game.id); found != footage.end()) asset = assets.asset(found->second);
        // Without usable footage the whole game is skipped and the others go on. Past this check
        // there is at least one part, which parts.front() below relies on.
        if (!asset || asset->isPlaceholder || asset->parts.empty()) {
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::exporting,
                               fmt::format("ExportManager: No video for game {} — skipping {} clips", game.id,
                                           moments.size()));
            ++skippedGames;
            continue;
        }
        std::vector<ExportFootagePart> parts;
        for (const FootagePart& part : asset->parts) parts.push_back({part.file, part.durationSeconds, part.hasAudio});
        const double durationSeconds = asset->durationSeconds();
        ClipGroup group{game.displayName(AppLanguage::currentLocale()), {}, {}};
        for (const Moment& moment : moments) {
            const int64_t start = moment.startTimestampMs;
            // The end comes from the moment's own end, else from its duration, else from the fixed
            // length: a start of 125000 with neither gives 130000.
            const int64_t end = moment.endTimestampMs.value_or(start + moment.durationMs.value_or(kOpenPlayerClipMs));
            // A clip that starts at or after the end of the footage has no picture to cut: with
            // 600 s, a start of 600000 is left out. When the length is unknown or zero the test is
            // passed over and the clip stays.
            if (std::isfinite(durationSeconds) && durationSeconds > 0 &&
                static_cast<double>(start) / 1000.0 >= durationSeconds) {
                skippedClips.push_back(fmt::format("{} {}:{:02d}", moment.momentCategory, start / 60000, (start / 1000) % 60));
                continue;
            }
            VideoExportItem::Footage item;
            item.title = playerClipTitle(moment.momentCategory, start);
            item.asset = parts.front().file;
            item.window.source = VideoExportWindow::GameClock{start, end};
            if (options.includesPlayerNote) item.overlayText = playerNote(database, moment, player.id);
            group.items.push_back({std::move(item)});
            // Added together with the item to keep the indices in step, and copied because the
            // game's other clips need the same parts.
            group.footage.push_back(parts);
        }
        // An emptied group would still take a share of the progress and a folder in the archive.
        if (!group.items.empty()) groups.push_back(std::move(group));
    }

    // 5. What the bar says.
    if (groups.empty()) throw ExportError::videoNotFound();
    if (!skippedClips.empty()) reportSkipped(skippedClips);
    const std::string suffix =
        skippedGames > 0
            ? AppLanguage::string(" (%lld games skipped — video missing)", std::nullopt, {static_cast<long long>(skippedGames)})
                  .toStdString()
            : std::string();
    int total = 0;
    for (const ClipGroup& group : groups) total += static_cast<int>(group.items.size());
    updateProgress(localizedCount(static_cast<long long>(total), "Exporting %lld clip", "Exporting %lld clips").toStdString() +
                       suffix,
                   0, total);

    PlayerClipsWrite write;
    write.quality = options.quality;
    write.includeOverlays = options.includesPlayerNote;
    write.includesSound = options.includesSound;
    write.overlay = PlayerClipsExportOptions::playerNoteOverlay();
    // Gives a movie its own stretch of the bar: the second of four games gets 0.25 to 0.5, so half
    // way through it the bar is at 0.375. The bounds are copied into the inner function, which
    // outlives this call.
    const auto mapped = [this](double from, double to) {
        return [this, from, to](double fraction) { setPercentage(from + (to - from) * fraction); };
    };

    // 6. One merged movie.
    if (options.mergeIntoSingle) {
        write.mergeIntoSingle = true;
        // Both lists are joined in the same group order, so items and footage still match by
        // index.
        for (ClipGroup& group : groups) {
            std::ranges::move(group.items, std::back_inserter(write.items));
            std::ranges::move(group.footage, std::back_inserter(write.footage));
        }
        playerClipsWriter(*this, write, destination, mapped(0, 1));
        setLastOutputURL(destination);
        return;
    }

    // 7. A ZIP of one folder per game (the clips at its root for a single game).
    const auto workFolder = std::filesystem::temp_directory_path() / ("PlayerExport_" + freshUuid());
    std::filesystem::create_directories(workFolder);
    const auto removeWork = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(workFolder, ignored);
    };
    std::optional<std::filesystem::path> onlyFolder;
    try {
        // Two games can have the same display name, and their movies would then share a target:
        // the second “Final” becomes “Final 2”, the third “Final 3”.
        std::set<std::string> usedNames;
        const size_t count = groups.size();
        for (size_t index = 0; index < count; ++index) {
            std::string name = "Clips.mov";
            if (count > 1) {
                const std::string cleaned = gameFolderName(groups[index].displayName);
                name = cleaned + ".mov";
                for (int n = 2; usedNames.contains(name); ++n) name = fmt::format("{} {}.mov", cleaned, n);
                usedNames.insert(name);
            }
            write.mergeIntoSingle = false;
            // Moved out, as a group is written once; the quality, sound and overlay settings in
            // `write` carry over from game to game.
            write.items = std::move(groups[index].items);
            write.footage = std::move(groups[index].footage);
            const auto target = workFolder / name;
            playerClipsWriter(*this, write, target, mapped(double(index) / double(count), double(index + 1) / double(count)));
            // The separate clips are looked for in a folder named like the target without its
            // extension. Because “.mov” was added above, a dot within a game's name survives this:
            // “A. B.mov” gives “A. B”.
            onlyFolder = std::filesystem::path(target).replace_extension();
        }
        updateProgress(AppLanguage::utf8("Creating ZIP archive") + suffix, total, total);
        // With one game its clip folder itself is packed, which puts the clips at the root; with
        // several the work folder is, which gives a folder for each.
        const auto packed = ZipArchive::create(count < 2 ? *onlyFolder : workFolder, destination,
                                               {.cancelled = [this] { return isCancelRequested(); }});
        // A value here means that packing failed. The cancel request is asked about first, so that
        // a stopped packing ends as cancelled and not as a failed export.
        if (packed) {
            if (isCancelRequested()) throw ExportError::cancelled();
            throw ExportError::exportFailed();
        }
    } catch (...) {
        // Covers the writer, the progress report and the packing, so the temporary movies do not
        // stay behind whichever of them throws.
        removeWork();
        throw;
    }
    removeWork();
    // Reached once the archive is complete, so a failed or cancelled export does not become the
    // last output.
    setLastOutputURL(destination);
}

} // namespace vantorel
