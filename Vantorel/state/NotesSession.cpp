/*
 * Builds the notes list and the lookups beside it. reload reads the project's moments once and
 * uses them for both NotesIndex and merged, so the two agree; merged asks noteKind which moments a
 * stored note already covers. A posted NoteCreated or TagCreated just sets needsReload, and reload
 * leaves that flag as it is.
 */
#include "state/NotesSession.h"

#include <algorithm>
#include <unordered_set>

#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "services/NotificationCenter.h"
#include "records/MomentLanes.h"

namespace vantorel {

namespace {

bool hasAttachmentOf(const Note& note, NoteAttachmentType type) {
    return std::ranges::any_of(note.attachedTo, [type](const NoteAttachment& a) { return a.type == type; });
}

} // namespace

// The order decides for notes that fit several kinds: one attached to both a layer and a player is
// a layer note. A moment note with an empty moment id falls through to the later rules.
NoteKind noteKind(const Note& note) {
    if (hasAttachmentOf(note, NoteAttachmentType::layer)) return NoteKind::layer;
    if (note.isMomentNote() && !note.momentId.empty()) return NoteKind::moment;
    if (hasAttachmentOf(note, NoteAttachmentType::player) || note.playerId) return NoteKind::player;
    if (hasAttachmentOf(note, NoteAttachmentType::velviewQuickEdit)) return NoteKind::quickEdit;
    return NoteKind::general;
}

NotesIndex::NotesIndex(const std::vector<Moment>& moments) {
    // Numbers run within one game and category: the group joins the two with a separator no
    // name holds.
    std::vector<MomentNumbering::Entry> entries;
    entries.reserve(moments.size());
    for (const Moment& moment : moments) {
        // For a repeated id the first moment wins, and the id is not filed under a second
        // category.
        if (momentsById.emplace(moment.id, moment).second) momentIdsByCategory[moment.momentCategory].insert(moment.id);
        for (const Layer& layer : moment.layers) layersById.emplace(layer.id, layer);
        // Without the separator, game "g1" with category "2A" and game "g12" with category "A"
        // would share the group "g12A" and one run of numbers.
        entries.push_back({moment.id, moment.gameId + '\x1f' + moment.momentCategory, moment.startTimestampMs});
    }
    momentNumbers = MomentNumbering::numbers(entries);
}

NotesSession::NotesSession(QObject* parent) : SessionObject(parent) {
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String("NoteCreated") || name == QLatin1String("TagCreated")) needsReload = true;
    });
}

std::vector<Note> NotesSession::merged(const std::vector<Note>& stored, const std::vector<Moment>& moments) {
    std::unordered_set<std::string> covered;
    for (const Note& note : stored) {
        const NoteKind kind = noteKind(note);
        // A layer or player note does not cover its moment, so the moment's own text still gets an
        // entry.
        if ((kind == NoteKind::moment || kind == NoteKind::quickEdit) && !note.momentId.empty())
            covered.insert(note.momentId);
    }
    std::vector<Note> result = stored;
    for (const Moment& moment : moments) {
        if (!moment.notes || moment.notes->empty() || covered.contains(moment.id)) continue;
        Note note;
        // Built from the moment id, as in "moment_note_m1", so the made-up note has the same id
        // after each reload.
        note.id = kMomentNotePrefix + moment.id;
        note.momentId = moment.id;
        note.gameId = moment.gameId;
        note.content = *moment.notes;
        note.attachedTo = {NoteAttachment{NoteAttachmentType::moment, moment.id}};
        note.createdAt = moment.createdAt;
        note.modifiedAt = moment.modifiedAt;
        result.push_back(std::move(note));
    }
    return result;
}

void NotesSession::reload(const std::optional<std::string>& projectId, const MomentStore& moments,
                          const NoteStore& notesStore) {
    if (!projectId) {
        notes = {};
        return;
    }
    const auto projectMoments = moments.getMomentsForProject(*projectId);
    // Set before the notes, so code that reacts to the new list finds the matching index.
    index = NotesIndex(projectMoments);
    notes = merged(notesStore.getAllNotesForProject(*projectId), projectMoments);
}

void NotesSession::closeLeftSidebarWindow() {
    if (leftSidebarWindow) leftSidebarWindow->close();
    leftSidebarWindow = nullptr;
    leftSidebarHostingView = nullptr;
    isLeftSidebarPoppedOut = false;
}

} // namespace vantorel
