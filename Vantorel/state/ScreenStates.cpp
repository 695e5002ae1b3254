/*
 * Creates a window's screen sessions on demand and shuts them down together. Each accessor fills
 * its slot on first use and returns the same object afterwards. The teardown tests the slots
 * directly instead of calling the accessors, which would create sessions merely to close them.
 */
#include "state/ScreenStates.h"

#include "state/AnnotationSession.h"
#include "state/AudienceDisplay.h"
#include "state/LiveCaptureSession.h"
#include "state/MomentsSession.h"
#include "state/NotesSession.h"
#include "state/PlaybackSession.h"
#include "state/PlaylistSession.h"
#include "state/RosterSession.h"
#include "state/SorterScreenState.h"
#include "state/VelViewSession.h"

namespace vantorel {

namespace {

template <typename Session>
Session& made(std::unique_ptr<Session>& slot) {
    if (!slot) slot = std::make_unique<Session>();
    return *slot;
}

} // namespace

ScreenStates::ScreenStates()
    : playbackSelection_(std::make_unique<PlaybackSelection>()), momentsTable_(std::make_unique<MomentsTableData>()) {}

// Defaulted here, where the session types are complete, because the unique pointers need that to
// delete them; the header only declares them.
ScreenStates::~ScreenStates() = default;

SorterScreenState& ScreenStates::sorter() { return made(sorter_); }
VelViewSession& ScreenStates::velView() { return made(velView_); }
MomentsSession& ScreenStates::moments() { return made(moments_); }
NotesSession& ScreenStates::notes() { return made(notes_); }
AnnotationSession& ScreenStates::annotation() { return made(annotation_); }
RosterSession& ScreenStates::roster() { return made(roster_); }
LiveCaptureSession& ScreenStates::liveCapture() { return made(liveCapture_); }
PlaylistSession& ScreenStates::playlist() { return made(playlist_); }
PlaybackSession& ScreenStates::playback() { return made(playback_); }

// Pop-outs close first, then presentations and companions stop, and playback ends last. The slots
// keep their sessions, so references handed out earlier stay valid until this object is destroyed.
void ScreenStates::tearDown() {
    if (velView_) velView_->closePoppedOutWindows();
    if (moments_) moments_->closePoppedOutWindows();
    if (notes_) notes_->closeLeftSidebarWindow();
    if (annotation_) annotation_->closePoppedOutWindows();
    if (roster_) roster_->closeLeftSidebarWindow();
    if (liveCapture_) liveCapture_->closeLeftSidebarWindow();
    if (playlist_) playlist_->closePoppedOutWindows();
    if (playback_) playback_->closeAllPoppedOutWindows();

    AudienceDisplay& audience = AudienceDisplay::shared();
    // The audience display is shared, so the owner check keeps another session's presentation
    // running.
    if (playback_ && audience.isPresenting(playback_->owner)) audience.stopPresenting();
    if (playlist_ && audience.isPresenting(playlist_->owner)) audience.stopPresenting();
    if (playback_) playback_->projector->stop();
    if (playlist_) {
        playlist_->projector->stop();
        playlist_->compare->close();
        if (playlist_->voiceTake.get()) playlist_->voiceTake.get()->close();
        // Drops the session's hold on the take once it has been closed.
        playlist_->voiceTake = std::shared_ptr<VoiceNoteTake>();
    }
    if (playback_) playback_->tearDownPlayback();
}

} // namespace vantorel
