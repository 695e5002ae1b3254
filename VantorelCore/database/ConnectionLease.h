#pragma once

#include <string>

namespace vantorel {

// A counted claim on the open connection of one database path. When the last claim on a path
// goes, the connection is checkpointed and closed, unless a new claim arrived in the meantime.
class ConnectionLease {
public:
    explicit ConnectionLease(std::string path); // counts before the connection is opened
    ~ConnectionLease();
    ConnectionLease(const ConnectionLease&) = delete;
    ConnectionLease& operator=(const ConnectionLease&) = delete;

    const std::string& path() const { return path_; }

    static void acquire(const std::string& path);
    // At zero the close is scheduled on the database queue; the calling thread never waits for it.
    static void relinquish(const std::string& path);
    // On the database queue: closes the path's connection when nobody holds it; true when it closed.
    static bool closeIfUnheld(const std::string& path);
    // Live leases on the path (0 when unheld).
    static int count(const std::string& path);

private:
    static void release(const std::string& path);

    std::string path_;
};

} // namespace vantorel
