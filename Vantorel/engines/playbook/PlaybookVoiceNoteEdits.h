#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// The voice notes of a playlist's clips and their files.
// Its state is the manager's; main thread only.
class PlaybookVoiceNoteEdits : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Voice notes ----
    // The playlist's "media" folder, where its voice notes lie; none without the entry.
    std::optional<std::filesystem::path> mediaDirectory(const std::string& playlistId) const;
    // Moves a finished take beside the clip and records it; false (and no new file) when the
    // playbook it was made for is no longer open or anything fails.
    bool saveVoiceNote(const std::filesystem::path& staged, const std::vector<VoiceNoteHold>& holds, int64_t fromMs,
                       const std::string& clipId, const std::string& playlistId,
                       const std::optional<std::filesystem::path>& ofPlaybook);
    bool removeVoiceNote(const std::string& clipId, const std::string& playlistId);
    // Deletes a plain-named file of the media folder that no clip names any more.
    void removeOrphanVoiceFile(const std::string& fileName, const std::string& playlistId);
};

} // namespace vantorel
