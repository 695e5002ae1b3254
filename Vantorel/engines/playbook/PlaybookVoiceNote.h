#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playlist/PlaylistFileManifest.h"

namespace vantorel {

// The files of playbook voice notes: "voice-<UUID>.<ext>" in a playlist folder's "media".
namespace PlaybookVoiceNoteFiles {

// A new name from the source's extension ("m4a" without one).
std::string voiceFileName(const std::string& sourceName);
// A copy into the folder under a new name; none (logged) when the copy failed.
std::optional<PlaybookVoiceNote> copy(const std::filesystem::path& source, const std::vector<VoiceNoteHold>& holds,
                                      std::optional<int64_t> fromMs, const std::filesystem::path& folder);
// The note as the players take it; none for a stored name that is not a plain file name.
std::optional<VoiceNote> voiceNote(const PlaybookVoiceNote& note, const std::filesystem::path& folder);

} // namespace PlaybookVoiceNoteFiles

} // namespace vantorel
