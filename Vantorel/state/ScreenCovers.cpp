/*
 * Keeps the raised covers in a list with the topmost at the back, and refreshes the undo stack
 * after each change so that it can ask again whether the window is covered.
 */
#include "state/ScreenCovers.h"

#include <algorithm>

#include "services/WindowUndoStack.h"

namespace vantorel {

ScreenCovers::ScreenCovers(WindowUndoStack& undo, QObject* parent) : QObject(parent), undo_(&undo) {
    // The callback may outlive the covers; the guarded pointer is then null and the answer is "not
    // covered".
    QPointer<ScreenCovers> self(this);
    undo.isCovered = [self] { return self && !self->up_.empty(); };
}

void ScreenCovers::raise(const QUuid& id, CoverPresentation presentation) {
    // With A and B up, raising A again leaves B, A.
    std::erase_if(up_, [&](const auto& entry) { return entry.first == id; });
    up_.emplace_back(id, std::move(presentation));
    if (undo_) undo_->refresh();
}

void ScreenCovers::lower(const QUuid& id) {
    std::erase_if(up_, [&](const auto& entry) { return entry.first == id; });
    if (undo_) undo_->refresh();
}

bool ScreenCovers::presentTopmost(const std::function<void()>& beep) const {
    if (up_.empty()) return false;
    const auto& toggle = up_.back().second.toggle;
    if (toggle) toggle();
    else if (beep) beep();
    return true;
}

RaisedCover::RaisedCover(ScreenCovers* covers, CoverPresentation presentation) : covers_(covers) {
    if (covers_) covers_->raise(id_, std::move(presentation));
}

RaisedCover::~RaisedCover() {
    if (covers_) covers_->lower(id_);
}

} // namespace vantorel
