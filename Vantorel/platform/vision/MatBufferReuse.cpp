/*
 * Recycles large OpenCV matrix buffers through one pool shared by the whole process. Once
 * installed, the allocator takes each matrix's memory from the pool and gives it back there, while
 * open scopes decide whether a returned buffer is kept or freed. The pool records the true
 * capacity of every large buffer in use, because a reused one can be bigger than the matrix it
 * serves. A mutex guards the pool's tables and counters, as matrices come and go on several
 * threads.
 */
#include "platform/vision/MatBufferReuse.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <unordered_map>

#include <opencv2/core.hpp>

namespace vantorel {

namespace {

constexpr size_t kSmallestKept = size_t(1) << 20;   // smaller buffers come cheaply from the heap
constexpr size_t kMostKept = size_t(512) << 20;     // a search at twice a 1080p frame keeps about 110 MB
constexpr size_t kAutoStep = 0x7fffffff;            // OpenCV's mark of a step it is to work out

class Buffers {
public:
    void* take(size_t size) {
        // give() applies the same limit to the same size, so small buffers bypass the lock and
        // both tables.
        if (size < kSmallestKept) return cv::fastMalloc(size);
        {
            const std::lock_guard lock(mutex_);
            if (scopes_ > 0)
                if (auto it = free_.lower_bound(size); it != free_.end()) { // the smallest that fits
                    void* data = it->second;
                    live_[data] = it->first;
                    kept_ -= it->first;
                    free_.erase(it);
                    return data;
                }
        }
        // Allocated outside the lock, so other threads need not wait for the system to supply the
        // memory.
        void* data = cv::fastMalloc(size);
        const std::lock_guard lock(mutex_);
        live_[data] = size;
        return data;
    }

    void give(void* data, size_t size) {
        if (size >= kSmallestKept) {
            const std::lock_guard lock(mutex_);
            const auto it = live_.find(data);
            if (it != live_.end()) {
                const size_t capacity = it->second;
                live_.erase(it);
                // The limit counts capacities: with 500 MB kept, a returned 20 MB buffer would
                // make 520 MB and is freed instead.
                if (scopes_ > 0 && kept_ + capacity <= kMostKept) {
                    free_.emplace(capacity, data);
                    kept_ += capacity;
                    return;
                }
            }
        }
        cv::fastFree(data);
    }

    void open() {
        const std::lock_guard lock(mutex_);
        ++scopes_;
    }

    void close() {
        std::multimap<size_t, void*> released;
        {
            const std::lock_guard lock(mutex_);
            if (--scopes_ > 0) return;
            // The kept buffers are moved out under the lock and freed after it is released, so
            // other threads wait only for the swap.
            released.swap(free_);
            kept_ = 0;
        }
        for (const auto& [capacity, data] : released) cv::fastFree(data);
    }

private:
    std::mutex mutex_;
    int scopes_ = 0;
    size_t kept_ = 0;
    std::multimap<size_t, void*> free_;        // capacity → buffer, kept for reuse
    std::unordered_map<void*, size_t> live_;   // large buffers handed out → their capacity
};

Buffers& buffers() {
    static Buffers* const instance = new Buffers; // outlives every matrix, OpenCV's own statics too
    return *instance;
}

// OpenCV's standard allocator, its buffers taken from and given back to the kept ones.
class ReusingAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override {
        size_t total = CV_ELEM_SIZE(type);
        // Works from the innermost dimension outwards, as each step is the byte size of everything
        // inside it. For 100 rows of 200 three-byte pixels, step[1] is 3, step[0] is 600 and the
        // total ends at 60000.
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                // Memory supplied by the caller may have padded rows. Its step is then kept and
                // counted in the total, after checking that a row's data fits in it.
                if (data0 && step[i] != kAutoStep) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= size_t(sizes[i]);
        }
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data0 ? static_cast<uchar*>(data0) : static_cast<uchar*>(buffers().take(total));
        u->size = total;
        // The flag makes deallocate() leave the caller's memory alone; without it that memory
        // would enter the pool or be freed.
        if (data0) u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override {
        if (!u) return;
        CV_Assert(u->urefcount == 0 && u->refcount == 0);
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) buffers().give(u->origdata, u->size);
        delete u;
    }
};

} // namespace

void MatBufferReuse::install() {
    // The static's initialiser runs once even when threads arrive together, so repeated calls are
    // harmless.
    static const bool installed = [] {
        static ReusingAllocator* const allocator = new ReusingAllocator;
        cv::Mat::setDefaultAllocator(allocator);
        return true;
    }();
    (void)installed;
}

MatBufferReuse::Scope::Scope() { buffers().open(); }

MatBufferReuse::Scope::~Scope() { buffers().close(); }

} // namespace vantorel
