/*
 * Keeps one callback per window and runs it at every lookup, so a caller gets the values of that
 * moment. A lookup starts at the given window and climbs through the windows its parents sit in
 * until one has a non-empty callback; with none, it returns empty values.
 */
#include "app/commands/MenuFocus.h"

#include <map>

#include <QApplication>

namespace vantorel {

namespace {

std::map<const QWidget*, MenuFocus::Provider>& providers() {
    static std::map<const QWidget*, MenuFocus::Provider> map;
    return map;
}

} // namespace

void MenuFocus::publish(QWidget* window, Provider provider) {
    const bool known = providers().contains(window);
    providers()[window] = std::move(provider);
    // Drops the entry with its window, so a later window at the same address cannot inherit the
    // callback.
    if (!known) QObject::connect(window, &QObject::destroyed, [window] { providers().erase(window); });
}

void MenuFocus::withdraw(QWidget* window) { providers().erase(window); }

WindowUndoActions MenuFocus::undoActions(WindowUndoStack& stack) {
    WindowUndoActions undo;
    undo.canUndo = stack.canUndo();
    undo.canRedo = stack.canRedo();
    if (stack.undoTitle()) undo.undoTitle = stack.undoTitle()->toStdString();
    if (stack.redoTitle()) undo.redoTitle = stack.redoTitle()->toStdString();
    // Menu items keep copies of these functions, which do nothing once the stack is gone.
    QPointer<WindowUndoStack> weakStack(&stack);
    undo.undo = [weakStack] {
        if (weakStack) weakStack->undo();
    };
    undo.redo = [weakStack] {
        if (weakStack) weakStack->redo();
    };
    return undo;
}

FocusedValues MenuFocus::forWindow(const QWidget* window) {
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        auto it = providers().find(w);
        if (it != providers().end() && it->second) return it->second();
    }
    return {};
}

FocusedValues MenuFocus::focused() { return forWindow(QApplication::activeWindow()); }

} // namespace vantorel
