// Editing the canvas: drops on the sidebar and on category rows, copy and paste, removal,
// arrangement, zoom, and placing and moving buttons.
#include <cmath>
#include <functional>
#include <numbers>

#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "engines/blueprints/BlueprintLayout.h"
#include "records/BlueprintGrid.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// freeDropPoint searches outward with these: rings 50 apart, 10 of them, 8 directions 45 degrees
// apart, so at most 80 candidates reaching 500 from the drop.
constexpr double kRingStep = 50;
constexpr int kRings = 10;
constexpr int kDirections = 8;
// Bounds for a button's centre, not its edges. They filter the ring candidates; the drop point
// itself and the last-resort offset are returned without this test.
constexpr double kLowestCentreX = 60, kHighestCentreX = 1940, kLowestCentreY = 20, kHighestCentreY = 1480;
constexpr double kFallbackOffset = 30;
// A pasted coordinate is the source's plus 30; a coordinate the source lacks becomes 230.
constexpr double kPasteOffset = 30, kPasteUnplaced = 230;
// From 1.0 the zoom goes 1.3, 1.6, 1.9 and then 2.0, because the last step is clamped.
constexpr double kZoomStep = 0.3, kMaxZoom = 2.0;

// rfind with position 0 can match only at the start, so it compares the prefix without searching
// the rest of the text.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// What a drop on a category row does that depends on the row's kind. A moment row takes a moment
// button off the canvas with its size, in one undo step, and ignores the sidebar's placeholders;
// a layer row keeps a layer button's size and its hover mark goes with the drop.
template <typename Button>
struct CategoryRow;

// The primary template has no definition, so using the row code with a button type that lacks a
// specialisation fails to compile. Both specialisations must offer the same members, since
// dropOnCategoryRow and placeDropped use them by name.
template <>
struct CategoryRow<MomentButton> {
    using State = BlueprintEditorViewModel::State;
    // The accessors return references into the state and the blueprint, so a reset, erase or
    // push_back through them changes the editor itself.
    static std::optional<std::string>& dragged(State& s) { return s.draggedMomentId; }
    static std::optional<std::string>& draggedOther(State& s) { return s.draggedLayerId; }
    static std::vector<MomentButton>& buttons(Blueprint& b) { return b.moments; }
    static std::vector<LayerButton>& others(Blueprint& b) { return b.layers; }
    static std::set<std::string>& expanded(State& s) { return s.expandedCategories; }
    static MomentButton converted(const LayerButton& b, const std::string& c) { return BlueprintCanvasRules::asMoment(b, c); }
    // When this says no, dropOnCategoryRow returns false at once and the dragged id stays set.
    static bool movable(const std::string& id) { return !startsWith(id, BlueprintEditorViewModel::kPlaceholderPrefix); }
    // The size goes too, so the next placement gets the default size through editorFrame.
    static void leaveCanvas(MomentButton& b) {
        b.x.reset();
        b.y.reset();
        b.width.reset();
        b.height.reset();
    }
    // dropOnCategoryRow reads these with if constexpr: a move pushes an undo snapshot, the hover
    // mark is left alone, and a dragged id without a button stays set.
    static constexpr bool kMoveIsUndoable = true, kClearsHover = false, kForgetsAMissingButton = false;

    // What the sidebar offers under `id`, and the new button a drop of its placeholder makes.
    static std::optional<MomentButton> sidebarButton(const BlueprintEditorViewModel& vm, const std::string& id) {
        // The groups hold copies of buttons that have neither coordinate, so a button already on
        // the canvas is not found here. The first match wins, and changing the result does not
        // change the blueprint.
        std::optional<MomentButton> sidebar;
        for (const auto& [name, buttons] : vm.momentButtonGroups())
            for (const auto& b : buttons)
                if (!sidebar && b.id == id) sidebar = b;
        return sidebar;
    }
    static bool isPlaceholder(const std::string& id) {
        return startsWith(id, BlueprintEditorViewModel::kPlaceholderPrefix);
    }
    // Category, color and hotkey come from the sidebar's entry and the centre from the caller. The
    // id is fresh, because the placeholder's own id would mark the new button as a placeholder
    // again.
    static MomentButton fromPlaceholder(const MomentButton& sidebar, CanvasPoint c) {
        return MomentButton::make(newUuidString(), sidebar.category, sidebar.category, sidebar.color, sidebar.hotkey,
                                  false, MomentDurationType::eventBased, std::nullopt, MomentEventTrigger::manual(),
                                  MomentEventTrigger::manual(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, c.x, c.y, std::nullopt, std::nullopt);
    }
};

template <>
struct CategoryRow<LayerButton> {
    using State = BlueprintEditorViewModel::State;
    static std::optional<std::string>& dragged(State& s) { return s.draggedLayerId; }
    static std::optional<std::string>& draggedOther(State& s) { return s.draggedMomentId; }
    static std::vector<LayerButton>& buttons(Blueprint& b) { return b.layers; }
    static std::vector<MomentButton>& others(Blueprint& b) { return b.moments; }
    static std::set<std::string>& expanded(State& s) { return s.expandedLayerCategories; }
    static LayerButton converted(const MomentButton& b, const std::string& c) { return BlueprintCanvasRules::asLayer(b, c); }
    static bool movable(const std::string&) { return true; }
    // Width and height stay, so a layer button put back on the canvas has the size it had before.
    static void leaveCanvas(LayerButton& b) {
        if (!b.x) return;
        b.x.reset();
        b.y.reset();
    }
    static constexpr bool kMoveIsUndoable = false, kClearsHover = true, kForgetsAMissingButton = true;

    // layerGroupButtons also contains the placeholders made for layer types without a button, so
    // an id with the layer placeholder prefix can be found here although the blueprint has no such
    // button.
    static std::optional<LayerButton> sidebarButton(const BlueprintEditorViewModel& vm, const std::string& id) {
        std::optional<LayerButton> sidebar;
        for (const auto& b : vm.layerGroupButtons())
            if (!sidebar && b.id == id) sidebar = b;
        return sidebar;
    }
    static bool isPlaceholder(const std::string& id) {
        return startsWith(id, BlueprintEditorViewModel::kLayerPlaceholderPrefix);
    }
    // The copy keeps the placeholder's layerType and color. With no size of its own it is measured
    // at the default size until one is set.
    static LayerButton fromPlaceholder(const LayerButton& sidebar, CanvasPoint c) {
        LayerButton made = sidebar;
        made.id = newUuidString();
        made.category = BlueprintEditorViewModel::kUngrouped;
        made.x = c.x;
        made.y = c.y;
        made.width.reset();
        made.height.reset();
        return made;
    }
};

// x and y are the button's centre, so a button 100 wide at x = 200 has its left edge at 150. Both
// coordinates must be set, as they are dereferenced unchecked; overlapsPlacedButton tests them
// first.
template <typename Button>
CanvasRect editorFrame(const Button& b) {
    const double w = b.width.value_or(BlueprintEditorViewModel::kButtonWidth);
    const double h = b.height.value_or(BlueprintEditorViewModel::kButtonHeight);
    return {*b.x - w / 2, *b.y - h / 2, w, h};
}

// Folds a link list into the seed of a signature. The result depends on order, so the same ids in
// another sequence give another sequence of mixing steps.
void hashOptionalList(size_t& seed, const std::optional<std::vector<std::string>>& list) {
    const auto mix = [&seed](size_t v) { seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    // Presence and length go in before the ids: a missing list mixes 0, an empty one mixes 1 and
    // then 0. That also marks where one list ends when several are hashed in a row.
    mix(list.has_value());
    if (!list) return;
    mix(list->size());
    for (const auto& s : *list) mix(std::hash<std::string>{}(s));
}

} // namespace

// A dragged moment is handled before a dragged layer. The dragged id is cleared even when the
// button was not moved, so the drag ends either way; a drop without items changes nothing.
bool BlueprintEditorViewModel::dropOnSidebar(bool hasItems) {
    if (!hasItems) return false;
    if (state_.draggedMomentId) {
        const bool handled = returnMomentToSidebar(*state_.draggedMomentId);
        state_.draggedMomentId.reset();
        notify();
        return handled;
    }
    if (state_.draggedLayerId) {
        const bool handled = returnLayerToSidebar(*state_.draggedLayerId);
        state_.draggedLayerId.reset();
        notify();
        return handled;
    }
    return false;
}

// Returns false for an unknown id and for a moment that already has neither coordinate, so the
// caller can tell that nothing moved. The size is kept.
bool BlueprintEditorViewModel::returnMomentToSidebar(const std::string& id) {
    for (auto& b : state_.currentBlueprint.moments) {
        if (b.id != id) continue;
        if (!b.x && !b.y) return false;
        b.x.reset();
        b.y.reset();
        notify();
        return true;
    }
    return false;
}

// Unlike the moment version, this reports success for a layer button that was already in the
// sidebar; only an unknown id gives false.
bool BlueprintEditorViewModel::returnLayerToSidebar(const std::string& id) {
    for (auto& b : state_.currentBlueprint.layers) {
        if (b.id != id) continue;
        b.x.reset();
        b.y.reset();
        notify();
        return true;
    }
    return false;
}

bool BlueprintEditorViewModel::dropOnMomentCategory(const std::string& category) {
    return dropOnCategoryRow<MomentButton>(category);
}

bool BlueprintEditorViewModel::dropOnLayerCategory(const std::string& category) {
    return dropOnCategoryRow<LayerButton>(category);
}

// The other kind is looked at first, so when both dragged ids are set the conversion wins. Each
// path looks for the button before it takes an undo snapshot, so a stale id adds no undo step.
template <typename Button>
bool BlueprintEditorViewModel::dropOnCategoryRow(const std::string& category) {
    using Row = CategoryRow<Button>;
    auto& bp = state_.currentBlueprint;
    // A button of the other kind is turned into one of this row's kind, in one undo step.
    if (auto& other = Row::draggedOther(state_)) {
        auto& from = Row::others(bp);
        const auto it = std::find_if(from.begin(), from.end(), [&](const auto& b) { return b.id == *other; });
        // The dragged button is no longer in the blueprint: the drag is forgotten and the drop
        // refused, with the blueprint untouched.
        if (it == from.end()) {
            other.reset();
            notify();
            return false;
        }
        pushUndoSnapshot();
        // The converted button is built before the erase, which invalidates the iterator it is
        // read from.
        const auto converted = Row::converted(*it, category);
        from.erase(it);
        Row::buttons(bp).push_back(converted);
        Row::expanded(state_).insert(category);
        notify();
        persistCurrentBlueprint(std::nullopt, false);
        // The dragged id was still set during the first notify and the store; the second notify
        // follows the cleared state.
        other.reset();
        notify();
        return true;
    }
    auto& dragged = Row::dragged(state_);
    if (!dragged || !Row::movable(*dragged)) return false;
    // Reached when no button of the other kind is dragged. The button stays in its list and
    // changes only its category and its place on the canvas.
    for (auto& b : Row::buttons(bp)) {
        if (b.id != *dragged) continue;
        if constexpr (Row::kMoveIsUndoable) pushUndoSnapshot();
        b.category = category;
        Row::leaveCanvas(b);
        Row::expanded(state_).insert(category);
        notify();
        persistCurrentBlueprint(std::nullopt, false);
        dragged.reset();
        if constexpr (Row::kClearsHover) state_.hoveredDropCategory.reset();
        notify();
        return true;
    }
    // No button matched. A layer row ends the drag here, while a moment row leaves the dragged id
    // as it is.
    if constexpr (Row::kForgetsAMissingButton) {
        dragged.reset();
        notify();
    }
    return false;
}

// An action on one button applies to the whole selection if that button is part of a selection of
// two or more. With a and b selected, asking for a gives both, and asking for c gives c alone.
std::set<std::string> BlueprintEditorViewModel::actionTargetIds(const std::string& id) const {
    if (state_.selectedIds.size() >= 2 && state_.selectedIds.contains(id)) return state_.selectedIds;
    return {id};
}

// Copies of the placed buttons are collected first and then pasted, because pasteButtons appends
// to the very lists read here. The clipboard is not touched, and buttons lacking a coordinate are
// skipped.
void BlueprintEditorViewModel::duplicateButtons(std::set<std::string> ids) {
    std::vector<MomentButton> moments;
    std::vector<LayerButton> layers;
    for (const auto& b : state_.currentBlueprint.moments)
        if (ids.contains(b.id) && b.x && b.y) moments.push_back(b);
    for (const auto& b : state_.currentBlueprint.layers)
        if (ids.contains(b.id) && b.x && b.y) layers.push_back(b);
    if (moments.empty() && layers.empty()) return;
    pasteButtons(moments, layers);
}

// An empty selection leaves the old clipboard in place. A selection whose buttons are all off the
// canvas empties it, since only placed buttons are copied.
void BlueprintEditorViewModel::copySelection() {
    if (state_.selectedIds.empty()) return;
    state_.clipboardMoments.clear();
    state_.clipboardLayers.clear();
    for (const auto& b : state_.currentBlueprint.moments)
        if (state_.selectedIds.contains(b.id) && b.x && b.y) state_.clipboardMoments.push_back(b);
    for (const auto& b : state_.currentBlueprint.layers)
        if (state_.selectedIds.contains(b.id) && b.x && b.y) state_.clipboardLayers.push_back(b);
    notify();
}

// Keeps links between buttons that are copied together and drops those that point outside the
// copied set. Links to A and B with a map that knows only A become a link to A's copy; if none is
// left the result is no list, not an empty one.
std::optional<std::vector<std::string>> BlueprintEditorViewModel::remapLinks(
    const std::optional<std::vector<std::string>>& links, const std::map<std::string, std::string>& map) {
    if (!links) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& id : *links)
        if (const auto it = map.find(id); it != map.end()) out.push_back(it->second);
    if (out.empty()) return std::nullopt;
    return out;
}

// The arguments must not be the blueprint's own lists: the loops append to those, which could
// invalidate the iteration. duplicateButtons therefore passes its own copies.
void BlueprintEditorViewModel::pasteButtons(const std::vector<MomentButton>& moments,
                                            const std::vector<LayerButton>& layers) {
    if (moments.empty() && layers.empty()) return;
    pushUndoSnapshot();
    std::map<std::string, std::string> map;
    // New ids for both kinds are assigned before any button is copied, so links that point to a
    // later button or to the other kind can be translated too.
    for (const auto& b : moments) map[b.id] = newUuidString();
    for (const auto& b : layers) map[b.id] = newUuidString();
    const auto shifted = [](const std::optional<double>& v) { return v ? *v + kPasteOffset : kPasteUnplaced; };
    std::set<std::string> pasted;
    for (auto b : moments) {
        b.id = map[b.id];
        // The source button keeps its hotkey, so the copy starts without one and the two do not
        // answer to the same key.
        b.hotkey.reset();
        b.isActive = false;
        b.activationLinks = remapLinks(b.activationLinks, map);
        b.deactivationLinks = remapLinks(b.deactivationLinks, map);
        b.mutualExclusiveWith = remapLinks(b.mutualExclusiveWith, map);
        b.x = shifted(b.x);
        b.y = shifted(b.y);
        // The id must be recorded before the button is moved into the blueprint, as it may be
        // empty afterwards.
        pasted.insert(b.id);
        state_.currentBlueprint.moments.push_back(std::move(b));
    }
    for (auto b : layers) {
        b.id = map[b.id];
        b.hotkey.reset();
        b.activationLinks = remapLinks(b.activationLinks, map);
        b.deactivationLinks = remapLinks(b.deactivationLinks, map);
        b.mutualExclusiveWith = remapLinks(b.mutualExclusiveWith, map);
        b.x = shifted(b.x);
        b.y = shifted(b.y);
        pasted.insert(b.id);
        state_.currentBlueprint.layers.push_back(std::move(b));
    }
    // The copies become the selection, so a following move or removal acts on them and not on
    // their sources. The single-button selections are cleared with it.
    state_.selectedIds = std::move(pasted);
    state_.selectedMoment.reset();
    state_.selectedLayer.reset();
    notify();
    persistCurrentBlueprint(std::nullopt, false);
}

// The buttons stay in the blueprint with their size, category and links; without coordinates they
// show up in the sidebar groups again. The ids come by value, so a caller can pass the current
// selection, which deselect shrinks.
void BlueprintEditorViewModel::removeFromCanvas(std::set<std::string> ids) {
    if (ids.empty()) return;
    pushUndoSnapshot();
    for (auto& b : state_.currentBlueprint.moments)
        if (ids.contains(b.id)) b.x.reset(), b.y.reset();
    for (auto& b : state_.currentBlueprint.layers)
        if (ids.contains(b.id)) b.x.reset(), b.y.reset();
    // deselect also notifies, so the cleared coordinates need no notify of their own.
    deselect(std::move(ids));
    persistCurrentBlueprint(std::nullopt, false);
}

// Takes the buttons out of the blueprint altogether, unlike removeFromCanvas. The snapshot comes
// before the erase, so undo has the full lists to go back to.
void BlueprintEditorViewModel::deleteButtons(std::set<std::string> ids) {
    if (ids.empty()) return;
    pushUndoSnapshot();
    std::erase_if(state_.currentBlueprint.moments, [&](const MomentButton& b) { return ids.contains(b.id); });
    std::erase_if(state_.currentBlueprint.layers, [&](const LayerButton& b) { return ids.contains(b.id); });
    deselect(std::move(ids));
    persistCurrentBlueprint(std::nullopt, false);
}

// The ids are a copy because the loop erases from selectedIds; iterating over that same set would
// invalidate the iterator in use.
void BlueprintEditorViewModel::deselect(std::set<std::string> ids) {
    for (const auto& id : ids) state_.selectedIds.erase(id);
    if (state_.selectedMoment && ids.contains(state_.selectedMoment->id)) state_.selectedMoment.reset();
    if (state_.selectedLayer && ids.contains(state_.selectedLayer->id)) state_.selectedLayer.reset();
    notify();
}

// Tests the frame of a button centred on the given point, widened by kMinSpacing on each side,
// against the placed buttons' real frames. With a spacing of 10, a width of 100 is tested as 120,
// starting 60 left of the centre. The excluded id lets a button ignore itself.
bool BlueprintEditorViewModel::overlapsPlacedButton(CanvasPoint center, CanvasSize size,
                                                    const std::optional<std::string>& excluding) const {
    const CanvasRect candidate{center.x - size.width / 2 - kMinSpacing, center.y - size.height / 2 - kMinSpacing,
                               size.width + 2 * kMinSpacing, size.height + 2 * kMinSpacing};
    for (const auto& b : state_.currentBlueprint.moments)
        if (b.x && b.y && !(excluding && b.id == *excluding) && editorFrame(b).intersects(candidate)) return true;
    for (const auto& b : state_.currentBlueprint.layers)
        if (b.x && b.y && !(excluding && b.id == *excluding) && editorFrame(b).intersects(candidate)) return true;
    return false;
}

// The whole blueprint is replaced by the layout's result, so references to its buttons must not be
// held across this call.
void BlueprintEditorViewModel::arrangeInGrid(bool placedOnly) {
    state_.currentBlueprint = BlueprintLayout::arrangedInGrid(state_.currentBlueprint, placedOnly);
    notify();
}

// At the maximum the zoom stays as it is, but the focus point is still updated and reported.
void BlueprintEditorViewModel::zoomIn(CanvasPoint at) {
    if (state_.canvasZoom < kMaxZoom) state_.canvasZoom = std::min(state_.canvasZoom + kZoomStep, kMaxZoom);
    state_.zoomFocusPoint = at;
    notify();
}

// A draft counts as unsaved whatever it contains; otherwise, with no saved blueprint to compare
// with, the answer is no. The comparison covers the name and which buttons exist, so a moved,
// recoloured or relinked button does not count.
bool BlueprintEditorViewModel::hasUnsavedChanges() const {
    if (state_.isDraft) return true;
    if (!state_.savedBlueprint) return false;
    const auto& now = state_.currentBlueprint;
    const auto& saved = *state_.savedBlueprint;
    if (now.name != saved.name) return true;
    const auto ids = [](const auto& list) {
        std::set<std::string> out;
        for (const auto& b : list) out.insert(b.id);
        return out;
    };
    // The sizes are compared as well because a set folds repeated ids: a list with a twice and a
    // list with a once give the same set.
    if (now.moments.size() != saved.moments.size() || ids(now.moments) != ids(saved.moments)) return true;
    if (now.layers.size() != saved.layers.size()) return true;
    return ids(now.layers) != ids(saved.layers);
}

// The named button's centre goes to the given point and the rest of the selection shifts by the
// same distance, provided the button is selected. Moving it from (100, 100) to (160, 130) takes
// another selected button from (300, 200) to (360, 230). An unknown id changes nothing.
void BlueprintEditorViewModel::moveButton(const std::string& id, CanvasPoint to) {
    auto& bp = state_.currentBlueprint;
    std::optional<CanvasPoint> centre;
    for (const auto& b : bp.moments)
        if (b.id == id) {
            centre = CanvasPoint{b.x.value_or(0), b.y.value_or(0)};
            break;
        }
    if (!centre)
        for (const auto& b : bp.layers)
            if (b.id == id) {
                centre = CanvasPoint{b.x.value_or(0), b.y.value_or(0)};
                break;
            }
    if (!centre) return;
    const double dx = to.x - centre->x, dy = to.y - centre->y;
    const auto moving = state_.selectedIds.contains(id) ? state_.selectedIds : std::set<std::string>{id};
    const auto place = [&](auto& b) {
        // Selected buttons without a place on the canvas are not given one by a move.
        if (!b.x || !b.y) return;
        double x = *b.x + dx, y = *b.y + dy;
        // Each button snaps on its own after the shift, so distances within a moved group can
        // change by the rounding.
        if (state_.snapToGrid) {
            x = GridSnap::snap(x, kSnapStep);
            y = GridSnap::snap(y, kSnapStep);
        }
        b.x = x;
        b.y = y;
    };
    for (const auto& movingId : moving) {
        for (auto& b : bp.moments)
            if (b.id == movingId) {
                place(b);
                break;
            }
        for (auto& b : bp.layers)
            if (b.id == movingId) {
                place(b);
                break;
            }
    }
    notify();
}

bool BlueprintEditorViewModel::dropOnCanvas(CanvasPoint viewPoint, bool hasItems) {
    // Dividing by the zoom turns view coordinates into canvas coordinates: a drop at (300, 150)
    // with zoom 1.5 lands at (200, 100). A zoom of zero or less counts as 1, which keeps the
    // division valid.
    const double zoom = state_.canvasZoom > 0 ? state_.canvasZoom : 1.0;
    state_.lastDropLocation = {viewPoint.x / zoom, viewPoint.y / zoom};
    const auto placedMoment = [&](const std::string& id) {
        return std::any_of(state_.currentBlueprint.moments.begin(), state_.currentBlueprint.moments.end(),
                           [&](const MomentButton& b) { return b.id == id && b.x; });
    };
    const auto placedLayer = [&](const std::string& id) {
        return std::any_of(state_.currentBlueprint.layers.begin(), state_.currentBlueprint.layers.end(),
                           [&](const LayerButton& b) { return b.id == id && b.x; });
    };
    // A button that is already on the canvas is moved, together with its selection, and needs no
    // dropped items. Anything else falls through to the placement from the sidebar.
    if (state_.draggedMomentId && placedMoment(*state_.draggedMomentId)) {
        moveButton(*state_.draggedMomentId, state_.lastDropLocation);
        // Cleared only after the move, because moveButton receives a reference to this very
        // string.
        state_.draggedMomentId.reset();
        persistCurrentBlueprint(std::nullopt, false);
        return true;
    }
    if (state_.draggedLayerId && placedLayer(*state_.draggedLayerId)) {
        moveButton(*state_.draggedLayerId, state_.lastDropLocation);
        state_.draggedLayerId.reset();
        persistCurrentBlueprint(std::nullopt, false);
        return true;
    }
    // A button placed from the sidebar is one undo step and is stored at once.
    const auto redo = state_.redoStack;
    pushUndoSnapshot();
    // The snapshot has to be taken before the placement changes the blueprint. When the placement
    // is refused, that snapshot is dropped and the redo stack copied above is put back, so a
    // failed drop leaves no step to undo.
    if (!placeDroppedButton(hasItems)) {
        state_.undoStack.pop_back();
        state_.redoStack = redo;
        return false;
    }
    persistCurrentBlueprint(std::nullopt, false);
    return true;
}

// Returns the drop point if a default-sized button fits there, otherwise the first free spot on
// growing rings. From (200, 200) the first tries are (250, 200) and about (235, 235); nearer rings
// are finished before wider ones.
CanvasPoint BlueprintEditorViewModel::freeDropPoint(const std::optional<std::string>& excluding) const {
    const CanvasPoint p = state_.lastDropLocation;
    const CanvasSize size{kButtonWidth, kButtonHeight};
    if (!overlapsPlacedButton(p, size, excluding)) return p;
    for (int ring = 1; ring <= kRings; ++ring) {
        const double r = ring * kRingStep;
        for (int d = 0; d < kDirections; ++d) {
            const double a = d * (2 * std::numbers::pi / kDirections);
            const CanvasPoint c{p.x + r * std::cos(a), p.y + r * std::sin(a)};
            // From a drop at (70, 200) the first ring's point at 180 degrees would be x = 20,
            // below 60, so it is skipped and the search goes on.
            if (c.x < kLowestCentreX || c.x > kHighestCentreX || c.y < kLowestCentreY || c.y > kHighestCentreY)
                continue;
            if (!overlapsPlacedButton(c, size, excluding)) return c;
        }
    }
    // No candidate was free: the button is set 30 beside the drop point on both axes, with no
    // overlap test.
    return {p.x + kFallbackOffset, p.y + kFallbackOffset};
}

// A refusal here makes dropOnCanvas take back its undo snapshot. A drop without items leaves the
// dragged ids set.
bool BlueprintEditorViewModel::placeDroppedButton(bool hasItems) {
    if (!hasItems) return false;
    if (state_.draggedMomentId) return placeDropped<MomentButton>();
    if (state_.draggedLayerId) return placeDropped<LayerButton>();
    return false;
}

template <typename Button>
bool BlueprintEditorViewModel::placeDropped() {
    using Row = CategoryRow<Button>;
    auto& dragged = Row::dragged(state_);
    // Copied because the reset below destroys the string, while the id is still needed.
    // placeDroppedButton has already checked that it is set.
    const std::string id = *dragged;
    auto sidebar = Row::sidebarButton(*this, id);
    dragged.reset();
    if (!sidebar) {
        notify();
        return false;
    }
    auto& buttons = Row::buttons(state_.currentBlueprint);
    // A placeholder yields a new button with its own id. An entry that stands for a button in the
    // blueprint gets its place set on that button, so its links and id survive. An entry with no
    // such button is added as a copy.
    if (Row::isPlaceholder(id)) {
        buttons.push_back(Row::fromPlaceholder(*sidebar, freeDropPoint(std::nullopt)));
    } else if (auto it = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return b.id == id; });
               it != buttons.end()) {
        // The button's own id is excluded, so it cannot block the spot it is going to.
        const auto c = freeDropPoint(id);
        it->x = c.x;
        it->y = c.y;
    } else {
        const auto c = freeDropPoint(std::nullopt);
        sidebar->x = c.x;
        sidebar->y = c.y;
        buttons.push_back(*sidebar);
    }
    notify();
    return true;
}

// One missing coordinate is enough to count as unplaced here.
bool BlueprintEditorViewModel::hasUnplacedButtons() const {
    const auto& bp = state_.currentBlueprint;
    return std::any_of(bp.moments.begin(), bp.moments.end(), [](const auto& b) { return !b.x || !b.y; }) ||
           std::any_of(bp.layers.begin(), bp.layers.end(), [](const auto& b) { return !b.x || !b.y; });
}

// A hash over each button's id, place and link lists; equal state gives an equal value, so it can
// be compared instead of the lists. Places of the given ids are left out, so moving those buttons
// does not change it. Sizes and colors have no part in it.
size_t BlueprintEditorViewModel::linkLayoutSignature(const std::set<std::string>& placesLeftOut) const {
    size_t seed = 0;
    const auto mix = [&seed](size_t v) { seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    const auto coordinate = [&](const std::optional<double>& v) {
        // Presence is mixed in first, so a missing coordinate and a coordinate of 0 differ.
        mix(v.has_value());
        if (v) mix(std::hash<double>{}(*v == 0 ? 0.0 : *v)); // -0 counts as 0
    };
    const auto button = [&](const auto& b) {
        mix(std::hash<std::string>{}(b.id));
        if (!placesLeftOut.contains(b.id)) {
            coordinate(b.x);
            coordinate(b.y);
        }
        hashOptionalList(seed, b.activationLinks);
        hashOptionalList(seed, b.deactivationLinks);
        hashOptionalList(seed, b.mutualExclusiveWith);
    };
    for (const auto& b : state_.currentBlueprint.moments) button(b);
    for (const auto& b : state_.currentBlueprint.layers) button(b);
    return seed;
}

// Covers the buttons inside ids when inIds is true and the ones outside it when false. Places are
// taken relative to the origin, so moving buttons and origin together keeps the value: x = 130
// from 100 and x = 137.3 from 107.3 both give 30 * 64 = 1920.
size_t BlueprintEditorViewModel::buttonLookSignature(const std::set<std::string>& ids, bool inIds,
                                                     CanvasPoint origin) const {
    size_t seed = 0;
    const auto mix = [&seed](size_t v) { seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    // To 1/64 point: buttons dragged together keep their distances up to rounding.
    const auto optional = [&](const std::optional<double>& v, double from) {
        mix(v.has_value());
        if (v) mix(std::hash<long long>{}(std::llround((*v - from) * 64)));
    };
    const auto button = [&](const auto& b, const std::string& label) {
        if (ids.contains(b.id) != inIds) return;
        mix(std::hash<std::string>{}(b.id));
        optional(b.x, origin.x);
        optional(b.y, origin.y);
        optional(b.width, 0);
        optional(b.height, 0);
        mix(std::hash<std::string>{}(label));
        mix(std::hash<std::string>{}(b.color));
        // The newline stands in for a missing hotkey, so it is hashed as something other than an
        // empty one.
        mix(std::hash<std::string>{}(b.hotkey.value_or("\n")));
        hashOptionalList(seed, b.activationLinks);
        hashOptionalList(seed, b.deactivationLinks);
        hashOptionalList(seed, b.mutualExclusiveWith);
    };
    for (const auto& b : state_.currentBlueprint.moments) button(b, b.name);
    for (const auto& b : state_.currentBlueprint.layers) button(b, b.layerType);
    return seed;
}

// Without a dragged id the result is empty, even if start positions are still stored. kGroupDragId
// is a marker held in draggedMomentId and not a button's id, so it is left out; the group's
// members come from the start positions.
std::set<std::string> BlueprintEditorViewModel::movingButtonIds() const {
    std::set<std::string> ids;
    if (!state_.draggedMomentId && !state_.draggedLayerId) return ids;
    for (const auto& [id, start] : state_.dragStartPositions) ids.insert(id);
    if (state_.draggedMomentId && *state_.draggedMomentId != kGroupDragId) ids.insert(*state_.draggedMomentId);
    if (state_.draggedLayerId) ids.insert(*state_.draggedLayerId);
    return ids;
}

} // namespace vantorel
