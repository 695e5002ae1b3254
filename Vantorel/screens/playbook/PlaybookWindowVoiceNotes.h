#pragma once

#include <optional>

#include "engines/voicenotes/VoiceNoteTake.h"
#include "playlist/PlaylistFileManifest.h"
#include "screens/video/StageVoiceOver.h"

namespace vantorel {

class PlaybookManager;

// The voice-note take open in one playbook window, at most one, and the clip whose voice note the
// window is asking to delete. A take belongs to the playbook that was open when it started.
class PlaybookVoiceNotes : public VoiceNoteTakeHolding {
    Q_OBJECT
public:
    using VoiceNoteTakeHolding::VoiceNoteTakeHolding;

    std::optional<std::filesystem::path> playbookURL;

    bool hasTake() const { return voiceTake.get() != nullptr; }
    // Ends the take, storing what it recorded beside its clip; none when no take is open.
    std::optional<VoiceNoteReport> keepTake(PlaybookManager& manager);
    void discardTake();
    // Before the window closes: a take that records is kept (a failure is told), any other is
    // discarded.
    void settleBeforeClosing(PlaybookManager& manager);

    // The voice note to play over a clip of the selected playlist, over the clip's shown span;
    // none without one or when its stored name is no plain file name.
    static std::optional<StageVoiceArm> voiceArm(const PlaybookManager& manager, const PlaylistFileManifest::ClipInfo& clip);
};

} // namespace vantorel
