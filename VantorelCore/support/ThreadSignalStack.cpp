#include "support/ThreadSignalStack.h"

namespace vantorel {

ThreadSignalStack::ThreadSignalStack() {
    if (::sigaltstack(nullptr, &previous_) != 0) return;
    const bool hasOne = (previous_.ss_flags & SS_DISABLE) == 0;
    if (hasOne && previous_.ss_size >= kBytes) return; // the main thread's, or one as large
    memory_ = new char[kBytes];
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = kBytes;
    if (::sigaltstack(&stack, nullptr) != 0) {
        delete[] memory_;
        memory_ = nullptr;
    }
}

ThreadSignalStack::~ThreadSignalStack() {
    if (memory_ == nullptr) return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory_) {
        if ((current.ss_flags & SS_ONSTACK) != 0) return; // a handler runs on it: it stays
        ::sigaltstack(&previous_, nullptr); // a smaller one made by someone else (a sanitizer) comes back
    }
    delete[] memory_;
}

void ThreadSignalStack::ensureForCurrentThread() {
    thread_local ThreadSignalStack stack;
    (void)stack;
}

} // namespace vantorel
