/*
 * Works out which clips of a list are ticked and what the ticks become after a toggle or a change
 * of list. The ticks are a set of ids held by the caller; each function reads it and returns a new
 * result, leaving the set as it was.
 */
#include "records/ClipSelection.h"

#include <algorithm>

namespace vantorel {

std::vector<Clip> selectedClips(const std::set<std::string>& ids, const std::vector<Clip>& clips, const Clip& fallback) {
    std::vector<Clip> chosen;
    for (const Clip& clip : clips)
        if (ids.contains(clip.id)) chosen.push_back(clip);
    if (chosen.empty()) chosen.push_back(fallback);
    return chosen;
}

int selectedClipCount(const std::set<std::string>& ids, const std::vector<Clip>& clips) {
    return static_cast<int>(std::ranges::count_if(clips, [&](const Clip& clip) { return ids.contains(clip.id); }));
}

std::set<std::string> toggledSelectAll(const std::set<std::string>& ids, const std::vector<Clip>& clips) {
    const bool allTicked =
        !clips.empty() && std::ranges::all_of(clips, [&](const Clip& clip) { return ids.contains(clip.id); });
    // One unticked clip is enough to select all; ticks of unlisted ids are dropped either way.
    if (allTicked) return {};
    std::set<std::string> all;
    for (const Clip& clip : clips) all.insert(clip.id);
    return all;
}

std::set<std::string> prunedSelection(const std::set<std::string>& ids, const std::vector<Clip>& clips) {
    std::set<std::string> kept;
    for (const Clip& clip : clips)
        if (ids.contains(clip.id)) kept.insert(clip.id);
    return kept;
}

} // namespace vantorel
