#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Game.h"
#include "records/LocalizedFailure.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

// A playlist's clips as clip data for other tools: an XML document and a CSV table. Slides and
// videos are never written; a playlist without clips is refused.
namespace PlaylistClipDocuments {

// What both documents are built from; the references must outlive the call.
struct Source {
    const std::optional<Playlist>* playlist = nullptr; // none: "Untitled"
    const std::vector<PlaylistClipWithMetadata>* entries = nullptr;
    const std::map<std::string, int64_t>* momentNumbers = nullptr;
    const std::map<std::string, Game>* games = nullptr;
};

// "This format exports clip data and the playlist has no clips. …"
class NoClipData final : public LocalizedFailure {
public:
    NoClipData();
};

// The game's display name, or the clip's game id when the game is not known.
std::string gameName(const PlaylistClipWithMetadata& entry, const std::map<std::string, Game>& games);

// The documents' text; both throw NoClipData when there are no entries.
std::string xml(const Source& source);
std::string csv(const Source& source);

enum class Kind { xml, csv };
// Builds the document and writes it atomically in place of `target`; throws NoClipData, or a
// std::system_error when the write fails (nothing is left behind).
void write(Kind kind, const Source& source, const std::filesystem::path& target);

} // namespace PlaylistClipDocuments

} // namespace vantorel
