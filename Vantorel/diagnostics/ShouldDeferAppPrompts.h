#pragma once

#include <functional>

namespace vantorel {

// What the rest of the application reports about activities a prompt must not interrupt. Each
// is set by the subsystem that owns the activity; until then it reads "not active".
struct AppPromptGuards {
    static std::function<bool()> presentationActive;   // the audience display shows a presentation
    static std::function<bool()> clipPlayerFullScreen; // the clip player's window is in full screen
    static std::function<bool()> liveRecordingBusy;    // the live recorder records, is paused or stopping
    static std::function<bool()> voiceNoteRecording;   // any voice-note recorder is recording
};

// True while an application prompt would interrupt the user.
bool shouldDeferAppPrompts();

} // namespace vantorel
