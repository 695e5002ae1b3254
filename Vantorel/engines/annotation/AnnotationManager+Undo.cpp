#include "engines/annotation/AnnotationManager.h"

#include <cassert>

#include "services/MainThread.h"

namespace vantorel {

AnnotationSnapshot::AnnotationSnapshot(const std::vector<AnnotationPtr>& drawings) { append(drawings); }

std::vector<AnnotationPtr> AnnotationSnapshot::copies() const {
    std::vector<AnnotationPtr> result;
    result.reserve(drawings_.size());
    for (const auto& a : drawings_) result.push_back(a->clone());
    return result;
}

void AnnotationSnapshot::append(const std::vector<AnnotationPtr>& drawings) {
    drawings_.reserve(drawings_.size() + drawings.size());
    for (const auto& a : drawings) drawings_.push_back(a->clone());
}

bool AnnotationManager::matches(const AnnotationSnapshot& snapshot, std::optional<size_t> first) const {
    const auto& before = snapshot.drawings();
    if (before.size() != annotations_.size()) return false;
    const auto same = [&](size_t i) {
        return before[i]->id() == annotations_[i]->id() &&
               encodeAnnotation(*before[i]) == encodeAnnotation(*annotations_[i]);
    };
    if (first && *first < before.size() && !same(*first)) return false;
    for (size_t i = 0; i < before.size(); ++i)
        if (i != first && !same(i)) return false;
    return true;
}

void AnnotationManager::pushUndoSnapshot(AnnotationSnapshot snapshot) {
    undoStack_.push_back(std::move(snapshot));
    redoStack_.clear();
    while (undoStack_.size() > static_cast<size_t>(kUndoLimit)) undoStack_.erase(undoStack_.begin());
    emit historyChanged();
}

void AnnotationManager::beginEdit() {
    if (!openEdit_) openEdit_ = snapshot();
}

void AnnotationManager::endEdit() {
    if (!openEdit_) return;
    AnnotationSnapshot before = std::move(*openEdit_);
    openEdit_.reset();
    // A gesture that changed nothing leaves no step.
    const auto selected = selectedAnnotationId_ ? indexOf(*selectedAnnotationId_) : std::nullopt;
    if (!matches(before, selected)) pushUndoSnapshot(std::move(before));
}

void AnnotationManager::undo(DrawingHost host) {
    assert(onMainThread());
    if (hasPendingClicks(host)) {
        undoPendingClick(host);
        return;
    }
    endEdit();
    if (undoStack_.empty()) return;
    AnnotationSnapshot stored = std::move(undoStack_.back());
    undoStack_.pop_back();
    redoStack_.push_back(snapshot());
    restoreSnapshot(stored);
    emit historyChanged();
}

void AnnotationManager::redo(DrawingHost host) {
    assert(onMainThread());
    if (hasPendingClicks(host)) return;
    endEdit();
    if (redoStack_.empty()) return;
    AnnotationSnapshot stored = std::move(redoStack_.back());
    redoStack_.pop_back();
    std::set<std::string> before;
    for (const auto& a : annotations_) before.insert(a->id());
    undoStack_.push_back(snapshot());
    restoreSnapshot(stored);
    std::vector<std::string> added;
    for (const auto& a : annotations_)
        if (!before.contains(a->id())) added.push_back(a->id());
    // Redoing the creation of a drawing selects it.
    if (added.size() == 1) setSelectedAnnotationId(added.front());
    emit historyChanged();
}

void AnnotationManager::restoreSnapshot(const AnnotationSnapshot& snapshot) {
    annotations_ = snapshot.copies();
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
    for (auto& snapshot : undoStack_) snapshot.append(appended);
    for (auto& snapshot : redoStack_) snapshot.append(appended);
    if (openEdit_) openEdit_->append(appended);
}

AnnotationPtr AnnotationManager::existingAnnotation(const AnnotationPtr& sameIdAs) const {
    if (!sameIdAs) return sameIdAs;
    const auto index = indexOf(sameIdAs->id());
    return index ? annotations_[*index] : sameIdAs;
}

} // namespace vantorel
