/*
 * Turns the playlists of a playbook into one flat list of items for the movie export. Each
 * section's clips and custom items are walked in merged order, their file names are resolved below
 * the section's folder, and overlay text and drawings are attached on the way. Titles of clips
 * without a movie file are gathered across the sections and thrown as one error at the end, so a
 * caller gets either the full list or none. The functions keep no state between calls.
 */
#include "engines/playbook/PlaybookExportItems.h"

#include "engines/annotation/base/Annotation.h"
#include "playbook/PlaybookItemOrder.h"
#include "playbook/PlaybookManifest.h"
#include "records/AnnotationKeys.h"
#include "services/AppLanguage.h"

namespace vantorel::PlaybookExportItems {

namespace fs = std::filesystem;

namespace {

constexpr double kPlaybookTitleCardSeconds = 2.0;

bool overlayShowsFields(const std::optional<OverlayConfig>& config) { return config && !config->fields.empty(); }

bool overlayShowsNotes(const std::optional<OverlayConfig>& config) {
    // The first test also guards the second: without a configuration there are no fields to look
    // into.
    return overlayShowsFields(config) && config->fields.contains("notes");
}

// No text at all when the configuration shows no field. Otherwise the lines are joined, so
// "Corner" and "Final" give "Corner, Final", and the notes are handed over separately and only if
// the "notes" field is on.
std::optional<std::string> clipOverlayText(const PlaylistFileManifest::ClipInfo& clip,
                                       const std::optional<OverlayConfig>& config) {
    if (!overlayShowsFields(config)) return std::nullopt;
    std::string joined;
    for (const auto& line : OverlayLines::lines(clip.title, clipOverlayEntries(clip), *config))
        joined += (joined.empty() ? "" : ", ") + line;
    return VideoExportItem::overlayText(joined, overlayShowsNotes(config) ? std::optional(clip.notes) : std::nullopt);
}

} // namespace

std::vector<OverlayLines::Entry> clipOverlayEntries(const PlaylistFileManifest::ClipInfo& clip) {
    std::vector<OverlayLines::Entry> entries;
    if (clip.facts && clip.facts->layers)
        for (const auto& layer : *clip.facts->layers) entries.push_back({layer.column, layer.value});
    // Checks the entries gathered so far by exact group name. A layer called "Game" or "Tags"
    // therefore wins over the clip's own value, which would otherwise appear a second time.
    const auto named = [&](const char* group) {
        return std::ranges::any_of(entries, [&](const auto& e) { return e.group == group; });
    };
    if (!named("Game") && clip.gameName && !clip.gameName->empty()) entries.push_back({"Game", *clip.gameName});
    if (!named("Tags") && !clip.tags.empty()) {
        std::string tags;
        for (const auto& tag : clip.tags) tags += (tags.empty() ? "" : ", ") + tag;
        entries.push_back({"Tags", tags});
    }
    return entries;
}

// Configurations are taken whole and not merged. If the current one has no fields, the first
// section has none either and the second shows "notes", the second section's configuration is the
// result.
std::optional<OverlayConfig> overlay(const std::vector<Section>& sections, const OverlayConfig& current) {
    if (!current.fields.empty()) return current;
    for (const auto& section : sections)
        if (overlayShowsFields(section.manifest.overlayConfig)) return section.manifest.overlayConfig;
    return std::nullopt;
}

// A drawing belongs to an item when its angleId equals the key made from the item's id. The result
// shares the drawing objects with the section and doesn't copy them.
std::vector<std::shared_ptr<Annotation>> drawings(const std::optional<std::string>& itemId, const Section& section) {
    if (!itemId) return {};
    const auto key = AnnotationSharedFields::playbookItemKey(*itemId);
    std::vector<std::shared_ptr<Annotation>> found;
    for (const auto& drawing : section.drawings)
        if (drawing->angleId == key) found.push_back(drawing);
    return found;
}

std::vector<VideoExportItem> items(const std::vector<Section>& sections, bool titleCards, bool includeCustomItems,
                                   bool includeDrawings) {
    std::vector<VideoExportItem> all;
    std::vector<std::string> missing;
    for (const auto& section : sections) {
        const auto& manifest = section.manifest;
        const auto& config = manifest.overlayConfig;
        // The merge sees only these numbers and answers with a kind and a source index. Both lists
        // must be gathered in manifest order, or the index would pick the wrong clip or item
        // below.
        std::vector<int64_t> clipOrders, customOrders;
        for (const auto& clip : manifest.clips) clipOrders.push_back(clip.displayOrder);
        for (const auto& item : manifest.customItems) customOrders.push_back(item.displayOrder);
        std::vector<VideoExportItem> own;
        for (const auto& row : PlaybookItemOrder::rows(clipOrders, customOrders)) {
            const auto index = static_cast<size_t>(row.id.sourceIndex);
            if (row.id.kind == PlaybookItemID::Kind::clip) {
                const auto& clip = manifest.clips.at(index);
                // A name that isn't a plain file name is treated like no name at all, so the clip
                // is reported as missing instead of leading to a path elsewhere.
                const auto movie = clip.mediaFilename && isPlainFileName(*clip.mediaFilename)
                                       ? std::optional(section.directory / PlaylistFileManifest::kClipsFolder / *clip.mediaFilename)
                                       : std::nullopt;
                // With an error code the check returns false instead of throwing, so a movie that
                // can't be examined counts as missing too.
                std::error_code ignored;
                if (!movie || !fs::is_regular_file(*movie, ignored)) {
                    missing.push_back(clip.title);
                    continue;
                }
                VideoExportItem::Footage footage;
                footage.title = clip.title;
                footage.asset = *movie;
                footage.window = {VideoExportItem::Window::ClipFile{clip.startTimeMs, clip.trimStartMs, clip.trimEndMs}};
                footage.overlayText = clipOverlayText(clip, config);
                if (includeDrawings) footage.drawings = drawings(clip.id, section);
                // A voice note is optional: one with an unusable file name is left out and the
                // clip is still exported.
                if (clip.voiceNote && isPlainFileName(clip.voiceNote->fileName))
                    footage.voiceNote = VoiceNote{
                        (section.directory / PlaylistFileManifest::kMediaFolder / clip.voiceNote->fileName).string(),
                        clip.voiceNote->holds, clip.voiceNote->fromMs};
                // Where the clip begins: the trimmed start if there is one. A start of 60000 ms
                // with a trim start of 62500 ms gives 62500, and without a trim it gives 60000.
                footage.entryStartMs = clip.trimStartMs.value_or(clip.startTimeMs);
                own.push_back({std::move(footage)});
            } else if (includeCustomItems) {
                const auto& item = manifest.customItems.at(index);
                const bool video = item.itemType == "video";
                const std::string title = !item.title.empty() ? item.title
                                          : video ? AppLanguage::string("Untitled Video").toStdString()
                                                  : AppLanguage::string("Untitled Slide").toStdString();
                // Stays empty when the item names no usable file. Unlike a clip's movie, this file
                // isn't looked for on disk, so a custom item never adds to the missing titles.
                std::optional<fs::path> media;
                if (item.mediaFilename && isPlainFileName(*item.mediaFilename))
                    media = section.directory / PlaylistFileManifest::kMediaFolder / *item.mediaFilename;
                std::optional<std::string> overlayText;
                // Custom items show nothing but their notes as overlay, whatever other fields the
                // configuration has.
                if (overlayShowsNotes(config) && item.notes && !item.notes->empty()) overlayText = item.notes;
                if (video) {
                    VideoExportItem::Video entry{title, media, item.trimStartMs, item.trimEndMs, item.durationSeconds,
                                                 overlayText, {}};
                    if (includeDrawings && item.id) entry.drawings = drawings(item.id, section);
                    own.push_back({std::move(entry)});
                } else {
                    VideoExportItem::Still still;
                    still.title = title;
                    // A media file decides first, whatever the item's type. Without one, a slide
                    // becomes a text card made from its notes, possibly empty, and any other type
                    // becomes an image without a file.
                    if (media) still.content = VideoExportItem::Still::Image{media};
                    else if (item.itemType == "slide") still.content = VideoExportItem::Still::Text{item.notes.value_or("")};
                    else still.content = VideoExportItem::Still::Image{};
                    still.durationSeconds = item.durationSeconds;
                    still.overlayText = overlayText;
                    own.push_back({std::move(still)});
                }
            }
        }
        // The section's items are collected on their own first, so that a playlist that yields
        // none doesn't leave a lone title card in the movie.
        if (titleCards && !own.empty())
            all.push_back({VideoExportItem::Still{section.name, VideoExportItem::Still::Text{""}, kPlaybookTitleCardSeconds, {}}});
        for (auto& item : own) all.push_back(std::move(item));
    }
    if (!missing.empty()) throw PlaylistVideoExportError(std::move(missing));
    return all;
}

} // namespace vantorel::PlaybookExportItems
