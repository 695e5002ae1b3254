#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// The clip or moment the annotation screen works on, in which game and over which stretch of game
// time; compared field by field.
struct AnnotationClipFocus {
    struct InPlaylist {
        std::string id;
        std::string name;
        int position = 0; // 1-based among all ordered items, custom items included
        int count = 0;
        bool operator==(const InPlaylist&) const = default;
    };
    struct NumberBadge {
        std::string text;
        std::string colorHex;
        bool operator==(const NumberBadge&) const = default;
    };

    std::string clipId;
    std::string title;
    std::string gameId;
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::optional<InPlaylist> playlist;
    std::optional<NumberBadge> momentBadge;

    bool operator==(const AnnotationClipFocus&) const = default;
};

} // namespace vantorel
