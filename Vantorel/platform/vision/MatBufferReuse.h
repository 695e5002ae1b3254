#pragma once

namespace vantorel {

// Keeps OpenCV's large matrix buffers for reuse while a search runs. A people search through an
// image pyramid allocates its gradient and histogram buffers afresh at every level, each tens of
// megabytes at twice a frame's size: freed, they go back to the system, and the next level maps
// and zeroes as many new pages, a tenth of the search spent in the kernel. While a scope is open
// a freed buffer is kept and handed to the next request it fits; the last scope to close frees
// what is kept. Results are unchanged: only where the bytes live differs.
class MatBufferReuse {
public:
    // Routes OpenCV's matrix allocations through the reuse; once, before the first search.
    static void install();

    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

} // namespace vantorel
