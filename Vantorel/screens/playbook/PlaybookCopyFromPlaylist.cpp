/*
 * Adapts the playbook manager to the callbacks of a clip picker. The picker loads the sources,
 * then the clips of one source, and at the end hands back the ids to add; a map shared by the last
 * two callbacks turns those ids into full clips again. Each load replaces the map, so adding works
 * on the latest load alone. The manager is held by a weak pointer: once it is gone, the lists come
 * back empty and nothing is copied.
 */
#include "screens/playbook/PlaybookCopyFromPlaylist.h"

#include <memory>
#include <map>

#include <QPointer>

#include "screens/playback/table/TableRules.h"
#include "screens/playlists/ClipPickerView.h"
#include "services/AppLanguage.h"

namespace vantorel::PlaybookCopyFromPlaylist {

std::vector<ClipPickerSource> sources(const PlaybookManager& manager) {
    std::vector<ClipPickerSource> found;
    for (const auto& source : manager.clipCopies().copySourcePlaylists())
        found.push_back({source.id, source.name, source.clipCount});
    return found;
}

ClipPickerRow describe(const PlaylistFileManifest::ClipInfo& clip) {
    ClipPickerRow row;
    row.title = clip.title;
    row.subtitle = clip.facts && clip.facts->momentCategory ? clip.facts->momentCategory : clip.gameName;
    row.isStarred = clip.facts && clip.facts->isStarred.value_or(false);
    // Each trim falls back to its own bound, so one can be set without the other: bounds 12000 to
    // 20000 with only a start trim of 13500 give 6500 ms, formatted as 6.5 s.
    const int64_t played = clip.trimEndMs.value_or(clip.endTimeMs) - clip.trimStartMs.value_or(clip.startTimeMs);
    row.durationText = clockText(static_cast<double>(played) / 1000.0);
    row.searchText = clip.title + " " + clip.notes;
    return row;
}

ClipPickerView* make(PlaybookManager& manager, std::function<void()> onDismiss) {
    QPointer<PlaybookManager> owner(&manager);
    // The clips of the source last shown, by the ids the picker hands back.
    auto shown = std::make_shared<std::map<std::string, PlaybookPickerClip>>();
    ClipPickerView::Host host;
    host.loadSources = [owner] { return owner ? sources(*owner) : std::vector<ClipPickerSource>(); };
    host.loadClips = [owner, shown](const std::string& sourceId, std::function<void(std::vector<ClipPickerView::Entry>)> done) {
        shown->clear();
        std::vector<ClipPickerView::Entry> rows;
        if (owner)
            for (auto& picked : owner->clipCopies().pickerClips(sourceId)) {
                // The row must be built first, as the next statement moves the clip into the map.
                rows.push_back({picked.id, describe(picked.clip), {}});
                (*shown)[picked.id] = std::move(picked);
            }
        done(std::move(rows));
    };
    host.onAddClips = [owner, shown, onDismiss](const std::vector<std::string>& ids, const std::string& sourceId) {
        std::vector<PlaybookPickerClip> picked;
        // Keeps the order of the ids; an id that the last load did not bring is skipped.
        for (const auto& id : ids)
            if (const auto found = shown->find(id); found != shown->end()) picked.push_back(found->second);
        if (onDismiss) onDismiss();
        if (owner) owner->clipCopies().addPickedClips(picked, sourceId);
    };
    host.onDismiss = onDismiss;
    ClipPickerView::Options options;
    options.subtitle = AppLanguage::string("Pull clips from another playlist into this one");
    return new ClipPickerView(std::move(host), options);
}

} // namespace vantorel::PlaybookCopyFromPlaylist
