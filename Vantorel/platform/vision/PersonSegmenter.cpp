#include "platform/vision/PersonSegmenter.h"

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace vantorel {

namespace {

constexpr int kMostPeople = 8;
constexpr int kGrabCutRounds = 3;
constexpr double kSoftEdgeSigma = 1.0;

cv::Mat bgrOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

class OpenCvPersonSegmenter final : public PersonSegmenter {
public:
    std::vector<QRectF> people(const QImage& image) const override {
        std::vector<QRectF> result;
        if (image.isNull()) return result;
        try {
            for (const cv::Rect& r : detect(bgrOf(image))) result.emplace_back(r.x, r.y, r.width, r.height);
        } catch (const cv::Exception&) {
        }
        return result;
    }

    std::optional<PersonInstanceMap> instances(const QImage& image) const override {
        if (image.isNull()) return std::nullopt;
        try {
            const cv::Mat bgr = bgrOf(image);
            std::vector<cv::Rect> boxes = detect(bgr);
            if (boxes.empty()) return std::nullopt;
            PersonInstanceMap map{bgr.cols, bgr.rows, std::vector<uint8_t>(size_t(bgr.cols) * bgr.rows, 0)};
            const cv::Rect frame(0, 0, bgr.cols, bgr.rows);
            int label = 0;
            for (const cv::Rect& found : boxes) {
                const cv::Rect box = found & frame;
                if (box.width < 4 || box.height < 4) continue;
                ++label;
                cv::Mat mask(bgr.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
                cv::Mat background, foreground;
                cv::grabCut(bgr, mask, box, background, foreground, kGrabCutRounds, cv::GC_INIT_WITH_RECT);
                for (int y = box.y; y < box.y + box.height; ++y) {
                    const uchar* row = mask.ptr<uchar>(y);
                    for (int x = box.x; x < box.x + box.width; ++x)
                        if ((row[x] == cv::GC_FGD || row[x] == cv::GC_PR_FGD) && !map.labels[size_t(y) * map.width + x])
                            map.labels[size_t(y) * map.width + x] = uint8_t(label);
                }
            }
            if (!label) return std::nullopt;
            return map;
        } catch (const cv::Exception&) {
            return std::nullopt;
        }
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
            cv::resize(chosen, sized, cv::Size(image.width(), image.height()), 0, 0, cv::INTER_LINEAR);
            cv::GaussianBlur(sized, sized, cv::Size(0, 0), kSoftEdgeSigma);
            return std::vector<uint8_t>(sized.datastart, sized.dataend);
        } catch (const cv::Exception&) {
            return std::nullopt;
        }
    }

private:
    std::vector<cv::Rect> detect(const cv::Mat& bgr) const {
        // The detector's window is 64 × 128: smaller pictures hold no findable person.
        if (bgr.cols < 64 || bgr.rows < 128) return {};
        cv::HOGDescriptor hog;
        hog.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        std::vector<cv::Rect> found;
        std::vector<double> weights;
        hog.detectMultiScale(bgr, found, weights, 0, cv::Size(8, 8), cv::Size(16, 16), 1.05, 2);
        // Strongest first, a few at most.
        std::vector<size_t> order(found.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return weights[a] > weights[b]; });
        std::vector<cv::Rect> result;
        for (size_t i : order) {
            if (int(result.size()) == kMostPeople) break;
            result.push_back(found[i]);
        }
        return result;
    }
};

} // namespace

std::shared_ptr<const PersonSegmenter> PersonSegmenter::shared() {
    static const auto instance = std::make_shared<const OpenCvPersonSegmenter>();
    return instance;
}

} // namespace vantorel
