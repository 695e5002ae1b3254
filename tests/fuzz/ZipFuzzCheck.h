#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "package/ZipArchive.h"

namespace vantorel::fuzz {

// Unpacks `bytes` as an archive into `scratch`/out and checks that everything written stayed
// inside it; the folder is emptied afterwards. Returns false when something escaped.
inline bool extractStaysInside(std::string_view bytes, const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    const fs::path archive = scratch / "in.zip";
    const fs::path out = scratch / "out";
    {
        std::ofstream file(archive, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A small total keeps a fuzzed bomb from filling the disk.
    (void)ZipArchive::extract(archive, out, ZipArchive::Limits{64ull << 20});
    bool inside = true;
    for (auto it = fs::recursive_directory_iterator(scratch, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path path = it->path();
        if (path == archive || path == out) continue;
        const auto relative = path.lexically_relative(out);
        if (relative.empty() || *relative.begin() == ".." || it->is_symlink()) inside = false;
    }
    fs::remove_all(scratch, ec);
    return inside;
}

} // namespace vantorel::fuzz
