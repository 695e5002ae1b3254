#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace vantorel {

// What an edit does to a custom item's media.
struct CustomItemMediaEdit {
    struct Replaced {
        std::string path; // already copied into the project
        bool operator==(const Replaced&) const = default;
    };
    struct Unchanged {
        bool operator==(const Unchanged&) const = default;
    };
    struct Removed {
        bool operator==(const Removed&) const = default;
    };
    std::variant<Replaced, Unchanged, Removed> change = Unchanged{};

    static CustomItemMediaEdit replaced(std::string path) { return {Replaced{std::move(path)}}; }
    static CustomItemMediaEdit unchanged() { return {Unchanged{}}; }
    static CustomItemMediaEdit removed() { return {Removed{}}; }
    bool operator==(const CustomItemMediaEdit&) const = default;

    // An empty current path removes; no pending file keeps; else the copy's stored path replaces,
    // none when the copy failed.
    static std::optional<CustomItemMediaEdit>
    resolve(const std::string& mediaPath, const std::optional<std::string>& pendingNewMediaPath,
            const std::function<std::optional<std::string>(const std::string&)>& copyMedia);
};

// The item editor's result.
struct CustomItemEdit {
    std::string title;
    std::optional<std::string> notes; // none keeps the stored notes; empty clears them
    double durationSeconds = 0;
    CustomItemMediaEdit media;
    bool operator==(const CustomItemEdit&) const = default;
};

} // namespace vantorel
