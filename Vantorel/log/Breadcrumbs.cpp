/*
 * Keeps the last formatted event lines in one mutex-guarded deque, which record() fills from any
 * thread and snapshot() copies out under the same lock.
 */
#include "log/Breadcrumbs.h"

#include <ctime>

#include <fmt/format.h>

namespace vantorel {

namespace {

std::string currentTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return fmt::format("{:02}:{:02}:{:02}", parts.tm_hour, parts.tm_min, parts.tm_sec);
}

} // namespace

Breadcrumbs& Breadcrumbs::shared() {
    static auto* breadcrumbs = new Breadcrumbs; // outlives late log calls at process end
    return *breadcrumbs;
}

std::string Breadcrumbs::entry(const DiagnosticEvent& event, const std::string& time) {
    if (event.severity < DiagnosticSeverity::warning) return time + " " + event.message;
    return fmt::format("{} {} {}  [{}]", time, label(event.severity), event.message, event.location());
}

void Breadcrumbs::record(const DiagnosticEvent& event) {
    // Formatted before the lock is taken, so threads wait for each other only during the deque
    // work.
    std::string line = entry(event, currentTimeOfDay());
    std::lock_guard guard(lock_);
    // With 200 lines held, the next one makes 201 and the loop drops the oldest.
    entries_.push_back(std::move(line));
    while (entries_.size() > kCapacity) entries_.pop_front();
}

std::vector<std::string> Breadcrumbs::snapshot() const {
    std::lock_guard guard(lock_);
    return {entries_.begin(), entries_.end()};
}

} // namespace vantorel
