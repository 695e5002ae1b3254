/*
 * Attaches recorded voice notes to clips and takes them off again, keeping the manifest and the
 * media folder in step. When saving, the new file is put in place first, then the manifest is
 * written, and only then is the replaced file deleted. A failed manifest write therefore costs the
 * clip nothing: its earlier note still names a file that was not touched.
 */
#include "engines/playbook/PlaybookVoiceNoteEdits.h"

#include "engines/playbook/PlaybookVoiceNote.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "log/DiagnosticLog.h"

namespace vantorel {

namespace fs = std::filesystem;

std::optional<fs::path> PlaybookVoiceNoteEdits::mediaDirectory(const std::string& playlistId) const {
    const auto* entry = playbook_.entryWithId(playlistId);
    const auto folder = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    if (!folder) return std::nullopt;
    return *folder / PlaylistFileManifest::kMediaFolder;
}

bool PlaybookVoiceNoteEdits::saveVoiceNote(const fs::path& staged, const std::vector<VoiceNoteHold>& holds, int64_t fromMs,
                                           const std::string& clipId, const std::string& playlistId,
                                           const std::optional<fs::path>& ofPlaybook) {
    const auto folder = mediaDirectory(playlistId);
    // Playlist ids are looked up in the open playbook, so the playbook is compared too before a
    // take recorded for another one is filed here.
    if (playbook_.currentPlaybookURL.get() != ofPlaybook || !folder) {
        VoiceNoteFiles::discardStaged(staged);
        return false;
    }
    const auto name = PlaybookVoiceNoteFiles::voiceFileName(staged.filename().string());
    const auto target = *folder / name;
    std::error_code failure;
    fs::create_directories(*folder, failure);
    if (!failure) fs::rename(staged, target, failure);
    if (failure) {
        // Across drives a move is a copy, then the staged take goes.
        failure.clear();
        fs::copy_file(staged, target, fs::copy_options::none, failure);
    }
    // The staged take is discarded whether the move, the copy or neither worked; from here on only
    // `target` matters.
    VoiceNoteFiles::discardStaged(staged);
    if (failure) {
        // A copy that broke off may have left part of a file behind. Its own error is ignored, as
        // `failure` is the one to log.
        std::error_code ignored;
        fs::remove(target, ignored);
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                           "Playbook: a voice note could not be put in place — " + logSafeDescription(failure));
        return false;
    }
    auto loaded = playbook_.items().loadItems(playlistId);
    // The clip may have been deleted during recording. Then `at` is empty, `saved` stays false and
    // the new file is removed below.
    const auto at = loaded ? PlaybookItems::clipIndex(clipId, std::nullopt, {}, loaded->clips) : std::nullopt;
    std::optional<PlaybookVoiceNote> previous;
    bool saved = false;
    if (at) {
        previous = loaded->clips[*at].voiceNote;
        loaded->clips[*at].voiceNote = PlaybookVoiceNote{name, holds, fromMs};
        saved = playbook_.items().saveClips(std::move(loaded->clips), loaded->manifest, loaded->manifestURL, playlistId);
    }
    if (!saved) {
        std::error_code ignored;
        fs::remove(target, ignored);
        return false;
    }
    // Comes after the save, because the orphan check reads the manifest again and would otherwise
    // still find the old name in it.
    if (previous) removeOrphanVoiceFile(previous->fileName, playlistId);
    return true;
}

// Returns false when the clip is missing, has no note or cannot be saved; the file is deleted only
// after the save.
bool PlaybookVoiceNoteEdits::removeVoiceNote(const std::string& clipId, const std::string& playlistId) {
    auto loaded = playbook_.items().loadItems(playlistId);
    const auto at = loaded ? PlaybookItems::clipIndex(clipId, std::nullopt, {}, loaded->clips) : std::nullopt;
    if (!at) return false;
    const auto previous = loaded->clips[*at].voiceNote;
    if (!previous) return false;
    loaded->clips[*at].voiceNote.reset();
    if (!playbook_.items().saveClips(std::move(loaded->clips), loaded->manifest, loaded->manifestURL, playlistId)) return false;
    removeOrphanVoiceFile(previous->fileName, playlistId);
    return true;
}

// Two clips can name the same voice file, so it goes only when no clip of the freshly loaded list
// still does. If that list cannot be loaded, nothing is known about its use and the file stays.
void PlaybookVoiceNoteEdits::removeOrphanVoiceFile(const std::string& fileName, const std::string& playlistId) {
    const auto folder = mediaDirectory(playlistId);
    if (!isPlainFileName(fileName) || !folder) return;
    const auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return;
    for (const auto& clip : loaded->clips)
        if (clip.voiceNote && clip.voiceNote->fileName == fileName) return; // still named
    std::error_code ignored;
    fs::remove(*folder / fileName, ignored); // never follows a link: the link itself goes
}

} // namespace vantorel
