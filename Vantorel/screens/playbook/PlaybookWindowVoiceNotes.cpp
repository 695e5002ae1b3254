/*
 * Ends a playbook window's voice-note take by saving or dropping it, and prepares a clip's stored
 * note for playback. Both ways of ending a take copy the shared pointer, empty the holder and only
 * then act on the take, so the take stays alive through its own ending. The stage of the take
 * decides which way a closing window goes.
 */
#include "screens/playbook/PlaybookWindowVoiceNotes.h"

#include "engines/playbook/PlaybookManager.h"
#include "log/DiagnosticLog.h"
#include "playbook/PlaybookManifest.h"
#include "ui/GlobalToast.h"

namespace vantorel {

std::optional<VoiceNoteReport> PlaybookVoiceNotes::keepTake(PlaybookManager& manager) {
    std::shared_ptr<VoiceNoteTake> take = voiceTake.get();
    if (!take) return std::nullopt;
    // Cleared first: what the keep publishes finds no take open any more.
    voiceTake = std::shared_ptr<VoiceNoteTake>();
    const VoiceNoteTarget target = take->target();
    // Target and playbook are copied before the keep starts, so the save uses these values even if
    // playbookURL changes meanwhile.
    const auto ofPlaybook = playbookURL;
    return take->keep([&manager, target, ofPlaybook](const VoiceNoteTakeResult& result) {
        return manager.voiceNotes().saveVoiceNote(result.staged, result.holds, result.fromMs, target.clipId, target.playlistId,
                                                  ofPlaybook);
    });
}

void PlaybookVoiceNotes::discardTake() {
    std::shared_ptr<VoiceNoteTake> take = voiceTake.get();
    voiceTake = std::shared_ptr<VoiceNoteTake>();
    if (take) take->close();
}

void PlaybookVoiceNotes::settleBeforeClosing(PlaybookManager& manager) {
    std::shared_ptr<VoiceNoteTake> take = voiceTake.get();
    if (!take) return;
    const auto stage = take->phase().stage;
    // Recording and holding are the two stages that get saved; a take at another stage is dropped
    // without a report.
    if (stage != VoiceNoteTake::Stage::recording && stage != VoiceNoteTake::Stage::holding) {
        discardTake();
        return;
    }
    const auto report = keepTake(manager);
    if (report && !report->succeeded) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::video, report->log);
        postGlobalToast(report->text, DiagnosticSeverity::error);
    }
}

std::optional<StageVoiceArm> PlaybookVoiceNotes::voiceArm(const PlaybookManager& manager,
                                                          const PlaylistFileManifest::ClipInfo& clip) {
    const auto playlistId = manager.selectedPlaylistId();
    if (!playlistId || !clip.voiceNote) return std::nullopt;
    const auto folder = manager.voiceNotes().mediaDirectory(*playlistId);
    if (!folder || !isPlainFileName(clip.voiceNote->fileName)) return std::nullopt;
    StageVoiceArm arm;
    arm.note = VoiceNote{(*folder / clip.voiceNote->fileName).string(), clip.voiceNote->holds, clip.voiceNote->fromMs};
    arm.clipStartMs = clip.trimStartMs.value_or(clip.startTimeMs);
    arm.clipEndMs = clip.trimEndMs.value_or(clip.endTimeMs);
    // Seconds from the clip's untrimmed start to its shown start: a clip starting at 10000 ms and
    // trimmed to 12500 ms gives 2.5, an untrimmed one 0.
    arm.startsOnPlayerAt = static_cast<double>(arm.clipStartMs - clip.startTimeMs) / 1000.0;
    return arm;
}

} // namespace vantorel
