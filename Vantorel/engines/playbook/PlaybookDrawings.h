#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// The drawings of the selected playlist: its store, item ids, and drawings the analyses kept before.
// Its state is the manager's; main thread only.
class PlaybookDrawings : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Drawings ----
    // The selected playlist's folder; none without an open playbook, a selection or its entry.
    std::optional<std::filesystem::path> selectedPlaylistDirectory() const;
    // Gives the annotation manager the selected playlist's "annotations.json" (nothing selected: no store).
    void attachAnnotationStore();
    // Writes every pending drawing save of the given managers now (the quit step).
    static void flushDrawingsOfOpenPlaybooks(const std::vector<PlaybookManager*>& managers);
    // Every clip and custom item of the selected playlist given an id, written to its manifest.
    // True when all have one afterwards.
    bool stampItemIds(bool reportingFailure);
    // The clips of the selected playlist as the search for earlier drawings sees them.
    std::vector<PlaybookAnnotationCarryOver::ClipSpan> clipSpans() const;
    // Looks once per playlist folder for drawings the analyses kept before it joined the playbook.
    void lookForOldDrawings();
    void fileOldDrawings(const PlaybookAnnotationCarryOver::SearchResult& result,
                         const std::vector<PlaybookAnnotationCarryOver::ClipSpan>& clips,
                         const std::string& playlistId, const std::filesystem::path& file);
};

} // namespace vantorel
