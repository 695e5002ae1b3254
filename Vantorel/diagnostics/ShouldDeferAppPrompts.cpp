/*
 * Asks replaceable callbacks whether the user is busy, and one yes is enough to defer prompts.
 */
#include "diagnostics/ShouldDeferAppPrompts.h"

namespace vantorel {

std::function<bool()> AppPromptGuards::presentationActive = [] { return false; };
std::function<bool()> AppPromptGuards::clipPlayerFullScreen = [] { return false; };
std::function<bool()> AppPromptGuards::liveRecordingBusy = [] { return false; };
std::function<bool()> AppPromptGuards::voiceNoteRecording = [] { return false; };

bool shouldDeferAppPrompts() {
    // The guards are read at each call, in this order, and an empty one is skipped because calling
    // it would throw std::bad_function_call.
    for (const auto* guard : {&AppPromptGuards::presentationActive, &AppPromptGuards::clipPlayerFullScreen,
                              &AppPromptGuards::liveRecordingBusy, &AppPromptGuards::voiceNoteRecording})
        if (*guard && (*guard)()) return true;
    return false;
}

} // namespace vantorel
