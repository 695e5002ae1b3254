#include "engines/annotation/AnnotationManager.h"

namespace vantorel {

void AnnotationManager::pushUndoSnapshot(AnnotationSnapshot snapshot) {
    undoStack_.push_back(std::move(snapshot));
    redoStack_.clear();
    while (undoStack_.size() > static_cast<size_t>(kUndoLimit)) undoStack_.erase(undoStack_.begin());
    emit historyChanged();
}

void AnnotationManager::beginEdit() {
    if (!openEdit_) openEdit_ = encodeAnnotations(annotations_);
}

void AnnotationManager::endEdit() {
    if (!openEdit_) return;
    AnnotationSnapshot before = std::move(*openEdit_);
    openEdit_.reset();
    // A gesture that changed nothing leaves no step.
    if (before != encodeAnnotations(annotations_)) pushUndoSnapshot(std::move(before));
}

void AnnotationManager::undo(DrawingHost host) {
    if (hasPendingClicks(host)) {
        undoPendingClick(host);
        return;
    }
    endEdit();
    if (undoStack_.empty()) return;
    AnnotationSnapshot snapshot = std::move(undoStack_.back());
    undoStack_.pop_back();
    redoStack_.push_back(encodeAnnotations(annotations_));
    restoreSnapshot(snapshot);
    emit historyChanged();
}

void AnnotationManager::redo(DrawingHost host) {
    if (hasPendingClicks(host)) return;
    endEdit();
    if (redoStack_.empty()) return;
    AnnotationSnapshot snapshot = std::move(redoStack_.back());
    redoStack_.pop_back();
    std::set<std::string> before;
    for (const auto& a : annotations_) before.insert(a->id());
    undoStack_.push_back(encodeAnnotations(annotations_));
    restoreSnapshot(snapshot);
    std::vector<std::string> added;
    for (const auto& a : annotations_)
        if (!before.contains(a->id())) added.push_back(a->id());
    // Redoing the creation of a drawing selects it.
    if (added.size() == 1) setSelectedAnnotationId(added.front());
    emit historyChanged();
}

void AnnotationManager::restoreSnapshot(const AnnotationSnapshot& snapshot) {
    const bool legacy = sawLegacyHold_;
    annotations_ = decodeAnnotations(snapshot);
    sawLegacyHold_ = legacy;
    if (selectedAnnotationId_) {
        if (const auto selected = selectedAnnotation(); !selected) {
            setSelectedAnnotationId(std::nullopt);
        } else if (selectedKeyframeId_) {
            const bool has = std::any_of(selected->keyframes.begin(), selected->keyframes.end(),
                                         [&](const Keyframe& k) { return k.id == *selectedKeyframeId_; });
            if (!has) setSelectedKeyframeId(std::nullopt);
        }
    }
    styleCoalescer.reset();
    emit annotationsChanged();
    finish();
}

void AnnotationManager::clearHistory() {
    undoStack_.clear();
    redoStack_.clear();
    openEdit_.reset();
    emit historyChanged();
}

void AnnotationManager::mergeIntoHistory(const std::vector<AnnotationPtr>& appended) {
    const auto rows = encodeAnnotations(appended);
    for (auto& snapshot : undoStack_) snapshot.insert(snapshot.end(), rows.begin(), rows.end());
    for (auto& snapshot : redoStack_) snapshot.insert(snapshot.end(), rows.begin(), rows.end());
    if (openEdit_) openEdit_->insert(openEdit_->end(), rows.begin(), rows.end());
}

AnnotationPtr AnnotationManager::existingAnnotation(const AnnotationPtr& sameIdAs) const {
    if (!sameIdAs) return sameIdAs;
    const auto index = indexOf(sameIdAs->id());
    return index ? annotations_[*index] : sameIdAs;
}

} // namespace vantorel
