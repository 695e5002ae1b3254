/*
 * Keeps the rows of one moment's notes editor in step with the database: loading builds the
 * targets and merges the stored notes into their texts, typing changes those texts in memory, and
 * a commit compares typed with saved text to pick a save, a delete or nothing. Saves and their
 * undo steps write through the same helper, so both follow the same rules per target type. A
 * successful write updates the in-memory texts first, then tells the host, then emits changed. A
 * moment has to be set before the other inputs have an effect on the rows; until then they are
 * only remembered.
 */
#include "screens/notes/MomentNotesEditorModel.h"

#include <algorithm>

#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "log/DiagnosticLog.h"
#include "screens/notes/NoteBrowse.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// Writes `text` as the target's note; the note's id, or the failure.
std::expected<std::string, DatabaseError> writeTargetNote(const NoteStore& notes, const NoteTarget& target,
                                                          const std::string& momentId, const std::string& gameId,
                                                          const std::string& text) {
    // The moment's own note goes through NoteBrowse so that the moment's notes field is mirrored
    // with it; the other targets are stored as attached notes by the upsert below.
    if (target.type == NoteAttachmentType::moment) {
        const auto outcome = NoteBrowse::saveMomentNote(text, momentId, gameId, notes);
        if (outcome.succeeded()) return outcome.noteId;
        return std::unexpected(DatabaseError{DatabaseError::Kind::updateFailed, "Failed to save moment note"});
    }
    std::optional<std::string> playerId;
    // The player id is passed besides the attachment for player targets; for other types it stays
    // empty.
    if (target.type == NoteAttachmentType::player) playerId = target.id;
    return notes.upsertMomentNote(momentId, gameId, text, NoteAttachment{target.type, target.id}, playerId);
}

// Removes the note a first save created: the moment's notes for the moment, else the first note
// attached to the target.
void removeTargetNote(const NoteStore& notes, const NoteTarget& target, const std::string& momentId,
                      const std::string& gameId) {
    // An empty text is how saveMomentNote is asked to remove the moment's own notes and empty its
    // notes field.
    if (target.type == NoteAttachmentType::moment) {
        (void)NoteBrowse::saveMomentNote({}, momentId, gameId, notes);
        return;
    }
    for (const Note& note : notes.getNotes(momentId, gameId))
        if (std::ranges::any_of(note.attachedTo, [&](const NoteAttachment& a) { return a.id == target.id; })) {
            (void)notes.deleteNote(note.id);
            // Stops after one deletion, so further notes attached to the same target stay.
            return;
        }
}

} // namespace

MomentNotesEditorModel::MomentNotesEditorModel(StoreSource stores, WindowUndoStack* undo, QObject* parent)
    : QObject(parent), stores_(std::move(stores)), undo_(undo) {}

MomentNotesEditorModel::Stores MomentNotesEditorModel::stores() const {
    // Without a source both stores are built on a null database; callers test a store before using
    // it.
    return stores_ ? stores_() : Stores{MomentStore(nullptr), NoteStore(nullptr)};
}

void MomentNotesEditorModel::setMoment(const Moment& moment, const std::string& gameId) {
    // The same moment id under another game counts as another moment, because notes are read by
    // both ids.
    const bool another = !loaded_ || moment.id != moment_.id || gameId != gameId_;
    moment_ = moment;
    gameId_ = gameId;
    if (another) {
        // Targets come first: the expand request is matched against targets_, so serving it
        // earlier would search the previous moment's rows.
        loadTargets();
        handleExpandRequest();
    }
}

void MomentNotesEditorModel::setRefreshTrigger(int trigger) {
    if (trigger == refreshTrigger_) return;
    refreshTrigger_ = trigger;
    // Before the first load the trigger is only remembered, since setMoment will read the database
    // anyway.
    if (loaded_) loadTargets();
}

void MomentNotesEditorModel::setStoredNotes(std::optional<std::vector<Note>> notes) {
    auto signature = MomentNoteTargets::signature(notes);
    storedNotes_ = std::move(notes);
    // An unchanged signature means the rows have nothing new to merge, so a host that passes the
    // same notes again causes no update. The copy above is replaced in either case.
    if (signature == storedSignature_) return;
    storedSignature_ = std::move(signature);
    if (storedNotes_ && loaded_) applyNotes(*storedNotes_);
}

void MomentNotesEditorModel::setExpandRequest(Binding<std::optional<NoteExpandRequest>> request) {
    expandRequest_ = std::move(request);
    // A request that arrives before the first load waits in the binding until setMoment serves it.
    if (loaded_) handleExpandRequest();
}

// Rebuilds rows and texts from the stores as they are now. With no store the lists are empty, but
// targets are still built from the moment. The open row and the focus are left as they were.
void MomentNotesEditorModel::loadTargets() {
    const Stores stores = this->stores();
    std::vector<Player> players;
    if (stores.moments) players = stores.moments.getPlayersForMoment(moment_.id);
    targets_ = MomentNoteTargets::targets(moment_, players, AppLanguage::utf8("Moment"));
    // Texts are emptied before the merge, so typing that was not saved does not survive a reload.
    texts_.clear();
    failedTarget_.reset();
    // Set before changed is emitted, so a listener that asks isLoaded gets true.
    loaded_ = true;
    const auto notes = stores.notes ? stores.notes.getNotes(moment_.id, gameId_) : std::vector<Note>{};
    MomentNoteTargets::applyNotes(targets_, texts_, notes);
    emit changed();
}

void MomentNotesEditorModel::applyNotes(const std::vector<Note>& notes) {
    // The merge returns what it altered; an empty result means no row needs redrawing and no
    // signal is sent.
    if (!MomentNoteTargets::applyNotes(targets_, texts_, notes).empty()) emit changed();
}

void MomentNotesEditorModel::handleExpandRequest() {
    if (!expandRequest_.get) return;
    const auto request = expandRequest_.get();
    // A request for another moment stays pending in the binding for the editor that shows that
    // moment.
    if (!request || request->momentId != moment_.id) return;
    // Cleared before a target is looked up, so a request that fits no row is used up too. The
    // local copy keeps its values readable after the clearing.
    expandRequest_.set(std::nullopt);
    const auto chosen = MomentNoteTargets::expandTarget(targets_, *request);
    if (!chosen) return;
    expandedTarget_ = chosen;
    focusedTargetId_ = chosen;
    // The token grows even when the same row is requested twice, which the unchanged target id
    // alone would not show.
    ++focusToken_;
    emit changed();
}

void MomentNotesEditorModel::toggleExpanded(const std::string& targetId) {
    if (expandedTarget_ == targetId) {
        commitNote(targetId);
        expandedTarget_.reset();
    } else {
        // Works on a copy of the open id, because a successful save resets expandedTarget_ while
        // commitNote still refers to the id it was given.
        if (const auto open = expandedTarget_; open && target(*open)) commitNote(*open); // a save closes it
        expandedTarget_ = targetId;
    }
    failedTarget_.reset();
    emit changed();
}

// Compares trimmed texts: with "screen" saved, typing " screen " writes nothing, "screen left"
// saves, and blanks alone delete the note if there is one.
void MomentNotesEditorModel::commitNote(const std::string& targetId) {
    const std::string text = MomentNoteTargets::trimmed(noteText(targetId));
    const auto saved = texts_.savedTexts.find(targetId);
    const std::string savedText =
        saved == texts_.savedTexts.end() ? std::string() : MomentNoteTargets::trimmed(saved->second);
    if (!text.empty() && text != savedText) (void)saveNoteForTarget(targetId);
    else if (text.empty() && hasNote(targetId)) deleteNote(targetId);
}

void MomentNotesEditorModel::handleReturn(const std::string& targetId) {
    bool stored = true;
    if (!MomentNoteTargets::trimmed(noteText(targetId)).empty()) {
        // Return saves even an unchanged text, unlike commitNote, and a successful save closes the
        // row itself.
        stored = saveNoteForTarget(targetId);
    } else {
        if (hasNote(targetId)) stored = deleteNote(targetId);
        if (stored) {
            // deleteNote leaves the row open, so it is closed here, also when the row was empty
            // and had no note to delete.
            closeRow();
            focusedTargetId_.reset();
            emit changed();
        }
    }
    // A failed write keeps the sheet open on the row that says so, with the text still typed.
    if (stored && targets_.size() <= 1 && onCommitAndClose) onCommitAndClose();
}

bool MomentNotesEditorModel::saveNoteForTarget(const std::string& targetId) {
    const NoteTarget* found = target(targetId);
    const std::string text = MomentNoteTargets::trimmed(noteText(targetId));
    // Nothing to write counts as success, so callers do not take it for a failed write.
    if (!found || text.empty()) return true;
    // Copied because the pointer leads into targets_, which a reload replaces.
    const NoteTarget chosen = *found;
    std::optional<std::string> previous;
    if (const auto it = texts_.savedTexts.find(targetId); it != texts_.savedTexts.end()) previous = it->second;
    // Both the previous text and this flag are read before the maps below are overwritten; undo
    // needs the state from before the save.
    const bool hadNote = hasNote(targetId);

    const NoteStore notes = stores().notes;
    // A missing store becomes a noDatabase error and takes the same path as a failed write.
    const auto written = notes ? writeTargetNote(notes, chosen, moment_.id, gameId_, text)
                               : std::unexpected(DatabaseError::noDatabase());
    if (!written) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                           "Failed to save note: DatabaseError " + std::to_string(static_cast<int>(written.error().kind)));
        // Said on the row, so the user knows the text is not stored.
        failedTarget_ = targetId;
        emit changed();
        return false;
    }
    texts_.noteIds[targetId] = *written;
    texts_.savedTexts[targetId] = text;
    texts_.modifiedDates[targetId] = Date::now();
    failedTarget_.reset();
    // Saving the same text again adds no undo step. After a delete the previous text is "", so
    // saving "late switch" does register one.
    if (!previous || *previous != text) registerUndo(chosen, hadNote, previous, text);
    notesChanged();
    closeRow();
    focusedTargetId_.reset();
    emit changed();
    return true;
}

bool MomentNotesEditorModel::deleteNote(const std::string& targetId) {
    const NoteTarget* found = target(targetId);
    const auto id = texts_.noteIds.find(targetId);
    // No row or no stored note means there is nothing to delete, which is reported as success.
    if (!found || id == texts_.noteIds.end()) return true;
    const NoteStore notes = stores().notes;
    const bool deleted = notes && (found->type == NoteAttachmentType::moment
                                       ? NoteBrowse::deleteMomentNote(id->second, moment_.id, gameId_, notes)
                                       : notes.deleteNote(id->second));
    // The in-memory texts are changed only after the store has confirmed, so a failure leaves the
    // row's note as it was.
    if (!deleted) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to delete note");
        failedTarget_ = targetId;
        emit changed();
        return false;
    }
    failedTarget_.reset();
    texts_.noteIds.erase(targetId);
    texts_.noteTexts[targetId].clear();
    texts_.savedTexts[targetId].clear();
    texts_.modifiedDates.erase(targetId);
    notesChanged();
    emit changed();
    return true;
}

void MomentNotesEditorModel::setNoteText(const std::string& targetId, const std::string& text) {
    texts_.noteTexts[targetId] = text;
}

std::string MomentNotesEditorModel::noteText(const std::string& targetId) const {
    const auto it = texts_.noteTexts.find(targetId);
    return it == texts_.noteTexts.end() ? std::string() : it->second;
}

// The pointer is valid until targets_ is next rebuilt; copy the target before anything that may
// reload.
const NoteTarget* MomentNotesEditorModel::target(const std::string& targetId) const {
    const auto it = std::ranges::find(targets_, targetId, &NoteTarget::id);
    return it == targets_.end() ? nullptr : &*it;
}

void MomentNotesEditorModel::registerUndo(const NoteTarget& target, bool hadNote,
                                          const std::optional<std::string>& previous, const std::string& saved) {
    if (!undo_) return;
    // The steps outlive the editor (a closed sheet): they hold what they need by value.
    const StoreSource stores = stores_;
    const std::function<void()> changed = onNotesChanged;
    const std::string momentId = moment_.id, gameId = gameId_;
    // Undo writes the earlier text back if there was one, say "late switch"; after a first save,
    // or one over an empty text, it removes the note instead.
    const bool restore = hadNote && previous && !previous->empty();
    const std::string earlier = previous.value_or(std::string());
    // The lambdas use local copies only. Naming a member inside them would capture this and leave
    // a dangling pointer once the editor is gone.
    undo_->registerUndo(
        AppLanguage::string(kUndoTitle),
        [=] {
            // The store is asked for when the step runs, not when it is registered, so it is the
            // host's current one.
            if (const NoteStore notes = stores ? stores().notes : NoteStore(nullptr)) {
                if (restore) (void)writeTargetNote(notes, target, momentId, gameId, earlier);
                else removeTargetNote(notes, target, momentId, gameId);
            }
            if (changed) changed();
        },
        [=] {
            if (const NoteStore notes = stores ? stores().notes : NoteStore(nullptr))
                (void)writeTargetNote(notes, target, momentId, gameId, saved);
            if (changed) changed();
        });
}

void MomentNotesEditorModel::closeRow() { expandedTarget_.reset(); }

void MomentNotesEditorModel::notesChanged() {
    if (onNotesChanged) onNotesChanged();
}

} // namespace vantorel
