#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// A named group of an analysis's plays.
struct PlayFolder {
    std::string id;
    std::string name;
    int64_t sortOrder = 0;

    bool operator==(const PlayFolder&) const = default;
};

enum class PlayFolderRefusal { blankName, nameTaken, notSaved };

struct PlayFolderNames {
    // The name trimmed of white space and line breaks at both ends; refused when nothing is left or
    // when it equals a taken name (trimmed alike) ignoring case, a composed accented letter
    // equal to its decomposed spelling.
    static std::expected<std::string, PlayFolderRefusal> check(std::string_view name,
                                                               const std::vector<std::string>& taken);
};

} // namespace vantorel
