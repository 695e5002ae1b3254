#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QImage>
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
    virtual ~PersonSegmenter() = default;
    virtual std::optional<PersonInstanceMap> instances(const QImage& image) const = 0;
    // Grey 0…255 at the image's size: the chosen people bright, softened at their edges.
    virtual std::optional<std::vector<uint8_t>> softMask(const QImage& image, const PersonInstanceMap& map,
                                                         const std::set<int>& people) const = 0;
    virtual std::vector<QRectF> people(const QImage& image) const = 0;

    // OpenCV's built-in HOG people detector, each box refined by GrabCut. Made once.
    static std::shared_ptr<const PersonSegmenter> shared();
};

} // namespace vantorel
