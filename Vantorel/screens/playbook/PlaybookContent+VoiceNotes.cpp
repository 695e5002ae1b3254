/*
 * Runs a voice note's life on the playbook's stage: refuses or opens a recording take for a clip,
 * keeps its result, deletes a note, and attaches the note to the clip being shown.
 * startVoiceNoteTake checks voiceNoteRefusal, makes sure the clip has a saved id, then hands a
 * target and a picture to the voiceNotes companion, which holds the take for keepVoiceNoteTake.
 * Successful keeping and deleting both go through rearmVoiceOver, so the stage follows the change
 * without a reload. compareClips stands apart and opens a compare session from chosen clips.
 */
#include "screens/playbook/PlaybookContent.h"

#include <QPointer>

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

// Gives the span twice: in the clip's own time base in milliseconds, and in seconds into the
// clip's file, which begins at startTimeMs. A clip from 60000 to 70000 trimmed to 62000 and 68000
// gives startMs 62000, endMs 68000, pictureFrom 2.0 and pictureTo 8.0.
PlaybookContent::VoiceNoteSpan PlaybookContent::voiceNoteSpan(const PlaylistFileManifest::ClipInfo& clip) {
    VoiceNoteSpan span;
    span.startMs = clip.trimStartMs.value_or(clip.startTimeMs);
    span.endMs = clip.trimEndMs.value_or(clip.endTimeMs);
    span.pictureFrom = static_cast<double>(span.startMs - clip.startTimeMs) / 1000.0;
    span.pictureTo = span.pictureFrom + static_cast<double>(span.endMs - span.startMs) / 1000.0;
    return span;
}

std::optional<VoiceNoteRefusal> PlaybookContent::voiceNoteRefusal(const PlaylistFileManifest::ClipInfo& clip) const {
    // Presenting here, a take open anywhere, a live capture running; then the clip itself.
    if (auto busy = VoiceNoteTake::refusal(ExternalDisplayController::shared().isPresenting(presentationOwner_)))
        return busy;
    // Only whether the clip names its video: a file gone since leaves the take without a picture.
    if (!manager_.items().clipMediaURL(clip))
        return VoiceNoteRefusal{ToastText::key(kClipVideoNotHere), "voice note refused: no clip video"};
    const auto span = voiceNoteSpan(clip);
    // Equal ends are refused too, since a span of zero length leaves nothing to record over.
    if (span.endMs <= span.startMs)
        return VoiceNoteRefusal{ToastText::key(kClipSpanBackwards), "voice note refused: the clip ends before it starts"};
    return std::nullopt;
}

void PlaybookContent::startVoiceNoteTake(const PlaylistFileManifest::ClipInfo& clip) {
    if (const auto refusal = voiceNoteRefusal(clip)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, refusal->log);
        postGlobalToast(refusal->text, DiagnosticSeverity::error);
        return;
    }
    // Past the refusals that carry a message, a missing playlist, folder or companion, or a take
    // already open, ends the request silently.
    if (!manager_.selectedPlaylistId() || !manager_.drawings().selectedPlaylistDirectory()) return;
    // The take is saved against the clip's id: stamp ids first, as trims do, and say so on failure.
    if (!clip.id && !manager_.drawings().stampItemIds(true)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "voice note refused: ids not stamped");
        voiceNoteToast(kCantStampClip, DiagnosticSeverity::error);
        return;
    }
    if (!voiceNotes || voiceNotes->hasTake()) return;
    // Stamping may have given the clip its id: take it from the list as it now stands.
    PlaylistFileManifest::ClipInfo stamped = clip;
    // The caller's copy predates the stamping, so the clip is found again by file, start time and
    // display order together.
    if (!stamped.id)
        for (const auto& each : manager_.currentClips.get())
            if (each.id && each.mediaFilename == clip.mediaFilename && each.startTimeMs == clip.startTimeMs &&
                each.displayOrder == clip.displayOrder)
                stamped = each;
    const auto playlistId = manager_.selectedPlaylistId();
    const auto media = playlistId ? manager_.voiceNotes().mediaDirectory(*playlistId) : std::nullopt;
    const auto file = manager_.items().clipMediaURL(stamped);
    // Without an id there is nothing to save the note against, so a clip that found no match stops
    // here.
    if (!stamped.id || !media || !file) return;
    const auto span = voiceNoteSpan(stamped);
    VoiceNoteTarget target{*playlistId, *stamped.id, stamped.title, span.startMs, span.endMs};
    VoiceNotePicture picture{{span.pictureFrom, span.pictureTo}, VoiceNotePicture::asset(*file)};
    // The take plays the clip on a player of its own: the stage falls silent meanwhile.
    if (stage_.isPlaying() || stage_.wantsPlaying()) togglePlayback();
    voiceNotes->playbookURL = manager_.currentPlaybookURL.get();
    voiceNotes->voiceTake = std::make_shared<VoiceNoteTake>(std::move(target), std::move(picture), *media);
}

std::optional<VoiceNoteReport> PlaybookContent::keepVoiceNoteTake() {
    if (!voiceNotes || !voiceNotes->hasTake()) return std::nullopt;
    // Copied before keepTake, so the id doesn't depend on the take still being held afterwards.
    const std::string clipId = voiceNotes->voiceTake.get()->target().clipId;
    auto report = voiceNotes->keepTake(manager_);
    // The new voice note plays over the clip at once, without selecting it again.
    if (report && report->succeeded) rearmVoiceOver(clipId);
    return report;
}

void PlaybookContent::deleteVoiceNote(const std::optional<std::string>& clipId) {
    const auto playlistId = manager_.selectedPlaylistId();
    if (!playlistId || !clipId) return;
    if (manager_.voiceNotes().removeVoiceNote(*clipId, *playlistId)) {
        // Comes after the removal, so voiceArm reads the playlist without the note.
        rearmVoiceOver(clipId);
        DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, "voice note deleted");
        voiceNoteToast("Voice note deleted", DiagnosticSeverity::success);
    } else {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "voice note delete failed");
        voiceNoteToast("Couldn't delete the voice note", DiagnosticSeverity::error);
    }
}

void PlaybookContent::rearmVoiceOver(const std::optional<std::string>& clipId) {
    const auto key = currentItemKey();
    const auto row = selectedClipRow();
    const auto& clips = manager_.currentClips.get();
    // Voice-over belongs to clips, so a selected slide or video item, or a key whose row is gone,
    // leaves the stage as it is.
    if (!key || key->kind != PlaybookItemID::Kind::clip || !row || *row < 0 || *row >= static_cast<int64_t>(clips.size())) return;
    const auto& clip = clips[static_cast<size_t>(*row)];
    // Two empty ids would compare equal here; both callers pass a real id, so an unstamped clip
    // never matches.
    if (clip.id != clipId) return;
    QPointer<PlaybookContent> self(this);
    stage_.attachVoiceOver(PlaybookVoiceNotes::voiceArm(manager_, clip), *key,
                           [self] { return self ? self->volume_ : 1.0f; });
}

bool PlaybookContent::compareClips(const std::vector<PlaylistFileManifest::ClipInfo>& clips, CompareHost& host,
                                   const std::function<void()>& pause) {
    // The sources are built before anything is touched: when they can't be, playback goes on and
    // the host keeps its present session.
    auto sources = playbookCompareSources(clips, manager_);
    if (!sources) return false;
    if (pause) pause();
    host.close();
    host.open(std::make_unique<CompareSession>(std::move(*sources), CompareFootage::clipFiles()));
    return true;
}

} // namespace vantorel
