/*
 * Grows, separates, outlines and softens pixel masks stored row by row, with pixel (x, y) at y *
 * width + x, so a mask must hold width * height bytes. The functions share no state and can be
 * chained: traceBoundary gives an outline without repeating its start at the end, the form
 * resample expects. Dilation, component search and tracing take any non-zero byte as set, whereas
 * smooth works on grey levels and countSetPixels needs at least 128.
 */
#include "vision/MaskOutline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantorel::MaskOutline {

// Grows by a square in two passes, along rows and then along columns. The second reads the first's
// output, which fills the corners: radius 2 turns one pixel into a 5 by 5 block, cut off at the
// frame's edges.
ByteMask dilate(const ByteMask& mask, int width, int height, int radius) {
    if (radius <= 0) return mask;
    ByteMask rows(mask.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[size_t(y) * width + x])
                for (int i = std::max(0, x - radius); i <= std::min(width - 1, x + radius); ++i) rows[size_t(y) * width + i] = 1;
    ByteMask result(mask.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[size_t(y) * width + x])
                for (int j = std::max(0, y - radius); j <= std::min(height - 1, y + radius); ++j) result[size_t(j) * width + x] = 1;
    return result;
}

// Pixels touching at a side or a corner belong together. On equal sizes the component met first in
// row order wins, because only a larger count replaces it.
std::optional<ByteMask> largestComponent(const ByteMask& mask, int width, int height) {
    std::vector<int> labels(mask.size(), 0);
    std::vector<size_t> stack;
    int next = 0, best = 0;
    size_t bestCount = 0;
    for (size_t start = 0; start < mask.size(); ++start) {
        if (!mask[start] || labels[start]) continue;
        const int label = ++next;
        size_t count = 0;
        labels[start] = label;
        stack.push_back(start);
        // Flooded with an explicit stack: a large player must not run out of call stack.
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            ++count;
            const int x = int(at % width), y = int(at / width);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < width && ny < height) {
                        const size_t n = size_t(ny) * width + nx;
                        if (mask[n] && !labels[n]) {
                            // Labelled when pushed, not when popped, so no pixel is stacked or
                            // counted twice.
                            labels[n] = label;
                            stack.push_back(n);
                        }
                    }
                }
        }
        if (count > bestCount) bestCount = count, best = label;
    }
    // Label 0 marks unset pixels; going on with best at 0 would set the whole result.
    if (!best) return std::nullopt;
    ByteMask result(mask.size(), 0);
    for (size_t i = 0; i < mask.size(); ++i) result[i] = labels[i] == best ? 1 : 0;
    return result;
}

// Walks around the first component met in row order, from its topmost row's leftmost pixel. c is
// the current pixel and b an unset neighbour of it; the search turns clockwise from b, so the walk
// hugs the outside. A single pixel gives one point, and a line one pixel thick has its inner
// pixels listed twice, once each way.
std::vector<GeoPoint> traceBoundary(const ByteMask& mask, int width, int height) {
    const auto set = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && mask[size_t(y) * width + x]; };
    // Neighbours in clockwise order with y pointing down; neighbouring entries must touch, so that
    // the last unset pixel before a hit also borders the hit.
    static constexpr std::array<std::array<int, 2>, 8> kDirections{
        {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}}};
    std::optional<std::array<int, 2>> start;
    for (int y = 0; y < height && !start; ++y)
        for (int x = 0; x < width && !start; ++x)
            if (set(x, y)) start = std::array{x, y};
    if (!start) return {};
    std::vector<GeoPoint> result{{double((*start)[0]), double((*start)[1])}};
    // Row order makes the pixel to the left of the start unset or outside the frame, so it can
    // serve as the first b.
    std::array<int, 2> c = *start, b{(*start)[0] - 1, (*start)[1]};
    std::optional<std::array<int, 2>> firstFound;
    bool returned = false;
    // A bound that ends the loop in any case; 4LL makes the product 64 bits wide.
    const long long limit = 4LL * width * height;
    for (long long step = 0; step < limit; ++step) {
        int k = -1;
        for (int d = 0; d < 8; ++d)
            if (c[0] + kDirections[d][0] == b[0] && c[1] + kDirections[d][1] == b[1]) k = d;
        if (k < 0) break;
        std::optional<std::array<int, 2>> found;
        std::array<int, 2> before = b;
        for (int i = 1; i <= 8; ++i) {
            const auto& dir = kDirections[(k + i) % 8];
            const std::array<int, 2> n{c[0] + dir[0], c[1] + dir[1]};
            if (set(n[0], n[1])) {
                found = n;
                break;
            }
            before = n;
        }
        if (!found) break;
        b = before;
        // Merely reaching the start is not enough: a shape pinched there passes through it more
        // than once, and stopping early would lose the other branch.
        if (returned && *found == *firstFound) break; // back at the start and heading the same way
        returned = false;
        if (*found == *start) {
            c = *start;
            returned = true;
            continue;
        }
        if (!firstFound) firstFound = found;
        result.push_back({double((*found)[0]), double((*found)[1])});
        c = *found;
    }
    return result;
}

// Spaces the points evenly along the closed outline. A length of 100 at spacing 8 gives 13 points,
// or 16 if that is the minimum.
std::vector<GeoPoint> resample(const std::vector<GeoPoint>& points, int minimum, int maximum, double spacing) {
    if (points.size() < 3) return points;
    std::vector<GeoPoint> closed = points;
    closed.push_back(points.front());
    const double length = PathGeometry::arcLength(closed);
    int n = int(std::lround(length / spacing));
    // The maximum is applied last, so it wins over a larger minimum.
    n = std::min(std::max(n, minimum), maximum);
    const auto even = PathGeometry::resampleUniform(closed, n + 1);
    if (!even || even->empty()) return {points.front()};
    std::vector<GeoPoint> result = *even;
    // One point more than needed was asked for, because the closed path ends where it began.
    result.pop_back();
    return result;
}

// Takes the lowest level in each 3 by 3 block, which removes lone bright pixels and pulls edges
// in, then blurs along rows and columns. Reads past the frame repeat the border pixel, so a shape
// touching the edge is not worn away from that side.
ByteMask smooth(const ByteMask& grey, int width, int height) {
    if (width <= 0 || height <= 0) return grey;
    const auto at = [&](const ByteMask& m, int x, int y) {
        return m[size_t(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    };
    ByteMask eroded(grey.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t low = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) low = std::min(low, at(grey, x + dx, y + dy));
            eroded[size_t(y) * width + x] = low;
        }
    // Sigma 0.7 reaches two pixels each way.
    std::array<double, 5> kernel{};
    double sum = 0;
    for (int i = -2; i <= 2; ++i) sum += kernel[i + 2] = std::exp(-(i * i) / (2 * 0.7 * 0.7));
    // Weights summing to 1 (about 0.01, 0.21, 0.57, 0.21, 0.01) keep an even area at its level.
    for (double& k : kernel) k /= sum;
    // Kept as doubles so that rounding happens once, after the second pass.
    std::vector<double> rows(grey.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = 0;
            for (int i = -2; i <= 2; ++i) v += kernel[i + 2] * at(eroded, x + i, y);
            rows[size_t(y) * width + x] = v;
        }
    ByteMask result(grey.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = 0;
            for (int i = -2; i <= 2; ++i) v += kernel[i + 2] * rows[size_t(std::clamp(y + i, 0, height - 1)) * width + x];
            result[size_t(y) * width + x] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
        }
    return result;
}

// Meant for levels from 0 to 255: the value 1 that dilate and largestComponent write for a set
// pixel is not counted.
int countSetPixels(const ByteMask& mask) {
    return int(std::count_if(mask.begin(), mask.end(), [](uint8_t v) { return v >= 128; }));
}

} // namespace vantorel::MaskOutline
