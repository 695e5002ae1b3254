#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "playlist/PlaylistFileManifest.h"
#include "records/OverlayConfig.h"
#include "screens/playlists/PlaylistRowRules.h"

namespace vantorel {

// The facts a playbook clip carries, as the playbook shows them: the overlay bar over its video
// (which follows the overlay configuration), and the badges and lines of its row and details card.
class PlaybookClipOverlay final : public QWidget {
    Q_OBJECT
public:
    using LayerRow = std::pair<std::string, std::string>; // (column, value)
    struct GameBadge {
        std::string icon, text;
        bool operator==(const GameBadge&) const = default;
    };

    PlaybookClipOverlay(PlaylistFileManifest::ClipInfo clip, OverlayConfig config, QWidget* parent = nullptr);

    // The clip's layer facts, then ("Game", its game) and ("Tags", its tags) unless already there.
    static std::vector<LayerRow> layerRows(const PlaylistFileManifest::ClipInfo& clip);
    // "Game", "Tags", then every other layer column of the clips, sorted.
    static std::vector<std::string> availableLayerTypes(const std::vector<PlaylistFileManifest::ClipInfo>& clips);
    // The bar's lines and notes for the configuration.
    static std::vector<std::string> lines(const PlaylistFileManifest::ClipInfo& clip, const OverlayConfig& config);
    static std::string notes(const PlaylistFileManifest::ClipInfo& clip, const OverlayConfig& config);

    // A game badge only where it tells clips apart: a clip from a file, or a playlist of several games.
    static std::optional<GameBadge> gameBadge(const PlaylistFileManifest::ClipInfo& clip,
                                              const std::vector<PlaylistFileManifest::ClipInfo>& among);
    static std::vector<PlaylistRowRules::ClipDetailBadge> detailBadges(const PlaylistFileManifest::ClipInfo& clip,
                                                     const std::string& durationText);
    static std::vector<PlaylistRowRules::ClipDetailLine> detailLines(const PlaylistFileManifest::ClipInfo& clip);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlaylistFileManifest::ClipInfo clip_;
    OverlayConfig config_;
};

} // namespace vantorel
