/*
 * Builds a ZIP archive in memory and writes it to disk on request. One pass over the entries grows
 * two strings side by side: the local headers with their payloads, and the central directory. The
 * directory is appended once its offset is known, and the end records follow. Values an entry
 * overrides go in without being checked against its data, so headers can contradict the payload.
 */
#include "testing/ZipWriter.h"

#include <fstream>

#include <zlib.h>

namespace vantorel::test {

namespace {

void u16(std::string& out, uint64_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Low half first: 0x04034b50 comes out as the bytes 50 4B 03 04. Bits above 32 are dropped.
void u32(std::string& out, uint64_t v) {
    u16(out, v & 0xFFFF);
    u16(out, (v >> 16) & 0xFFFF);
}
void u64(std::string& out, uint64_t v) {
    u32(out, v & 0xFFFFFFFF);
    u32(out, v >> 32);
}

} // namespace

std::string ZipWriter::deflateRaw(const std::string& data) {
    z_stream s{};
    // Negative window bits give a raw deflate stream, without the zlib header and trailer that ZIP
    // entries don't carry.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so the single Z_FINISH call below needs no output loop.
    std::string out(deflateBound(&s, data.size()) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::string ZipWriter::bytes() const {
    std::string file, directory;
    for (const Entry& e : entries) {
        // Preset compressed bytes win whatever the method. Without them, only method 8 deflates.
        const std::string payload = e.compressed ? *e.compressed : e.method == 8 ? deflateRaw(e.data) : e.data;
        // Taken over the uncompressed data, even when the payload is preset.
        const uint32_t crc = e.crc.value_or(
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
        const uint64_t size = e.uncompressedSize.value_or(e.data.size());
        // Read before the local header is appended, so it points at that header; the first entry
        // gets 0.
        const uint64_t offset = file.size();
        u32(file, 0x04034b50);
        u16(file, 20);
        u16(file, e.flags);
        u16(file, e.method);
        u32(file, 0);
        u32(file, crc);
        u32(file, zip64 ? 0xFFFFFFFF : payload.size());
        u32(file, zip64 ? 0xFFFFFFFF : size);
        u16(file, e.name.size());
        u16(file, 0);
        file += e.name;
        file += payload;

        std::string extra;
        if (zip64) {
            // 24 is the length of the three 8-byte values that follow, whose order is fixed.
            u16(extra, 0x0001);
            u16(extra, 24);
            u64(extra, size);
            u64(extra, payload.size());
            u64(extra, offset);
        }
        u32(directory, 0x02014b50);
        u16(directory, 45);
        u16(directory, 20);
        u16(directory, e.flags);
        u16(directory, e.method);
        u32(directory, 0);
        u32(directory, crc);
        u32(directory, zip64 ? 0xFFFFFFFF : payload.size());
        u32(directory, zip64 ? 0xFFFFFFFF : size);
        u16(directory, e.name.size());
        u16(directory, extra.size());
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u32(directory, 0);
        u32(directory, zip64 ? 0xFFFFFFFF : offset);
        directory += e.name;
        directory += extra;
    }
    const uint64_t directoryOffset = file.size();
    file += directory;
    if (zip64) {
        const uint64_t recordOffset = file.size();
        u32(file, 0x06064b50);
        // Counts the bytes after this field: 2+2+4+4 and four 8-byte values make 44.
        u64(file, 44);
        u16(file, 45);
        u16(file, 45);
        u32(file, 0);
        u32(file, 0);
        u64(file, entries.size());
        u64(file, entries.size());
        u64(file, directory.size());
        u64(file, directoryOffset);
        u32(file, 0x07064b50);
        u32(file, 0);
        u64(file, recordOffset);
        u32(file, 1);
    }
    u32(file, 0x06054b50);
    u16(file, 0);
    u16(file, 0);
    u16(file, zip64 ? 0xFFFF : entries.size());
    u16(file, zip64 ? 0xFFFF : entries.size());
    u32(file, zip64 ? 0xFFFFFFFF : directory.size());
    u32(file, zip64 ? 0xFFFFFFFF : directoryOffset);
    u16(file, comment.size());
    file += comment;
    return file;
}

void ZipWriter::write(const std::filesystem::path& path) const {
    // Binary mode keeps newline bytes in the payload from being translated on Windows.
    std::ofstream(path, std::ios::binary) << bytes();
}

} // namespace vantorel::test
