#pragma once

#include <memory>

#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"

namespace vantorel {

class AnnotationSession;
class LiveCaptureSession;
class MomentsSession;
class NotesSession;
class PlaybackSession;
class PlaylistSession;
class RosterSession;
class SorterScreenState;
class VelViewSession;

// One state object per screen of a project window: what must survive while the user moves
// between screens. Sessions are made on first read; the window tears them down and starts a fresh
// set whenever its analysis changes. Main thread only.
class ScreenStates {
public:
    ScreenStates();
    ~ScreenStates();
    ScreenStates(const ScreenStates&) = delete;
    ScreenStates& operator=(const ScreenStates&) = delete;

    SorterScreenState& sorter();
    PlaybackSelection& playbackSelection() { return *playbackSelection_; }
    MomentsTableData& momentsTable() { return *momentsTable_; }
    VelViewSession& velView();
    MomentsSession& moments();
    NotesSession& notes();
    AnnotationSession& annotation();
    RosterSession& roster();
    LiveCaptureSession& liveCapture();
    PlaylistSession& playlist();
    PlaybackSession& playback();

    // Whether a session was ever read (teardown never makes one).
    bool hasPlayback() const { return playback_ != nullptr; } // for tests
    bool hasPlaylist() const { return playlist_ != nullptr; }
    LiveCaptureSession* liveCaptureIfMade() const { return liveCapture_.get(); }

    // Closes every pop-out, stops this window's audience presentations and companions, and ends
    // the playback; sessions never read are left alone.
    void tearDown();

private:
    std::unique_ptr<SorterScreenState> sorter_;
    std::unique_ptr<PlaybackSelection> playbackSelection_;
    std::unique_ptr<MomentsTableData> momentsTable_;
    std::unique_ptr<VelViewSession> velView_;
    std::unique_ptr<MomentsSession> moments_;
    std::unique_ptr<NotesSession> notes_;
    std::unique_ptr<AnnotationSession> annotation_;
    std::unique_ptr<RosterSession> roster_;
    std::unique_ptr<LiveCaptureSession> liveCapture_;
    std::unique_ptr<PlaylistSession> playlist_;
    std::unique_ptr<PlaybackSession> playback_;
};

} // namespace vantorel
