/*
 * Holds the file side of an analysis package: its metadata, the list of files it carries, copying
 * them and classifying what goes wrong. Copies are written under a ".partial" name, flushed and
 * then renamed, so an interrupted copy does not pass for a finished one. copyFiles brings the
 * media over and returns the CopiedFiles that finish needs. finish checks them again, puts the
 * database in place and writes the metadata last, which marks the package as complete. System
 * errors become a Failure through Failure::reading, which weighs the error code against the place
 * it came from.
 */
#include "package/AnalysisPackage.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "container/BundleVideoPath.h"
#include "records/Localized.h"
#include "support/JsonReading.h"

namespace vantorel::AnalysisPackage {

namespace fs = std::filesystem;
using Kind = Failure::Kind;

namespace {

Failure of(Kind kind, Place place = Place::thisDevice, std::string file = {}) { return {kind, place, std::move(file)}; }

// The kinds whose message depends on the place; operator== compares the place for these alone.
bool placeMatters(Kind kind) {
    return kind == Kind::full || kind == Kind::readOnly || kind == Kind::disconnected || kind == Kind::notAllowed;
}
bool fileMatters(Kind kind) { return kind == Kind::missingFile || kind == Kind::unreadableFile; }

// Reads errno, so it must be called before another system call or clean-up can overwrite it.
std::error_code lastError() { return {errno, std::generic_category()}; }

// A descriptor closed on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string displayName(const fs::path& path) { return BundleVideoPath::displayName(path.string()); }

// The suffix goes after the full name, a.mp4 becoming a.mp4.partial in the same folder, so the
// later rename stays within one file system and replaces the target in one step.
fs::path partialOf(const fs::path& file) { return fs::path(file.string() + ".partial"); }

// Reads up to `buffer.size()` bytes; -1 on error.
ssize_t readSome(int fd, std::vector<char>& buffer) {
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // EINTR means a signal came before any data was read, so the read is simply repeated.
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write() may take less than it was given: of 10 bytes it may accept 6, and the next round
        // offers the other 4.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// Place and file count just where they carry meaning: two `full` failures at different places
// differ, while two `cancelled` ones are equal whatever their other fields hold.
bool Failure::operator==(const Failure& other) const {
    return kind == other.kind && (!placeMatters(kind) || place == other.place) && (!fileMatters(kind) || file == other.file);
}

std::string Failure::message(std::string_view locale) const {
    const bool chosen = place == Place::chosenLocation;
    switch (kind) {
    case Kind::full: return Localized::string(chosen ? "package.full.chosenLocation" : "package.full.thisDevice", locale);
    case Kind::readOnly: return Localized::string(chosen ? "package.readOnly.chosenLocation" : "package.readOnly.thisDevice", locale);
    case Kind::disconnected: return Localized::string(chosen ? "package.disconnected.chosenLocation" : "package.disconnected.thisDevice", locale);
    case Kind::notAllowed: return Localized::string(chosen ? "package.notAllowed.chosenLocation" : "package.notAllowed.thisDevice", locale);
    case Kind::missingFile: return Localized::formatted("package.missingFile", locale, {file});
    case Kind::unreadableFile: return Localized::formatted("package.unreadableFile", locale, {file});
    case Kind::notAPackage: return Localized::string("package.notAPackage", locale);
    case Kind::madeByNewerVersion: return Localized::string("package.newerVersion", locale);
    case Kind::unreadable: return Localized::string("package.unreadable", locale);
    case Kind::noSuchAnalysis: return Localized::string("package.noSuchAnalysis", locale);
    case Kind::alreadyHere: return Localized::string("package.alreadyHere", locale);
    case Kind::fileTooLarge: return Localized::string("package.fileTooLarge", locale);
    case Kind::cancelled: return Localized::string("package.cancelled", locale);
    }
    // Reached just for a value outside the handled kinds.
    return {};
}

// Maps an errno value to a kind. `file` is used just for unreadableFile, and a file that is too
// large carries no place.
Failure Failure::reading(std::error_code error, Place place, const std::string& file) {
    switch (error.value()) {
    case ENOSPC:
    case EDQUOT: return of(Kind::full, place);
    case EROFS: return of(Kind::readOnly, place);
    case EFBIG: return of(Kind::fileTooLarge);
    case EACCES:
    case EPERM: return of(Kind::notAllowed, place);
    // At a chosen location these codes are taken as the drive having gone away, so no file is
    // named. On this device the same codes point to the one file: ENOENT gives disconnected there
    // and unreadableFile here.
    case ENOENT:
    case ENXIO:
    case EIO:
    case ENODEV:
        return place == Place::chosenLocation ? of(Kind::disconnected, Place::chosenLocation)
                                              : of(Kind::unreadableFile, place, file);
    default: return of(Kind::unreadableFile, place, file);
    }
}

// Fills in what a newly made package states about itself. `version` is a fixed text, separate from
// the numeric formatVersion that needsButtonNameRepair compares.
Metadata Metadata::make(std::string projectId, std::string name, std::string sport, std::optional<std::string> season,
                        Maker madeBy, std::string appVersion, Date createdDate) {
    Metadata m;
    m.projectId = std::move(projectId);
    m.name = std::move(name);
    m.sport = std::move(sport);
    m.season = std::move(season);
    m.version = "1.0";
    m.createdDate = createdDate.iso8601();
    m.bundleFormat = "folder";
    m.madeBy = madeBy;
    m.formatVersion = kFormatVersion;
    m.appVersion = std::move(appVersion);
    return m;
}

std::string Metadata::encoded() const {
    nlohmann::json j = {{"project_id", projectId}, {"name", name}, {"sport", sport}};
    // An absent value leaves its key out instead of writing null; decoded accepts both forms.
    if (season) j["season"] = *season;
    if (version) j["version"] = *version;
    if (createdDate) j["created_date"] = *createdDate;
    if (bundleFormat) j["bundle_format"] = *bundleFormat;
    if (madeBy) j["made_by"] = *madeBy == Maker::ipad ? "ipad" : "desktop";
    if (formatVersion) j["format_version"] = *formatVersion;
    if (appVersion) j["app_version"] = *appVersion;
    // dump() throws if a string is not valid UTF-8.
    return j.dump(2); // keys come out sorted
}

// Reports bad input by throwing: std::runtime_error from the checks here, or nlohmann's exceptions
// for broken JSON, a missing required key or a wrong type. Unknown keys are ignored.
Metadata Metadata::decoded(std::string_view text) {
    // Depth is measured on the raw text, before parse builds a tree from it.
    if (jsonNestsDeeperThan(text, kMaxJsonDepth)) throw std::runtime_error("metadata is nested too deeply");
    const nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("metadata is not an object");
    Metadata m;
    m.projectId = j.at("project_id").get<std::string>();
    m.name = j.at("name").get<std::string>();
    m.sport = j.at("sport").get<std::string>();
    // A missing key and an explicit null both mean no value, while a value of another type still
    // throws.
    const auto optionalText = [&](const char* key) -> std::optional<std::string> {
        const auto it = j.find(key);
        if (it == j.end() || it->is_null()) return std::nullopt;
        return it->get<std::string>();
    };
    m.season = optionalText("season");
    m.version = optionalText("version");
    m.createdDate = optionalText("created_date");
    m.bundleFormat = optionalText("bundle_format");
    m.appVersion = optionalText("app_version");
    if (const auto maker = optionalText("made_by")) {
        if (*maker == "ipad") m.madeBy = Maker::ipad;
        else if (*maker == "desktop") m.madeBy = Maker::desktop;
        else throw std::runtime_error("unknown maker");
    }
    if (const auto it = j.find("format_version"); it != j.end() && !it->is_null()) {
        // A number written as 2.0 is a float to nlohmann and is refused; without this test
        // get<int64_t>() would convert it silently.
        if (!it->is_number_integer()) throw std::runtime_error("format version is not an integer");
        m.formatVersion = it->get<int64_t>();
    }
    return m;
}

// Applies to iPad packages with no format version or one below the current. An unknown maker
// compares unequal, so such a package needs no repair.
bool Metadata::needsButtonNameRepair() const {
    return madeBy == Maker::ipad && (!formatVersion || *formatVersion < kFormatVersion);
}

// Follows links, and gives nullopt for a missing file as well as for a folder.
std::optional<int64_t> fileSize(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return static_cast<int64_t>(size);
}

// Lists the regular files below one carried folder, sorted by package path. A folder that does not
// exist gives an empty list, and an error during the walk ends it with the files found so far.
std::vector<CarriedFile> carriedFiles(std::string_view carriedFolder, const fs::path& folder) {
    std::vector<CarriedFile> files;
    std::error_code ec;
    const fs::path root = fs::canonical(folder / std::string(carriedFolder), ec);
    if (ec) return files;
    // The closing slash matters: without it /p/videos2/a.mp4 would pass as lying inside /p/videos.
    const std::string prefix = root.string() + "/";
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code e;
        const fs::path resolved = fs::canonical(it->path(), e);
        if (e || !fs::is_regular_file(resolved, e) || e) continue;
        // A link that resolves outside the carried folder is not carried.
        if (!resolved.string().starts_with(prefix)) continue;
        const auto size = fileSize(resolved);
        if (!size) continue;
        // The path is taken from the resolved file: with root /p/videos, /p/videos/g1/a.mp4
        // becomes videos/g1/a.mp4.
        files.push_back({resolved, std::string(carriedFolder) + "/" + resolved.string().substr(prefix.size()), *size});
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.packagePath < b.packagePath; });
    // A link inside the folder resolves to the same path as its target, so the file can be listed
    // twice. Sorting has made such entries neighbours, as unique requires.
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::vector<CarriedFile> carriedFiles(const fs::path& folder) {
    std::vector<CarriedFile> all;
    for (const char* carried : kCarriedFolders) {
        auto part = carriedFiles(carried, folder);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Recognises names that a save broken off before its end can leave behind, along with hidden
// entries. "videos.partial" is cut to "videos" and matches.
bool isUnfinishedSaveEntry(std::string_view name) {
    if (name.starts_with('.')) return true;
    constexpr std::string_view kPartial = ".partial";
    const bool partial = name.ends_with(kPartial);
    const std::string_view base = partial ? name.substr(0, name.size() - kPartial.size()) : name;
    static const std::set<std::string_view> known = {"project.db", "videos", "media", "embedded_clips",
                                                     "analysis", "thumbnails", "exports"};
    // The metadata file counts just in its partial form: finish writes it last, so its full name
    // means the save got to its end.
    return known.contains(base) || (partial && base == kMetadataName);
}

// ---- Copying ----

std::error_code flushToDisk(int descriptor) {
    if (::fsync(descriptor) != 0) return lastError();
    return {};
}

// A rename or a new entry is stored in the folder, so the folder needs its own fsync to survive a
// power loss. Failures are ignored here, so this is best effort.
void flushFolder(const fs::path& folder) {
    Descriptor d{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
}

void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Empties a file that already exists and returns success just after the flush. A failure can leave
// a part of the data behind, so callers write to a partial name and remove it themselves.
std::error_code writeDurably(std::string_view data, const fs::path& file) {
    Descriptor d{::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (d.fd < 0) return lastError();
    if (!writeAll(d.fd, data.data(), data.size())) return lastError();
    return flushToDisk(d.fd);
}

// Copies the files in order and can be repeated after a failure: finished files stay in place and
// are skipped next time. Both callbacks may be empty.
std::expected<CopiedFiles, Failure> copyFiles(const std::vector<CopyItem>& files, const fs::path& into, Place from,
                                              Place to, const std::function<void(Progress)>& progress,
                                              const std::function<bool()>& isCancelled) {
    // Sizes are taken before the first byte is copied, so a missing file shows up early and
    // `total` is fixed for the progress reports.
    std::vector<int64_t> sizes;
    for (const auto& item : files) {
        const auto size = fileSize(item.source);
        if (!size) {
            std::error_code ec;
            const bool folderThere = fs::exists(item.source.parent_path(), ec);
            // If the parent folder is still there, the file alone is missing; if a chosen location
            // has lost the folder too, it is treated as disconnected.
            if (from == Place::thisDevice || folderThere)
                return std::unexpected(of(Kind::missingFile, from, displayName(item.source)));
            return std::unexpected(of(Kind::disconnected, Place::chosenLocation));
        }
        sizes.push_back(*size);
    }
    int64_t total = 0;
    for (const auto s : sizes) total += s;
    const auto report = [&](int64_t copied) {
        if (progress) progress({copied, total});
    };
    report(0);
    int64_t copied = 0;
    std::vector<char> buffer(kChunkBytes);
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path destination = into / files[i].packagePath;
        // A file gets its final name just after a full copy, so an equal size is taken as already
        // done. A missing destination has no size and never matches.
        if (fileSize(destination) == sizes[i]) {
            copied += sizes[i];
            report(copied);
            continue;
        }
        const std::string name = displayName(files[i].source);
        const fs::path partial = partialOf(destination);
        // Everything that goes wrong from here leaves no partial file.
        const auto fail = [&](Failure failure) {
            removeQuietly(partial);
            return std::unexpected(std::move(failure));
        };
        Descriptor source{::open(files[i].source.c_str(), O_RDONLY | O_CLOEXEC)};
        if (source.fd < 0) return fail(Failure::reading(lastError(), from, name));
        std::error_code ec;
        fs::create_directories(partial.parent_path(), ec);
        if (ec) return fail(Failure::reading(ec, to, name));
        Descriptor target{::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        if (target.fd < 0) return fail(Failure::reading(lastError(), to, name));
        if (isCancelled && isCancelled()) return fail(of(Kind::cancelled));
        int64_t written = 0;
        // The kernel copies between the files where it can (no trip through this process); other
        // file systems take the read and write loop.
        bool inKernel = true;
        while (true) {
            ssize_t n = -1;
            if (inKernel) {
                // Null offsets make the kernel use and advance the descriptors' own positions, so
                // if it gives up midway the read and write loop carries on from the same spot.
                n = ::copy_file_range(source.fd, nullptr, target.fd, nullptr, kChunkBytes, 0);
                // These codes mean that this way of copying is not available for the two files,
                // not that the copy failed; the same round then goes on with the loop below.
                if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) inKernel = false;
                else if (n < 0) return fail(Failure::reading(lastError(), to, name));
            }
            if (!inKernel) {
                n = readSome(source.fd, buffer);
                if (n < 0) return fail(Failure::reading(lastError(), from, name));
                if (n > 0 && !writeAll(target.fd, buffer.data(), static_cast<size_t>(n)))
                    return fail(Failure::reading(lastError(), to, name));
            }
            if (n == 0) break;
            written += n;
            report(copied + written);
            if (isCancelled && isCancelled()) return fail(of(Kind::cancelled));
        }
        // Flushed before the rename, since otherwise the final name could reach the disk ahead of
        // the contents.
        if (const auto flushed = flushToDisk(target.fd)) return fail(Failure::reading(flushed, to, name));
        if (::rename(partial.c_str(), destination.c_str()) != 0) return fail(Failure::reading(lastError(), to, name));
        // Adds the size measured at the start, not `written`, so the reports end at `total`: sizes
        // 5 and 3 give 0, 5 and 8 at the file boundaries.
        copied += sizes[i];
        report(copied);
    }
    return CopiedFiles{into, files};
}

// Compares both files byte by byte and returns nullopt when they are equal. Trouble with the
// source, or a difference, gives unreadableFile on this device; trouble with the copy is
// classified by `place`.
std::optional<Failure> verifyCopy(const fs::path& copy, const fs::path& source, Place place) {
    const Failure unreadable = of(Kind::unreadableFile, Place::thisDevice, kDatabaseName);
    Descriptor x{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (x.fd < 0) return unreadable;
    Descriptor y{::open(copy.c_str(), O_RDONLY | O_CLOEXEC)};
    if (y.fd < 0) return Failure::reading(lastError(), place, kDatabaseName);
    std::vector<char> a(kChunkBytes), b(kChunkBytes);
    while (true) {
        const ssize_t na = readSome(x.fd, a);
        if (na < 0) return unreadable;
        const ssize_t nb = readSome(y.fd, b);
        if (nb < 0) return Failure::reading(lastError(), place, kDatabaseName);
        if (na == 0 && nb == 0) return std::nullopt;
        // The counts are compared first, so a file that ends early is caught before std::equal
        // looks at leftover buffer bytes.
        if (na != nb || !std::equal(a.begin(), a.begin() + na, b.begin())) return unreadable;
    }
}

// The side files travel with the database because committed changes may still sit in the -wal
// file. Absent ones are skipped, a target that exists is an error, and the first error stops the
// copy.
std::error_code copyDatabaseFiles(const fs::path& from, const fs::path& to) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path source(from.string() + suffix);
        std::error_code ec;
        if (!fs::exists(source, ec)) continue;
        fs::copy_file(source, fs::path(to.string() + suffix), fs::copy_options::none, ec);
        if (ec) return ec;
    }
    return {};
}

std::error_code removeDatabaseFiles(const fs::path& database, bool includingDatabase) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        // The empty suffix stands for the database itself.
        if (!*suffix && !includingDatabase) continue;
        const fs::path file(database.string() + suffix);
        std::error_code ec;
        if (!fs::exists(file, ec)) continue;
        fs::remove(file, ec);
        if (ec) return ec;
    }
    return {};
}

// Turns a folder of copied files into a complete package; nullopt means success. Database first,
// metadata last: a failure in between leaves a folder without new metadata.
std::optional<Failure> finish(const CopiedFiles& copied, const fs::path& database, const Metadata& metadata,
                              Place destination) {
    const fs::path& folder = copied.folder;
    for (const auto& item : copied.files) {
        const auto source = fileSize(item.source);
        // Compares with the source as it is now, so a file that was removed or changed size since
        // copyFiles is caught as well.
        if (!source || fileSize(folder / item.packagePath) != source)
            return of(Kind::missingFile, destination, displayName(item.packagePath));
    }
    const fs::path target = folder / kDatabaseName;
    const fs::path partial = partialOf(target);
    const auto fail = [&](Failure failure) -> std::optional<Failure> {
        removeQuietly(partial);
        return failure;
    };
    {
        Descriptor source{::open(database.c_str(), O_RDONLY | O_CLOEXEC)};
        if (source.fd < 0) return Failure::reading(lastError(), Place::thisDevice, kDatabaseName);
        std::error_code ec;
        // The result is not looked at, as a folder that could not be made shows up as a failed
        // open on the next line.
        fs::create_directories(folder, ec);
        Descriptor out{::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        if (out.fd < 0) return fail(Failure::reading(lastError(), destination, kDatabaseName));
        std::vector<char> buffer(kChunkBytes);
        while (true) {
            const ssize_t n = readSome(source.fd, buffer);
            if (n < 0) return fail(Failure::reading(lastError(), Place::thisDevice, kDatabaseName));
            if (n == 0) break;
            if (!writeAll(out.fd, buffer.data(), static_cast<size_t>(n)))
                return fail(Failure::reading(lastError(), destination, kDatabaseName));
        }
        if (const auto flushed = flushToDisk(out.fd)) return fail(Failure::reading(flushed, destination, kDatabaseName));
    }
    if (auto different = verifyCopy(partial, database, destination)) return fail(*different);
    // A -wal or -journal file left by an earlier database would be applied by SQLite to the new
    // one, so these go before the rename. The old database itself stays until the rename replaces
    // it.
    if (const auto removed = removeDatabaseFiles(target, false)) return fail(Failure::reading(removed, destination, kDatabaseName));
    flushFolder(folder);
    if (::rename(partial.c_str(), target.c_str()) != 0) return fail(Failure::reading(lastError(), destination, kDatabaseName));
    for (const char* standard : {"videos", "thumbnails", "exports/clips"}) {
        std::error_code ec;
        fs::create_directories(folder / standard, ec);
        if (ec) return Failure::reading(ec, destination, standard);
    }
    // Gathers each folder between the files and the package root once: for /p/videos/g1/a.mp4 in
    // /p these are /p/videos/g1 and /p/videos. The length test stops the climb if `folder` is not
    // met exactly.
    std::set<fs::path> flushed{folder};
    for (const auto& item : copied.files)
        for (fs::path at = (folder / item.packagePath).parent_path(); at != folder && at.string().size() > folder.string().size();
             at = at.parent_path())
            if (!flushed.insert(at).second) break;
    for (const auto& path : flushed) flushFolder(path);

    const fs::path metadataFile = folder / kMetadataName;
    const fs::path metadataPartial = partialOf(metadataFile);
    if (const auto written = writeDurably(metadata.encoded(), metadataPartial)) {
        removeQuietly(metadataPartial);
        return Failure::reading(written, destination, kMetadataName);
    }
    if (::rename(metadataPartial.c_str(), metadataFile.c_str()) != 0) {
        // Saved first, because the removal may overwrite errno.
        const auto error = lastError();
        removeQuietly(metadataPartial);
        return Failure::reading(error, destination, kMetadataName);
    }
    flushFolder(folder);
    // The package folder's own entry lives in its parent, which therefore needs a flush too.
    flushFolder(folder.parent_path());
    return std::nullopt;
}

} // namespace vantorel::AnalysisPackage
