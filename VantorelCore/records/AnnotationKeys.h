#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The texts both sides of annotation storage agree on: angle ids, item keys, the field names of
// the "_shared" block, and the on-screen test.
namespace vantorel {

struct AnnotationAngleId {
    static constexpr std::string_view prefix = "angle_";
    // "angle_" + the index in decimal ("angle_0" is the game's first angle).
    static std::string string(int64_t index);
    // Only "angle_" followed by ASCII digits that fit 64 bits; leading zeros are allowed.
    static std::optional<int64_t> index(std::string_view angleId);
};

struct AnnotationSharedFields {
    static constexpr std::string_view playbookAngleId = "playbook_0";
    static constexpr std::string_view itemPrefix = "item_";
    static constexpr std::string_view playlistItemPrefix = "item_playlist_";
    static constexpr std::string_view playbookItemPrefix = "item_playbook_";

    struct Key {
        static constexpr std::string_view shared = "_shared";
        static constexpr std::string_view name = "name";
        static constexpr std::string_view strokeStyle = "strokeStyle";
        static constexpr std::string_view keyframes = "keyframes";
        static constexpr std::string_view holdMs = "holdMs";
        static constexpr std::string_view id = "id";
        static constexpr std::string_view calibration = "calibration";
        static constexpr std::string_view gameId = "gameId";
    };

    static std::string playlistItemKey(std::string_view itemId);
    static std::string playbookItemKey(std::string_view itemId);
    // The item id of a playlist item key; nothing for any other text or an empty id.
    static std::optional<std::string> playlistItemId(std::string_view key);
    static bool isItemKey(std::string_view key);
};

struct AnnotationVisibility {
    // Shown from startMs through endMs, both inclusive; an endMs of 0 means no end.
    static bool isShown(bool isVisible, int64_t startMs, int64_t endMs, int64_t atMs);
};

} // namespace vantorel
