#pragma once

#include "engines/annotation/DrawingPlace.h"

#include <functional>
#include <optional>

#include <QWidget>

namespace vantorel {

// What the Edit menu's Undo and Redo reach of the drawings in the focused window. Equal when
// owner and the two flags are equal; the actions are not compared.
struct AnnotationUndoActions {
    const void* owner = nullptr; // the annotation manager
    bool canUndo = false;
    bool canRedo = false;
    std::function<void()> undo;
    std::function<void()> redo;

    bool operator==(const AnnotationUndoActions& other) const {
        return owner == other.owner && canUndo == other.canUndo && canRedo == other.canRedo;
    }
};

// The drawings' undo history as the publisher reads it (the annotation manager).
class AnnotationUndoHistory {
public:
    virtual ~AnnotationUndoHistory() = default;
    // Whether a player link or player move placement is waiting for more clicks on `host`.
    virtual bool hasPendingClicks(DrawingHost host) const = 0;
    virtual bool hasUndoSteps() const = 0;
    virtual bool hasRedoSteps() const = 0;
    virtual void undo(DrawingHost host) = 0;
    virtual void redo(DrawingHost host) = 0;
};

// The actions for one history on one host: a pending placement keeps Undo on (it takes back the
// last click) and Redo off.
AnnotationUndoActions annotationUndoActions(AnnotationUndoHistory& history, DrawingHost host);

// Placed, invisible, in a screen that hosts drawings: holds the actions its window publishes to
// the menu bar, none while inactive. The screen calls refresh() when the history changes.
class AnnotationUndoPublisher : public QWidget {
    Q_OBJECT
public:
    AnnotationUndoPublisher(AnnotationUndoHistory& history, DrawingHost host, QWidget* parent = nullptr);

    void setActive(bool active);
    // The screen's rule for being active, asked again at each refresh (it replaces setActive).
    void setActiveWhen(std::function<bool()> rule);
    bool isActive() const { return active_; }
    const std::optional<AnnotationUndoActions>& actions() const { return actions_; }

public slots:
    void refresh();

signals:
    void actionsChanged();

private:
    AnnotationUndoHistory& history_;
    DrawingHost host_;
    bool active_ = true;
    std::function<bool()> activeWhen_;
    std::optional<AnnotationUndoActions> actions_;
};

class AnnotationManager;

// Puts a publisher of `manager`'s history on `host` into `screen`, active while `activeWhen`
// holds, refreshed whenever the history or a pending placement changes.
AnnotationUndoPublisher* placeAnnotationUndoPublisher(AnnotationManager& manager, DrawingHost host,
                                                      std::function<bool()> activeWhen, QWidget* screen);
// What the publishers inside `window` offer the Edit menu: the first active one's actions, each
// publisher asked afresh; none while no publisher is active.
std::optional<AnnotationUndoActions> publishedAnnotationUndo(const QWidget* window);

} // namespace vantorel
