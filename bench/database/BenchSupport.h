#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "database/DatabaseManager.h"
#include "database/PlaylistColumns.h"
#include "testing/TempDir.h"

namespace vantorel::bench {

// Sends the database layer's progress lines to /dev/null while a benchmark runs.
class QuietStdout {
public:
    QuietStdout() {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};

// A private application container, so that no benchmark touches the user's own folder; removed
// again at exit.
inline const std::filesystem::path& benchContainer() {
    static test::TempDir folder;
    static const bool set = (DatabaseManager::setContainerDirectory(folder.path()), true);
    (void)set;
    return folder.path();
}

inline void openOnQueue(const std::filesystem::path& file, DatabaseManager::OpenMode mode) {
    auto opened = DatabaseManager::queue().sync(
        [&] { return DatabaseManager::openProjectConnectionInternal(file.string(), mode); });
    if (!opened) std::abort();
}

inline void closeOnQueue(const std::filesystem::path& file) {
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file.string()); });
}

// Fills the open database with project "P" and its game "G": clips "C0" … "C<clips - 1>" (those
// `stored` keeps; all without it), clip i spanning i s to i s + 0.5 s, and `playlists` playlists
// "PL0" … each listing `clipIds`.
inline void seedClipsAndPlaylists(const std::filesystem::path& file, int clips, int playlists,
                                  const std::vector<std::string>& clipIds,
                                  const std::function<bool(int)>& stored = {}) {
    const std::string clipIdsText = PlaylistColumns::encodeClipIds(clipIds);
    DatabaseManager db(file.string());
    const auto seeded = db.transaction("seed", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        Connection::execute(c, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 0, 0);"
                               "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                               "VALUES ('G', 'P', 0, 0, 0)");
        Statement clip(c, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                          "VALUES (?, 'G', ?, ?, 'Clip', 0)");
        for (int i = 0; i < clips; ++i) {
            if (stored && !stored(i)) continue;
            clip.reset();
            clip.bindText(1, "C" + std::to_string(i));
            clip.bindInt64(2, int64_t{i} * 1000);
            clip.bindInt64(3, int64_t{i} * 1000 + 500);
            clip.step();
        }
        Statement playlist(c, "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) "
                              "VALUES (?, 'P', 'List', 'Teaching', ?, 0)");
        for (int p = 0; p < playlists; ++p) {
            playlist.reset();
            playlist.bindText(1, "PL" + std::to_string(p));
            playlist.bindText(2, clipIdsText);
            playlist.step();
        }
        return {};
    });
    if (!seeded) std::abort();
}

} // namespace vantorel::bench
