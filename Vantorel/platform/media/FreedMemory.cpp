#include "platform/media/FreedMemory.h"

#include <malloc.h>

#include <atomic>
#include <mutex>

#include "platform/media/MediaPlayer.h"

namespace vantorel {

namespace {

// Four arenas keep the decoding threads from waiting on one another's allocations; a picture
// (a 960×540 frame is 2 MB) is above the mapping threshold, which, once set, no longer rises to
// the largest block freed, as glibc's own rule does until every frame lands in an arena.
constexpr int kAllocatorArenas = 4;
constexpr int kMappedBlockBytes = 1024 * 1024;
// No fast bins: a small block freed beyond the thread's cache is merged with its neighbours at
// once. With them, the millions of blocks of a large game's moments, freed when a reload replaces
// them, waited in the database thread's arena until its next large allocation merged them all in
// one go, a tenth of a second or more that a row click reading through the database waited for.
constexpr int kFastBinBytes = 0;

std::atomic<bool>& releasePending() {
    static std::atomic<bool> pending{false};
    return pending;
}

} // namespace

void FreedMemory::limitAllocatorArenas() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_ARENA_MAX, kAllocatorArenas);
        mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
        mallopt(M_MXFAST, kFastBinBytes);
    });
}

void FreedMemory::releaseSoon() {
    if (releasePending().exchange(true)) return;
    tearDownMpvLater([] {
        releasePending() = false;
        malloc_trim(0);
    });
}

} // namespace vantorel
