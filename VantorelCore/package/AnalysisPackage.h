#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/Date.h"

struct sqlite3;

namespace vantorel {

class DatabaseManager;

// The folder one analysis travels in: a trimmed "project.db", "metadata.json" (written last) and
// the media the analysis uses: writing, copying, preparing an incoming one, importing it and
// making a second copy under a new name. Every operation here blocks its caller; those that touch
// a DatabaseManager run their statements on the database queue, so never call them from it.
namespace AnalysisPackage {

inline constexpr const char* kDatabaseName = "project.db";
inline constexpr const char* kMetadataName = "metadata.json";
inline constexpr const char* kVideosDirectory = "videos";
inline constexpr const char* kMediaDirectory = "media";
inline constexpr const char* kCarriedFolders[] = {"embedded_clips", "analysis", "thumbnails"};
inline constexpr const char* kFileExtension = "vantorel";
inline constexpr const char* kTypeIdentifier = "com.vantorel.project";
inline constexpr int kFormatVersion = 2;
inline constexpr size_t kChunkBytes = 8 * 1024 * 1024;

enum class Maker { ipad, desktop };
enum class Place { chosenLocation, thisDevice };

struct Failure {
    enum class Kind {
        full, readOnly, disconnected, notAllowed, missingFile, unreadableFile, notAPackage, madeByNewerVersion,
        unreadable, noSuchAnalysis, alreadyHere, fileTooLarge, cancelled
    };
    Kind kind = Kind::unreadable;
    Place place = Place::thisDevice; // full, readOnly, disconnected, notAllowed
    std::string file;                // missingFile, unreadableFile
    bool operator==(const Failure&) const;
    // A failure that names no place and no file.
    static Failure plain(Kind kind) { return {kind, Place::thisDevice, {}}; }

    std::string message(std::string_view locale) const;
    // A file-system error (errno values) as the failure the user reads.
    static Failure reading(std::error_code error, Place place, const std::string& file);
};

struct Metadata {
    std::string projectId;
    std::string name;
    std::string sport;
    std::optional<std::string> season;
    std::optional<std::string> version;
    std::optional<std::string> createdDate;
    std::optional<std::string> bundleFormat;
    std::optional<Maker> madeBy;
    std::optional<int64_t> formatVersion;
    std::optional<std::string> appVersion;
    bool operator==(const Metadata&) const = default;

    static Metadata make(std::string projectId, std::string name, std::string sport, std::optional<std::string> season,
                         Maker madeBy, std::string appVersion, Date createdDate);
    std::string encoded() const;
    // Throws on a missing required key, a wrong type or an unknown maker.
    static Metadata decoded(std::string_view json);
    Maker maker() const { return madeBy.value_or(Maker::desktop); }
    bool needsButtonNameRepair() const;
};

struct CarriedFile {
    std::filesystem::path source;
    std::string packagePath;
    int64_t bytes = 0;
    bool operator==(const CarriedFile&) const = default;
};

std::vector<CarriedFile> carriedFiles(const std::filesystem::path& folder);
std::vector<CarriedFile> carriedFiles(std::string_view carriedFolder, const std::filesystem::path& folder);
std::optional<int64_t> fileSize(const std::filesystem::path& file);
bool isUnfinishedSaveEntry(std::string_view name);

// ---- Copying ----

struct Progress {
    int64_t copiedBytes = 0;
    int64_t totalBytes = 0;
    bool operator==(const Progress&) const = default;
    double fraction() const { return totalBytes > 0 ? static_cast<double>(copiedBytes) / totalBytes : 0; }
};

struct CopyItem {
    std::filesystem::path source;
    std::string packagePath;
};

struct CopiedFiles {
    std::filesystem::path folder;
    std::vector<CopyItem> files;
};

// Each file is written as "<name>.partial", flushed, then renamed into place; a repeat skips files
// already there at their planned size. A cancel or failure leaves no partial file behind.
std::expected<CopiedFiles, Failure> copyFiles(const std::vector<CopyItem>& files, const std::filesystem::path& into,
                                              Place from, Place to, const std::function<void(Progress)>& progress,
                                              const std::function<bool()>& isCancelled);
// The database verified and renamed into place, the standard folders, then "metadata.json" last.
std::optional<Failure> finish(const CopiedFiles& copied, const std::filesystem::path& database, const Metadata& metadata,
                              Place destination);
std::optional<Failure> verifyCopy(const std::filesystem::path& copy, const std::filesystem::path& source, Place place);
std::error_code writeDurably(std::string_view data, const std::filesystem::path& file);
// F_FULLFSYNC has no Linux form; fsync is the durable flush here.
std::error_code flushToDisk(int descriptor);
void flushFolder(const std::filesystem::path& folder);
void removeQuietly(const std::filesystem::path& path);
std::error_code copyDatabaseFiles(const std::filesystem::path& from, const std::filesystem::path& to);
std::error_code removeDatabaseFiles(const std::filesystem::path& database, bool includingDatabase);

// ---- Writing ----

// One stored media path and the path that replaced it in the package.
struct FileEntry {
    std::string storedPath;
    std::string packagePath;
    bool operator==(const FileEntry&) const = default;
};

// A new SQLite file at `target` holding exactly the analysis `projectId` of `database`, media
// paths rewritten to package paths; the media the caller must copy in. Nothing may exist at
// `target`; a failed write leaves the file for the caller to remove.
std::expected<std::vector<FileEntry>, Failure> writeDatabase(DatabaseManager& database, const std::string& projectId,
                                                             const std::filesystem::path& target);
// On the queue: `body(schema)` with `file` attached as "package"; `unreadable` when it cannot attach.
template <typename Body>
auto attached(const std::filesystem::path& file, sqlite3* db, Body&& body)
    -> std::expected<typename std::invoke_result_t<Body&, const std::string&>::value_type, Failure>;
bool attach(const std::filesystem::path& file, sqlite3* db);
void detach(sqlite3* db);
bool copyProjectRows(const std::string& projectId, std::string_view schema, sqlite3* db);
std::optional<std::vector<FileEntry>> rewriteStoredPaths(std::string_view schema, sqlite3* db);
// The columns of `table` in schema `a`, in a's order, that `b`'s table also has.
std::vector<std::string> sharedColumns(std::string_view table, std::string_view a, std::string_view b, sqlite3* db);

// ---- Preparing an incoming package ----

struct SchemaSummary {
    std::set<std::string> migrations;
    std::map<std::string, std::set<std::string>> columns;
    // A migration or table this build does not know.
    bool isNewerThan(const SchemaSummary& reference) const;
};

struct PackagedFile {
    enum class Kind { footage, playlistPicture, playlistVideo, voiceNote };
    struct Row {
        enum class Kind { video, playlistMedia, playlistThumbnail, voiceNote };
        Kind kind = Kind::video;
        std::string id;
        bool operator==(const Row&) const = default;
        auto operator<=>(const Row&) const = default;
    };
    std::string storedPath;
    Kind kind = Kind::footage;
    Row row;
    std::optional<std::filesystem::path> location;
    int64_t bytes = 0;
    bool operator==(const PackagedFile&) const = default;
    std::string displayName() const;
};

struct Prepared {
    std::filesystem::path folder;
    std::filesystem::path databaseCopy;
    Metadata metadata;
    std::string projectId;
    std::string name;
    std::optional<std::string> season;
    int64_t gameCount = 0;
    int64_t momentCount = 0;
    std::vector<PackagedFile> files;
    std::vector<CarriedFile> carriedFiles;

    std::vector<PackagedFile> missingFiles() const;
    int64_t totalBytes() const;
    // A copy of the working database in which every row of the analysis has a new id and the
    // analysis the new name; this one is left as it is.
    std::expected<Prepared, Failure> preparingSecondCopy(const std::string& name) const;
};

// Reads `folder` and makes a working copy of its database in a new folder under `scratch`,
// brought to this build's schema. The working folder is the caller's to remove.
std::expected<Prepared, Failure> prepare(const std::filesystem::path& folder, const std::filesystem::path& scratch);
bool isMadeByNewerVersion(const std::filesystem::path& database);
std::optional<SchemaSummary> readSchema(sqlite3* db);
std::optional<SchemaSummary> referenceSchema(const std::filesystem::path& folder);
std::optional<std::vector<PackagedFile>> packagedFiles(const std::string& projectId, sqlite3* db,
                                                       const std::filesystem::path& folder);

// ---- Importing ----

struct AnalysisConflict {
    enum class Kind { none, sameAnalysis, sameName };
    Kind kind = Kind::none;
    std::string currentName; // sameAnalysis
    bool operator==(const AnalysisConflict&) const = default;
};

struct ImportedAnalysis {
    std::string projectId;
    std::vector<std::string> gameIds;
    std::vector<std::string> replacedFiles;
    bool operator==(const ImportedAnalysis&) const = default;
};

AnalysisConflict analysisConflict(DatabaseManager& database, const Prepared& prepared);
std::string unusedAnalysisName(DatabaseManager& database, const std::string& name,
                               const std::optional<std::string>& season,
                               const std::optional<std::string>& replacing = std::nullopt);
// The analysis's rows copied into `database`, each packaged file's stored path replaced by what
// `storedPaths` maps it to; all or nothing.
std::expected<ImportedAnalysis, Failure> importAnalysis(DatabaseManager& database, const Prepared& prepared,
                                                        const std::string& name, bool replacing,
                                                        const std::map<std::string, std::string>& storedPaths);
// A stored path that no map covers may stay only when it names something inside the bundle.
bool isSafeStoredPath(std::string_view path);

// ---- Second copy ----

std::optional<std::map<std::string, std::string>> renewIdentifiers(const std::string& projectId,
                                                                   const std::string& name, sqlite3* db);

} // namespace AnalysisPackage
} // namespace vantorel

#include "package/AnalysisPackage+Attached.h"
