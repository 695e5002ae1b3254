/*
 * Holds a list of quick clips with a row count and a multi-selection kept by id. setClips replaces
 * the clips, showMore and reveal widen the rows, and click changes the selection and its anchor.
 * Since the selection holds ids only, selectedClips looks them up in the current clips when they
 * are needed.
 */
#include "screens/velview/QuickClipList.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "records/ClipPlayerClips.h"

namespace vantorel {

void QuickClipList::setClips(std::vector<Clip> clips) {
    std::erase_if(clips, [](const Clip& clip) { return !isQuickClip(clip); });
    clips_ = std::move(clips);
    const int count = static_cast<int>(clips_.size());
    // With 15 rows showing, a reload of 12 clips leaves 12 and a reload of 3 leaves 5; a longer
    // list changes nothing.
    if (count < visibleCount_) visibleCount_ = std::max(kPageSize, count);
}

void QuickClipList::reset() {
    clips_.clear();
    visibleCount_ = kPageSize;
}

std::optional<size_t> QuickClipList::indexOf(const std::string& clipId) const {
    const auto it = std::ranges::find(clips_, clipId, &Clip::id);
    if (it == clips_.end()) return std::nullopt;
    return static_cast<size_t>(it - clips_.begin());
}

void QuickClipList::reveal(const std::string& clipId) {
    const auto index = indexOf(clipId);
    if (index && static_cast<int>(*index) >= visibleCount_) visibleCount_ = static_cast<int>(*index) + 1;
}

bool QuickClipList::click(const std::string& clipId, bool shift, bool command) {
    // A range click keeps the anchor: from row 2, shift on 5 takes 2 to 5, and shift on 0 then
    // takes 0 to 2. When either id is not in the list, the click counts as one without Shift.
    if (shift && anchorId_) {
        const auto from = indexOf(*anchorId_), to = indexOf(clipId);
        if (from && to) {
            selectedIds_.clear();
            for (size_t i = std::min(*from, *to); i <= std::max(*from, *to); ++i) selectedIds_.insert(clips_[i].id);
            return false;
        }
    }
    anchorId_ = clipId;
    if (!command) {
        selectedIds_ = {clipId};
        return true;
    }
    // erase returns 0 when the id was not selected, so the click toggles it.
    if (!selectedIds_.erase(clipId)) selectedIds_.insert(clipId);
    return false;
}

std::vector<std::string> QuickClipList::deletionIds(const std::string& clipId) const {
    if (selectedIds_.contains(clipId) && selectedIds_.size() > 1) return {selectedIds_.begin(), selectedIds_.end()};
    return {clipId};
}

void QuickClipList::forget(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        selectedIds_.erase(id);
        if (anchorId_ == id) anchorId_.reset();
    }
}

std::vector<Clip> QuickClipList::selectedClips() const {
    std::vector<Clip> chosen;
    for (const Clip& clip : clips_)
        if (selectedIds_.contains(clip.id)) chosen.push_back(clip);
    return chosen;
}

std::string QuickClipList::durationText(double seconds) {
    // Truncated, so 59.9 still reads 59s.
    const int64_t s = std::isfinite(seconds) ? static_cast<int64_t>(std::trunc(seconds)) : 0;
    if (s < 60) return fmt::format("{}s", s);
    return fmt::format("{}m {}s", s / 60, s % 60);
}

std::string QuickClipList::startText(int64_t ms) {
    return fmt::format("{:02}:{:02}:{:02}", ms / 3600000, (ms / 1000 % 3600) / 60, ms / 1000 % 60);
}

} // namespace vantorel
