/*
 * Merges a playlist's clips and custom items, each numbered in its own list, into one sequence and
 * derives other views from it. rows does the sorting that renumbered and slideAnchors build on.
 * slideAnchors and anchoredOrder form a pair: the first records where custom items sat, the second
 * places them again among a changed clip list. PlaybookRowIdentities separately maps item ids to
 * row indices.
 */
#include "playbook/PlaybookItemOrder.h"

#include <algorithm>
#include <tuple>

namespace vantorel {

namespace {

// The prefix keeps a clip and a custom item with the same id apart.
std::string key(const char* prefix, const std::optional<std::string>& id, int64_t sourceIndex) {
    return std::string(prefix) + (id ? *id : "position-" + std::to_string(sourceIndex));
}

} // namespace

std::string PlaybookItemID::clipKey(const std::optional<std::string>& id, int64_t sourceIndex) {
    return key("clip:", id, sourceIndex);
}

std::string PlaybookItemID::customKey(const std::optional<std::string>& id, int64_t sourceIndex) {
    return key("custom:", id, sourceIndex);
}

namespace PlaybookItemOrder {

// Each vector holds order values, and the place in the vector is the source index. Clips {0, 2}
// and custom {0, 1} merge into clip 0, custom 0, custom 1, clip 1.
std::vector<Row> rows(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom) {
    // (order, kind rank, index) is unique, so the sort is total.
    std::vector<std::tuple<int64_t, int, int64_t>> keys;
    keys.reserve(clips.size() + custom.size());
    for (size_t i = 0; i < clips.size(); ++i) keys.emplace_back(clips[i], 0, static_cast<int64_t>(i));
    for (size_t j = 0; j < custom.size(); ++j) keys.emplace_back(custom[j], 1, static_cast<int64_t>(j));
    std::sort(keys.begin(), keys.end());
    std::vector<Row> result;
    result.reserve(keys.size());
    for (const auto& [order, rank, index] : keys)
        result.push_back({{rank == 0 ? PlaybookItemID::Kind::clip : PlaybookItemID::Kind::custom, index}, order});
    return result;
}

Positions positions(const std::vector<PlaybookItemID>& order) {
    Positions result;
    for (size_t place = 0; place < order.size(); ++place) {
        auto& map = order[place].kind == PlaybookItemID::Kind::clip ? result.clips : result.custom;
        map[order[place].sourceIndex] = static_cast<int64_t>(place);
    }
    return result;
}

// Closes gaps and resolves ties: clips {0, 2} and custom {0, 1} become clips {0, 3} and custom {1,
// 2}.
Renumbered renumbered(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom) {
    std::vector<PlaybookItemID> ids;
    for (const auto& row : rows(clips, custom)) ids.push_back(row.id);
    const auto places = positions(ids);
    const auto placeOf = [](const std::map<int64_t, int64_t>& map, int64_t index) {
        const auto found = map.find(index);
        // rows returns every index of both lists, so each lookup made below finds its place and
        // the fallback is not reached.
        return found == map.end() ? index : found->second;
    };
    Renumbered result;
    for (size_t i = 0; i < clips.size(); ++i) result.clips.push_back(placeOf(places.clips, static_cast<int64_t>(i)));
    for (size_t j = 0; j < custom.size(); ++j)
        result.custom.push_back(placeOf(places.custom, static_cast<int64_t>(j)));
    return result;
}

std::vector<SlideAnchor> slideAnchors(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom,
                                      const std::vector<std::optional<std::string>>& clipIds) {
    std::vector<SlideAnchor> anchors(custom.size());
    std::optional<std::string> lastClip;
    int64_t clipsSeen = 0;
    for (const auto& row : rows(clips, custom)) {
        const auto index = row.id.sourceIndex;
        if (row.id.kind == PlaybookItemID::Kind::clip) {
            // A clip without an id clears the last one, so the custom items after it are anchored
            // by count alone and not to an earlier clip.
            lastClip = index >= 0 && static_cast<size_t>(index) < clipIds.size() ? clipIds[index] : std::nullopt;
            ++clipsSeen;
        } else {
            // Anchors are stored by custom index, not by merged place. Neighbouring custom items
            // with no clip between them get equal anchors.
            anchors[index] = {lastClip, clipsSeen};
        }
    }
    return anchors;
}

// clipCount and clipIds describe the new clip list. Only places below clipCount are walked at the
// end, so clipIds must not be longer, or items held after a later clip would be missing.
std::vector<PlaybookItemID> anchoredOrder(int64_t clipCount, const std::vector<SlideAnchor>& anchors,
                                          const std::vector<std::optional<std::string>>& clipIds) {
    std::vector<int64_t> leading, trailing;
    std::map<int64_t, std::vector<int64_t>> afterClip;
    for (size_t j = 0; j < anchors.size(); ++j) {
        const auto& anchor = anchors[j];
        const auto custom = static_cast<int64_t>(j);
        if (anchor.afterClipID) {
            // The id decides before the count does, so an item follows its clip to a new place. A
            // repeated id leads to its first row.
            const auto found = std::find(clipIds.begin(), clipIds.end(), anchor.afterClipID);
            if (found != clipIds.end())
                afterClip[found - clipIds.begin()].push_back(custom);
            else
                trailing.push_back(custom); // its clip is gone
        } else if (anchor.afterClipCount == 0) {
            leading.push_back(custom);
        } else if (anchor.afterClipCount > clipCount) {
            // The list has become shorter than the recorded count, so the item goes to the end.
            trailing.push_back(custom);
        } else {
            // A count of 2 means after the second clip, which has index 1.
            afterClip[anchor.afterClipCount - 1].push_back(custom);
        }
    }
    std::vector<PlaybookItemID> order;
    for (auto j : leading) order.push_back({PlaybookItemID::Kind::custom, j});
    // Items held after the same clip come out by ascending custom index, as they were collected in
    // that order.
    for (int64_t p = 0; p < clipCount; ++p) {
        order.push_back({PlaybookItemID::Kind::clip, p});
        if (const auto held = afterClip.find(p); held != afterClip.end())
            for (auto j : held->second) order.push_back({PlaybookItemID::Kind::custom, j});
    }
    for (auto j : trailing) order.push_back({PlaybookItemID::Kind::custom, j});
    return order;
}

} // namespace PlaybookItemOrder

PlaybookRowIdentities::PlaybookRowIdentities(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                                             const std::vector<PlaylistFileManifest::CustomItemInfo>& custom) {
    for (const auto& clip : clips) clipIds.push_back(clip.id);
    for (const auto& item : custom) customIds.push_back(item.id);
    // The maps are built from the id lists, so those must be filled first. Code that changes an id
    // list later has to rebuild its map too.
    clipRows = rowsById(clipIds);
    customRows = rowsById(customIds);
}

// Rows without an id are left out. Each row list is ascending, which PlaybookItemKey relies on
// when it counts occurrences.
std::map<std::string, std::vector<int64_t>>
PlaybookRowIdentities::rowsById(const std::vector<std::optional<std::string>>& ids) {
    std::map<std::string, std::vector<int64_t>> rows;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i]) rows[*ids[i]].push_back(static_cast<int64_t>(i));
    return rows;
}

// An id that no row has gives an empty list, not an error.
std::vector<int64_t> PlaybookRowIdentities::rows(const std::string& id, PlaybookItemID::Kind kind) const {
    const auto& map = kind == PlaybookItemID::Kind::clip ? clipRows : customRows;
    const auto found = map.find(id);
    return found == map.end() ? std::vector<int64_t>{} : found->second;
}

} // namespace vantorel
