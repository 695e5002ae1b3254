#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "package/ZipArchive.h"

namespace vantorel::fuzz {

// The names in `folder` (not below it).
inline std::set<std::filesystem::path> namesIn(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        names.insert(it->path().filename());
    return names;
}

// The reader under test; a test of the check itself passes an unpacker that misbehaves.
inline void unpackWithLimit(const std::filesystem::path& archive, const std::filesystem::path& out) {
    // A small total keeps a fuzzed bomb from filling the disk.
    (void)ZipArchive::extract(archive, out, ZipArchive::Limits{64ull << 20});
}

// The whole content of `file`.
inline std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unpacks `bytes` as an archive into `scratch`/out and checks that everything written stayed
// inside it: below `scratch`, beside it (an entry climbing two levels lands in the parent of
// `scratch`), and the archive itself, which one or two levels up reach by its name. The folder is
// emptied afterwards. Returns false when something escaped.
inline bool extractStaysInside(std::string_view bytes, const std::filesystem::path& scratch,
                               const std::function<void(const std::filesystem::path&, const std::filesystem::path&)>&
                                   unpack = unpackWithLimit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    const fs::path parent = scratch.parent_path();
    const auto besideBefore = namesIn(parent);
    const fs::path archive = scratch / "in.zip";
    const fs::path out = scratch / "out";
    {
        std::ofstream file(archive, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    unpack(archive, out);
    bool inside = namesIn(parent) == besideBefore && contentOf(archive) == bytes;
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
