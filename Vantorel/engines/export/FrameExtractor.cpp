/*
 * Serves single video frames from a shared memory cache and decodes the ones it lacks.
 * extractFrame asks FrameCacheManager first; on a miss it queues a task on the Worker, whose
 * grabber decodes the frame, and the result is posted to the main thread, stored and handed to the
 * callback. The cache has no lock, so its calls must stay on the main thread, while the grabber is
 * touched only on the queue.
 */
#include "engines/export/FrameExtractor.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <sys/stat.h>

#include "log/DiagnosticLog.h"
#include "movie/FrameGrabber.h"
#include "services/SettingsManager.h"
#include "support/SerialQueue.h"

namespace vantorel {

namespace {

// Just under the int64_t maximum of about 9.22e18, because casting a double outside that range is
// undefined.
constexpr double kFrameKeyLimitMs = 9e18;
constexpr double kFrameBudgetShare = 0.8;

// Expects tightly packed pixels, width × 4 bytes a row; going through scanLine leaves the target's
// row layout to QImage.
QImage qImageOf(const RgbaImage& rgba) {
    QImage image(rgba.width, rgba.height, QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height; ++y)
        std::memcpy(image.scanLine(y), rgba.pixels.data() + size_t(y) * rgba.width * 4, size_t(rgba.width) * 4);
    return image;
}

} // namespace

// Times within the same millisecond share one frame: 2.0004 s and 2.0007 s both become 2000.
FrameCacheKey FrameCacheKey::of(std::string videoId, double seconds) {
    int64_t ms = 0;
    if (std::isfinite(seconds)) ms = static_cast<int64_t>(std::clamp(std::trunc(seconds * 1000.0), -kFrameKeyLimitMs, kFrameKeyLimitMs));
    return {std::move(videoId), ms};
}

size_t FrameCacheKeyHash::operator()(const FrameCacheKey& key) const {
    return std::hash<std::string>{}(key.videoId) ^ (std::hash<int64_t>{}(key.timeMs) * 0x9E3779B97F4A7C15ull);
}

FrameCacheManager& FrameCacheManager::shared() {
    static auto* cache = [] {
        // Never deleted, so the pointer captured by the clearer below cannot dangle.
        auto* made = new FrameCacheManager(); // kept for the life of the process
        // The settings window's Clear Cache empties it from now on.
        SettingsManager::setFrameCacheClearer([made] { made->clearAll(); });
        return made;
    }();
    return *cache;
}

// A setting of 100 gives 104,857,600 bytes, of which 83,886,080 are for frames. Since store asks
// on every pass, a lowered setting takes effect at the next new frame.
int64_t FrameCacheManager::budgetBytes() {
    const auto megabytes = static_cast<int64_t>(SettingsManager::shared().cacheSize() * 1024 * 1024);
    return static_cast<int64_t>(static_cast<double>(megabytes) * kFrameBudgetShare);
}

void FrameCacheManager::store(const QImage& image, const std::string& videoId, double seconds) {
    const FrameCacheKey key = FrameCacheKey::of(videoId, seconds);
    if (frameCache_.contains(key)) {
        touch(key);
        return;
    }
    const int64_t size = estimatedSize(image);
    // A 1920 × 1080 frame counts as 8,294,400 bytes, so a budget of 83,886,080 holds ten and the
    // eleventh drops the oldest. The empty check ends the loop when one frame alone exceeds the
    // budget.
    while (currentFrameCacheSize_ + size > budgetBytes() && !accessOrder_.empty()) {
        const auto oldest = frameCache_.find(accessOrder_.front());
        if (oldest != frameCache_.end()) {
            currentFrameCacheSize_ -= oldest->second.estimatedSize;
            frameCache_.erase(oldest);
            ++evictionCount_;
        }
        accessOrder_.pop_front();
    }
    // The key goes into the list first so that std::prev(end()) is this entry's own node.
    accessOrder_.push_back(key);
    frameCache_.emplace(key, Entry{image, size, std::prev(accessOrder_.end())});
    currentFrameCacheSize_ += size;
    emit countsChanged(); // the size shown in the settings follows every store
}

std::optional<QImage> FrameCacheManager::frame(const std::string& videoId, double seconds) {
    const FrameCacheKey key = FrameCacheKey::of(videoId, seconds);
    const auto found = frameCache_.find(key);
    if (found == frameCache_.end()) {
        ++missCount_;
        emit countsChanged();
        return std::nullopt;
    }
    touch(key);
    ++hitCount_;
    emit countsChanged();
    return found->second.image;
}

void FrameCacheManager::touch(const FrameCacheKey& key) {
    const auto found = frameCache_.find(key);
    if (found == frameCache_.end()) return;
    // Splicing moves the node without invalidating iterators, so the stored recency stays valid.
    accessOrder_.splice(accessOrder_.end(), accessOrder_, found->second.recency);
}

void FrameCacheManager::clearAll() {
    frameCache_.clear();
    thumbnailCache_.clear();
    accessOrder_.clear();
    currentFrameCacheSize_ = 0;
    currentThumbnailCacheSize_ = 0;
    hitCount_ = missCount_ = evictionCount_ = 0;
    emit countsChanged();
}

// The extractor's decoding thread and its open file; lives on while a frame is being decoded.
struct FrameExtractor::Worker {
    SerialQueue queue{"com.vantorel.frame-extractor"};
    std::unique_ptr<FrameGrabber> grabber; // on the queue only
    std::atomic<bool> cancelled = false;
};

// file_ is declared before videoId_, so fileIdentity sees the path already moved in. The identity
// is taken once; a file rewritten later keeps this id until a new extractor is made.
FrameExtractor::FrameExtractor(std::filesystem::path file, std::optional<std::string> videoId)
    : file_(std::move(file)), videoId_(videoId ? std::move(*videoId) : fileIdentity(file_)),
      worker_(std::make_shared<Worker>()) {}

FrameExtractor::~FrameExtractor() {
    // Set before the last task is queued, so waiting requests return at once without decoding or
    // calling back.
    worker_->cancelled = true;
    // The last task still queued holds the worker; its thread is joined from whichever side lets
    // go last, never from within itself.
    auto worker = std::move(worker_);
    worker->queue.async([keep = worker]() mutable {
        // Let go on the main thread; once the application is gone (at exit) on a thread of its own,
        // since the worker's thread cannot join itself.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QMetaObject::invokeMethod(app, [last = keep] {}, Qt::QueuedConnection)) keep.reset();
        else std::thread([last = std::move(keep)] {}).detach();
    });
}

std::string FrameExtractor::fileIdentity(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return file.string();
    // A change time of 12 s and 5 ns is written as 12000000005.
    return fmt::format("{}|{}|{}", file.string(), static_cast<long long>(info.st_size),
                       static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000ll + info.st_mtim.tv_nsec);
}

void FrameExtractor::extractFrame(double seconds, QObject* receiver, std::function<void(std::optional<QImage>)> done) {
    // On a hit the callback runs before extractFrame returns, so callers must have their state
    // ready beforehand.
    if (auto cached = FrameCacheManager::shared().frame(videoId_, seconds)) {
        done(std::move(cached));
        return;
    }
    QPointer<QObject> target(receiver);
    // The task holds the worker and copies of the path and id instead of this, because the
    // extractor may be destroyed while it runs.
    worker_->queue.async([worker = worker_, file = file_, id = videoId_, seconds, target, done = std::move(done)] {
        if (worker->cancelled) return;
        std::optional<QImage> image;
        std::optional<std::string> failure;
        bool pastEnd = false;
        // Opened by the first request and reused by later ones; after a failed open the grabber
        // stays null and the next request tries again.
        if (!worker->grabber) {
            auto opened = FrameGrabber::open(file);
            if (opened) worker->grabber = std::move(*opened);
            else failure = opened.error().message;
        }
        if (worker->grabber) {
            const double duration = worker->grabber->durationSeconds();
            // An unknown or zero duration switches the check off. With 90 s, a request for 90.0 is
            // still decoded and 90.5 yields none, without a log entry.
            pastEnd = std::isfinite(duration) && duration > 0 && seconds > duration;
            if (!pastEnd) {
                auto grabbed = worker->grabber->frameAt(seconds);
                if (grabbed) image = qImageOf(*grabbed);
                else failure = grabbed.error().message;
            }
        }
        if (failure)
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                               fmt::format("Frame extraction failed at {}s: {}", seconds, *failure));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, id, seconds, image = std::move(image), done] {
                // Checked on the main thread just before use, since the receiver may have gone
                // during decoding; the frame is then not cached either.
                if (!target) return;
                // Stored before the callback, so asking for the same time again inside it finds
                // the frame.
                if (image) FrameCacheManager::shared().store(*image, id, seconds);
                done(image);
            },
            Qt::QueuedConnection);
    });
}

} // namespace vantorel
