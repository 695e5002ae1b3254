/*
 * Finds people with OpenCV's HOG detector and turns their boxes into a map of numbered pixels. A
 * picture is converted to BGR, detect() returns the strongest boxes in a fixed order, and
 * labelled() cuts each person out of the background with GrabCut. That order matters twice: it
 * gives the people their numbers and decides who owns a pixel where boxes overlap. Callers with
 * boxes of their own enter at labelled(), and softMask() later turns chosen numbers into a blurred
 * mask. OpenCV's exceptions are caught at the public functions and become empty answers.
 */
#include "platform/vision/PersonSegmenter.h"

#include <algorithm>
#include <tuple>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "platform/vision/MatBufferReuse.h"

namespace vantorel {

namespace {

constexpr int kMostPeople = 8;
constexpr int kMostPeopleInFrame = 6 * kMostPeople; // a whole frame is searched where six tiles were
constexpr int kGrabCutRounds = 3;
constexpr double kSoftEdgeSigma = 1.0;

// Every pixel of a 32-bit image opaque: its bytes are then blue, green, red and 255 in memory.
bool opaqueBgra(const QImage& image) {
    // A QRgb holds alpha in its highest byte, so only a little-endian machine stores it as blue,
    // green, red, alpha.
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) return false;
    if (image.format() == QImage::Format_RGB32) return true;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    // ANDing all pixels keeps the alpha at 255 only if every pixel has 255: a single pixel at 254
    // leaves 254, and the picture counts as not opaque.
    QRgb all = 0xffffffff;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) all &= row[x];
    }
    return qAlpha(all) == 255;
}

// The picture in OpenCV's channel order. An opaque 32-bit picture drops its alpha in one step
// (a working image is one, as large as four frames); others are converted by Qt.
cv::Mat bgrOf(const QImage& image) {
    cv::Mat bgr;
    if (opaqueBgra(image)) {
        // The view borrows the image's memory and is only read, which is why the const_cast is
        // harmless. The conversion writes to a matrix of its own, so the result does not depend on
        // the image's lifetime.
        const cv::Mat view(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                           size_t(image.bytesPerLine()));
        cv::cvtColor(view, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Qt pads rows to a multiple of 4 bytes, so the row length must be passed: 5 pixels take 15
    // bytes but a row takes 16.
    cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), size_t(rgb.bytesPerLine()));
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

std::optional<PersonInstanceMap> labelled(const cv::Mat& bgr, const std::vector<cv::Rect>& found,
                                          const std::vector<QPoint>& focus) {
    const cv::Rect frame(0, 0, bgr.cols, bgr.rows);
    std::vector<cv::Rect> boxes; // a box's number is its place here, from 1
    // Boxes are clipped to the picture before they are measured: one at x = -10 with width 12
    // keeps 2 columns and is dropped. Later boxes then move up a number.
    for (const cv::Rect& r : found)
        if (const cv::Rect box = r & frame; box.width >= 4 && box.height >= 4) boxes.push_back(box);
    if (boxes.empty()) return std::nullopt;
    // Without a focus every box is refined; with one, each starts out unrefined and has to be
    // picked below.
    std::vector<bool> refined(boxes.size(), focus.empty());
    if (!focus.empty()) {
        for (size_t i = 0; i < boxes.size(); ++i)
            for (const QPoint& p : focus)
                if (boxes[i].contains(cv::Point(p.x(), p.y()))) refined[i] = true;
        // A person's pixels are those no earlier box took, so earlier boxes over them count too.
        const std::vector<bool> owners = refined;
        // Reading from the copy limits this to direct overlaps. If the focus is in C, C overlaps
        // B, and B overlaps A but C does not, then B is refined and A is not, since A can own no
        // pixel of C.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = 0; owners[i] && j < i; ++j)
                if ((boxes[j] & boxes[i]).area() > 0) refined[j] = true;
    }
    PersonInstanceMap map{bgr.cols, bgr.rows, std::vector<uint8_t>(size_t(bgr.cols) * bgr.rows, 0)};
    for (size_t i = 0; i < boxes.size(); ++i) {
        // A skipped box still uses up its number, so the people in a focused map have the same
        // numbers as in a full one.
        if (!refined[i]) continue;
        const cv::Rect& box = boxes[i];
        cv::Mat mask(bgr.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
        cv::Mat background, foreground;
        // GrabCut treats everything outside the box as certain background and learns its colours
        // there, then decides which pixels inside belong to the person.
        cv::grabCut(bgr, mask, box, background, foreground, kGrabCutRounds, cv::GC_INIT_WITH_RECT);
        for (int y = box.y; y < box.y + box.height; ++y) {
            const uchar* row = mask.ptr<uchar>(y);
            uint8_t* labels = map.labels.data() + size_t(y) * map.width;
            // Only unlabelled pixels are taken, so where two people overlap the earlier, stronger
            // box keeps the pixel.
            for (int x = box.x; x < box.x + box.width; ++x)
                if ((row[x] == cv::GC_FGD || row[x] == cv::GC_PR_FGD) && !labels[x]) labels[x] = uint8_t(i + 1);
        }
    }
    return map;
}

class OpenCvPersonSegmenter final : public PersonSegmenter {
public:
    OpenCvPersonSegmenter() { MatBufferReuse::install(); }

    std::vector<QRectF> people(const QImage& image) const override {
        std::vector<QRectF> result;
        if (image.isNull()) return result;
        try {
            // These boxes are passed on as detected, not clipped to the picture as labelled()
            // does. If detection throws, the list is still empty.
            for (const cv::Rect& r : detect(bgrOf(image), kMostPeopleInFrame)) result.emplace_back(r.x, r.y, r.width, r.height);
        } catch (const cv::Exception&) {
        }
        return result;
    }

    std::optional<PersonInstanceMap> instances(const QImage& image) const override { return around(image, {}); }

    std::optional<PersonInstanceMap> instancesAround(const QImage& image, QPointF point) const override {
        // The fraction is cut off to get the pixel containing the point: (10.7, 3.2) becomes (10,
        // 3).
        const QPoint m(int(point.x()), int(point.y()));
        std::vector<QPoint> focus;
        // Neighbours beyond the picture's edge do no harm, because no clipped box contains them.
        for (const QPoint& step : kSeedSteps) focus.push_back(m + step);
        return around(image, focus);
    }

    std::optional<std::vector<uint8_t>> softMask(const QImage& image, const PersonInstanceMap& map,
                                                 const std::set<int>& people) const override {
        if (image.isNull() || map.width <= 0 || map.height <= 0) return std::nullopt;
        try {
            cv::Mat chosen(map.height, map.width, CV_8UC1);
            for (int y = 0; y < map.height; ++y)
                for (int x = 0; x < map.width; ++x)
                    chosen.at<uchar>(y, x) = people.contains(map.labels[size_t(y) * map.width + x]) ? 255 : 0;
            cv::Mat sized;
            // The mask is scaled before it is blurred, so the soft edge has the same width in
            // image pixels whatever the map's size.
            cv::resize(chosen, sized, cv::Size(image.width(), image.height()), 0, 0, cv::INTER_LINEAR);
            cv::GaussianBlur(sized, sized, cv::Size(0, 0), kSoftEdgeSigma);
            // Both steps write to a matrix allocated here, whose rows follow one another without
            // padding, so this range is exactly width × height bytes.
            return std::vector<uint8_t>(sized.datastart, sized.dataend);
        } catch (const cv::Exception&) {
            return std::nullopt;
        }
    }

private:
    std::optional<PersonInstanceMap> around(const QImage& image, const std::vector<QPoint>& focus) const {
        if (image.isNull()) return std::nullopt;
        try {
            const cv::Mat bgr = bgrOf(image);
            return labelled(bgr, detect(bgr, kMostPeople), focus);
        } catch (const cv::Exception&) {
            return std::nullopt;
        }
    }

    static std::vector<cv::Rect> detect(const cv::Mat& bgr, int most) {
        // The detector's window is 64 × 128: smaller pictures hold no findable person.
        if (bgr.cols < 64 || bgr.rows < 128) return {};
        // Declared before the detector, so it closes after the detector is gone; buffers released
        // during the search can be reused at its next levels.
        const MatBufferReuse::Scope reuse;
        cv::HOGDescriptor hog;
        hog.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        std::vector<cv::Rect> found;
        std::vector<double> weights;
        // The window moves 8 pixels at a time, over a picture padded by 16 and shrunk by a factor
        // of 1.05 per level. Overlapping hits are then grouped into one box.
        hog.detectMultiScale(bgr, found, weights, 0, cv::Size(8, 8), cv::Size(16, 16), 1.05, 2);
        // Strongest first, a few at most. The levels are searched in parallel and come back in any
        // order, so equally strong people are ordered by place: the same picture always gives the
        // same people in the same order.
        std::vector<size_t> order(found.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Indices are sorted instead of the boxes, so each box stays paired with its weight.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (weights[a] != weights[b]) return weights[a] > weights[b];
            const cv::Rect &p = found[a], &q = found[b];
            return std::tie(p.y, p.x, p.height, p.width) < std::tie(q.y, q.x, q.height, q.width);
        });
        std::vector<cv::Rect> result;
        for (size_t i : order) {
            // The cut comes after sorting, so it is the weakest that are left out.
            if (int(result.size()) == most) break;
            result.push_back(found[i]);
        }
        return result;
    }
};

} // namespace

std::optional<PersonInstanceMap> personMapFromBoxes(const QImage& image, const std::vector<QRect>& boxes,
                                                    const std::vector<QPoint>& focus) {
    if (image.isNull()) return std::nullopt;
    std::vector<cv::Rect> found;
    for (const QRect& r : boxes) found.emplace_back(r.x(), r.y(), r.width(), r.height());
    try {
        // The caller's order is kept as it is, so it settles both the numbers and who owns shared
        // pixels.
        return labelled(bgrOf(image), found, focus);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::shared_ptr<const PersonSegmenter> PersonSegmenter::shared() {
    static const auto instance = std::make_shared<const OpenCvPersonSegmenter>();
    return instance;
}

} // namespace vantorel
