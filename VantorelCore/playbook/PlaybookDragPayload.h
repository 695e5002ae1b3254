#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "playbook/PlaybookItemOrder.h"

namespace vantorel {

// What a drag inside or between playbook windows carries, as one plain text naming the playbook it
// started in.
struct PlaybookDragPayload {
    static constexpr const char* kItemsPrefix = "playbookitem:";
    static constexpr const char* kClipPrefix = "playbookclip:";
    static constexpr const char* kBareClipPrefix = "clip:";
    static constexpr const char* kPlaylistPrefix = "playbookplaylist:";

    struct Items {
        std::string playbookId;
        std::vector<PlaybookItemID> ids;
        bool operator==(const Items&) const = default;
    };
    struct ClipIndex {
        std::optional<std::string> playbookId;
        int64_t index = 0;
        bool operator==(const ClipIndex&) const = default;
    };
    struct Playlist {
        std::string playbookId;
        std::string playlistId;
        bool operator==(const Playlist&) const = default;
    };
    std::variant<Items, ClipIndex, Playlist> kind;
    bool operator==(const PlaybookDragPayload&) const = default;

    std::string pasteboardString() const;
    // None when the text is not a payload.
    static std::optional<PlaybookDragPayload> fromString(std::string_view text);
    // The clip indices carried: an items payload's clips in order, or the one clip index.
    std::vector<int64_t> itemIds() const;
    // (playbook id, rest) after `prefix`, split at the first ":" that ends a non-empty part.
    static std::optional<std::pair<std::string, std::string>> splitPair(std::string_view text, std::string_view prefix);
};

// The hole a drop indicator opens in a list while a drag hovers over it.
namespace PlaybookDropInsertion {
template <typename Key>
struct Parted {
    std::map<Key, double> offsets;
    double holeY = 0;
    double holeHeight = 0;
    bool operator==(const Parted&) const = default;
};
} // namespace PlaybookDropInsertion

} // namespace vantorel
