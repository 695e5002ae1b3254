#pragma once

// Reading JSON that comes from outside the program: files a user or another program hands us,
// text stored in databases other machines also write, answers of web services. Nothing here
// throws; a failure is a value with an English reason for the log.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

namespace vantorel {

// Deeper documents are refused before anything is built: copying, printing and decoding a JSON
// value recurse once per level, and none of our stored forms nests more than a few levels.
inline constexpr size_t kMaxJsonDepth = 256;
// A larger file is refused rather than read into memory whole.
inline constexpr uintmax_t kMaxJsonFileBytes = 512ull * 1024 * 1024;

struct JsonReadFailure {
    enum class Kind {
        unreadable,   // the file could not be read (missing, a folder, no permission, too large)
        notJson,      // the text is not JSON
        tooDeep,      // nested deeper than the bound
        notDecodable, // JSON, but not the expected record
    };
    Kind kind;
    std::string reason; // English; never names the file
};

// Whether a path whose last component is a symbolic link is read through it.
enum class FinalLink { follow, refuse };

// The bytes of a regular file, read whole. A path holding a NUL (it would name another file), a
// folder, a device or a pipe, and a file over `maxBytes` are refused with an error code; so is a
// link, with `FinalLink::refuse`.
std::expected<std::string, std::error_code> readFileBytes(const std::filesystem::path& path,
                                                          uintmax_t maxBytes = kMaxJsonFileBytes,
                                                          FinalLink link = FinalLink::follow);

// Whether `text` nests arrays and objects deeper than `maxDepth`; one linear pass, no parsing.
bool jsonNestsDeeperThan(std::string_view text, size_t maxDepth);

std::expected<nlohmann::json, JsonReadFailure> parseJson(std::string_view text, size_t maxDepth = kMaxJsonDepth);
std::expected<nlohmann::json, JsonReadFailure> readJsonFile(const std::filesystem::path& path);
// The bounded parse for readers that test `is_discarded()`: text that is not JSON, or nests deeper
// than the bound, comes back discarded.
nlohmann::json parseJsonOrDiscarded(std::string_view text, size_t maxDepth = kMaxJsonDepth);

// A parsed value decoded by its from_json; whatever decoding throws becomes notDecodable.
template <typename T>
std::expected<T, JsonReadFailure> decodeJsonValue(const nlohmann::json& value) {
    try {
        return value.template get<T>();
    } catch (const std::exception& failure) {
        return std::unexpected(JsonReadFailure{JsonReadFailure::Kind::notDecodable, failure.what()});
    }
}

template <typename T>
std::expected<T, JsonReadFailure> decodeJson(std::string_view text, size_t maxDepth = kMaxJsonDepth) {
    const auto value = parseJson(text, maxDepth);
    if (!value) return std::unexpected(value.error());
    return decodeJsonValue<T>(*value);
}

template <typename T>
std::expected<T, JsonReadFailure> readJsonFileAs(const std::filesystem::path& path) {
    const auto value = readJsonFile(path);
    if (!value) return std::unexpected(value.error());
    return decodeJsonValue<T>(*value);
}

} // namespace vantorel
