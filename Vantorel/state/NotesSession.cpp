#include "state/NotesSession.h"

#include <unordered_set>

#include "database/DatabaseManager.h"
#include "services/NotificationCenter.h"
#include "state/MomentsTableData.h"

namespace vantorel {

namespace {

NoteKind defaultKind(const Note& note) {
    if (!note.attachedTo.empty()) {
        switch (note.attachedTo.front().type) {
        case NoteAttachmentType::moment: return NoteKind::moment;
        case NoteAttachmentType::layer: return NoteKind::layer;
        case NoteAttachmentType::player: return NoteKind::player;
        case NoteAttachmentType::general: return NoteKind::general;
        case NoteAttachmentType::velviewQuickEdit: return NoteKind::quickEdit;
        }
    }
    if (note.playerId) return NoteKind::player;
    return note.momentId.empty() ? NoteKind::general : NoteKind::moment;
}

} // namespace

std::function<NoteKind(const Note&)> NotesSession::kindOf = defaultKind;

NotesIndex::NotesIndex(const std::vector<Moment>& moments) : momentNumbers(originalNumbers(moments)) {
    for (const Moment& moment : moments) {
        momentsById.emplace(moment.id, moment);
        for (const Layer& layer : moment.layers) layersById.emplace(layer.id, layer);
    }
}

NotesSession::NotesSession(QObject* parent) : SessionObject(parent) {
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String("NoteCreated") || name == QLatin1String("TagCreated")) needsReload = true;
    });
}

std::vector<Note> NotesSession::merged(const std::vector<Note>& stored, const std::vector<Moment>& moments) {
    std::unordered_set<std::string> covered;
    for (const Note& note : stored) {
        const NoteKind kind = kindOf(note);
        if ((kind == NoteKind::moment || kind == NoteKind::quickEdit) && !note.momentId.empty())
            covered.insert(note.momentId);
    }
    std::vector<Note> result = stored;
    for (const Moment& moment : moments) {
        if (!moment.notes || moment.notes->empty() || covered.contains(moment.id)) continue;
        Note note;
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

void NotesSession::reload(const std::optional<std::string>& projectId, DatabaseManager& database) {
    if (!projectId) {
        notes = {};
        return;
    }
    const auto moments = database.getMomentsForProject(*projectId);
    index = NotesIndex(moments);
    notes = merged(database.getAllNotesForProject(*projectId), moments);
}

void NotesSession::closeLeftSidebarWindow() {
    if (leftSidebarWindow) leftSidebarWindow->close();
    leftSidebarWindow = nullptr;
    leftSidebarHostingView = nullptr;
    isLeftSidebarPoppedOut = false;
}

} // namespace vantorel
