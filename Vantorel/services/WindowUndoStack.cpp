/*
 * Keeps one window's undo history in a QUndoStack and publishes what a menu needs: whether undo
 * and redo are possible, and their titles. Each recorded edit becomes a `RecordedEdit` pushed on
 * the stack, which then runs its steps on undo and redo. Every change ends in `refresh`, which
 * rereads the stack and emits `changed` only if a value differs. While `isCovered` answers true,
 * the values read as empty and undo and redo do nothing, but the history is kept.
 */
#include "services/WindowUndoStack.h"

#include <QUndoCommand>

namespace vantorel {

namespace {

// An edit the screen has already made: the stack's first redo (on push) does nothing. A step
// that fails makes the command obsolete, so the stack drops it instead of offering it again.
class RecordedEdit : public QUndoCommand {
public:
    RecordedEdit(const QString& title, std::function<bool()> perform, std::function<bool()> reverse)
        : QUndoCommand(title), perform_(std::move(perform)), reverse_(std::move(reverse)) {}

    // `perform_` is the step that undoes the edit and `reverse_` the one that redoes it.
    void undo() override {
        if (!perform_()) setObsolete(true);
    }
    void redo() override {
        if (!pushed_) {
            pushed_ = true;
            return;
        }
        if (!reverse_()) setObsolete(true);
    }

private:
    std::function<bool()> perform_;
    std::function<bool()> reverse_;
    bool pushed_ = false;
};

std::optional<QString> titleOf(bool possible, const QString& text) {
    if (!possible || text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace

WindowUndoStack::WindowUndoStack(QObject* parent) : QObject(parent) {
    // One stack operation can raise several of these signals; the comparison in `refresh` drops
    // the repeats.
    connect(&manager_, &QUndoStack::indexChanged, this, &WindowUndoStack::refresh);
    connect(&manager_, &QUndoStack::canUndoChanged, this, &WindowUndoStack::refresh);
    connect(&manager_, &QUndoStack::canRedoChanged, this, &WindowUndoStack::refresh);
    connect(&manager_, &QUndoStack::cleanChanged, this, &WindowUndoStack::refresh);
}

void WindowUndoStack::refresh() {
    bool undoable = false, redoable = false;
    std::optional<QString> undoTitle, redoTitle;
    // The cover is asked only here, so one that comes or goes shows in the values only after
    // another `refresh`.
    if (!isCovered()) {
        undoable = manager_.canUndo();
        redoable = manager_.canRedo();
        undoTitle = titleOf(undoable, manager_.undoText());
        redoTitle = titleOf(redoable, manager_.redoText());
    }
    if (undoable == canUndo_ && redoable == canRedo_ && undoTitle == undoTitle_ && redoTitle == redoTitle_) return;
    canUndo_ = undoable;
    canRedo_ = redoable;
    undoTitle_ = std::move(undoTitle);
    redoTitle_ = std::move(redoTitle);
    emit changed();
}

void WindowUndoStack::registerStep(const QString& title, std::function<bool()> perform, std::function<bool()> reverse) {
    // The stack takes ownership of the command, discards edits that were waiting to be redone, and
    // calls `redo` at once.
    manager_.push(new RecordedEdit(title, std::move(perform), std::move(reverse)));
    refresh();
}

void WindowUndoStack::registerUndo(const QString& title, std::function<void()> undo, std::function<void()> redo) {
    registerStep(
        title,
        [undo = std::move(undo)] {
            undo();
            return true;
        },
        [redo = std::move(redo)] {
            redo();
            return true;
        });
}

void WindowUndoStack::clear() {
    manager_.clear();
    refresh();
}

void WindowUndoStack::undo() {
    if (isCovered()) return;
    manager_.undo();
    refresh();
}

void WindowUndoStack::redo() {
    if (isCovered()) return;
    manager_.redo();
    refresh();
}

} // namespace vantorel
