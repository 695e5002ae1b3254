/*
 * Reads a ZIP archive and unpacks it into a folder, refusing damaged or inconsistent input with an
 * ArchiveError. extract has entries build the list from the central directory, checks the declared
 * sizes against the limit and the free space, and then writes the files through extractEntry to
 * the paths that target gives. The central directory is the source for names, sizes and checksums;
 * a local header is read just for its signature and to find where the data starts. The entries
 * share one running total, which Sink checks before each write and raises after it.
 */
#include "package/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include <zlib.h>


namespace vantorel::ZipArchive {

namespace fs = std::filesystem;
using Kind = ArchiveError::Kind;

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// Enough for the end record (22 bytes) with the longest comment its 16-bit length allows (65535),
// 65557 together, and for the 20-byte ZIP64 locator before it.
constexpr uint64_t kTailBytes = 66000;
// One byte more than a bare end record, so an archive without entries is refused.
constexpr uint64_t kSmallestArchive = 23;
constexpr size_t kChunk = 1 << 20;
constexpr uint32_t kFlagEncrypted = 0x0001;
constexpr uint64_t kLocalHeaderBytes = 30;
// Deflate cannot expand past about 1032:1 (a 258-byte match in two bits); a record claiming more
// lies about its size, and is refused before anything is inflated.
constexpr uint64_t kMaxDeflateRatio = 1032;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

ArchiveError error(Kind kind, std::string text = {}, uint16_t method = 0) { return {kind, std::move(text), method}; }
// Uses errno, so nothing that may change it can come between the failed call and this one.
ArchiveError ioError(const char* what) { return error(Kind::unreadable, std::string(what) + ": " + std::strerror(errno)); }

bool seek(std::FILE* f, uint64_t offset) { return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0; }

// Reaching the end of the file is no error here: the buffer is cut to what was read, and callers
// compare its size with what they need.
std::optional<ArchiveError> readAt(std::FILE* f, uint64_t offset, size_t count, std::string& buffer) {
    if (!seek(f, offset)) return ioError("seek");
    buffer.assign(count, '\0');
    const size_t got = std::fread(buffer.data(), 1, count, f);
    if (got < count && std::ferror(f)) return ioError("read");
    buffer.resize(got);
    return std::nullopt;
}

// The stored name as UTF-8, invalid bytes replaced by U+FFFD.
std::string utf8Name(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // Lead bytes C0 and C1 could only spell ASCII in an overlong form, so C0 AF does not pass
        // as "/".
        bool valid = n != 0 && i + n <= bytes.size() && !(n == 2 && c < 0xC2);
        for (size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Skips a single byte, so reading resumes at the very next one: 61 FF 62 keeps both
            // letters around one replacement mark.
            ++i;
        }
    }
    return out;
}

// Replaces the 32-bit markers in `entry` by the 64-bit values of the ZIP64 extra field. If that
// field is absent or too short, the marker stays as the value.
void readZip64Extra(std::string_view extra, Entry& entry) {
    size_t at = 0;
    while (at + 4 <= extra.size()) {
        const uint16_t id = readUInt16(extra, at);
        const uint16_t size = readUInt16(extra, at + 2);
        // A block that claims more than is left ends the search.
        if (at + 4 + size > extra.size()) return;
        if (id == 0x0001) {
            std::string_view data = extra.substr(at + 4, size);
            size_t p = 0;
            for (uint64_t* field : {&entry.uncompressedSize, &entry.compressedSize, &entry.localHeaderOffset}) {
                // A field without the marker has no value in the block, so p stays put: when just
                // the offset is marked, its value is at byte 0.
                if (*field != 0xFFFFFFFF) continue;
                if (p + 8 > data.size()) continue;
                *field = readUInt64(data, p);
                p += 8;
            }
            return;
        }
        at += 4 + size;
    }
}

// Writes `bytes` to `out`, keeping count against the entry's declared size and the archive total.
struct Sink {
    std::FILE* out;
    const Entry& entry;
    // Refers to the total kept in extract, so the limit covers the whole archive and not one file.
    uint64_t& total;
    const Limits& limits;
    uint64_t written = 0;
    uLong crc = crc32(0, nullptr, 0);

    std::optional<ArchiveError> put(const unsigned char* data, size_t n) {
        if (n == 0) return std::nullopt;
        // Tested before writing, so the file never grows past its declared size, whatever the
        // compressed data yields.
        if (written + n > entry.uncompressedSize || total + n > limits.totalBytes)
            return (error(Kind::corrupt, entry.name));
        if (std::fwrite(data, 1, n, out) != n) return (ioError("write"));
        crc = crc32(crc, data, static_cast<uInt>(n));
        written += n;
        total += n;
        return std::nullopt;
    }
};

// Expects `in` to stand at the entry's first data byte, as extractEntry leaves it; the same holds
// for inflateEntry.
std::optional<ArchiveError> copyStored(std::FILE* in, Sink& sink) {
    std::vector<unsigned char> buffer(kChunk);
    uint64_t remaining = sink.entry.compressedSize;
    while (remaining > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
        const size_t got = std::fread(buffer.data(), 1, want, in);
        if (got == 0) {
            if (std::ferror(in)) return (ioError("read"));
            // The archive ended before the entry's declared size was reached.
            return (error(Kind::corrupt, sink.entry.name));
        }
        if (auto failed = sink.put(buffer.data(), got)) return failed;
        remaining -= got;
    }
    return std::nullopt;
}

std::optional<ArchiveError> inflateEntry(std::FILE* in, Sink& sink) {
    const std::string& name = sink.entry.name;
    z_stream stream{};
    // Negative window bits select raw deflate: ZIP data carries no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return (error(Kind::corrupt, name));
    // Frees zlib's state on each way out of the function, the early returns included.
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&stream};
    std::vector<unsigned char> input(kChunk), output(kChunk);
    uint64_t remaining = sink.entry.compressedSize;
    // Even empty content takes a few bytes as a deflate stream, so zero bytes cannot be one.
    if (remaining == 0) return (error(Kind::corrupt, name));
    while (remaining > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
        const size_t got = std::fread(input.data(), 1, want, in);
        if (got == 0) {
            if (std::ferror(in)) return (ioError("read"));
            return (error(Kind::corrupt, name));
        }
        remaining -= got;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(got);
        // One input block can fill the output many times over, so inflate is called again until it
        // yields nothing more.
        while (true) {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR means no progress was possible with the buffers given; it is not damage,
            // and more input may resolve it.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return (error(Kind::corrupt, name));
            const size_t produced = output.size() - stream.avail_out;
            if (auto failed = sink.put(output.data(), produced)) return failed;
            // The sole successful exit: running out of input before the stream's end mark leads to
            // the error below the loop.
            if (status == Z_STREAM_END) return std::nullopt;
            if (stream.avail_in == 0 && produced == 0) break;
            if (status == Z_BUF_ERROR && produced == 0) break;
        }
    }
    return (error(Kind::corrupt, name));
}

std::optional<ArchiveError> extractEntry(const Entry& entry, std::FILE* archive, uint64_t archiveSize,
                                               const fs::path& output, uint64_t& total, const Limits& limits) {
    std::string header;
    if (auto failed = readAt(archive, entry.localHeaderOffset, 30, header)) return failed;
    if (header.size() < 30 || readUInt32(header, 0) != kLocalSignature) return error(Kind::corrupt, entry.name);
    // The lengths come from the local header because its extra field may differ from the central
    // one. With a header at 0, a 5-byte name and 20 extra bytes, the data starts at 30 + 5 + 20 =
    // 55.
    const uint64_t dataOffset = entry.localHeaderOffset + 30 + readUInt16(header, 26) + readUInt16(header, 28);
    // Compares with what is left after dataOffset, since adding compressedSize to it could
    // overflow; the first test keeps the subtraction from going below zero.
    if (dataOffset > archiveSize || entry.compressedSize > archiveSize - dataOffset)
        return (error(Kind::corrupt, entry.name));
    // Method 0 is stored and 8 is deflate. This and the encryption test come before the output is
    // opened, so a refused entry creates no file.
    if (entry.method != 0 && entry.method != 8)
        return (error(Kind::unsupportedCompression, entry.name, entry.method));
    if (entry.flags & kFlagEncrypted) return (error(Kind::corrupt, entry.name));
    File out(std::fopen(output.c_str(), "wb"));
    if (!out) return (error(Kind::unreadable, "could not write " + entry.name));
    if (!seek(archive, dataOffset)) return (ioError("seek"));
    Sink sink{out.get(), entry, total, limits};
    if (auto failed = entry.method == 0 ? copyStored(archive, sink) : inflateEntry(archive, sink)) return failed;
    // Sink stops data that is too long; this catches data that is too short or has the wrong
    // checksum.
    if (sink.written != entry.uncompressedSize || sink.crc != entry.crc32)
        return (error(Kind::corrupt, entry.name));
    // Closed by hand because buffered bytes may fail to be written only now, which the closer
    // would not report.
    if (std::fclose(out.release()) != 0) return ioError("write");
    return std::nullopt;
}

// The first record whose local header and data start inside another's: records sharing data would
// unpack the same bytes many times over (an archive of kilobytes filling gigabytes).
std::optional<ArchiveError> overlappingRecord(const std::vector<Entry>& list) {
    std::vector<const Entry*> byOffset;
    byOffset.reserve(list.size());
    for (const auto& entry : list) byOffset.push_back(&entry);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const Entry* a, const Entry* b) { return a->localHeaderOffset < b->localHeaderOffset; });
    // With entries sorted by offset, comparing with the previous end is enough. An entry at 0 with
    // 100 compressed bytes ends at 130 or later, so one starting at 120 is refused; name and extra
    // field are not counted.
    uint64_t end = 0;
    for (size_t i = 0; i < byOffset.size(); ++i) {
        const Entry& entry = *byOffset[i];
        if (i > 0 && entry.localHeaderOffset < end) return error(Kind::corrupt, entry.name);
        const uint64_t span = kLocalHeaderBytes + entry.compressedSize;
        // Held at the maximum so that offset plus span cannot wrap round to a small end and let
        // the next entry pass.
        end = entry.localHeaderOffset > UINT64_MAX - span ? UINT64_MAX : entry.localHeaderOffset + span;
    }
    return std::nullopt;
}

// Whether an entry's declared size is one its method can give from its compressed size.
bool plausibleSize(const Entry& entry) {
    if (entry.method == 0) return entry.uncompressedSize == entry.compressedSize;
    // Dividing avoids the overflow a multiplication could bring. For 100 compressed bytes, 104231
    // passes (quotient 100) and 104232 is refused (quotient 101).
    if (entry.method == 8) return entry.uncompressedSize / kMaxDeflateRatio <= entry.compressedSize;
    return true; // refused later as unsupported
}

// Checks every entry's declared size, then their sum against the limit and the free space, so an
// archive that cannot fit is refused before its first byte is written.
std::optional<ArchiveError> checkDeclaredSizes(const std::vector<Entry>& list, const fs::path& destination,
                                               const Limits& limits) {
    uint64_t declared = 0;
    for (const Entry& entry : list) {
        // extract writes no file for these, so their sizes do not count.
        if (isJunkEntry(entry.name) || entry.name.ends_with('/')) continue;
        if (!plausibleSize(entry)) return error(Kind::corrupt, entry.name);
        // Subtracts from the limit instead of adding up, so a huge size cannot overflow: with a
        // limit of 100 and 70 declared, an entry of 40 exceeds the remaining 30.
        if (entry.uncompressedSize > limits.totalBytes - std::min(declared, limits.totalBytes))
            return error(Kind::tooLarge);
        declared += entry.uncompressedSize;
    }
    std::error_code ec;
    const auto space = fs::space(destination, ec);
    // If the free space cannot be found out, the limit alone decides.
    if (!ec && declared > space.available) return error(Kind::tooLarge);
    return std::nullopt;
}

} // namespace

// Reads little-endian, so 50 4B gives 0x4B50. A read past the end gives 0, as do the wider
// versions below, so callers check lengths first where 0 would mislead.
uint16_t readUInt16(std::string_view b, size_t at) {
    if (at > b.size() || b.size() - at < 2) return 0;
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t readUInt32(std::string_view b, size_t at) {
    if (at > b.size() || b.size() - at < 4) return 0;
    return static_cast<uint32_t>(readUInt16(b, at)) | static_cast<uint32_t>(readUInt16(b, at + 2)) << 16;
}
uint64_t readUInt64(std::string_view b, size_t at) {
    if (at > b.size() || b.size() - at < 8) return 0;
    return static_cast<uint64_t>(readUInt32(b, at)) | static_cast<uint64_t>(readUInt32(b, at + 4)) << 32;
}

std::optional<size_t> lastOffset(uint32_t signature, std::string_view buffer) {
    if (buffer.size() < 4) return std::nullopt;
    // Runs backwards from the last place where four bytes fit, index 0 included: in a 10-byte
    // buffer it tests 6 down to 0.
    for (size_t i = buffer.size() - 4 + 1; i-- > 0;)
        if (readUInt32(buffer, i) == signature) return i;
    return std::nullopt;
}

// Matches files that macOS adds: "__MACOSX" or a "._" prefix counts in any part of the path,
// ".DS_Store" just as the last part. Empty parts are skipped, so "a//b" reads as "a/b".
bool isJunkEntry(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (from <= name.size()) {
        size_t at = name.find('/', from);
        if (at == std::string_view::npos) at = name.size();
        if (at > from) parts.push_back(name.substr(from, at - from));
        from = at + 1;
    }
    if (parts.empty()) return false;
    for (const auto part : parts)
        if (part == "__MACOSX" || part.starts_with("._")) return true;
    return parts.back() == ".DS_Store";
}

// Gives the path for an entry, or nothing if the name leads outside the destination. It compares
// normalized path text: under /tmp/out, "a/../b.txt" gives /tmp/out/b.txt, while "../x" becomes
// /tmp/x and is refused.
std::optional<fs::path> target(const fs::path& destination, std::string_view name) {
    // The C call that opens the output stops at a NUL, so the path opened would differ from the
    // one checked here.
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    // Joined as text: path::operator/ would let a leading "/" replace the destination.
    const fs::path base = destination.lexically_normal();
    const fs::path joined = (fs::path(base.string() + "/" + std::string(name))).lexically_normal();
    auto b = base.begin();
    auto j = joined.begin();
    for (; b != base.end(); ++b, ++j) {
        if (b->empty()) continue; // a trailing separator of the destination
        if (j == joined.end() || *j != *b) return std::nullopt;
    }
    size_t inside = 0;
    for (; j != joined.end(); ++j) {
        if (*j == "..") return std::nullopt;
        if (!j->empty()) ++inside;
    }
    // A name such as "." stands for the destination itself, which is no place for an entry.
    if (inside == 0) return std::nullopt;
    return joined;
}

// Fills `list` from the central directory, working from the end of the file: end record, ZIP64
// record if the markers call for it, then the directory. `size` must be the file's true length.
std::optional<ArchiveError> entries(std::FILE* file, uint64_t size, std::vector<Entry>& list) {
    list.clear();
    const uint64_t tailSize = std::min(size, kTailBytes);
    std::string tailBytes;
    if (auto failed = readAt(file, size - tailSize, static_cast<size_t>(tailSize), tailBytes)) return failed;
    const std::string* tail = &tailBytes;
    if (tail->empty() || tail->size() < tailSize) return (error(Kind::notAnArchive));
    // The end record may be followed by a comment, so it is searched for instead of expected at a
    // fixed place.
    const auto end = lastOffset(kEndSignature, *tail);
    if (!end) return (error(Kind::notAnArchive));
    uint64_t count = readUInt16(*tail, *end + 10);
    uint64_t directorySize = readUInt32(*tail, *end + 12);
    uint64_t directoryOffset = readUInt32(*tail, *end + 16);
    if (directoryOffset == 0xFFFFFFFF || count == 0xFFFF) {
        const auto locator = lastOffset(kZip64LocatorSignature, *tail);
        if (!locator) return (error(Kind::notAnArchive));
        // The locator holds the record's offset after its signature (4 bytes) and a disk number (4
        // bytes).
        const uint64_t recordOffset = readUInt64(*tail, *locator + 8);
        if (recordOffset >= size) return (error(Kind::notAnArchive));
        std::string record;
        if (auto failed = readAt(file, recordOffset, 56, record)) return failed;
        if (record.size() != 56 || readUInt32(record, 0) != kZip64EndSignature) return error(Kind::notAnArchive);
        count = readUInt64(record, 32);
        directorySize = readUInt64(record, 40);
        directoryOffset = readUInt64(record, 48);
    }
    if (directoryOffset >= size) return (error(Kind::notAnArchive));
    // The directory is read no further than its declared size and the end of the file.
    const uint64_t readable = std::min(directorySize, size - directoryOffset);
    std::string directory;
    if (auto failed = readAt(file, directoryOffset, static_cast<size_t>(readable), directory)) return failed;
    if (directory.empty()) return error(Kind::notAnArchive);
    size_t at = 0;
    const std::string_view d = directory;
    while (list.size() < count) {
        // A comment length can carry `at` past the end, so that is tested before the subtraction.
        // 46 is the fixed part of a record.
        if (at > d.size() || d.size() - at < 46) break;
        if (readUInt32(d, at) != kCentralSignature) break;
        const size_t nameLength = readUInt16(d, at + 28);
        const size_t extraLength = readUInt16(d, at + 30);
        const size_t commentLength = readUInt16(d, at + 32);
        // Name and extra field must lie within the directory, or the substr calls below would take
        // in less than declared.
        if (d.size() - at - 46 < nameLength + extraLength) break;
        Entry entry;
        entry.flags = readUInt16(d, at + 8);
        entry.method = readUInt16(d, at + 10);
        entry.crc32 = readUInt32(d, at + 16);
        entry.compressedSize = readUInt32(d, at + 20);
        entry.uncompressedSize = readUInt32(d, at + 24);
        entry.localHeaderOffset = readUInt32(d, at + 42);
        const std::string_view rawName = d.substr(at + 46, nameLength);
        // target returns nothing for a name that holds a NUL.
        entry.name = rawName.find('\0') != std::string_view::npos ? std::string(rawName) : utf8Name(rawName);
        if (entry.compressedSize == 0xFFFFFFFF || entry.uncompressedSize == 0xFFFFFFFF ||
            entry.localHeaderOffset == 0xFFFFFFFF)
            readZip64Extra(d.substr(at + 46 + nameLength, extraLength), entry);
        list.push_back(std::move(entry));
        // A record named "a.txt" without extra field or comment moves on by 46 + 5 = 51 bytes.
        at += 46 + nameLength + extraLength + commentLength;
    }
    if (list.empty()) return error(Kind::notAnArchive);
    // Fewer readable records than declared: a damaged or truncated directory, not a smaller archive.
    if (list.size() != count) return error(Kind::corrupt, list.back().name);
    return overlappingRecord(list);
}

// On failure, files already unpacked stay in the destination.
std::optional<ArchiveError> extract(const fs::path& archive, const fs::path& destination, const Limits& limits) {
    File file(std::fopen(archive.c_str(), "rb"));
    if (!file) return (error(Kind::unreadable, std::strerror(errno)));
    if (fseeko(file.get(), 0, SEEK_END) != 0) return (error(Kind::notAnArchive));
    const off_t end = ftello(file.get());
    // Also catches the -1 that ftello returns on failure.
    if (end < static_cast<off_t>(kSmallestArchive)) return (error(Kind::notAnArchive));
    const auto size = static_cast<uint64_t>(end);
    std::vector<Entry> list;
    if (auto failed = entries(file.get(), size, list)) return failed;

    std::error_code ec;
    // Comes before the size check, which asks for the free space at this path.
    fs::create_directories(destination, ec);
    if (auto failed = checkDeclaredSizes(list, destination, limits)) return failed;
    std::set<fs::path> written;
    uint64_t total = 0;
    for (const Entry& entry : list) {
        if (isJunkEntry(entry.name)) continue;
        const auto path = target(destination, entry.name);
        if (!path) return (error(Kind::pathEscapesDestination, entry.name));
        if (entry.name.ends_with('/')) {
            fs::create_directories(*path, ec);
            continue;
        }
        // A second entry on one path would replace what the first one wrote.
        if (!written.insert(*path).second) return (error(Kind::corrupt, entry.name));
        // An archive need not list a folder ahead of its files. If this fails, opening the output
        // in extractEntry fails too and reports it.
        fs::create_directories(path->parent_path(), ec);
        if (auto failed = extractEntry(entry, file.get(), size, *path, total, limits)) return failed;
    }
    return std::nullopt;
}

} // namespace vantorel::ZipArchive
