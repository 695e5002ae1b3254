/*
 * Builds and parses the text keys under which annotations are stored, and tests whether an
 * annotation is on screen at a given time. Parsers return nothing for text that does not fit.
 */
#include "records/AnnotationKeys.h"

#include <charconv>

namespace vantorel {

std::string AnnotationAngleId::string(int64_t index) { return std::string(prefix) + std::to_string(index); }

std::optional<int64_t> AnnotationAngleId::index(std::string_view angleId) {
    if (!angleId.starts_with(prefix)) return std::nullopt;
    const auto digits = angleId.substr(prefix.size());
    if (digits.empty()) return std::nullopt;
    // from_chars would accept a leading minus sign, so the digits are checked first; "angle_-1"
    // gives nothing.
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Too many digits for 64 bits end here as a range error.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string AnnotationSharedFields::playlistItemKey(std::string_view itemId) {
    return std::string(playlistItemPrefix) + std::string(itemId);
}

std::string AnnotationSharedFields::playbookItemKey(std::string_view itemId) {
    return std::string(playbookItemPrefix) + std::string(itemId);
}

std::optional<std::string> AnnotationSharedFields::playlistItemId(std::string_view key) {
    if (!key.starts_with(playlistItemPrefix) || key.size() == playlistItemPrefix.size()) return std::nullopt;
    return std::string(key.substr(playlistItemPrefix.size()));
}

// Broader than playlistItemId: playbook keys and a bare "item_" also pass.
bool AnnotationSharedFields::isItemKey(std::string_view key) { return key.starts_with(itemPrefix); }

bool AnnotationVisibility::isShown(bool isVisible, int64_t startMs, int64_t endMs, int64_t atMs) {
    // With a range of 1000 to 3000, 3000 is shown and 3001 is not.
    return isVisible && startMs <= atMs && (endMs == 0 || atMs <= endMs);
}

} // namespace vantorel
