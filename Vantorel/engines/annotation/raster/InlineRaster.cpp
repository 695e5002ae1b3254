#include "engines/annotation/raster/InlineRaster.h"

#include <exception>

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace vantorel {

void paintInline(const std::function<void()>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread())) return paint();
    QSemaphore done;
    std::exception_ptr failure;
    // A reserved thread starts at once, even while the pool's threads all run long work.
    pool->reserveThread();
    pool->startOnReservedThread([&] {
        try {
            paint();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    done.acquire();
    if (failure) std::rethrow_exception(failure);
}

} // namespace vantorel
