// The canvas's gestures: click and rectangle selection, button and group drags, the end of a
// drag over the canvas or the sidebar, resizing, zoom and pinch, and what the button editors
// and the toolbar hand back.
#include <algorithm>

#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "engines/blueprints/BlueprintLayout.h"
#include "records/BlueprintGrid.h"
#include "services/Tips.h"

namespace vantorel {

namespace {

using Rules = BlueprintCanvasRules;

// Finds a button by id in either list and returns a pointer into that list, or null if the id is
// absent. The pointer is good only until the list gains or loses a button, so callers look it up
// again rather than keep it.
template <typename List>
auto* firstButton(List& list, const std::string& id) {
    for (auto& b : list)
        if (b.id == id) return &b;
    // The cast gives both return statements the same deduced pointer type; a bare nullptr would
    // not match the one above.
    return static_cast<typename List::value_type*>(nullptr);
}

// Screen distances are divided by the zoom, so zero or a negative value falls back to 1.0 instead
// of dividing by zero or reversing the drag.
double safeZoom(double zoom) { return zoom > 0 ? zoom : 1.0; }

} // namespace

// A plain click on a member of a group of two or more keeps the group, so the group can then be
// dragged as one. With {a, b} selected, clicking a changes nothing; with only {a} selected,
// clicking b leaves {b}.
void BlueprintEditorViewModel::selectButton(const std::string& id, bool shift) {
    auto& s = state_;
    if (shift) {
        // erase returns how many ids it removed, so a shift click takes a selected button out and
        // adds an unselected one.
        if (!s.selectedIds.erase(id)) s.selectedIds.insert(id);
    } else if (s.selectedIds.size() < 2 || !s.selectedIds.contains(id)) {
        s.selectedIds = {id};
    }
    // The selected button is held as a copy, not a reference, and at most one of the moment and
    // layer copies is set. An id found in neither list leaves both as they were.
    if (const auto* m = firstButton(s.currentBlueprint.moments, id)) {
        s.selectedMoment = *m;
        s.selectedLayer.reset();
    } else if (const auto* l = firstButton(s.currentBlueprint.layers, id)) {
        s.selectedLayer = *l;
        s.selectedMoment.reset();
    }
    notify();
}

void BlueprintEditorViewModel::tapCanvas(CanvasPoint at) {
    if (state_.isZoomToolActive) {
        zoomIn(at);
        // A later pinch multiplies pinchStartZoom, so it must start from the zoom this click
        // produced.
        state_.pinchStartZoom = state_.canvasZoom;
        return;
    }
    state_.selectedIds.clear();
    state_.selectedMoment.reset();
    state_.selectedLayer.reset();
    notify();
}

// Runs for each movement of a rectangle drag. A button drag, a resize or the zoom tool takes
// precedence and keeps the rectangle from starting or growing.
void BlueprintEditorViewModel::updateMarquee(CanvasPoint start, CanvasPoint current) {
    auto& s = state_;
    if (s.isZoomToolActive || s.draggedMomentId || s.draggedLayerId || s.resizingButtonId) return;
    if (!s.selectionStart) {
        // A drag that begins on a button or on the selected group is not a rectangle selection.
        // selectionStart stays empty then, so later updates of the same gesture are tested again
        // and refused as well.
        if (Rules::hitsButtonOrGroup(s.currentBlueprint, s.selectedIds, start)) return;
        s.selectionStart = start;
    }
    const auto rect = Rules::spanning(*s.selectionStart, current);
    if (s.selectionRect == rect) return;
    s.selectionRect = rect;
    notify();
}

// Without a rectangle, as after a plain click, the selection is left alone. With one, shift adds
// the buttons it meets, while no shift replaces the selection, so an empty rectangle clears it.
void BlueprintEditorViewModel::endMarquee(bool shift) {
    auto& s = state_;
    // A button drag took over during the gesture, so the rectangle is discarded without selecting
    // anything.
    if (s.draggedMomentId || s.draggedLayerId) {
        s.selectionRect.reset();
        s.selectionStart.reset();
        notify();
        return;
    }
    if (s.selectionRect) {
        Tips::invalidate(Tip::blueprintArrange); // the user has found the rectangle selection
        const auto ids = Rules::idsMeeting(s.currentBlueprint, *s.selectionRect);
        if (shift)
            s.selectedIds.insert(ids.begin(), ids.end());
        else
            s.selectedIds = std::set<std::string>(ids.begin(), ids.end());
        s.selectionRect.reset();
    }
    s.selectionStart.reset();
    notify();
}

// The translation is the total since the drag began, so each update is worked out from the stored
// start positions and rounding does not build up. At zoom 2, a translation of (40, 20) moves a
// button from (100, 50) to (120, 60).
void BlueprintEditorViewModel::updateGroupDrag(CanvasPoint screenTranslation) {
    auto& s = state_;
    auto& bp = s.currentBlueprint;
    if (s.dragStartPositions.empty()) {
        pushUndoSnapshot();
        // A group has no single dragged button, so this marker id stands in. It makes the
        // rectangle selection and the sidebar tracking see that a drag is running.
        s.draggedMomentId = kGroupDragId;
        for (const auto& id : s.selectedIds) {
            // Buttons without both coordinates are not on the canvas, so they get no start
            // position and the drag leaves them where they are.
            if (const auto* m = firstButton(bp.moments, id); m && m->x && m->y) s.dragStartPositions[id] = {*m->x, *m->y};
            if (const auto* l = firstButton(bp.layers, id); l && l->x && l->y) s.dragStartPositions[id] = {*l->x, *l->y};
        }
    }
    const double zoom = safeZoom(s.canvasZoom);
    const double dx = screenTranslation.x / zoom, dy = screenTranslation.y / zoom;
    for (const auto& [id, start] : s.dragStartPositions) {
        if (auto* m = firstButton(bp.moments, id)) m->x = start.x + dx, m->y = start.y + dy;
        if (auto* l = firstButton(bp.layers, id)) l->x = start.x + dx, l->y = start.y + dy;
    }
    notify();
}

void BlueprintEditorViewModel::dragButton(const std::string& id, bool isMoment, CanvasPoint screenTranslation) {
    auto& s = state_;
    auto& bp = s.currentBlueprint;
    // A reference to the field for this kind of button, so the test and the assignment below work
    // for moments and layers alike.
    auto& dragged = isMoment ? s.draggedMomentId : s.draggedLayerId;
    // True on the first update of a drag, when the field is empty or holds another id. The undo
    // snapshot and the start positions are therefore taken once, before anything moves.
    if (dragged != id) {
        pushUndoSnapshot();
        dragged = id;
        // Dragging an unselected button selects it alone. Dragging a selected one carries the
        // whole selection along, because start positions are taken for each selected id.
        if (!s.selectedIds.contains(id)) s.selectedIds = {id};
        s.dragStartPositions.clear();
        for (const auto& member : s.selectedIds) {
            if (const auto* m = firstButton(bp.moments, member); m && m->x && m->y)
                s.dragStartPositions[member] = {*m->x, *m->y};
            if (const auto* l = firstButton(bp.layers, member); l && l->x && l->y)
                s.dragStartPositions[member] = {*l->x, *l->y};
        }
    }
    const double zoom = safeZoom(s.canvasZoom);
    const double dx = screenTranslation.x / zoom, dy = screenTranslation.y / zoom;
    for (const auto& [member, start] : s.dragStartPositions) {
        if (auto* m = firstButton(bp.moments, member)) m->x = start.x + dx, m->y = start.y + dy;
        if (auto* l = firstButton(bp.layers, member)) l->x = start.x + dx, l->y = start.y + dy;
    }
    notify();
}

// The order matters: finishCanvasDrag needs dragStartPositions to know which buttons moved, so
// they are cleared only afterwards, and the blueprint is stored last, with the final positions.
void BlueprintEditorViewModel::endButtonDrag() {
    finishCanvasDrag();
    state_.draggedMomentId.reset();
    state_.draggedLayerId.reset();
    state_.dragStartPositions.clear();
    notify();
    persistCurrentBlueprint(std::nullopt, false);
}

void BlueprintEditorViewModel::finishCanvasDrag() {
    auto& s = state_;
    if (s.hoveredDropZone && s.hoveredDropZone->kind == DropZone::Kind::sidebar) {
        std::optional<SidebarCategoryFrame> target;
        // If no category was under the pointer, or its frame is no longer listed, target stays
        // empty and the buttons are dropped on the sidebar without changing category.
        if (s.hoveredDropCategory)
            for (const auto& f : s.sidebarCategoryFrames)
                if (f.name == *s.hoveredDropCategory) {
                    target = f;
                    break;
                }
        dropDraggedButtonsOnSidebar(target);
    } else {
        // Released on the canvas: snapped when asked, then pulled back inside the margins, so
        // that no button lands where it can no longer be seen or grabbed.
        auto& bp = s.currentBlueprint;
        // Accepts the null that firstButton returns for the list that does not hold the id, so
        // each id can simply be tried in both lists.
        const auto land = [&](auto* b) {
            if (!b || !b->x || !b->y) return;
            // Snapping comes before the margin check, so the margins have the last word even where
            // that leaves a button off the grid.
            if (s.snapToGrid) {
                b->x = GridSnap::snap(*b->x, kSnapStep);
                b->y = GridSnap::snap(*b->y, kSnapStep);
            }
            const auto kept = Rules::keptOnCanvas(*b);
            b->x = kept->x;
            b->y = kept->y;
        };
        for (const auto& [id, start] : s.dragStartPositions) {
            land(firstButton(bp.moments, id));
            land(firstButton(bp.layers, id));
        }
    }
    s.hoveredDropZone.reset();
    s.hoveredDropCategory.reset();
    notify();
}

// Takes the dragged buttons off the canvas. Without a target they lose only their position; a
// category of their own kind also becomes their category; a category of the other kind converts
// them from moment to layer or back.
void BlueprintEditorViewModel::dropDraggedButtonsOnSidebar(const std::optional<SidebarCategoryFrame>& target) {
    Tips::invalidate(Tip::blueprintArrange);
    auto& s = state_;
    auto& bp = s.currentBlueprint;
    for (const auto& [id, start] : s.dragStartPositions) {
        if (auto it = std::find_if(bp.moments.begin(), bp.moments.end(), [&](const auto& b) { return b.id == id; });
            it != bp.moments.end()) {
            if (!target || target->isMomentCategory) {
                it->x.reset();
                it->y.reset();
                if (target) {
                    it->category = target->name;
                    s.expandedCategories.insert(target->name);
                }
            } else {
                // The converted button is built before the erase, because erasing invalidates the
                // iterator it is read from.
                auto converted = BlueprintCanvasRules::asLayer(*it, target->name);
                bp.moments.erase(it);
                bp.layers.push_back(std::move(converted));
                s.expandedLayerCategories.insert(target->name);
            }
            // This id is dealt with. Going on would search the layers, which may by now contain
            // the button just converted.
            continue;
        }
        if (auto it = std::find_if(bp.layers.begin(), bp.layers.end(), [&](const auto& b) { return b.id == id; });
            it != bp.layers.end()) {
            if (target && target->isMomentCategory) {
                auto converted = BlueprintCanvasRules::asMoment(*it, target->name);
                bp.layers.erase(it);
                bp.moments.push_back(std::move(converted));
                s.expandedCategories.insert(target->name);
            } else {
                it->x.reset();
                it->y.reset();
                if (target) {
                    it->category = target->name;
                    s.expandedLayerCategories.insert(target->name);
                }
            }
        }
    }
    // The selected copies may describe buttons that have changed kind or category, so the
    // selection is dropped.
    s.selectedIds.clear();
    s.selectedMoment.reset();
    s.selectedLayer.reset();
    notify();
}

void BlueprintEditorViewModel::resizeButton(const std::string& id, bool isMoment, ResizeEdge edge,
                                            CanvasPoint translation, CanvasSize drawn, CanvasSize minimum) {
    auto& s = state_;
    auto& bp = s.currentBlueprint;
    MomentButton* moment = isMoment ? firstButton(bp.moments, id) : nullptr;
    LayerButton* layer = isMoment ? nullptr : firstButton(bp.layers, id);
    // A new button or a new edge starts a new resize: one undo snapshot, then the size and
    // position that later updates are measured from.
    if (s.resizingButtonId != id || s.activeResizeEdge != edge) {
        pushUndoSnapshot();
        s.resizingButtonId = id;
        s.activeResizeEdge = edge;
        const auto start = [&](const auto& b) {
            // A button with no size of its own starts from the size it is drawn at, so it does not
            // jump when the resize begins.
            s.resizeStartSize = {b.width.value_or(drawn.width), b.height.value_or(drawn.height)};
            s.resizeStartPosition = {b.x.value_or(100), b.y.value_or(100)};
        };
        if (moment) start(*moment);
        else if (layer) start(*layer);
        else {
            s.resizeStartSize = {Rules::kDefaultWidth, Rules::kDefaultHeight};
            s.resizeStartPosition = {};
        }
    }
    if (!moment && !layer) return;
    const auto r = Rules::resized(edge, s.resizeStartSize, s.resizeStartPosition, translation, minimum);
    // Position is written along with size because x and y hold the button's centre, which the
    // resize calculation returns together with the new size.
    const auto apply = [&](auto& b) {
        b.width = r.size.width;
        b.height = r.size.height;
        b.x = r.centre.x;
        b.y = r.centre.y;
    };
    if (moment) apply(*moment);
    else apply(*layer);
    notify();
}

// The start values are cleared so that the next resize captures its own, and the blueprint is
// stored once, at the end of the gesture.
void BlueprintEditorViewModel::endResize() {
    state_.resizingButtonId.reset();
    state_.activeResizeEdge.reset();
    state_.resizeStartSize = {};
    state_.resizeStartPosition = {};
    notify();
    persistCurrentBlueprint(std::nullopt, false);
}

void BlueprintEditorViewModel::setZoom(double zoom) {
    const double z = Rules::clampedZoom(zoom);
    // Set before the early return, so the pinch base matches even when the visible zoom does not
    // change.
    state_.pinchStartZoom = z;
    if (state_.canvasZoom == z) return;
    state_.canvasZoom = z;
    notify();
}

void BlueprintEditorViewModel::stepZoomIn() { setZoom(std::min(state_.canvasZoom + Rules::kZoomStep, Rules::kMaxZoom)); }

void BlueprintEditorViewModel::stepZoomOut() { setZoom(std::max(state_.canvasZoom - Rules::kZoomStep, Rules::kMinZoom)); }

// The magnification is relative to the start of the pinch, so pinchStartZoom must stay fixed until
// endPinch. From 1.0, updates of 1.2 and then 1.5 ask for 1.5, not 1.8.
void BlueprintEditorViewModel::updatePinch(double magnification) {
    const double z = Rules::clampedZoom(state_.pinchStartZoom * magnification);
    if (state_.canvasZoom == z) return;
    state_.canvasZoom = z;
    notify();
}

void BlueprintEditorViewModel::endPinch() { state_.pinchStartZoom = state_.canvasZoom; }

// The centre of the dragged frame decides what is hovered: a frame at x 100 with width 40 is
// tested at x 120. An empty frame is ignored, as is a call when no drag is running.
void BlueprintEditorViewModel::trackDragOverSidebar(const CanvasRect& dragged) {
    auto& s = state_;
    if ((!s.draggedMomentId && !s.draggedLayerId) || dragged == CanvasRect{}) return;
    const CanvasPoint p{dragged.x + dragged.width / 2, dragged.y + dragged.height / 2};
    const auto inside = [&](const CanvasRect& r) {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    };
    // The new values are built in copies and compared at the end, so observers are notified only
    // when the zone or category really changes.
    auto zone = s.hoveredDropZone;
    auto category = s.hoveredDropCategory;
    if (inside(s.sidebarGlobalFrame)) {
        zone = DropZone{DropZone::Kind::sidebar, {}};
        category.reset();
        for (const auto& f : s.sidebarCategoryFrames)
            if (inside(f.frame)) {
                category = f.name;
                break;
            }
    } else {
        // Only a sidebar zone is cleared on leaving the sidebar; a zone of another kind is not
        // this method's to remove.
        if (zone && zone->kind == DropZone::Kind::sidebar) zone.reset();
        category.reset();
    }
    if (zone == s.hoveredDropZone && category == s.hoveredDropCategory) return;
    s.hoveredDropZone = zone;
    s.hoveredDropCategory = category;
    notify();
}

// For a draft this stores only the draft, whereas placeAll goes through saveBlueprint and so puts
// a draft into the library.
void BlueprintEditorViewModel::organizeIntoGrid() {
    pushUndoSnapshot();
    arrangeInGrid(true);
    persistCurrentBlueprint(std::nullopt, false);
}

void BlueprintEditorViewModel::placeAll() {
    pushUndoSnapshot();
    arrangeInGrid(false);
    saveBlueprint();
}

void BlueprintEditorViewModel::saveEditedMoment(const MomentButton& button, const std::string& openedId) {
    pushUndoSnapshot();
    auto& moments = state_.currentBlueprint.moments;
    // The button's id decides between replacing and appending, so saving the same button twice
    // does not duplicate it.
    if (auto* existing = firstButton(moments, button.id))
        *existing = button;
    else
        moments.push_back(button);
    registerCategory(button.category, button.color);
    mirrorExclusions(button);
    // The prefix of the id the editor was opened with tells a new button from an existing one.
    // Only an existing button is passed on to be selected again after the save.
    const bool wasNew = openedId.rfind("new-moment-", 0) == 0;
    state_.editingMoment.reset();
    notify();
    persistCurrentBlueprint(wasNew ? std::nullopt : std::optional(button.id), false);
}

void BlueprintEditorViewModel::saveEditedLayer(const LayerButton& button) {
    pushUndoSnapshot();
    auto& layers = state_.currentBlueprint.layers;
    if (auto* existing = firstButton(layers, button.id)) {
        *existing = button;
    } else {
        layers.push_back(button);
        // A layer type is registered only when a layer is added; editing an existing layer leaves
        // the set of types alone.
        state_.availableLayerTypes.insert(button.layerType);
    }
    state_.editingLayer.reset();
    notify();
    persistCurrentBlueprint(std::nullopt, false);
}

// Puts the fields back to their defaults, so the dialog opens blank next time instead of showing
// what was last typed.
void BlueprintEditorViewModel::closeCategoryDialog() {
    state_.showingAddCategorySheet = false;
    state_.newCategoryName.clear();
    state_.newCategoryColor = "2979ff";
    state_.newCategoryType = CategorySectionType::moments;
    notify();
}

} // namespace vantorel
