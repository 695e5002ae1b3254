#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "records/Note.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "screens/playlists/PlaylistClipTiming.h"
#include "screens/video/FootageStage.h"

class QWidget;

namespace vantorel {

class NavigationState;
class PlaylistManager;
class PlaylistSession;
class ProjectContext;
struct PresentationPosition;
struct PresentationSession;
struct ProjectedContent;
struct VideoOverlayView;

// Presenting the open playlist item by item on the audience display (the second display): each
// clip, slide or video in turn with its overlay, the presenter's controls, half a second's rest
// after an end, no wrap at the last item.
class PlaylistPresentation final : public QObject {
    Q_OBJECT
public:
    using Stage = video::FootageStage<std::string>;

    // What the presentation asks of the screen that holds it.
    struct Screen {
        std::function<void()> refresh;
        std::function<void()> refreshTransport;
        std::function<void(int64_t row, bool autoplay)> showRow;
        std::function<void(int64_t clipIndex, bool autoplay, std::optional<PresentationStep> step)> loadClip;
        std::function<void(const PlaylistCustomItem& item, bool autoplay)> loadCustomVideo;
        // The stage lets go of its slide or video; forgets the watched clip and any pending pick.
        std::function<void()> leaveCustomItem;
        std::function<void()> tearDownPlaybackObservers;
        // The imported video's picture lets go of its player.
        std::function<void()> detachCustomPicture;
        std::function<void(double seconds)> skip;
        std::function<void(double seconds)> stepFramesBySeconds;
        // Drawing in place saves what is pending and lets go of its selection and half-placed drawing.
        std::function<void()> endDrawingEdits;
        // Play or pause of the imported video, as the transport does it (with its rewind at the end).
        std::function<void()> toggleCustomVideoPlayback;
    };

    // `view` is the screen's widget; `importedVideo` the stage of its imported videos.
    PlaylistPresentation(ProjectContext& context, NavigationState& navigation, PlaylistManager& manager,
                         PlaylistSession& session, Stage& importedVideo, QWidget* view, Screen screen);

    // Shows the row (clip, slide or video) on the stage and, while presenting, on the audience display.
    void loadItem(int64_t row, bool autoplay, std::optional<PresentationStep> step);
    void togglePresentation();
    void beginPresentation();
    void presentNextItem();
    void presentPreviousItem();
    void jumpToPresentedItem(int64_t index);
    void togglePresentedPlayback();
    bool isPresentedItemPlaying() const;
    void slideTimerCompleted();
    void customVideoEnded(const std::string& itemId);
    // After `delay` seconds the presentation goes on from `fromRow`, if it still stands there.
    void advancePresentation(double delay, int64_t fromRow);
    bool isProjecting() const;
    // Puts the presented item's overlay (a clip's moment overlay, a slide's or video's notes)
    // over the audience picture and keeps the position marker on it.
    void renderAudienceOverlay();
    // The overlay over a clip entry: its moment, the entry's fields and notes, its player notes.
    VideoOverlayView clipOverlay(const PlaylistClipWithMetadata& entry) const;
    std::vector<Note> playerNotes(const PlaylistClipWithMetadata& entry) const;
    // The imported video landed on its stage, or its length came in late.
    void customVideoShown(const Stage::Shown& shown, const PlaylistCustomItem& item);
    void updateAudienceClipBounds(const Stage::Shown& shown);
    // With the stage idle and no presentation, the selected video item goes back on the stage.
    void reloadSelectedCustomVideo(bool autoplay);
    // Outside a presentation: shows the selected video on the audience display, or takes it off.
    void toggleCustomVideoProjection();
    // A projection of one video (not a presentation) ends when its video leaves the stage.
    void endCustomVideoProjection();
    // Where the row stands among the open playlist's items, as the banner and the display show it.
    PresentationPosition positionOf(int64_t row) const;

private:
    void presentationEnded();
    void startProjection(const ProjectedContent& first);
    // What the audience display is handed: the first item's place and this presentation's actions.
    PresentationSession presentationSession();
    void followWithAudienceOverlay();
    // Built again while its playlist presents (a new theme): the presentation goes on with this
    // object, or its mode ends when nothing is projected for it any more.
    void carryOnPresenting();
    bool isClipAlreadyLoaded(const PlaylistClipWithMetadata& clip) const;
    ProjectedContent audienceContent(const PlaylistCustomItem& item) const;
    std::optional<std::pair<double, double>> presentedClipBounds() const;

    ProjectContext& context_;
    NavigationState& navigation_;
    PlaylistManager& manager_;
    PlaylistSession& session_;
    Stage& importedVideo_;
    QWidget* view_;
    Screen screen_;
    uint64_t presentationRest_ = 0; // the newest rest before an advance; older ones advance nothing
};

} // namespace vantorel
