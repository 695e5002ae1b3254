#pragma once

namespace vantorel {

// Points the update prompt's "not now" checks at the presentation, the clip player's full screen
// and the voice-note recorders (the live recorder's check is LiveCaptureHooks').
struct PromptGuardHooks {
    static void install();
};

} // namespace vantorel
