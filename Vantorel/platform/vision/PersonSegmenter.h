#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRectF>

namespace vantorel {

// People found in a picture: one number per person at each pixel (0 is background), at the
// map's own size.
struct PersonInstanceMap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> labels;
};

// Person segmentation: which pixels belong to which person, a soft mask of chosen people, and
// people as boxes. Failures answer none or empty; nothing is reported. Synchronous and without
// state: call it off the main thread, from several threads at once.
class PersonSegmenter {
public:
    // Where a seed looks for its person: the pixel under it, then above, left, right and below.
    static constexpr QPoint kSeedSteps[] = {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}};

    virtual ~PersonSegmenter() = default;
    virtual std::optional<PersonInstanceMap> instances(const QImage& image) const = 0;
    // The map as `instances` gives it at the pixel under `point` (image pixels), its four direct
    // neighbours and every pixel of the people found there; other people may be left out.
    virtual std::optional<PersonInstanceMap> instancesAround(const QImage& image, QPointF point) const {
        (void)point;
        return instances(image);
    }
    // Grey 0…255 at the image's size: the chosen people bright, softened at their edges.
    virtual std::optional<std::vector<uint8_t>> softMask(const QImage& image, const PersonInstanceMap& map,
                                                         const std::set<int>& people) const = 0;
    virtual std::vector<QRectF> people(const QImage& image) const = 0;

    // OpenCV's built-in HOG people detector, each box refined by GrabCut. Made once.
    static std::shared_ptr<const PersonSegmenter> shared();
};

// Found people's boxes (strongest first) refined by GrabCut into a map, one number per box
// (boxes under 4 × 4 pixels numberless); a pixel belongs to the first box that takes it. With a
// focus, only the boxes that can own the focus's pixels or the people found there are refined
// (each refinement costs as much as the detection). None when no box is usable. Tests and
// benchmarks call it with boxes of their own, past the detector.
std::optional<PersonInstanceMap> personMapFromBoxes(const QImage& image, const std::vector<QRect>& boxes,
                                                    const std::vector<QPoint>& focus = {});

} // namespace vantorel
