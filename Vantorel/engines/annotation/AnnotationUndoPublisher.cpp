/*
 * Packages a history's undo and redo as callable actions and announces when their availability
 * changes. A hidden widget caches them: the manager's signals lead to refresh(), which asks the
 * activity rule again, rebuilds the actions and emits only on a difference. The menu's side
 * searches a window's children for these widgets and refreshes them as it goes, so it does not
 * rely on a signal having come first.
 */
#include "engines/annotation/AnnotationUndoPublisher.h"

#include "engines/annotation/AnnotationManager.h"

namespace vantorel {

AnnotationUndoActions annotationUndoActions(AnnotationUndoHistory& history, DrawingHost host) {
    const bool pending = history.hasPendingClicks(host);
    AnnotationUndoActions actions;
    actions.owner = &history;
    actions.canUndo = pending || history.hasUndoSteps();
    actions.canRedo = !pending && history.hasRedoSteps();
    // The history is held by reference, so it must outlive every copy of these actions.
    actions.undo = [&history, host] { history.undo(host); };
    actions.redo = [&history, host] { history.redo(host); };
    return actions;
}

AnnotationUndoPublisher::AnnotationUndoPublisher(AnnotationUndoHistory& history, DrawingHost host, QWidget* parent)
    : QWidget(parent), history_(history), host_(host) {
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    refresh();
}

void AnnotationUndoPublisher::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    refresh();
}

void AnnotationUndoPublisher::setActiveWhen(std::function<bool()> rule) {
    activeWhen_ = std::move(rule);
    refresh();
}

void AnnotationUndoPublisher::refresh() {
    if (activeWhen_) active_ = activeWhen_();
    std::optional<AnnotationUndoActions> next;
    if (active_) next = annotationUndoActions(history_, host_);
    // Two empty optionals compare equal, so refreshing while inactive stays silent.
    if (next == actions_) {
        actions_ = std::move(next); // fresh actions, same state: nothing to announce
        return;
    }
    // Stored before the signal, so that a slot calling publishedAnnotationUndo() reads the new
    // state, and the nested refresh() finds nothing changed and does not emit again.
    actions_ = std::move(next);
    emit actionsChanged();
}

AnnotationUndoPublisher* placeAnnotationUndoPublisher(AnnotationManager& manager, DrawingHost host,
                                                      std::function<bool()> activeWhen, QWidget* screen) {
    auto* publisher = new AnnotationUndoPublisher(manager, host, screen);
    publisher->setActiveWhen(std::move(activeWhen));
    // With the publisher as receiver, Qt drops both connections when the screen deletes it.
    QObject::connect(&manager, &AnnotationManager::historyChanged, publisher, &AnnotationUndoPublisher::refresh);
    QObject::connect(&manager, &AnnotationManager::pendingClicksChanged, publisher, &AnnotationUndoPublisher::refresh);
    return publisher;
}

std::optional<AnnotationUndoActions> publishedAnnotationUndo(const QWidget* window) {
    if (!window) return std::nullopt;
    for (AnnotationUndoPublisher* publisher : window->findChildren<AnnotationUndoPublisher*>()) {
        publisher->refresh();
        if (publisher->actions()) return publisher->actions();
    }
    return std::nullopt;
}

} // namespace vantorel
