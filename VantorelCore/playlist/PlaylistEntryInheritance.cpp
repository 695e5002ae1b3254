/*
 * Works out the values a new playlist entry stores: the given ones alone, or those of an existing
 * entry's override with the given ones filling some of its gaps.
 */
#include "playlist/PlaylistEntryInheritance.h"

namespace vantorel {

PlaylistEntryInheritance::Draft PlaylistEntryInheritance::draft(const Given& given,
                                                                const std::optional<PlaylistClipOverride>& source,
                                                                const std::string& effectiveNotes) {
    Draft d;
    // Without a source the copy route is not consulted, and an inherited colour comes out as none.
    if (!source) {
        d.notesOverride = given.initialNotes;
        d.rowColorHex = given.rowColor.inherit ? std::nullopt : given.rowColor.replacement;
        d.playerId = given.playerId;
        d.fromRoster = given.fromRoster;
        return d;
    }
    d.notesOverride = source->notesOverride ? *source->notesOverride : effectiveNotes;
    d.customTitle = source->customTitle;
    d.trimStartMs = source->trimStartMs;
    d.trimEndMs = source->trimEndMs;
    d.rowColorHex = given.rowColor.inherit ? source->rowColorHex : given.rowColor.replacement;
    d.playerId = source->playerId ? source->playerId : given.playerId;
    d.fromRoster = source->fromRoster;
    d.inheritedMediaPath = source->embeddedMediaPath;
    d.inheritedVoiceNote = source->voiceNote;
    // The route replaces notes and flag together, so a route without notes clears the copied ones.
    // Going from roster to roster keeps the source's own notes.
    if (given.copyRoute && !(given.copyRoute->fromRoster && source->fromRoster)) {
        d.notesOverride = given.copyRoute->notes;
        d.fromRoster = given.copyRoute->fromRoster;
    }
    return d;
}

} // namespace vantorel
