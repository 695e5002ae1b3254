#pragma once

#include <string>

struct sqlite3;

namespace vantorel {

// Moves a project database's write-ahead log back into the file on a thread of its own, through a
// connection of its own, so that no commit on the database queue waits for the disk. A passive
// checkpoint never blocks the queue's readers or writers; closing and the explicit checkpoints
// still run their own full ones.
class WalCheckpointer {
public:
    // Log pages after which a commit asks for a checkpoint (SQLite's own default).
    static constexpr int kPagesBeforeCheckpoint = 1000;

    // Takes over the connection's automatic checkpoints.
    static void attach(sqlite3* db);
    // Asks for a checkpoint of the file; at most one waits per file.
    static void request(const std::string& path);
    // Returns once every checkpoint asked for so far has run.
    static void drain();
    // Before the file's last connection closes: drops its waiting checkpoint and waits out a
    // running one, so that nothing opens the file after it.
    static void forget(const std::string& path);
};

} // namespace vantorel
