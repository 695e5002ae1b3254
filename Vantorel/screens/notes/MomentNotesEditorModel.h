#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "records/MomentNoteTargets.h"
#include "ui/Binding.h"

namespace vantorel {

class WindowUndoStack;

// The rules and the storage of the notes editor of one moment: one row per target, at most one
// open, a row's note written when the user commits it (Return, Save, closing the row or opening
// another) and never while typing. The widget only shows this state and forwards the user's acts.
class MomentNotesEditorModel : public QObject {
    Q_OBJECT
public:
    // The host's stores as they are now: asked for at each read and write, since the window's
    // analysis may change under the editor and its undo steps.
    struct Stores {
        MomentStore moments;
        NoteStore notes;
    };
    using StoreSource = std::function<Stores()>;

    // `undo` may be none: then saves register no undo step.
    MomentNotesEditorModel(StoreSource stores, WindowUndoStack* undo, QObject* parent = nullptr);

    // ---- What the host sets ----
    // Another moment (by id) reloads everything; the same moment only takes the new value.
    void setMoment(const Moment& moment, const std::string& gameId);
    // Any change reloads the targets and notes from the database.
    void setRefreshTrigger(int trigger);
    // The host's copy of the moment's notes; merged whenever its ids or contents change.
    void setStoredNotes(std::optional<std::vector<Note>> notes);
    // A pending request; served (and cleared through the binding) once it names this moment.
    void setExpandRequest(Binding<std::optional<NoteExpandRequest>> request);
    std::function<void()> onNotesChanged;
    std::function<void()> onCommitAndClose;

    // ---- The editor's operations ----
    void loadTargets();
    void applyNotes(const std::vector<Note>& notes);
    void handleExpandRequest();
    // A click on a row's header: closes an open row after committing it, or opens a closed one
    // after committing the row that was open.
    void toggleExpanded(const std::string& targetId);
    void commitNote(const std::string& targetId);
    void handleReturn(const std::string& targetId);
    // False when the note could not be written (the row keeps its text and shows the failure).
    bool saveNoteForTarget(const std::string& targetId);
    // False (said on the row) when the note could not be deleted.
    bool deleteNote(const std::string& targetId);
    // Typing: stored as typed, nothing written.
    void setNoteText(const std::string& targetId, const std::string& text);

    // ---- State the widget shows ----
    bool isLoaded() const { return loaded_; }
    const Moment& moment() const { return moment_; }
    const std::string& gameId() const { return gameId_; }
    const std::vector<NoteTarget>& targets() const { return targets_; }
    const NoteTargetTexts& texts() const { return texts_; }
    std::string noteText(const std::string& targetId) const;
    bool hasNote(const std::string& targetId) const { return texts_.hasNote(targetId); }
    const std::optional<std::string>& expandedTarget() const { return expandedTarget_; }
    const std::optional<std::string>& focusedTargetId() const { return focusedTargetId_; }
    int focusToken() const { return focusToken_; }
    // The row whose last save failed, until it is saved, closed or reloaded.
    const std::optional<std::string>& failedTarget() const { return failedTarget_; }

    static constexpr const char* kUndoTitle = "Edit Note";

signals:
    // The rows or their notes changed (not emitted for typing).
    void changed();

private:
    const NoteTarget* target(const std::string& targetId) const;
    // The note written as the target's: its id, or none when the write failed.
    std::optional<std::string> writeNote(const NoteTarget& target, const std::string& text);
    void removeWrittenNote(const NoteTarget& target);
    void registerUndo(const NoteTarget& target, bool hadNote, const std::optional<std::string>& previous,
                      const std::string& saved);
    void closeRow();
    void notesChanged();

    Stores stores() const;

    StoreSource stores_;
    QPointer<WindowUndoStack> undo_;
    Moment moment_;
    std::string gameId_;
    int refreshTrigger_ = 0;
    bool loaded_ = false;
    std::optional<std::vector<Note>> storedNotes_;
    std::vector<std::string> storedSignature_;
    Binding<std::optional<NoteExpandRequest>> expandRequest_;

    std::vector<NoteTarget> targets_;
    NoteTargetTexts texts_;
    std::optional<std::string> expandedTarget_;
    std::optional<std::string> focusedTargetId_;
    int focusToken_ = 0;
    std::optional<std::string> failedTarget_;
};

} // namespace vantorel
