#pragma once

#include <csignal>
#include <cstddef>

namespace vantorel {

// An alternate signal stack for the thread that makes it, for as long as it lives. The crash
// handler runs on it, so a thread that overflows its own stack still leaves a crash note. Every
// thread the application starts makes one first thing. A thread that already has one at least as
// large keeps it; a smaller one (a sanitizer's) is set aside and given back at the end.
class ThreadSignalStack {
public:
    static constexpr size_t kBytes = 256 * 1024;

    ThreadSignalStack();
    ~ThreadSignalStack(); // takes its stack away again before freeing it
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    // For threads the application does not start itself (pools): one stack per thread, made on the
    // first call and gone when the thread ends.
    static void ensureForCurrentThread();

    bool installed() const { return memory_ != nullptr; }

private:
    char* memory_ = nullptr;
    stack_t previous_{};
};

} // namespace vantorel
