#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace vantorel {

// A cached frame's name: the video and the millisecond it shows.
struct FrameCacheKey {
    std::string videoId;
    int64_t timeMs = 0;

    // timeMs = seconds × 1000 truncated toward zero, within ±9e18; 0 for a time that is not finite.
    static FrameCacheKey of(std::string videoId, double seconds);
    bool operator==(const FrameCacheKey&) const = default;
};

struct FrameCacheKeyHash {
    size_t operator()(const FrameCacheKey& key) const;
};

// The process's decoded frames, within 80 % of the user's cache budget, least recently used
// dropped first. Main thread only.
class FrameCacheManager final : public QObject {
    Q_OBJECT
public:
    static FrameCacheManager& shared();

    // Keeps a frame; one already cached under the key only becomes the most recent.
    void store(const QImage& image, const std::string& videoId, double seconds);
    // The cached frame, counted as a hit (and made the most recent) or a miss.
    std::optional<QImage> frame(const std::string& videoId, double seconds);
    // Makes a cached key the most recent; a key not cached stays out.
    void touch(const FrameCacheKey& key);
    // Empties both maps and sets the sizes and counters to zero.
    void clearAll();

    // Int(Double(Int(cacheSize × 1024 × 1024)) × 0.8) bytes, with the setting read anew.
    static int64_t budgetBytes();
    static int64_t estimatedSize(const QImage& image) { return int64_t(image.width()) * image.height() * 4; }

    int64_t currentFrameCacheSize() const { return currentFrameCacheSize_; }
    int64_t currentThumbnailCacheSize() const { return currentThumbnailCacheSize_; }
    size_t frameCount() const { return frameCache_.size(); }
    // For tests: how the cache answered.
    int hitCount() const { return hitCount_; }
    int missCount() const { return missCount_; }
    int evictionCount() const { return evictionCount_; }

signals:
    // The counters or the cached size changed.
    void countsChanged();

private:
    struct Entry {
        QImage image;
        int64_t estimatedSize = 0;
        std::list<FrameCacheKey>::iterator recency;
    };

    std::unordered_map<FrameCacheKey, Entry, FrameCacheKeyHash> frameCache_;
    std::unordered_map<FrameCacheKey, Entry, FrameCacheKeyHash> thumbnailCache_;
    std::list<FrameCacheKey> accessOrder_; // least recently used first
    int64_t currentFrameCacheSize_ = 0;
    int64_t currentThumbnailCacheSize_ = 0;
    int hitCount_ = 0;
    int missCount_ = 0;
    int evictionCount_ = 0;
};

// Exact, upright, full-size frames of one video file, looked for in the frame cache before they
// are decoded on a worker thread of the extractor's own. Made and used on the main thread.
class FrameExtractor {
public:
    // Without an id the cache names the file by its path, size and change time, so a new file
    // written at the same path gets frames of its own.
    explicit FrameExtractor(std::filesystem::path file, std::optional<std::string> videoId = std::nullopt);
    // Frames still being decoded are dropped.
    ~FrameExtractor();

    const std::string& videoId() const { return videoId_; }

    // Calls `done` on the main thread with the frame shown at `seconds`: at once from the cache,
    // else once decoded. None for a time past the video's end (nothing decoded or cached) and when
    // decoding fails (logged). Nothing is called once `receiver` is gone.
    void extractFrame(double seconds, QObject* receiver, std::function<void(std::optional<QImage>)> done);

    // "path|size|change time in ns"; the path alone when the file cannot be read.
    static std::string fileIdentity(const std::filesystem::path& file);

private:
    struct Worker;
    std::filesystem::path file_;
    std::string videoId_;
    std::shared_ptr<Worker> worker_;
};

} // namespace vantorel
