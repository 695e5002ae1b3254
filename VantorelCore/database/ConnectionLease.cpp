#include "database/ConnectionLease.h"

#include <mutex>
#include <unordered_map>

#include "database/DatabaseManager.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

struct LeaseCounts {
    std::mutex lock; // held only for reading and updating the table
    std::unordered_map<std::string, int> counts;
};

LeaseCounts& leaseCounts() {
    static auto* counts = new LeaseCounts;
    return *counts;
}

} // namespace

ConnectionLease::ConnectionLease(std::string path) : path_(std::move(path)) { acquire(path_); }

ConnectionLease::~ConnectionLease() { relinquish(path_); }

void ConnectionLease::acquire(const std::string& path) {
    auto& table = leaseCounts();
    std::lock_guard lock(table.lock);
    ++table.counts[path];
}

void ConnectionLease::relinquish(const std::string& path) {
    auto& table = leaseCounts();
    {
        std::lock_guard lock(table.lock);
        const auto found = table.counts.find(path);
        const int remaining = (found == table.counts.end() ? 1 : found->second) - 1;
        if (remaining > 0) {
            found->second = remaining;
            return;
        }
        if (found != table.counts.end()) table.counts.erase(found);
    }
    release(path);
}

// Queued rather than run here: the destroying thread may itself be inside a queue turn, and it
// must not wait for the close.
void ConnectionLease::release(const std::string& path) {
    DatabaseManager::queue().async([path] {
        if (closeIfUnheld(path))
            CoreDiagnostics::database(DiagnosticSeverity::info,
                                      "Project database closed — its last holder was released");
    });
}

bool ConnectionLease::closeIfUnheld(const std::string& path) {
    if (count(path) > 0) return false; // a lease taken after the release was scheduled keeps it
    if (DatabaseManager::openConnection(path) == nullptr) return false;
    DatabaseManager::closeConnectionInternal(path);
    return true;
}

int ConnectionLease::count(const std::string& path) {
    auto& table = leaseCounts();
    std::lock_guard lock(table.lock);
    const auto found = table.counts.find(path);
    return found == table.counts.end() ? 0 : found->second;
}

} // namespace vantorel
