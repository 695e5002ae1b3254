/*
 * Names, copies and resolves the files behind voice notes. A stored note holds only a file name,
 * which is joined to a folder when the note is handed to the players.
 */
#include "engines/playbook/PlaybookVoiceNote.h"

#include "log/DiagnosticLog.h"
#include "playbook/PlaybookManifest.h"
#include "support/Uuid.h"

namespace vantorel::PlaybookVoiceNoteFiles {

namespace fs = std::filesystem;

std::string voiceFileName(const std::string& sourceName) {
    auto extension = fs::path(sourceName).extension().string();
    // "take" has an empty extension and "take." has just the dot; both get the default.
    if (extension.size() <= 1) extension = ".m4a";
    return "voice-" + newUuidString() + extension;
}

std::optional<PlaybookVoiceNote> copy(const fs::path& source, const std::vector<VoiceNoteHold>& holds,
                                      std::optional<int64_t> fromMs, const fs::path& folder) {
    const auto name = voiceFileName(source.filename().string());
    std::error_code failure;
    fs::create_directories(folder, failure);
    // The `none` option makes an existing target an error, so no other note's file is replaced.
    if (!failure) fs::copy_file(source, folder / name, fs::copy_options::none, failure);
    if (failure) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                           "Playbook: a voice note could not be copied — " + logSafeDescription(failure));
        return std::nullopt;
    }
    return PlaybookVoiceNote{name, holds, fromMs};
}

std::optional<VoiceNote> voiceNote(const PlaybookVoiceNote& note, const fs::path& folder) {
    // A name with path parts could lead outside `folder`, so it is refused before joining. Whether
    // the file exists is not checked here.
    if (!isPlainFileName(note.fileName)) return std::nullopt;
    return VoiceNote{(folder / note.fileName).string(), note.holds, note.fromMs};
}

} // namespace vantorel::PlaybookVoiceNoteFiles
