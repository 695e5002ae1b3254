#include "screens/playbook/PlaybookContent.h"

#include "log/DiagnosticLog.h"
#include "screens/compare/CompareSession.h"
#include "screens/playbook/PlaybookSelectionBar.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "state/ScreenCompanions.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

constexpr const char* kStopPresentingToRecord = "Stop presenting to record a voice note.";
constexpr const char* kClipVideoNotHere = "This clip's video isn't on this computer.";
constexpr const char* kClipSpanBackwards = "This clip ends before it starts, so a voice note can't be recorded over it.";
constexpr const char* kCantStampClip = "This clip can't be given a voice note: the playlist couldn't be saved.";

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
    if (!voiceNotes || voiceNotes->hasTake()) return;
    // Another window's take or a running live capture refuses it too.
    if (const auto busy = VoiceNoteTake::refusal(false)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, busy->log);
        postGlobalToast(busy->text, DiagnosticSeverity::error);
        return;
    }
    // Stamping may have given the clip its id: take it from the list as it now stands.
    PlaylistFileManifest::ClipInfo stamped = clip;
    if (!stamped.id)
        for (const auto& each : manager_.currentClips.get())
            if (each.id && each.mediaFilename == clip.mediaFilename && each.startTimeMs == clip.startTimeMs &&
                each.displayOrder == clip.displayOrder)
                stamped = each;
    const auto playlistId = manager_.selectedPlaylistId();
    const auto media = playlistId ? manager_.mediaDirectory(*playlistId) : std::nullopt;
    const auto file = manager_.clipMediaURL(stamped);
    if (!stamped.id || !media || !file) return;
    const auto span = voiceNoteSpan(stamped);
    VoiceNoteTarget target{*playlistId, *stamped.id, stamped.title, span.startMs, span.endMs};
    VoiceNotePicture picture{{span.pictureFrom, span.pictureTo}, VoiceNotePicture::asset(*file)};
    // The take plays the clip on a player of its own: the stage falls silent meanwhile.
    if (stage_.isPlaying() || stage_.wantsPlaying()) togglePlayback();
    voiceNotes->playbookURL = manager_.currentPlaybookURL.get();
    voiceNotes->voiceTake = std::make_shared<VoiceNoteTake>(std::move(target), std::move(picture), *media);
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
