#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engines/playback/FootageChecks.h"
#include "engines/playback/FootageVideo.h"
#include "ui/GlobalToast.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

// The footage facts of one game as the project configuration screen shows them.
struct ConfigurationFootage {
    std::vector<FootageVideo> videos;
    std::vector<MomentSpan> moments;
    std::vector<std::string> missingNames;
    std::set<std::string> missingVideoIds;

    ConfigurationFootage(std::vector<FootageVideo> videos, std::vector<MomentSpan> moments,
                         const std::optional<std::filesystem::path>& bundle);

    // The footage problems, then the missing-videos notice; `localize` renders a toast text.
    std::vector<std::string> warnings(const std::string& locale,
                                      const std::function<std::string(const ToastText&)>& localize) const;
};

class MediaPlayer;

// What the playlist screen's transport acts on: a custom video's own player, a custom video
// whose player is not there yet, or the game's players.
enum class ImportedVideoTransportKind { video, waiting, game };

struct ImportedVideoTransport {
    ImportedVideoTransportKind kind = ImportedVideoTransportKind::game;
    std::optional<PlaylistCustomItem> item;
    MediaPlayer* player = nullptr;
    // The imported player's flag while an imported video is current; none for the game players.
    std::optional<bool> isPlaying(bool importedVideoPlaying) const {
        if (kind == ImportedVideoTransportKind::game) return std::nullopt;
        return importedVideoPlaying;
    }
    bool operator==(const ImportedVideoTransport& other) const {
        return kind == other.kind && player == other.player && (item ? item->id : "") == (other.item ? other.item->id : "");
    }
};

ImportedVideoTransport importedVideoTransport(const std::optional<PlaylistCustomItem>& item, MediaPlayer* player);

} // namespace vantorel
