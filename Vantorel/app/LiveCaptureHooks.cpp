/*
 * Fills three hooks with functions that ask the live recorder, so that their callers need not know
 * it. The recorder is looked up at each call and not kept, so install() may run before there is
 * one.
 */
#include "app/LiveCaptureHooks.h"

#include "diagnostics/ShouldDeferAppPrompts.h"
#include "engines/live/LiveRecordingManager.h"
#include "engines/live/RecordingRescue.h"
#include "window/ProjectContext.h"
#include "window/ProjectImportExport.h"

namespace vantorel {

void LiveCaptureHooks::install() {
    // A recorder never made counts as free: none of these makes it.
    ProjectContext::recorderState = []() -> std::optional<RecorderState> {
        const auto* recorder = LiveRecordingManager::sharedIfMade();
        if (!recorder) return std::nullopt;
        switch (recorder->state().kind) {
        case RecordingState::Kind::idle: return RecorderState::idle;
        case RecordingState::Kind::preparing: return RecorderState::preparing;
        case RecordingState::Kind::recording: return RecorderState::recording;
        case RecordingState::Kind::paused: return RecorderState::paused;
        case RecordingState::Kind::stopping: return RecorderState::stopping;
        case RecordingState::Kind::error: return RecorderState::error;
        }
        // The switch names its kinds without a default, which lets the compiler warn about an
        // unhandled new one; a value outside them counts as idle.
        return RecorderState::idle;
    };
    AppPromptGuards::liveRecordingBusy = [] {
        const auto* recorder = LiveRecordingManager::sharedIfMade();
        // The pointer is tested first, so a missing recorder reads as not busy.
        return recorder && recorder->state().busy();
    };
    RecordingRescue::revealFile = [](const std::filesystem::path& file) { ProjectImportExport::showInFolder(file); };
}

} // namespace vantorel
