#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QUuid>

namespace vantorel {

class WindowUndoStack;

// What a raised cover offers the window's commands.
struct CoverPresentation {
    // "Present to External Display" while this cover is on top; none: the command beeps.
    std::function<void()> toggle;
};

// The full-window layers raised over a window (compare, voice-note take). While one is up the
// window's undo history is hidden and the topmost cover takes the presenting command.
class ScreenCovers : public QObject {
    Q_OBJECT
public:
    // Hides `undo`'s history while a cover is up, for as long as these covers exist.
    explicit ScreenCovers(WindowUndoStack& undo, QObject* parent = nullptr);

    // Raising an id again moves it on top without repeating it.
    void raise(const QUuid& id, CoverPresentation presentation);
    void lower(const QUuid& id);
    const std::vector<std::pair<QUuid, CoverPresentation>>& up() const { return up_; }
    bool isCovered() const { return !up_.empty(); }

    // The presenting command of a covered window: the topmost cover's toggle, else `beep`. False
    // when no cover is up and the command should present as usual.
    bool presentTopmost(const std::function<void()>& beep) const;

private:
    std::vector<std::pair<QUuid, CoverPresentation>> up_;
    QPointer<WindowUndoStack> undo_;
};

// A cover raised for as long as this object lives (a cover view's lifetime); without covers (a
// view outside a project or playbook window) it raises nothing.
class RaisedCover {
public:
    RaisedCover(ScreenCovers* covers, CoverPresentation presentation);
    ~RaisedCover();
    RaisedCover(const RaisedCover&) = delete;
    RaisedCover& operator=(const RaisedCover&) = delete;

private:
    QPointer<ScreenCovers> covers_;
    QUuid id_ = QUuid::createUuid();
};

} // namespace vantorel
