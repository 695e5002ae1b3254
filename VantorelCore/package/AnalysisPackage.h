#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/Date.h"

namespace vantorel {

// The folder one analysis travels in: a trimmed "project.db", "metadata.json" (written last) and
// the media the analysis uses. The core offers writing and copying; the application calls none of it.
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

} // namespace AnalysisPackage
} // namespace vantorel
