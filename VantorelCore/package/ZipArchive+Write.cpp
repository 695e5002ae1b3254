/*
 * Packs a folder into a ZIP archive without compressing it. create has plan list and sort the
 * entries, writeArchive writes the headers and data and then the central directory, and a rename
 * puts the finished file in place. PlannedEntry carries the state between these steps:
 * writeArchive sets offset and zip64 before localHeader runs, and copyEntry adds the checksum that
 * centralRecord needs later. A header goes out before its file is read, so the checksum is patched
 * in afterwards, which needs an archive stream that can seek.
 */
#include "package/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace vantorel::ZipArchive {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kWriteLocalSignature = 0x04034b50;
constexpr uint32_t kWriteCentralSignature = 0x02014b50;
constexpr uint32_t kWriteEndSignature = 0x06054b50;
constexpr uint32_t kWriteZip64EndSignature = 0x06064b50;
constexpr uint32_t kWriteZip64LocatorSignature = 0x07064b50;
constexpr uint16_t kFlagUtf8Names = 0x0800;
constexpr uint16_t kVersionStored = 10;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kMadeByUnix = 3 << 8;
constexpr uint32_t kMax32 = 0xFFFFFFFFu;
constexpr uint16_t kMax16 = 0xFFFF;
constexpr size_t kCopyChunk = 1 << 20;

struct WriteFileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using WriteFile = std::unique_ptr<std::FILE, WriteFileCloser>;

// Reads errno, so call it right after the failing call; an errno of zero leaves the reason out.
ArchiveError writeFailure(const std::string& what) {
    return {ArchiveError::Kind::unreadable, what + (errno ? std::string(": ") + std::strerror(errno) : ""), 0};
}

void le16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}
// ZIP numbers are little-endian whatever the host: 0x04034b50 goes out as the bytes 50 4B 03 04.
void le32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}
void le64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
}

struct PlannedEntry {
    fs::path file;
    std::string name; // relative, "/"-separated, folders ending in "/"
    bool folder = false;
    // The size when the folder was listed; the headers state it, and copyEntry fails if the file
    // no longer matches.
    uint64_t size = 0;
    uint32_t mode = 0;
    uint16_t dosTime = 0, dosDate = 0;
    uint32_t crc = 0;
    // Where the local header starts, in bytes from the start of the archive.
    uint64_t offset = 0;
    // Whether the sizes go into a ZIP64 extra field; localHeader and centralRecord must see the
    // same value.
    bool zip64 = false;
};

void stampDos(PlannedEntry& entry, const struct stat& info) {
    std::tm local{};
    const std::time_t when = info.st_mtime;
    localtime_r(&when, &local);
    // The year gets seven bits counted from 1980, hence the limit of 1980 + 127 = 2107.
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    // Seconds are halved to fit five bits: 13:45:31 packs to 0x6DAF and reads back as 13:45:30.
    entry.dosTime = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    entry.dosDate = uint16_t(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

std::optional<ArchiveError> plan(const fs::path& folder, std::vector<PlannedEntry>& out) {
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
    if (error) return writeFailure("cannot read the folder to pack");
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) return writeFailure("cannot read the folder to pack");
        struct stat info {};
        // lstat describes a link itself, not what it points to, so the type test below can leave
        // links out.
        if (::lstat(it->path().c_str(), &info) != 0) return writeFailure("cannot read " + it->path().filename().string());
        const bool folderEntry = S_ISDIR(info.st_mode);
        if (!folderEntry && !S_ISREG(info.st_mode)) continue; // links and devices stay out
        PlannedEntry entry;
        entry.file = it->path();
        // For the folder /a, the file /a/b/c.mp4 is named "b/c.mp4" and its parent "b/"; the final
        // slash is how extract recognizes a folder.
        entry.name = it->path().lexically_relative(folder).generic_string() + (folderEntry ? "/" : "");
        entry.folder = folderEntry;
        entry.size = folderEntry ? 0 : uint64_t(info.st_size);
        entry.mode = info.st_mode;
        stampDos(entry, info);
        out.push_back(std::move(entry));
    }
    // Makes the order independent of the directory listing and puts a folder before its contents,
    // since "b/" is a prefix of "b/c.mp4".
    std::ranges::sort(out, {}, &PlannedEntry::name);
    return std::nullopt;
}

bool put(std::FILE* f, const std::string& bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); }

std::string localHeader(const PlannedEntry& entry) {
    std::string out;
    le32(out, kWriteLocalSignature);
    le16(out, entry.zip64 ? kVersionZip64 : kVersionStored);
    le16(out, kFlagUtf8Names);
    le16(out, 0); // stored
    le16(out, entry.dosTime);
    le16(out, entry.dosDate);
    le32(out, entry.crc);
    le32(out, entry.zip64 ? kMax32 : uint32_t(entry.size));
    le32(out, entry.zip64 ? kMax32 : uint32_t(entry.size));
    le16(out, uint16_t(entry.name.size()));
    // The extra field's length: two bytes of id, two of length and two sizes of eight bytes.
    le16(out, entry.zip64 ? 20 : 0);
    out += entry.name;
    if (entry.zip64) {
        le16(out, 0x0001);
        le16(out, 16);
        // Stored data is as long as the file, so both sizes are the same number.
        le64(out, entry.size);
        le64(out, entry.size);
    }
    return out;
}

std::string centralRecord(const PlannedEntry& entry, bool allZip64) {
    const bool wideSizes = entry.zip64;
    // The offset goes wide separately from the sizes: a huge file at the start of the archive has
    // wide sizes and a plain 32-bit offset.
    const bool wideOffset = allZip64 || entry.offset >= kMax32;
    std::string extra;
    if (wideSizes || wideOffset) {
        std::string fields;
        if (wideSizes) {
            le64(fields, entry.size);
            le64(fields, entry.size);
        }
        // The order is fixed as sizes, then offset, and a field is present only if its 32-bit
        // place holds the marker 0xFFFFFFFF; readZip64Extra relies on both.
        if (wideOffset) le64(fields, entry.offset);
        le16(extra, 0x0001);
        le16(extra, uint16_t(fields.size()));
        extra += fields;
    }
    std::string out;
    le32(out, kWriteCentralSignature);
    le16(out, kMadeByUnix | kVersionZip64);
    le16(out, extra.empty() ? kVersionStored : kVersionZip64);
    le16(out, kFlagUtf8Names);
    le16(out, 0);
    le16(out, entry.dosTime);
    le16(out, entry.dosDate);
    le32(out, entry.crc);
    le32(out, wideSizes ? kMax32 : uint32_t(entry.size));
    le32(out, wideSizes ? kMax32 : uint32_t(entry.size));
    le16(out, uint16_t(entry.name.size()));
    le16(out, uint16_t(extra.size()));
    le16(out, 0); // comment
    le16(out, 0); // disk
    le16(out, 0); // internal attributes
    // The Unix mode fills the upper half and 0x10 is the DOS folder flag: a file with mode 0644
    // gives 0x81A40000, a folder with mode 0755 gives 0x41ED0010.
    le32(out, (entry.mode & 0xFFFF) << 16 | (entry.folder ? 0x10 : 0));
    le32(out, wideOffset ? kMax32 : uint32_t(entry.offset));
    out += entry.name;
    out += extra;
    return out;
}

std::string endRecords(uint64_t count, uint64_t directoryOffset, uint64_t directorySize, bool allZip64) {
    std::string out;
    // The limits themselves count as too large, because 0xFFFF and 0xFFFFFFFF are the markers that
    // send a reader to the ZIP64 record.
    const bool wide = allZip64 || count >= kMax16 || directoryOffset >= kMax32 || directorySize >= kMax32;
    if (wide) {
        const uint64_t zip64EndAt = directoryOffset + directorySize;
        le32(out, kWriteZip64EndSignature);
        // Bytes left in this record after the length field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        le64(out, 44);
        le16(out, kMadeByUnix | kVersionZip64);
        le16(out, kVersionZip64);
        le32(out, 0);
        le32(out, 0);
        le64(out, count);
        le64(out, count);
        le64(out, directorySize);
        le64(out, directoryOffset);
        le32(out, kWriteZip64LocatorSignature);
        le32(out, 0);
        // The ZIP64 record directly follows the directory, so its position is the directory's
        // offset plus its size.
        le64(out, zip64EndAt);
        le32(out, 1);
    }
    le32(out, kWriteEndSignature);
    le16(out, 0);
    le16(out, 0);
    le16(out, wide ? kMax16 : uint16_t(count));
    le16(out, wide ? kMax16 : uint16_t(count));
    le32(out, wide ? kMax32 : uint32_t(directorySize));
    le32(out, wide ? kMax32 : uint32_t(directoryOffset));
    le16(out, 0);
    return out;
}

// Copies one file's bytes into the archive after its header, then fills in the header's checksum.
std::optional<ArchiveError> copyEntry(std::FILE* archive, PlannedEntry& entry, const WriteOptions& options,
                                      std::vector<char>& buffer) {
    WriteFile source(std::fopen(entry.file.c_str(), "rb"));
    if (!source) return writeFailure("cannot read " + entry.name);
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t copied = 0;
    for (;;) {
        // Asked before each block of up to 1 MiB, so a cancel takes effect in the middle of a
        // large file.
        if (options.cancelled && options.cancelled()) return ArchiveError{ArchiveError::Kind::unreadable, "cancelled", 0};
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), source.get());
        // Zero means the end of the file or a read error; ferror after the loop tells them apart.
        if (got == 0) break;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer.data()), got);
        if (std::fwrite(buffer.data(), 1, got, archive) != got) return writeFailure("cannot write the archive");
        copied += got;
    }
    if (std::ferror(source.get())) return writeFailure("cannot read " + entry.name);
    // A file that changed size while it was packed would leave a lying header.
    if (copied != entry.size) return ArchiveError{ArchiveError::Kind::unreadable, entry.name + " changed while packed", 0};
    entry.crc = uint32_t(crc);
    const auto end = ftello(archive);
    std::string crcBytes;
    le32(crcBytes, entry.crc);
    // The checksum follows the signature (4 bytes) and five 2-byte fields, so it sits 14 bytes
    // into the header. The stream must then return to the end, or the next header would overwrite
    // this entry.
    if (fseeko(archive, off_t(entry.offset + 14), SEEK_SET) != 0 || !put(archive, crcBytes) ||
        fseeko(archive, end, SEEK_SET) != 0)
        return writeFailure("cannot write the archive");
    return std::nullopt;
}

std::optional<ArchiveError> writeArchive(std::FILE* archive, std::vector<PlannedEntry>& entries,
                                         const WriteOptions& options) {
    std::vector<char> buffer(kCopyChunk);
    uint64_t offset = 0;
    for (PlannedEntry& entry : entries) {
        entry.offset = offset;
        // An offset past the limit also makes the entry ZIP64, even if its file is small.
        entry.zip64 = options.alwaysZip64 || entry.size >= kMax32 || offset >= kMax32;
        const std::string header = localHeader(entry);
        if (!put(archive, header)) return writeFailure("cannot write the archive");
        if (!entry.folder)
            if (auto failure = copyEntry(archive, entry, options, buffer)) return failure;
        // Holds as the next header's position because copyEntry fails unless exactly entry.size
        // bytes were copied.
        offset += header.size() + entry.size;
    }
    std::string directory;
    // Built after the loop, when offsets and checksums are final.
    for (const PlannedEntry& entry : entries) directory += centralRecord(entry, options.alwaysZip64);
    if (!put(archive, directory) || !put(archive, endRecords(entries.size(), offset, directory.size(), options.alwaysZip64)))
        return writeFailure("cannot write the archive");
    // The bytes must reach the disk before create renames the file, or a crash could leave an
    // incomplete archive under the final name.
    if (std::fflush(archive) != 0 || ::fsync(fileno(archive)) != 0) return writeFailure("cannot write the archive");
    return std::nullopt;
}

} // namespace

std::optional<ArchiveError> create(const fs::path& folder, const fs::path& archive, const WriteOptions& options) {
    // Keeps writeFailure from adding a reason left over from before this call.
    errno = 0;
    std::vector<PlannedEntry> entries;
    if (auto failure = plan(folder, entries)) return failure;
    fs::path partial = archive;
    // Written beside the target, so the rename stays within one folder, and an archive already
    // there is untouched until the new one is complete.
    partial += ".partial";
    std::error_code ignored;
    fs::remove(partial, ignored);
    std::optional<ArchiveError> failure;
    {
        WriteFile out(std::fopen(partial.c_str(), "wb"));
        if (!out) return writeFailure("cannot write the archive");
        failure = writeArchive(out.get(), entries, options);
        // release() stops the closer from closing the file twice. Closing by hand shows a write
        // error that appears only now, while an earlier failure keeps its own message.
        if (std::fclose(out.release()) != 0 && !failure) failure = writeFailure("cannot write the archive");
    }
    if (!failure) {
        std::error_code renamed;
        fs::rename(partial, archive, renamed);
        if (!renamed) return std::nullopt;
        failure = ArchiveError{ArchiveError::Kind::unreadable, "cannot put the archive in place: " + renamed.message(), 0};
    }
    fs::remove(partial, ignored);
    return failure;
}

} // namespace vantorel::ZipArchive
