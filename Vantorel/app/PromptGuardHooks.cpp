/*
 * Wires three prompt checks to live state: each stored lambda asks its source anew on every call,
 * so install() need not run again when that state changes.
 */
#include "app/PromptGuardHooks.h"

#include <QWidget>

#include "diagnostics/ShouldDeferAppPrompts.h"
#include "engines/voicenotes/VoiceNoteRecorder.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/presentation/ExternalDisplayController.h"

namespace vantorel {

void PromptGuardHooks::install() {
    AppPromptGuards::presentationActive = [] { return ExternalDisplayController::shared().isActive(); };
    // A null window counts as not full screen.
    AppPromptGuards::clipPlayerFullScreen = [] {
        const QWidget* window = ClipPlayerManager::shared().currentWindow();
        return window && window->isVisible() && window->isFullScreen();
    };
    AppPromptGuards::voiceNoteRecording = [] { return VoiceNoteRecorder::isAnyRecording(); };
}

} // namespace vantorel
