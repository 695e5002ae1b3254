/*
 * Computes the geometry of the blueprint canvas from the buttons passed in and keeps no state.
 * Buttons store their centre, while hit tests and boxes work on rectangles with a top-left origin,
 * so placedFrame converts between the two and most of the queries build on it. A button without
 * both coordinates is off the canvas and is skipped. The rectangle selection uses selectionFrame
 * instead, which treats missing sizes differently. Resizing works on plain sizes and centres, and
 * the last two functions turn one kind of button into the other.
 */
#include "engines/blueprints/BlueprintCanvasRules.h"

#include <algorithm>
#include <limits>

#include "engines/blueprints/BlueprintLayout.h"
#include "records/BlueprintGrid.h"

namespace vantorel {

namespace {

using Rules = BlueprintCanvasRules;

// A size counts only when both dimensions are present; with one missing, the other is ignored too.
// A 100 × 60 button centred at (200, 100) gets the frame {150, 70, 100, 60}.
template <typename Button>
std::optional<CanvasRect> placedFrame(const Button& b) {
    if (!b.x || !b.y) return std::nullopt;
    const bool sized = b.width && b.height;
    const double w = sized ? *b.width : BlueprintLayout::unsizedWidth(b);
    const double h = sized ? *b.height : Rules::kDefaultHeight;
    return CanvasRect{*b.x - w / 2, *b.y - h / 2, w, h};
}

// The clamp works on the top-left corner, so the centre is moved by the same shift: if the corner
// goes from -15 to 10, a centre at 50 goes to 75.
template <typename Button>
std::optional<CanvasPoint> centreKeptOnCanvas(const Button& b) {
    const auto frame = placedFrame(b);
    if (!frame) return std::nullopt;
    const CanvasPoint corner = BlueprintGrid::clampedOrigin({frame->x, frame->y}, {frame->width, frame->height});
    return CanvasPoint{*b.x + (corner.x - frame->x), *b.y + (corner.y - frame->y)};
}

bool holds(const CanvasRect& r, CanvasPoint p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

CanvasRect grown(const CanvasRect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

bool isZero(const CanvasRect& r) { return r == CanvasRect{}; }

// Reads x and y unchecked, so callers must test both first. Each dimension falls back on its own:
// a button with height 80 and no width keeps 80 here, but gets the default height in placedFrame.
template <typename Button>
CanvasRect selectionFrame(const Button& b) {
    const double w = BlueprintLayout::widthOf(b);
    const double h = b.height.value_or(Rules::kDefaultHeight);
    return {*b.x - w / 2, *b.y - h / 2, w, h};
}

// Rectangles that only touch still meet, so a rectangle drawn up to a button's edge selects it.
bool meets(const CanvasRect& a, const CanvasRect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// The pointer leads into the list itself and holds only while the list is not changed; null when
// no id matches.
template <typename List>
const typename List::value_type* firstWithId(const List& list, const std::string& id) {
    for (const auto& b : list)
        if (b.id == id) return &b;
    return nullptr;
}

} // namespace

std::optional<CanvasRect> BlueprintCanvasRules::frameOf(const MomentButton& button) { return placedFrame(button); }
std::optional<CanvasRect> BlueprintCanvasRules::frameOf(const LayerButton& button) { return placedFrame(button); }

std::optional<CanvasPoint> BlueprintCanvasRules::keptOnCanvas(const MomentButton& button) {
    return centreKeptOnCanvas(button);
}
std::optional<CanvasPoint> BlueprintCanvasRules::keptOnCanvas(const LayerButton& button) {
    return centreKeptOnCanvas(button);
}

CanvasRect BlueprintCanvasRules::groupSelectionBounds(const Blueprint& blueprint,
                                                      const std::set<std::string>& selected) {
    // This counts ids, not placed buttons, so two selected ids with only one of them placed still
    // give a box around that one.
    if (selected.size() < 2) return {};
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The limits start inverted, so the first frame sets all four sides.
    double left = inf, top = inf, right = -inf, bottom = -inf;
    const auto widen = [&](const std::optional<CanvasRect>& f) {
        if (!f) return;
        left = std::min(left, f->x);
        top = std::min(top, f->y);
        right = std::max(right, f->x + f->width);
        bottom = std::max(bottom, f->y + f->height);
    };
    // Each id is looked up in both lists, since the set does not tell moments from layers; an id
    // found in neither adds nothing.
    for (const auto& id : selected) {
        if (const auto* m = firstWithId(blueprint.moments, id)) widen(placedFrame(*m));
        if (const auto* l = firstWithId(blueprint.layers, id)) widen(placedFrame(*l));
    }
    if (left == inf) return {};
    // The size takes the margin twice because the origin has already moved out by one: sides at
    // 100 and 300 give x 90 and width 220.
    return {left - kGroupMargin, top - kGroupMargin, right - left + 2 * kGroupMargin,
            bottom - top + 2 * kGroupMargin};
}

bool BlueprintCanvasRules::hitsButtonOrGroup(const Blueprint& blueprint, const std::set<std::string>& selected,
                                             CanvasPoint p) {
    // Left empty for no selection or several, so the wider margin below applies only to a lone
    // selected button.
    const std::string single = selected.size() == 1 ? *selected.begin() : std::string();
    const auto hit = [&](const auto& b) {
        auto f = placedFrame(b);
        if (!f) return false;
        if (!single.empty() && b.id == single) *f = grown(*f, kSingleHitMargin);
        return holds(*f, p);
    };
    for (const auto& b : blueprint.moments)
        if (hit(b)) return true;
    for (const auto& b : blueprint.layers)
        if (hit(b)) return true;
    // The group box also covers the gaps between the selected buttons, where no single frame holds
    // the point.
    if (selected.size() > 1) {
        const auto group = groupSelectionBounds(blueprint, selected);
        if (!isZero(group) && holds(group, p)) return true;
    }
    return false;
}

std::vector<std::string> BlueprintCanvasRules::idsMeeting(const Blueprint& blueprint, const CanvasRect& rect) {
    std::vector<std::string> ids;
    // The coordinate tests must come first, as selectionFrame dereferences both.
    for (const auto& b : blueprint.moments)
        if (b.x && b.y && meets(selectionFrame(b), rect)) ids.push_back(b.id);
    for (const auto& b : blueprint.layers)
        if (b.x && b.y && meets(selectionFrame(b), rect)) ids.push_back(b.id);
    return ids;
}

// Uses the bare frames: a point 5 outside a lone selected button counts as a hit in
// hitsButtonOrGroup but does not find that button here.
std::optional<BlueprintCanvasRules::Hit> BlueprintCanvasRules::buttonAt(const Blueprint& blueprint, CanvasPoint p) {
    for (auto it = blueprint.layers.rbegin(); it != blueprint.layers.rend(); ++it)
        if (const auto f = placedFrame(*it); f && holds(*f, p)) return Hit{it->id, false};
    for (auto it = blueprint.moments.rbegin(); it != blueprint.moments.rend(); ++it)
        if (const auto f = placedFrame(*it); f && holds(*f, p)) return Hit{it->id, true};
    return std::nullopt;
}

// The corners may come in either order: (300, 200) and (100, 250) give {100, 200, 200, 50}.
CanvasRect BlueprintCanvasRules::spanning(CanvasPoint a, CanvasPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

// Canvas y grows downwards, so dragging a top handle up, a negative translation, times -1 makes
// the button taller.
std::pair<int, int> BlueprintCanvasRules::resizeFactors(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::topLeft: return {-1, -1};
    case ResizeEdge::top: return {0, -1};
    case ResizeEdge::topRight: return {1, -1};
    case ResizeEdge::right: return {1, 0};
    case ResizeEdge::bottomRight: return {1, 1};
    case ResizeEdge::bottom: return {0, 1};
    case ResizeEdge::bottomLeft: return {-1, 1};
    case ResizeEdge::left: return {-1, 0};
    }
    return {0, 0};
}

// Maps the factors -1, 0 and 1 to the start, middle and end of a side: the right handle of a 100 ×
// 40 button sits at (100, 20).
CanvasPoint BlueprintCanvasRules::handleOffset(ResizeEdge edge, CanvasSize size) {
    const auto [fx, fy] = resizeFactors(edge);
    return {size.width * (fx + 1) / 2.0, size.height * (fy + 1) / 2.0};
}

// The centre moves by half the change in size, which holds the opposite side still. Dragging the
// left handle by 30 on a button of width 100 centred at 200 gives width 70 and centre 215, with
// the right side still at 250.
BlueprintCanvasRules::Resized BlueprintCanvasRules::resized(ResizeEdge edge, CanvasSize start, CanvasPoint startCentre,
                                                            CanvasPoint translation, CanvasSize minimum) {
    const auto [fx, fy] = resizeFactors(edge);
    const double w = fx != 0 ? std::max(minimum.width, start.width + fx * translation.x) : start.width;
    const double h = fy != 0 ? std::max(minimum.height, start.height + fy * translation.y) : start.height;
    const auto limit = [](double v, double low, double high) {
        if (v >= high) v = high;
        if (v <= low) v = low;
        return v;
    };
    // Uses the width after the minimum was applied, so the centre stops together with the size.
    // The limit moves the centre but not the size: width 100 at centre 1940 dragged right by 60
    // becomes width 160 at 1950, not 1970, and there the left side shifts from 1890 to 1870.
    const double x = limit(startCentre.x + fx * (w - start.width) / 2, kLowestResizedX, kHighestResizedX);
    const double y = limit(startCentre.y + fy * (h - start.height) / 2, kLowestResizedY, kHighestResizedY);
    return {{w, h}, {x, y}};
}

double BlueprintCanvasRules::clampedZoom(double zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

// The id is carried over, so the result stands for the same button. The position is deliberately
// not copied, so the caller has to place it.
LayerButton BlueprintCanvasRules::asLayer(const MomentButton& m, const std::string& category) {
    LayerButton l;
    l.id = m.id;
    l.layerType = m.name;
    l.category = category;
    l.color = m.color;
    l.hotkey = m.hotkey;
    l.activationLinks = m.activationLinks;
    l.deactivationLinks = m.deactivationLinks;
    l.mutualExclusiveWith = m.mutualExclusiveWith;
    l.width = m.width;
    l.height = m.height;
    return l;
}

// The layer's type text becomes the moment's name, the reverse of asLayer. The duration type is
// set outright because a layer has none to carry over.
MomentButton BlueprintCanvasRules::asMoment(const LayerButton& l, const std::string& category) {
    MomentButton m;
    m.id = l.id;
    m.name = l.layerType;
    m.category = category;
    m.color = l.color;
    m.hotkey = l.hotkey;
    m.durationType = MomentDurationType::eventBased;
    m.activationLinks = l.activationLinks;
    m.deactivationLinks = l.deactivationLinks;
    m.mutualExclusiveWith = l.mutualExclusiveWith;
    m.width = l.width;
    m.height = l.height;
    return m;
}

} // namespace vantorel
