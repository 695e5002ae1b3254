/*
 * Turns playlist rows into export items, choosing for each clip between its own extracted movie
 * and a span of its game's footage. Game footage is looked up once per game and shared by the
 * later rows of that game. Clips without media are gathered while the loop runs and thrown
 * together at its end, so the caller gets either the full list or the full set of missing titles.
 * Captions are built per row from the overlay's fields, with the row's overrides taking precedence
 * over stored values.
 */
#include "engines/export/VideoExportItem.h"

#include <algorithm>
#include <cmath>

#include "database/DatabaseManager.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/export/AnnotationExportTimeline.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/GameFootageLookup.h"
#include "movie/MediaProbe.h"
#include "records/OverlayLines.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

bool overlayHasNotes(const std::optional<OverlayConfig>& overlay) {
    return overlay && !overlay->fields.empty() && overlay->fields.contains("notes");
}

// A game's footage files with their lengths, to be played end to end so that a clip running
// across a join goes on into the next file; empty for footage of one file.
std::vector<ExportFootagePart> footageParts(const GameFootage& footage) {
    std::vector<ExportFootagePart> parts;
    if (footage.parts.size() < 2) return parts;
    for (const auto& file : footage.parts) {
        const auto info = probeMedia(file);
        // A file that can't be probed, or has a non-finite or negative length, counts as 0 seconds
        // but stays in the list, so the order of the files is kept.
        const double seconds = info && std::isfinite(info->durationSeconds) ? std::max(0.0, info->durationSeconds) : 0;
        parts.push_back({file, seconds, info && info->hasAudio});
    }
    return parts;
}

} // namespace

std::optional<std::string> VideoExportItem::overlayText(const PlaylistClipWithMetadata& row,
                                                        const std::optional<OverlayConfig>& overlay) {
    if (!overlay) return std::nullopt;
    OverlayConfig effective = *overlay;
    std::string notes;
    // A roster row shows at most its own notes: the overlay's other fields are dropped, and with
    // no roster notes the field set is empty, which ends in no caption below.
    if (row.override && row.override->fromRoster) {
        const std::string rosterNotes = row.override->notesOverride.value_or("");
        effective.fields = overlayHasNotes(overlay) && !rosterNotes.empty() ? std::set<std::string>{"notes"}
                                                                            : std::set<std::string>{};
        // The first source present wins: override notes, then the clip's, then the moment's. An
        // override that is present but empty still wins, which hides the clip's notes.
        notes = rosterNotes;
    } else if (row.override && row.override->notesOverride) {
        notes = *row.override->notesOverride;
    } else if (!row.clip.notes.empty()) {
        notes = row.clip.notes;
    } else if (const auto moment = row.resolvedMoment(); moment && moment->notes) {
        notes = *moment->notes;
    }
    if (effective.fields.empty()) return std::nullopt;
    const auto moment = row.resolvedMoment();
    if (!moment) return std::nullopt;
    // Without a custom title the caption is named after the moment's category, while the item's
    // own title falls back to the clip's title.
    const std::string name = row.override && row.override->customTitle ? *row.override->customTitle : moment->momentCategory;
    std::string line;
    // Joins the lines with commas: "Goal" and "Left" become "Goal, Left".
    for (const auto& text : OverlayLines::lines(name, OverlayLines::layerEntries(row.layers), effective))
        line += (line.empty() ? "" : ", ") + text;
    const bool showsNotes = effective.fields.contains("notes") && !notes.empty();
    return overlayText(line, showsNotes ? std::optional(notes) : std::nullopt);
}

std::vector<VideoExportItem> VideoExportItem::items(const std::vector<PlaylistItemKind>& entries,
                                                    const std::optional<OverlayConfig>& overlay,
                                                    const std::optional<std::vector<std::shared_ptr<Annotation>>>& drawings,
                                                    const std::optional<ProjectBundle>& bundle, DatabaseManager* database) {
    std::vector<VideoExportItem> items;
    std::vector<std::string> missing;
    // A failed lookup is cached too, as an empty optional, so a game without footage is searched
    // for only once.
    std::map<std::string, std::optional<GameFootage>> footages;
    std::map<std::string, std::vector<ExportFootagePart>> footagePartsByGame;
    for (const auto& entry : entries) {
        if (const auto* row = entry.clipRow()) {
            const auto& clip = row->clip;
            const auto& override = row->override;
            Footage footage;
            footage.title = override && override->customTitle ? *override->customTitle : clip.title;
            footage.overlayText = overlayText(*row, overlay);
            if (drawings) footage.drawings = footageDrawings(clip.gameId, *drawings);
            footage.voiceNote = override ? override->voiceNote : std::nullopt;
            if (footage.voiceNote && bundle && std::filesystem::path(footage.voiceNote->path).is_relative())
                footage.voiceNote->path = (bundle->bundlePath / footage.voiceNote->path).string();
            footage.entryStartMs = override && override->trimStartMs ? *override->trimStartMs : clip.startTimeMs;
            // A path is only looked for when there is an override, so the override can be
            // dereferenced wherever `embedded` holds a value.
            const auto embedded = override ? ClipExtractionService::existingMediaURL(override->embeddedMediaPath, bundle)
                                           : std::nullopt;
            // An extracted file without a video track is passed over, and the clip falls through
            // to its game's footage.
            if (embedded && mediaHasVideo(*embedded)) {
                footage.asset = *embedded;
                footage.window = {Window::ClipFile{clip.startTimeMs, override->trimStartMs, override->trimEndMs}};
                // The extracted file starts at 0 while its drawings are timed on the game clock.
                // With a clip start of 60000, a point 2000 ms into the file is 62000 for the
                // drawings.
                footage.drawingsClockOffsetMs = clip.startTimeMs;
                items.push_back({std::move(footage)});
                continue;
            }
            auto [found, inserted] = footages.try_emplace(clip.gameId);
            if (inserted) {
                found->second = footageForGame(clip.gameId, database, bundle);
                if (found->second) footagePartsByGame[clip.gameId] = footageParts(*found->second);
            }
            // Each end is overridden on its own: a clip of 60000 to 75000 with only a start trim
            // of 62000 plays from 62000 to 75000.
            const int64_t start = override && override->trimStartMs ? *override->trimStartMs : clip.startTimeMs;
            const int64_t end = override && override->trimEndMs ? *override->trimEndMs : clip.endTimeMs;
            if (!found->second || found->second->parts.empty()) {
                // The loop goes on after a miss so that the exception can name the remaining
                // missing clips as well.
                missing.push_back(footage.title);
                continue;
            }
            footage.asset = found->second->parts.front();
            // Empty for a game with one file, in which case `asset` alone stands for the footage.
            footage.parts = footagePartsByGame[clip.gameId];
            // Its picture's size and turn come from the first file that plays.
            const auto playing = std::ranges::find_if(footage.parts, [](const auto& part) { return part.durationSeconds > 0; });
            // When no part has a known length, the first file stays the asset.
            if (playing != footage.parts.end()) footage.asset = playing->file;
            footage.window = {VideoExportWindow::GameClock{start, end}};
            footage.drawingsClockOffsetMs = 0; // the window is on the game's own clock
            items.push_back({std::move(footage)});
            continue;
        }
        // A row that isn't a clip is taken to be a custom item; the dereference relies on that.
        const auto& custom = *entry.customItem();
        const bool video = custom.itemType == PlaylistItemType::video;
        const std::string title = !custom.title.empty() ? custom.title
                                                        : AppLanguage::utf8(video ? "Untitled Video" : "Untitled Slide");
        const std::optional<std::string> notes =
            overlayHasNotes(overlay) && custom.notes && !custom.notes->empty() ? custom.notes : std::nullopt;
        // An absent or empty media path is passed on as none and isn't added to `missing`, which
        // covers clips only.
        std::optional<std::filesystem::path> path;
        if (custom.mediaPath && !custom.mediaPath->empty()) {
            path = *custom.mediaPath;
            if (bundle && path->is_relative()) path = bundle->bundlePath / *path;
        }
        if (video) {
            items.push_back({Video{title, path, custom.trimStartMs, custom.trimEndMs, custom.durationSeconds, notes,
                                   drawings ? customItemDrawings(custom.id, *drawings)
                                            : std::vector<std::shared_ptr<Annotation>>{}}});
        } else {
            items.push_back({Still{title, Still::Image{path}, custom.durationSeconds, notes}});
        }
    }
    if (!missing.empty()) throw PlaylistVideoExportError(std::move(missing));
    return items;
}

} // namespace vantorel
