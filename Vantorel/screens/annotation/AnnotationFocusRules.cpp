/*
 * Answers small questions about clip focuses, playlist places and drawings from its arguments
 * alone, with no shared state and no calls between the functions.
 */
#include "screens/annotation/AnnotationFocusRules.h"

#include <charconv>

namespace vantorel::AnnotationFocusRules {

std::optional<int> angleIndex(std::string_view angleId) {
    static constexpr std::string_view kPrefix = "angle_";
    if (angleId.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view digits = angleId.substr(kPrefix.size());
    if (digits.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing stops at the first non-digit, so the end check rejects "angle_1x"; the error check
    // rejects overflow and the last test "angle_-1". "angle_2" gives 2.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
    return value;
}

std::pair<int, int> playlistPlace(const std::vector<std::optional<std::string>>& itemClipIds, const std::string& clipId) {
    int position = 1;
    for (size_t i = 0; i < itemClipIds.size(); ++i)
        if (itemClipIds[i] && *itemClipIds[i] == clipId) {
            position = static_cast<int>(i) + 1;
            break;
        }
    return {position, static_cast<int>(itemClipIds.size())};
}

int drawingCount(const AnnotationClipFocus& focus, const std::vector<AnnotationPtr>& drawings) {
    int count = 0;
    for (const auto& a : drawings) {
        if (a->angleId.rfind("item_", 0) == 0) continue;
        if (a->gameId && *a->gameId != focus.gameId) continue;
        if (a->startTimeMs > focus.endMs) continue;
        // An end of 0 skips this test, so such a drawing reaches every later clip. For a clip from
        // 10000 to 20000 ms, an end of 9999 is out and 10000 counts.
        if (a->endTimeMs != 0 && a->endTimeMs < focus.startMs) continue;
        ++count;
    }
    return count;
}

bool isSameEntry(const AnnotationClipFocus& row, const std::optional<AnnotationClipFocus>& current) {
    if (!current || row.clipId != current->clipId) return false;
    // One clip can be listed under several playlists and as a moment; those are different entries.
    if (!row.playlist && !current->playlist) return true;
    return row.playlist && current->playlist && row.playlist->id == current->playlist->id;
}

bool spansSeveralGames(const std::vector<AnnotationClipFocus>& focuses) {
    // front() is reached only inside the loop, so an empty list returns false.
    for (const auto& f : focuses)
        if (f.gameId != focuses.front().gameId) return true;
    return false;
}

} // namespace vantorel::AnnotationFocusRules
