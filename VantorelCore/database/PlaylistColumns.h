#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The JSON text columns of playlist rows, coded for the program's own use.
struct PlaylistColumns {
    // A compact JSON array of strings; "[]" should encoding ever fail.
    static std::string encodeClipIds(const std::vector<std::string>& ids);
    // The ids of a JSON array whose every element is a string; absent for anything else.
    static std::optional<std::vector<std::string>> parseClipIds(std::string_view text);
    // As `parseClipIds`, with anything unreadable as the empty list.
    static std::vector<std::string> clipIdsOrEmpty(std::string_view text);
};

} // namespace vantorel
