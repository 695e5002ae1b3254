#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "playlist/PlaylistFileManifest.h"

namespace vantorel {

// A row of a playlist's merged list: a clip or custom item by its index in its own list.
struct PlaybookItemID {
    enum class Kind { clip, custom };
    Kind kind = Kind::clip;
    int64_t sourceIndex = 0;
    auto operator<=>(const PlaybookItemID&) const = default;

    static const char* toString(Kind kind) { return kind == Kind::clip ? "clip" : "custom"; }
    // "clip:<id>", or "clip:position-<index>" for an item without id.
    static std::string clipKey(const std::optional<std::string>& id, int64_t sourceIndex);
    static std::string customKey(const std::optional<std::string>& id, int64_t sourceIndex);
};

// The one order of a playlist's two independently numbered lists, and the ways back.
namespace PlaybookItemOrder {

struct Row {
    PlaybookItemID id;
    int64_t order = 0;
    bool operator==(const Row&) const = default;
};

// Where a custom item sat among the clips: after which clip (by id) and after how many.
struct SlideAnchor {
    std::optional<std::string> afterClipID;
    int64_t afterClipCount = 0;
    bool operator==(const SlideAnchor&) const = default;
};

struct Positions {
    std::map<int64_t, int64_t> clips;
    std::map<int64_t, int64_t> custom;
};

struct Renumbered {
    std::vector<int64_t> clips;
    std::vector<int64_t> custom;
};

// Sorted by (order, clips before custom items, index).
std::vector<Row> rows(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom);
// Source index → place in `order`; a repeated id keeps its later place.
Positions positions(const std::vector<PlaybookItemID>& order);
// Both lists numbered 0…n−1 by their merged places.
Renumbered renumbered(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom);
std::vector<SlideAnchor> slideAnchors(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom,
                                      const std::vector<std::optional<std::string>>& clipIds);
// The merged order of a new clip list with each custom item after the clip it followed before.
std::vector<PlaybookItemID> anchoredOrder(int64_t clipCount, const std::vector<SlideAnchor>& anchors,
                                          const std::vector<std::optional<std::string>>& clipIds);

} // namespace PlaybookItemOrder

// The ids of the open playlist's rows, so views can address a row by id even when ids repeat.
struct PlaybookRowIdentities {
    std::vector<std::optional<std::string>> clipIds;
    std::vector<std::optional<std::string>> customIds;
    std::map<std::string, std::vector<int64_t>> clipRows;
    std::map<std::string, std::vector<int64_t>> customRows;
    bool operator==(const PlaybookRowIdentities&) const = default;

    PlaybookRowIdentities() = default;
    PlaybookRowIdentities(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                          const std::vector<PlaylistFileManifest::CustomItemInfo>& custom);
    static std::map<std::string, std::vector<int64_t>> rowsById(const std::vector<std::optional<std::string>>& ids);
    std::vector<int64_t> rows(const std::string& id, PlaybookItemID::Kind kind) const;
};

} // namespace vantorel
