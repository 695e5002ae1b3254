/*
 * Writes a drag payload as one line of text and reads such text back. The writer picks a prefix by
 * the variant's alternative, then adds the ids and indices. The reader tries the prefixes in a
 * fixed order and answers none when no form fits. Text that was damaged in part can still yield
 * the items that remain readable.
 */
#include "playbook/PlaybookDragPayload.h"

#include <charconv>

namespace vantorel {

namespace {

// An optional sign, then digits only, within 64 bits.
std::optional<int64_t> decimal(std::string_view text) {
    // std::from_chars takes a minus but no plus, so the plus is removed here. The check after it
    // keeps "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    // Parsing stops at the first character that is no digit, so the end is compared as well: "12a"
    // is refused, not read as 12. A number past 64 bits sets the error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads one list piece: "clip-3" splits at the first dash into the kind "clip" and the index 3. A
// second dash belongs to the number, so "clip--3" gives -3.
std::optional<PlaybookItemID> itemOf(std::string_view piece) {
    if (!piece.empty() && piece.front() == '-') piece.remove_prefix(1); // an empty first part is skipped
    const auto dash = piece.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == piece.size()) return std::nullopt;
    const auto kind = piece.substr(0, dash);
    const auto index = decimal(piece.substr(dash + 1));
    if (!index) return std::nullopt;
    if (kind == "clip") return PlaybookItemID{PlaybookItemID::Kind::clip, *index};
    if (kind == "custom") return PlaybookItemID{PlaybookItemID::Kind::custom, *index};
    return std::nullopt;
}

} // namespace

// For the prefix "clip:" and the text "clip::a:b:c" the result is ("a", "b:c"). Extra colons after
// the prefix are skipped, so the first part is never empty and never holds a colon.
std::optional<std::pair<std::string, std::string>> PlaybookDragPayload::splitPair(std::string_view text,
                                                                                  std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    auto rest = text.substr(prefix.size());
    while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto second = rest.substr(colon + 1); // kept whole: only the first ":" splits
    if (second.empty()) return std::nullopt;
    return std::pair{std::string(rest.substr(0, colon)), std::string(second)};
}

// Two items of playbook p1 give "playbookitem:p1:clip-0,custom-2". Without items the text ends at
// the colon, and fromString refuses it because the second part is empty.
std::string PlaybookDragPayload::pasteboardString() const {
    if (const auto* items = std::get_if<Items>(&kind)) {
        std::string text = kItemsPrefix + items->playbookId + ":";
        for (size_t i = 0; i < items->ids.size(); ++i)
            text += (i ? "," : "") + std::string(PlaybookItemID::toString(items->ids[i].kind)) + "-" +
                    std::to_string(items->ids[i].sourceIndex);
        return text;
    }
    if (const auto* clip = std::get_if<ClipIndex>(&kind))
        return clip->playbookId ? kClipPrefix + *clip->playbookId + ":" + std::to_string(clip->index)
                                : kBareClipPrefix + std::to_string(clip->index);
    const auto& playlist = std::get<Playlist>(kind);
    return kPlaylistPrefix + playlist.playbookId + ":" + playlist.playlistId;
}

std::optional<PlaybookDragPayload> PlaybookDragPayload::fromString(std::string_view text) {
    auto pair = splitPair(text, kItemsPrefix);
    if (!pair) pair = splitPair(text, kClipPrefix);
    if (pair) {
        auto& [playbookId, rest] = *pair;
        // A plain number is a clip index under either prefix, so "playbookitem:p1:7" also becomes
        // a ClipIndex. This has to be tried before the list.
        if (const auto index = decimal(rest)) return PlaybookDragPayload{ClipIndex{playbookId, *index}};
        std::vector<PlaybookItemID> ids;
        std::string_view pieces(rest);
        while (!pieces.empty()) {
            const auto comma = pieces.find(',');
            const auto piece = pieces.substr(0, comma);
            // A piece that does not parse is skipped and the others are kept, in order and with
            // repeats.
            if (const auto id = itemOf(piece)) ids.push_back(*id);
            pieces = comma == std::string_view::npos ? std::string_view() : pieces.substr(comma + 1);
        }
        if (ids.empty()) return std::nullopt;
        return PlaybookDragPayload{Items{playbookId, std::move(ids)}};
    }
    if (text.starts_with(kBareClipPrefix))
        if (const auto index = decimal(text.substr(std::string_view(kBareClipPrefix).size())))
            return PlaybookDragPayload{ClipIndex{std::nullopt, *index}};
    if (auto playlist = splitPair(text, kPlaylistPrefix))
        return PlaybookDragPayload{Playlist{playlist->first, playlist->second}};
    return std::nullopt;
}

// Custom items are left out, and a playlist payload gives an empty list.
std::vector<int64_t> PlaybookDragPayload::itemIds() const {
    std::vector<int64_t> indices;
    if (const auto* items = std::get_if<Items>(&kind)) {
        for (const auto& id : items->ids)
            if (id.kind == PlaybookItemID::Kind::clip) indices.push_back(id.sourceIndex);
    } else if (const auto* clip = std::get_if<ClipIndex>(&kind)) {
        indices.push_back(clip->index);
    }
    return indices;
}

} // namespace vantorel
