/*
 * Connects the external display to the player code: one hook builds a follower for a player room,
 * the other builds transport controls for a manager. The display deals in media players and the
 * follower in angle players, so the helpers translate both ways.
 */
#include "app/AudienceDisplaySetup.h"

#include "engines/playback/MpvAnglePlayer.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/timeline/PlaybackControls.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/video/RoomFollower.h"

namespace vantorel {

namespace {

AnglePlayer* angleOf(MediaPlayer* media) { return media ? qobject_cast<AnglePlayer*>(media->parent()) : nullptr; }

MediaPlayer* mediaOf(AnglePlayer* angle) {
    auto* mpv = qobject_cast<MpvAnglePlayer*>(angle);
    return mpv ? &mpv->media() : nullptr;
}

} // namespace

void installAudienceDisplay() {
    ExternalDisplayController::followRoom = [](SyncedVideoPlayerManager& room, std::function<MediaPlayer*()> showing,
                                               std::function<void(MediaPlayer*)> onMove) -> std::unique_ptr<QObject> {
        auto follower = std::make_unique<RoomFollower>();
        follower->follow(
            room, [showing] { return angleOf(showing()); },
            [onMove](AnglePlayer* next) {
                // An angle that is null or not an mpv player has no media here, so the move is not
                // reported.
                if (MediaPlayer* media = mediaOf(next)) onMove(media);
            });
        return follower;
    };
    ExternalDisplayController::makeManagerTransport = [](SyncedVideoPlayerManager& manager, NavigationState* navigation) {
        return new PlaybackControls(manager, navigation, true);
    };
    // Called last, so both hooks are already set when this call returns the controller.
    ExternalDisplayController::shared();
}

} // namespace vantorel
