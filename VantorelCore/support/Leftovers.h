#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace vantorel::Leftovers {

// Files and folders the application writes for a while and removes once done with them: a
// movie's ".partial" file beside the user's destination, an export's "playlist-export-<id>" work
// folder in the temporary folder. Each is noted in a ledger while it may exist, so that what a
// killed run left behind goes at the next start; nothing is ever removed by a guess at its name.

// Where the ledger lives: a folder of the application's own data, set once at start; none (as in
// tests that do not set one) notes nothing.
void setLedgerFolder(std::optional<std::filesystem::path> folder);

// A path noted while the note lives: made before the file or folder is, and dropped when the work
// is done with it, whatever became of the path.
class Note {
public:
    Note() = default;
    explicit Note(const std::filesystem::path& path);
    ~Note();
    Note(Note&& other) noexcept;
    Note& operator=(Note&& other) noexcept;
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;

private:
    std::filesystem::path entry_;
};

// Whether a name is one this application gives its passing files and folders; only such a path
// is ever noted or removed.
bool isLeftoverName(const std::filesystem::path& path);

// Removes what the ledger still holds, left by runs that were killed: a file, a link (never what
// it points to) or a folder with everything in it, then the note. Call at start, while nothing of
// this run has noted anything (the application runs once per user). Returns how many were removed.
size_t sweep();

} // namespace vantorel::Leftovers
