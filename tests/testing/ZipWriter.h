#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::test {

// Writes ZIP archives byte by byte, so tests can make the malformed ones a real archiver refuses
// to: escaping names, wrong checksums, odd methods, sizes that lie, ZIP64 records.
struct ZipWriter {
    struct Entry {
        std::string name;
        std::string data;
        uint16_t method = 8; // 0 stored, 8 deflated, anything else written as given
        uint16_t flags = 0;
        std::optional<uint32_t> crc;              // the real one unless set
        std::optional<uint64_t> uncompressedSize; // the real one unless set
        std::optional<std::string> compressed;    // the deflated data unless set
    };
    std::vector<Entry> entries;
    bool zip64 = false; // ZIP64 end records and extra fields, 0xFFFFFFFF in the 32-bit fields
    std::string comment;

    ZipWriter& add(std::string name, std::string data, uint16_t method = 8) {
        Entry entry;
        entry.name = std::move(name);
        entry.data = std::move(data);
        entry.method = method;
        entries.push_back(std::move(entry));
        return *this;
    }
    std::string bytes() const;
    void write(const std::filesystem::path& file) const;

    static std::string deflateRaw(const std::string& data);
};

} // namespace vantorel::test
