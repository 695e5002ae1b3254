#pragma once

#include <cctype>
#include <filesystem>
#include <string>

namespace vantorel {

// The file's extension with its dot, ASCII letters lower-cased (".mp4"); "" when it has none.
inline std::string lowercasedExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace vantorel
