#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// A short in-memory trail of recent events for the diagnostic report; never written to disk.
class Breadcrumbs {
public:
    static constexpr size_t kCapacity = 200;

    static Breadcrumbs& shared();

    // "HH:mm:ss message", and from warning up "HH:mm:ss LEVEL message  [location]".
    static std::string entry(const DiagnosticEvent& event, const std::string& time);

    void record(const DiagnosticEvent& event);
    std::vector<std::string> snapshot() const; // oldest first

private:
    mutable std::mutex lock_;
    std::deque<std::string> entries_;
};

} // namespace vantorel
