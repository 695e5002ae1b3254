#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vantorel {

// Which files are videos the program takes, and the order a person sees them in a file manager.
namespace VideoFileTypes {

// Lower-case extensions without the dot.
const std::unordered_set<std::string>& extensions();
bool isKnownVideoExtension(std::string_view extension);
// The list as a file panel's patterns ("*.3gp *.avi … *.3GP *.AVI …"): a desktop's panel may match
// names case by case.
std::string namePatterns();
// The known list first, then the desktop's type database (see setTypeLookup).
bool isVideo(const std::filesystem::path& file);
// Stable sort by file name: case-insensitive, digit runs by value (clip2 before clip10).
std::vector<std::filesystem::path> naturalOrder(std::vector<std::filesystem::path> files);

// Answers, for a lower-case extension the list does not hold, whether the desktop knows a type
// for it and that type is audio-visual content. The application sets it at launch; without it,
// only the list counts.
using TypeLookup = std::function<bool(const std::string& extension)>;
void setTypeLookup(TypeLookup lookup);

} // namespace VideoFileTypes
} // namespace vantorel
