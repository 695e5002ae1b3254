/*
 * Keeps the editor's undo history, answers its keyboard shortcuts and sends its notices, all on
 * the one State value that the widgets read. An edit that should be undoable calls
 * pushUndoSnapshot() before it changes anything, since the snapshot records the state as it
 * stands. undo() and redo() take an entry off their own stack and pass it to restore(), which puts
 * the present state on the opposite stack, swaps the blueprint in and persists it. handleKey()
 * maps keys onto these and the canvas operations.
 */
#include "engines/blueprints/BlueprintEditorViewModel.h"

#include <algorithm>
#include <cctype>

#include "support/Uuid.h"
#include "ui/GlobalToast.h"

namespace vantorel {

BlueprintEditorViewModel::BlueprintEditorViewModel(std::shared_ptr<BlueprintEditorDatabase> database,
                                                   bool holdsAnalysis, std::optional<Blueprint> initialBlueprint,
                                                   BlueprintStore library, std::shared_ptr<EngineScheduler> scheduler,
                                                   QObject* parent)
    : QObject(parent), database_(std::move(database)), holdsAnalysis_(holdsAnalysis), library_(std::move(library)),
      scheduler_(std::move(scheduler)) {
    if (initialBlueprint) {
        // Copied first, because the next line moves the blueprint's contents away. A newly made
        // blueprint leaves the picked id unset.
        state_.pickedBlueprintId = initialBlueprint->id;
        state_.currentBlueprint = std::move(*initialBlueprint);
    } else {
        Blueprint b;
        b.id = newUuidString();
        b.name = "New Blueprint";
        b.moments = MomentButton::starterButtons();
        b.layers = LayerButton::standardLayers();
        b.createdAt = Date::now();
        state_.currentBlueprint = std::move(b);
    }
}

BlueprintEditorViewModel::~BlueprintEditorViewModel() = default;

void BlueprintEditorViewModel::edit(const std::function<void(State&)>& change) {
    change(state_);
    notify();
}

void BlueprintEditorViewModel::tell(std::string key, std::vector<std::string> arguments, DiagnosticSeverity severity) {
    if (toast_) {
        toast_(EngineToast{std::move(key), std::move(arguments), severity});
        return;
    }
    std::vector<ToastText::Argument> texts(arguments.begin(), arguments.end());
    postGlobalToast(ToastText::key(std::move(key), std::move(texts)), severity);
}

void BlueprintEditorViewModel::tell(const LocalizedFailure& failure, DiagnosticSeverity severity) {
    if (toast_) {
        toast_(EngineToast{failure.key(), failure.arguments(), severity});
        return;
    }
    // The message is already finished text, so it goes out verbatim and not as a catalogue key.
    postGlobalToast(ToastText::verbatim(failure.message()), severity);
}

void BlueprintEditorViewModel::pushUndoSnapshot() {
    state_.undoStack.push_back({state_.currentBlueprint, state_.selectedIds});
    // At the limit of 30, the 31st push drops the oldest entry. restore() needs no such check:
    // undo and redo move one entry across, leaving the combined count unchanged.
    if (state_.undoStack.size() > kMaximumUndoStackSize) state_.undoStack.erase(state_.undoStack.begin());
    // A new edit starts a different future, so the undone states no longer follow from the
    // blueprint on screen.
    state_.redoStack.clear();
    notify();
}

void BlueprintEditorViewModel::restore(UndoSnapshot snapshot, std::vector<UndoSnapshot>& pushTo) {
    pushTo.push_back({state_.currentBlueprint, state_.selectedIds});
    // Undo never changes which blueprint is the library default.
    const bool isDefault = state_.currentBlueprint.isDefault;
    state_.currentBlueprint = std::move(snapshot.blueprint);
    state_.currentBlueprint.isDefault = isDefault;
    state_.selectedIds = std::move(snapshot.selectedIds);
    // These hold copies of buttons, which could differ from the restored blueprint or name buttons
    // it lacks.
    state_.selectedMoment.reset();
    state_.selectedLayer.reset();
    notify();
    persistCurrentBlueprint(std::nullopt, false);
}

void BlueprintEditorViewModel::undo() {
    if (state_.undoStack.empty()) return;
    auto snapshot = std::move(state_.undoStack.back());
    state_.undoStack.pop_back();
    restore(std::move(snapshot), state_.redoStack);
}

void BlueprintEditorViewModel::redo() {
    if (state_.redoStack.empty()) return;
    auto snapshot = std::move(state_.redoStack.back());
    state_.redoStack.pop_back();
    restore(std::move(snapshot), state_.undoStack);
}

// True means the key is claimed. Undo and redo claim it even with an empty stack, while delete,
// copy, paste and duplicate return false when they have nothing to work on. An open editor or
// category sheet leaves every key unclaimed.
bool BlueprintEditorViewModel::handleKey(const Key& key) {
    if (state_.editingMoment || state_.editingLayer || state_.showingAddCategorySheet) return false;
    if (key.isDelete) {
        if (state_.selectedIds.empty()) return false;
        removeFromCanvas(state_.selectedIds);
        return true;
    }
    if (!(key.modifiers & Key::kCommand)) return false;
    std::string ch = key.character;
    std::transform(ch.begin(), ch.end(), ch.begin(), [](unsigned char c) { return std::toupper(c); });
    // The key labelled 0 resets the zoom whatever character the layout gives it.
    if (key.keyCode == Key::kZeroKeyCode) ch = "0";
    const bool shift = key.modifiers & Key::kShift;
    // Selects only buttons with both coordinates, so those waiting in the sidebar stay out.
    if (ch == "A") {
        std::set<std::string> ids;
        for (const auto& b : state_.currentBlueprint.moments)
            if (b.x && b.y) ids.insert(b.id);
        for (const auto& b : state_.currentBlueprint.layers)
            if (b.x && b.y) ids.insert(b.id);
        state_.selectedIds = std::move(ids);
        notify();
        return true;
    }
    if (ch == "Z") {
        shift ? redo() : undo();
        return true;
    }
    if (ch == "C") {
        if (state_.selectedIds.empty()) return false;
        copySelection();
        return true;
    }
    if (ch == "V") {
        if (state_.clipboardMoments.empty() && state_.clipboardLayers.empty()) return false;
        // Copies, because pasteButtons() takes references and these lists live in the state it
        // works on.
        const auto moments = state_.clipboardMoments;
        const auto layers = state_.clipboardLayers;
        pasteButtons(moments, layers);
        return true;
    }
    if (ch == "D") {
        if (state_.selectedIds.empty()) return false;
        duplicateButtons(state_.selectedIds);
        return true;
    }
    if (ch == "0") {
        resetZoom();
        return true;
    }
    return false;
}

void BlueprintEditorViewModel::resetZoom() {
    // Reset even when the zoom is already 1.0, so that an older pinch start cannot linger past the
    // early return.
    state_.pinchStartZoom = 1.0;
    if (state_.canvasZoom == 1.0) return;
    state_.canvasZoom = 1.0;
    notify();
}

} // namespace vantorel
