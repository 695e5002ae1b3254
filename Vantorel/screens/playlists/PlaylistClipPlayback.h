#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QObject>

#include "records/PlaylistClipWithMetadata.h"
#include "screens/playlists/PlaylistClipTiming.h"

namespace vantorel {

class AnglePlayer;
class PlaylistManager;
class ProjectContext;

// The playlist stage's clips on the window's game players: of picks in a burst only the newest
// loads, a clip stops at its end (kept inside its footage) with its voice note over it, and a
// presentation goes on to the next row half a second later.
class PlaylistClipPlayback final : public QObject {
    Q_OBJECT
public:
    // What the clips ask of the screen that holds them.
    struct Screen {
        // The stage's picture, drawings and laser take the active angle.
        std::function<void()> attachPicture;
        // The clip picture takes a load's new player before it opens its file, so mpv opens it once.
        std::function<void(AnglePlayer* player)> takeIncomingPlayer;
        // The span in which the clip's drawings hold, as its movie would hold them.
        std::function<void(std::pair<int64_t, int64_t> span)> holdSpan;
        // The audience picture goes back to the game's player while presenting.
        std::function<void(AnglePlayer* active)> showOnAudience;
        std::function<void()> refreshTransport;
        // After `delay` seconds the presentation goes on from `fromRow`, if it still stands there.
        std::function<void(double delay, int64_t fromRow)> advancePresentation;
        std::function<void(int64_t row, bool autoplay, std::optional<PresentationStep> step)> loadItem;
    };

    // A child of `parent`, the screen: a load's answers that come after the screen went find nothing.
    PlaylistClipPlayback(ProjectContext& context, PlaylistManager& manager, Screen screen, QObject* parent);

    // Puts the clip at `clipIndex` of the entries into the game players at its effective start,
    // playing or not, and pauses it at its effective end (kept inside the footage). A pick that
    // comes while another pick's load runs waits for it to land, and a newer pick replaces it. A
    // presentation move passes its direction, so that a clip past its footage is skipped.
    void loadClip(int64_t clipIndex, bool autoplay, std::optional<PresentationStep> step = std::nullopt);
    // Forgets the watched clip and any pending pick.
    void tearDownPlaybackObservers();
    // Stops watching for the clip's end; the clip stays staged.
    void forgetClipEnd() { clipEndSeconds_.reset(); }
    // Play on a clip: resumes in place, or replays it from its start when it stands at its end.
    void toggleClipPlayback(const PlaylistClipWithMetadata& clip);
    void handleClipEnd();
    // The clip's voice note plays over it from its start to its watched end.
    void armVoiceOver(const PlaylistClipWithMetadata& clip);

    // The clip end being watched; none when nothing of the game plays here.
    std::optional<double> watchedClipEnd() const { return clipEndSeconds_; }
    const std::optional<std::string>& watchedClipId() const { return observedClipId_; }
    // How many picks went on to load their clip. A seam: tests and the pick benchmark count loads.
    int clipLoadCount() const { return clipLoads_; }

private:
    struct ClipLoadRequest {
        uint64_t pick = 0;
        PlaylistClipWithMetadata clip;
        bool autoplay = false;
        std::optional<PresentationStep> step;
    };
    // The running load of `pick` landed or gave up: the pick waiting for it loads next.
    void clipLoadLanded(uint64_t pick);
    void runClipLoad(uint64_t pick, const PlaylistClipWithMetadata& clip, bool autoplay,
                     std::optional<PresentationStep> step);
    void arriveAtClip(uint64_t pick, const PlaylistClipWithMetadata& clip, bool autoplay,
                      std::optional<PresentationStep> step, bool waited = false);
    void followClipEnd(double seconds);
    void handleClipOutsideFootage(double start, std::optional<PresentationStep> step);

    ProjectContext& context_;
    PlaylistManager& manager_;
    Screen screen_;
    // The staged clip's effective end, where playing stops; none when nothing of the game plays here.
    std::optional<double> clipEndSeconds_;
    double clipStartSeconds_ = 0;
    bool landedInClip_ = false;
    std::optional<std::string> observedClipId_;
    PlaylistClipTiming::PickQueue clipLoadQueue_;
    std::optional<ClipLoadRequest> waitingClipLoad_;
    uint64_t clipPick_ = 0;
    int clipLoads_ = 0;
};

} // namespace vantorel
