#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Clip.h"

namespace vantorel {

// The Quick Clips card's list: the game's quick clips in start order, how many show as rows, and
// the multi-selection with its anchor. Clicks never touch storage.
class QuickClipList {
public:
    static constexpr int kPageSize = 5;

    const std::vector<Clip>& clips() const { return clips_; }
    int visibleCount() const { return visibleCount_; }
    const std::set<std::string>& selectedIds() const { return selectedIds_; }
    const std::optional<std::string>& anchorId() const { return anchorId_; } // for tests
    int remaining() const { return std::max(0, static_cast<int>(clips_.size()) - visibleCount_); }

    // A reload: only the clips tagged "I/O Clip"; the rows shrink to the list (never below a page).
    void setClips(std::vector<Clip> clips);
    // No project or game: empty, one page.
    void reset();
    void showMore() { visibleCount_ += kPageSize; }
    // The timeline selected a clip: the rows grow just enough to show it.
    void reveal(const std::string& clipId);
    // A row's click: true when the video should jump to the clip (a plain click).
    bool click(const std::string& clipId, bool shift, bool command);
    // The clips a row's delete takes: the selection when the row is in a selection of several,
    // else the row alone.
    std::vector<std::string> deletionIds(const std::string& clipId) const;
    // After a deletion: the ids leave the selection, and the anchor when it was one of them.
    void forget(const std::vector<std::string>& ids);
    // The selected clips in list order.
    std::vector<Clip> selectedClips() const;

    // "59s", "1m 0s", "62m 5s".
    static std::string durationText(double seconds);
    // "01:02:05", hours uncapped.
    static std::string startText(int64_t ms);

private:
    std::optional<size_t> indexOf(const std::string& clipId) const;

    std::vector<Clip> clips_;
    int visibleCount_ = kPageSize;
    std::set<std::string> selectedIds_;
    std::optional<std::string> anchorId_;
};

} // namespace vantorel
