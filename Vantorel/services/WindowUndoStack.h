#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QUndoStack>

namespace vantorel {

// One window's undo history: undoing in one window never touches another's. Screens record an
// edit they have already made as a pair of steps; the menu reads the four published values.
// Main thread only.
class WindowUndoStack : public QObject {
    Q_OBJECT
public:
    explicit WindowUndoStack(QObject* parent = nullptr);

    QUndoStack& manager() { return manager_; }

    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    const std::optional<QString>& undoTitle() const { return undoTitle_; }
    const std::optional<QString>& redoTitle() const { return redoTitle_; }

    // True while a cover hides the history; the window's covers set it.
    std::function<bool()> isCovered = [] { return false; };

    // Brings the four values up to date, announcing only a change.
    void refresh();
    // Records an edit already done: Undo runs `undo`, Redo runs `redo`, alternating under `title`.
    void registerUndo(const QString& title, std::function<void()> undo, std::function<void()> redo);
    // The same with steps that may fail: a step that answers false ends the chain, leaving nothing
    // to redo or undo in its place.
    void registerStep(const QString& title, std::function<bool()> perform, std::function<bool()> reverse);
    // Forgets every edit (the window left its analysis).
    void clear();
    // The menu's Undo and Redo: nothing happens while covered.
    void undo();
    void redo();

signals:
    void changed();

private:
    QUndoStack manager_;
    bool canUndo_ = false;
    bool canRedo_ = false;
    std::optional<QString> undoTitle_;
    std::optional<QString> redoTitle_;
};

} // namespace vantorel
