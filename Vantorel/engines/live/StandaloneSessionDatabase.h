#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "records/Moment.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vantorel {

// The capture studio's "session.db": the games, moments, clips and layers of one studio window,
// apart from any analysis until a take is finalised into one. Main thread only; no queue.
class StandaloneSessionDatabase {
public:
    struct SessionLayer {
        std::string momentId;
        std::string layerType;
        std::optional<std::string> value;
        std::optional<int64_t> timestampMs;
        bool operator==(const SessionLayer&) const = default;
    };

    // Where sessions live: a per-user folder (0700) of the application data.
    static std::filesystem::path defaultRoot();

    // Opens (creating) "<root>/<sessionId>/session.db" and its tables.
    explicit StandaloneSessionDatabase(const std::string& sessionId, std::filesystem::path root = defaultRoot());
    ~StandaloneSessionDatabase();
    StandaloneSessionDatabase(const StandaloneSessionDatabase&) = delete;
    StandaloneSessionDatabase& operator=(const StandaloneSessionDatabase&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    void close();

    // A session whose take became an analysis is finished: its database is then only a leftover,
    // removed when its window closes or, after a crash, at the next start. Tagging anew in the
    // session makes it unfinished again.
    void markFinished();
    bool isFinished() const;
    // Closes; a finished session's database files go too (the folder with them when nothing else is in it).
    void closeRemovingIfFinished();
    // Removes the databases of the finished sessions under `root`; returns how many.
    static size_t sweepFinished(const std::filesystem::path& root);
    const std::string& dbPath() const { return dbPath_; }
    const std::filesystem::path& sessionDir() const { return sessionDir_; }

    std::expected<std::string, DatabaseError> createGame(const std::string& name);
    std::expected<Moment, DatabaseError> startMoment(const std::string& gameId, const std::string& category,
                                                     const std::optional<std::string>& color, int64_t startMs);
    std::expected<Moment, DatabaseError> endMoment(const std::string& id, int64_t endMs);
    std::optional<Moment> getMoment(const std::string& id);
    std::vector<Moment> getMoments(const std::string& gameId);
    std::expected<void, DatabaseError> createClip(const std::string& gameId, int64_t startMs, int64_t endMs,
                                                  const std::string& title, const std::vector<std::string>& tags);
    // Removes the game's layers, moments and clips, all or nothing; the game row stays.
    std::expected<void, DatabaseError> deleteGame(const std::string& gameId);
    std::expected<void, DatabaseError> addLayer(const std::string& momentId, const std::string& layerType,
                                                const std::optional<std::string>& value,
                                                std::optional<int64_t> timestampMs);
    std::expected<void, DatabaseError> removeLayer(const std::string& momentId, const std::string& layerType,
                                                   const std::string& value);
    std::map<std::string, std::vector<SessionLayer>> getLayers(const std::string& gameId);

private:
    void openAndCreateTables();
    std::expected<void, DatabaseError> run(const char* sql, const std::vector<std::optional<std::string>>& texts);

    sqlite3* db_ = nullptr;
    std::string dbPath_;
    std::filesystem::path sessionDir_;
};

} // namespace vantorel
