#include "engines/blueprints/BlueprintLayout.h"

#include <algorithm>

namespace vantorel {

namespace {

template <typename Button>
bool placed(const Button& b) {
    return b.x && b.y;
}

template <typename Button>
CanvasRect frameOf(const Button& b) {
    const double w = b.width.value_or(BlueprintLayout::kDefaultWidth);
    const double h = b.height.value_or(BlueprintLayout::kDefaultHeight);
    return {*b.x - w / 2, *b.y - h / 2, w, h};
}

std::vector<CanvasRect> framesWithout(const Blueprint& blueprint, const std::string* skipMoment,
                                      const std::string* skipLayer) {
    std::vector<CanvasRect> frames;
    for (const auto& b : blueprint.moments)
        if (placed(b) && !(skipMoment && b.id == *skipMoment)) frames.push_back(frameOf(b));
    for (const auto& b : blueprint.layers)
        if (placed(b) && !(skipLayer && b.id == *skipLayer)) frames.push_back(frameOf(b));
    return frames;
}

CanvasPoint freeSlotAmong(const std::vector<CanvasRect>& frames, double top) {
    using L = BlueprintLayout;
    for (double t = top; t + L::kDefaultHeight <= L::kLowestRowBottom; t += L::kRowPitch) {
        for (int i = 0; i < L::kSlotColumns; ++i) {
            const CanvasPoint centre{i * L::kColumnPitch + L::kGridLeft + L::kDefaultWidth / 2, t + L::kDefaultHeight / 2};
            const CanvasRect cell{centre.x - L::kDefaultWidth / 2, centre.y - L::kDefaultHeight / 2, L::kDefaultWidth,
                                  L::kDefaultHeight};
            if (std::none_of(frames.begin(), frames.end(), [&](const CanvasRect& f) { return f.intersects(cell); }))
                return centre;
        }
    }
    return {L::kGridLeft + L::kDefaultWidth / 2, std::min(top, L::kLowestRowBottom - L::kDefaultHeight) + L::kDefaultHeight / 2};
}

double layerStart(const Blueprint& blueprint) {
    bool any = false;
    double bottom = 0;
    for (const auto& b : blueprint.moments) {
        if (!placed(b)) continue;
        const double edge = *b.y + b.height.value_or(BlueprintLayout::kDefaultHeight) / 2;
        bottom = any ? std::max(bottom, edge) : edge;
        any = true;
    }
    return any ? bottom + BlueprintLayout::kLayerRowGap : BlueprintLayout::kGridTop + BlueprintLayout::kLayerRowGap;
}

template <typename Button>
void placeInGrid(Button& b, int index, double top) {
    using L = BlueprintLayout;
    const double w = b.width.value_or(L::kDefaultWidth);
    const double h = b.height.value_or(L::kDefaultHeight);
    b.x = (index % L::kLayoutColumns) * L::kColumnPitch + L::kGridLeft + w / 2;
    b.y = (index / L::kLayoutColumns) * L::kRowPitch + top + h / 2;
}

} // namespace

Blueprint BlueprintLayout::arrangedInGrid(const Blueprint& blueprint, bool placedOnly) {
    Blueprint out = blueprint;
    int j = 0;
    double bottom = kGridTop;
    for (auto& b : out.moments) {
        if (placedOnly && !placed(b)) continue;
        placeInGrid(b, j++, kGridTop);
        bottom = std::max(bottom, *b.y + b.height.value_or(kDefaultHeight) / 2);
    }
    const double start = bottom + kLayerRowGap;
    int k = 0;
    for (auto& b : out.layers) {
        if (placedOnly && !placed(b)) continue;
        placeInGrid(b, k++, start);
    }
    return out;
}

std::vector<CanvasRect> BlueprintLayout::placedButtonFrames(const Blueprint& blueprint) {
    return framesWithout(blueprint, nullptr, nullptr);
}

CanvasPoint BlueprintLayout::freeSlot(const Blueprint& blueprint, double top) {
    return freeSlotAmong(placedButtonFrames(blueprint), top);
}

CanvasPoint BlueprintLayout::freeLayerSlot(const Blueprint& blueprint) {
    return freeSlot(blueprint, layerStart(blueprint));
}

Blueprint BlueprintLayout::resolvingOverlaps(const Blueprint& blueprint, const std::set<std::string>& ids) {
    Blueprint out = blueprint;
    if (ids.empty()) return out;
    for (auto& b : out.moments) {
        if (!ids.contains(b.id) || !placed(b)) continue;
        const auto others = framesWithout(out, &b.id, nullptr);
        const auto frame = frameOf(b);
        if (std::none_of(others.begin(), others.end(), [&](const CanvasRect& f) { return f.intersects(frame); }))
            continue;
        const auto slot = freeSlotAmong(others, kGridTop);
        b.x = slot.x;
        b.y = slot.y;
    }
    for (auto& b : out.layers) {
        if (!ids.contains(b.id) || !placed(b)) continue;
        const auto others = framesWithout(out, nullptr, &b.id);
        const auto frame = frameOf(b);
        if (std::none_of(others.begin(), others.end(), [&](const CanvasRect& f) { return f.intersects(frame); }))
            continue;
        Blueprint without = out;
        std::erase_if(without.layers, [&](const LayerButton& l) { return l.id == b.id; });
        const auto slot = freeLayerSlot(without);
        b.x = slot.x;
        b.y = slot.y;
    }
    return out;
}

bool BlueprintLayout::needsInitialLayout(const Blueprint& blueprint) {
    if (blueprint.moments.empty() && blueprint.layers.empty()) return false;
    return std::none_of(blueprint.moments.begin(), blueprint.moments.end(), placed<MomentButton>) &&
           std::none_of(blueprint.layers.begin(), blueprint.layers.end(), placed<LayerButton>);
}

} // namespace vantorel
