#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QObject>

#include "records/PlaylistClipWithMetadata.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/video/FootageStage.h"

namespace vantorel {

class PlaylistManager;
class ProjectContext;

// The playlist stage's transport: play and pause, skips, frame steps and speed on the staged clip
// or imported video, and stepping and browsing through the rows.
class PlaylistTransport final : public QObject {
    Q_OBJECT
public:
    using Stage = video::FootageStage<std::string>;

    // What the transport asks of the screen that holds it.
    struct Screen {
        std::function<PlaylistScreenRules::Stage()> stageShown;
        std::function<const PlaylistClipWithMetadata*()> stagedClip;
        std::function<void(int64_t row, bool autoplay)> showRow;
        std::function<void()> togglePresentedPlayback;
        std::function<void(const PlaylistClipWithMetadata& clip)> toggleClipPlayback;
        std::function<void()> refreshTransport;
    };

    // A child of `parent`, the screen; `importedVideo` is the screen's imported-video stage.
    PlaylistTransport(ProjectContext& context, PlaylistManager& manager, Stage& importedVideo, Screen screen,
                      QObject* parent);

    void togglePlayPause();
    void skip(double seconds);
    void stepFrames(int frames);
    // The keys' step: whole frames of the footage's rate for a span of time, sign = direction.
    void stepFramesBySeconds(double seconds);
    // What the transport keys see: the imported video's playing state on its stage, else the
    // game players' (or their pause for a switch of angle).
    bool transportIsPlaying() const;
    void browseItems(bool forward);
    void setPlaybackSpeed(double rate);
    void previousItem();
    void nextItem();
    // Tab and Shift-Tab: the next row, or the previous one (restarting the item instead once it
    // plays or has run half a second).
    void stepToNextItem();
    void stepToPreviousItem();

private:
    // The row a step from `from` (none: before the first) goes to; none: stay.
    std::optional<int64_t> stepTarget(bool forward, std::optional<int64_t> from) const;

    ProjectContext& context_;
    PlaylistManager& manager_;
    Stage& importedVideo_;
    Screen screen_;
};

} // namespace vantorel
