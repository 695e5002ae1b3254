#include "screens/playbook/PlaybookContent.h"

#include "log/DiagnosticLog.h"
#include "screens/compare/CompareSession.h"
#include "screens/playbook/PlaybookSelectionBar.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "state/ScreenCompanions.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

constexpr const char* kStopPresentingToRecord = "Stop presenting to record a voice note.";
constexpr const char* kClipVideoNotHere = "This clip's video isn't on this computer.";
constexpr const char* kClipSpanBackwards = "This clip ends before it starts, so a voice note can't be recorded over it.";
constexpr const char* kCantStampClip = "This clip can't be given a voice note: the playlist couldn't be saved.";
constexpr const char* kTakesNotAvailable = "Recording a voice note over a playbook clip is not available yet (issue 48).";

void voiceNoteToast(const char* key, DiagnosticSeverity severity) { postGlobalToast(ToastText::key(key), severity); }

} // namespace

PlaybookContent::VoiceNoteSpan PlaybookContent::voiceNoteSpan(const PlaylistFileManifest::ClipInfo& clip) {
    VoiceNoteSpan span;
    span.startMs = clip.trimStartMs.value_or(clip.startTimeMs);
    span.endMs = clip.trimEndMs.value_or(clip.endTimeMs);
    span.pictureFrom = static_cast<double>(span.startMs - clip.startTimeMs) / 1000.0;
    span.pictureTo = span.pictureFrom + static_cast<double>(span.endMs - span.startMs) / 1000.0;
    return span;
}

std::optional<std::string> PlaybookContent::voiceNoteRefusal(const PlaylistFileManifest::ClipInfo& clip) const {
    if (ExternalDisplayController::shared().isPresenting(presentationOwner_)) return kStopPresentingToRecord;
    // A take over a file that is gone would open with no picture.
    const auto file = manager_.clipMediaURL(clip);
    std::error_code unreadable;
    if (!file || !std::filesystem::is_regular_file(*file, unreadable)) return kClipVideoNotHere;
    const auto span = voiceNoteSpan(clip);
    if (span.endMs <= span.startMs) return kClipSpanBackwards;
    return std::nullopt;
}

void PlaybookContent::startVoiceNoteTake(const PlaylistFileManifest::ClipInfo& clip) {
    if (const auto refusal = voiceNoteRefusal(clip)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "voice note refused: " + *refusal);
        voiceNoteToast(refusal->c_str(), DiagnosticSeverity::error);
        return;
    }
    if (!manager_.selectedPlaylistId() || !manager_.selectedPlaylistDirectory()) return;
    // The take is saved against the clip's id: stamp ids first, as trims do, and say so on failure.
    if (!clip.id && !manager_.stampItemIds(true)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "voice note refused: ids not stamped");
        voiceNoteToast(kCantStampClip, DiagnosticSeverity::error);
        return;
    }
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, "voice note take not available yet");
    voiceNoteToast(kTakesNotAvailable, DiagnosticSeverity::info);
}

void PlaybookContent::deleteVoiceNote(const std::optional<std::string>& clipId) {
    const auto playlistId = manager_.selectedPlaylistId();
    if (!playlistId || !clipId) return;
    if (manager_.removeVoiceNote(*clipId, *playlistId)) {
        DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, "voice note deleted");
        voiceNoteToast("Voice note deleted", DiagnosticSeverity::success);
    } else {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "voice note delete failed");
        voiceNoteToast("Couldn't delete the voice note", DiagnosticSeverity::error);
    }
}

bool PlaybookContent::compareClips(const std::vector<PlaylistFileManifest::ClipInfo>& clips, CompareHost& host,
                                   const std::function<void()>& pause) {
    auto sources = playbookCompareSources(clips, manager_);
    if (!sources) return false;
    if (pause) pause();
    host.close();
    host.open(std::make_unique<CompareSession>(std::move(*sources), CompareFootage::clipFiles()));
    return true;
}

} // namespace vantorel
