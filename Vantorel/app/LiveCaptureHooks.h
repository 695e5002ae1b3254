#pragma once

namespace vantorel {

// Points the window-close, quit, update-prompt and file-manager hooks at the live recorder.
struct LiveCaptureHooks {
    static void install();
};

} // namespace vantorel
