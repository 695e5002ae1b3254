#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/Moment.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

class Annotation;
class DatabaseManager;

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

    using MomentsOfGame = std::function<std::vector<Moment>(const std::string& gameId)>;

    // One clip of a playlist with the numbers of its games' moments.
    static AnnotationClipFocus make(const PlaylistClipWithMetadata& clip, const Playlist& playlist,
                                    const std::vector<PlaylistItemKind>& items,
                                    const std::map<std::string, int64_t>& numbers);
    // One focus per clip item, in item order; custom items count in positions only.
    static std::vector<AnnotationClipFocus> focuses(const Playlist& playlist, const std::vector<PlaylistItemKind>& items,
                                                    const MomentsOfGame& momentsOfGame);
    // The playlist's clips with their overrides and custom items, in display order.
    static std::vector<PlaylistItemKind> playlistItems(const Playlist& playlist, DatabaseManager& database);
    // One focus per tagged moment of the game, by start time; a moment without a later end is a point.
    static std::vector<AnnotationClipFocus> momentFocuses(const std::vector<Moment>& moments);
    static std::vector<AnnotationClipFocus> momentFocuses(const std::string& gameId, DatabaseManager& database);
    // A VelView quick clip: placed in the project's quick-edit playlist when it is listed there.
    static AnnotationClipFocus quickEditFocus(const Clip& clip, const std::string& projectId, DatabaseManager& database);
    static AnnotationClipFocus bare(const Clip& clip);

    // Drawings on the clip: not an item's, of its game or none, overlapping its span (a touch
    // counts), any angle.
    bool holds(const Annotation& drawing) const;
    int drawingCount(const std::vector<std::shared_ptr<Annotation>>& drawings) const;
    bool hasDrawings(const std::vector<std::shared_ptr<Annotation>>& drawings) const;
    // The same clip of the same playlist (or both outside one), whatever its title or trim.
    bool isSameEntry(const std::optional<AnnotationClipFocus>& current) const;
    static bool spansSeveralGames(const std::vector<AnnotationClipFocus>& focuses);

    // The 0-based camera angle an "angle_" id names; none for anything else ("item_…").
    static std::optional<int> angleIndex(std::string_view angleId);
};

} // namespace vantorel
