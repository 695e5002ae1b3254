#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace vantorel::test {

// `text` as the whole content of `file`, its folders made.
inline std::filesystem::path write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Whether anything below `folder` is an unfinished ".partial" file.
inline bool anyPartial(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.path().string().ends_with(".partial")) return true;
    return false;
}

} // namespace vantorel::test
