#include "screens/playlists/PlaylistClipDocuments.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "export/DataExportText.h"
#include "records/MomentLanes.h"
#include "support/AtomicFile.h"

namespace vantorel::PlaylistClipDocuments {

namespace {

using DataExportText::xmlEscaped;
using namespace std::string_view_literals;

// Writes through a plain pointer into room made beforehand: the bookkeeping of std::string on
// each of a line's many small appends was most of a document's time.
struct Cursor {
    static constexpr size_t kNumberRoom = 20; // "-9223372036854775808"

    char* at;

    void text(std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    void number(int64_t value) { at = std::to_chars(at, at + kNumberRoom, value).ptr; }
    // By the rule of DataExportText::csvQuoted; room for two bytes a character and the quotes.
    void quoted(std::string_view text) {
        *at++ = '"';
        for (const char c : text) {
            if (c == '"') *at++ = '"';
            *at++ = c;
        }
        *at++ = '"';
    }
    // Room for six bytes a character.
    void escaped(std::string_view text) { at = DataExportText::writeXmlEscaped(at, text); }
};

// Appends to `out` what `write` writes through a cursor, in at most `room` bytes.
template <class Write>
void appendWritten(std::string& out, size_t room, const Write& write) {
    const size_t used = out.size();
    out.resize_and_overwrite(used + room, [&](char* data, size_t) {
        Cursor cursor{data + used};
        write(cursor);
        return static_cast<size_t>(cursor.at - data);
    });
}

constexpr const char* kNoClipDataKey =
    "This format exports clip data and the playlist has no clips. Use the Video format to export slides and videos.";
constexpr const char* kCsvHeader = "Index,Title,Game,Original Moment #,Start (ms),End (ms),Duration (ms),Notes\n";

// The values of one entry that both documents write.
// Views into the entry and the lookups: nothing is copied per entry.
struct ClipDataRow {
    std::string_view title, game, notes;
    bool numbered = false; // `momentCategory` and `momentNumber` make the number; else none
    std::string_view momentCategory;
    int64_t momentNumber = 0;
    int64_t start = 0, end = 0, duration = 0;

    size_t textSize() const { return title.size() + game.size() + momentCategory.size() + notes.size(); }
};

// An entry's moment number: that of its clip's first entry's moment ("Shot 3" once written), or
// none, so that every entry of a clip shows the first occurrence's number. A pointer into the
// entries: no text is made.
struct NumberLabel {
    const std::string* category = nullptr;
    int64_t number = 0;
};

// Open addressing over the positions of a list whose items hold their keys: 8 bytes a slot and
// no allocation per key, so that the table stays in the cache; a slot's hash bits spare most
// visits to the items. At most two thirds full.
class PositionIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit PositionIndex(size_t count) : slots_(std::bit_ceil(count + count / 2 + 1)) {}

    // The position held under `key`, or kNone once `position` is held under it instead.
    template <class KeyAt>
    uint32_t findOrAdd(std::string_view key, uint32_t position, const KeyAt& keyAt) {
        Slot& slot = probe(key, keyAt);
        if (slot.position != kNone) return slot.position;
        slot.position = position;
        return kNone;
    }

    // The position held under `key`, or kNone.
    template <class KeyAt>
    uint32_t find(std::string_view key, const KeyAt& keyAt) {
        return probe(key, keyAt).position;
    }

private:
    struct Slot {
        uint32_t hashBits = 0;
        uint32_t position = kNone;
    };

    // The slot holding `key`, or the empty one where it belongs (its hash bits set).
    template <class KeyAt>
    Slot& probe(std::string_view key, const KeyAt& keyAt) {
        const size_t hash = std::hash<std::string_view>{}(key);
        const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32);
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.position == kNone) {
                slot.hashBits = bits;
                return slot;
            }
            if (slot.hashBits == bits && keyAt(slot.position) == key) return slot;
        }
    }

    std::vector<Slot> slots_;
};

// The moment numbers of the entries, found as the document reaches each entry: one pass over
// the entries, which are too many to stay in the cache between two.
class NumberLabels {
    using MomentNumber = std::map<std::string, int64_t>::value_type;

public:
    NumberLabels(const std::vector<PlaylistClipWithMetadata>& entries,
                 const std::map<std::string, int64_t>& momentNumbers)
        : entries_(entries), momentNumbers_(momentNumbers), labels_(entries.size()), firstOfClip_(entries.size()) {
        // The numbers cover every moment of the playlist's games: hashed once, unless there
        // are so many more of them than entries that a tree search per entry costs less.
        if (momentNumbers.size() <= 8 * entries.size()) {
            numbers_.reserve(momentNumbers.size());
            numberIndex_.emplace(momentNumbers.size());
            for (const auto& number : momentNumbers) {
                numberIndex_->findOrAdd(number.first, static_cast<uint32_t>(numbers_.size()), numberKey());
                numbers_.push_back(&number);
            }
        }
    }

    // Asked in entry order: a repeated clip's first entry has been labelled before it.
    const NumberLabel& of(size_t index) {
        const PlaylistClipWithMetadata& entry = entries_[index];
        NumberLabel& label = labels_[index];
        const auto clipKey = [this](uint32_t at) -> std::string_view { return entries_[at].clip.id; };
        const uint32_t first = firstOfClip_.findOrAdd(entry.clip.id, static_cast<uint32_t>(index), clipKey);
        if (first != PositionIndex::kNone)
            label = labels_[first];
        else if (entry.moment)
            if (const int64_t* number = numberOf(entry.moment->id)) label = {&entry.moment->momentCategory, *number};
        return label;
    }

private:
    struct NumberKey {
        const std::vector<const MomentNumber*>& numbers;
        std::string_view operator()(uint32_t at) const { return numbers[at]->first; }
    };
    NumberKey numberKey() const { return {numbers_}; }

    const int64_t* numberOf(const std::string& momentId) {
        if (numberIndex_) {
            const uint32_t at = numberIndex_->find(momentId, numberKey());
            return at == PositionIndex::kNone ? nullptr : &numbers_[at]->second;
        }
        const auto found = momentNumbers_.find(momentId);
        return found == momentNumbers_.end() ? nullptr : &found->second;
    }

    const std::vector<PlaylistClipWithMetadata>& entries_;
    const std::map<std::string, int64_t>& momentNumbers_;
    std::vector<NumberLabel> labels_; // by entry position
    PositionIndex firstOfClip_;
    std::vector<const MomentNumber*> numbers_; // in the map's order, when hashed
    std::optional<PositionIndex> numberIndex_;
};

// The documents' lookups, made once per document.
struct DocumentLookups {
    NumberLabels numbers;
    std::unordered_map<std::string, std::string> gameNames;
    const std::string* lastGameId = nullptr;
    const std::string* lastGameName = nullptr;

    explicit DocumentLookups(const Source& source) : numbers(*source.entries, *source.momentNumbers) {}

    // Entries mostly come game by game: the previous entry's game is asked first.
    const std::string& gameOf(const PlaylistClipWithMetadata& entry, const std::map<std::string, Game>& games) {
        if (lastGameId && *lastGameId == entry.clip.gameId) return *lastGameName;
        auto it = gameNames.find(entry.clip.gameId);
        if (it == gameNames.end()) it = gameNames.emplace(entry.clip.gameId, gameName(entry, games)).first;
        lastGameId = &it->first;
        lastGameName = &it->second;
        return it->second;
    }
};

ClipDataRow clipDataRow(size_t index, const PlaylistClipWithMetadata& entry, const Source& source,
                        DocumentLookups& lookups) {
    ClipDataRow row;
    row.title = entry.override && entry.override->customTitle ? *entry.override->customTitle : entry.clip.title;
    row.game = lookups.gameOf(entry, *source.games);
    const NumberLabel& label = lookups.numbers.of(index);
    row.numbered = label.category != nullptr;
    if (row.numbered) row.momentCategory = *label.category;
    row.momentNumber = label.number;
    row.start = entry.effectiveStartMs();
    row.end = entry.effectiveEndMs();
    row.duration = entry.effectiveDurationMs();
    // The effective notes, by the rule of PlaylistClipWithMetadata::resolvedNotes.
    if (entry.override && entry.override->notesOverride)
        row.notes = *entry.override->notesOverride;
    else if (!entry.clip.notes.empty())
        row.notes = entry.clip.notes;
    else if (entry.moment && entry.moment->notes)
        row.notes = *entry.moment->notes;
    return row;
}

const std::vector<PlaylistClipWithMetadata>& requireClips(const Source& source) {
    if (!source.entries || source.entries->empty()) throw NoClipData();
    return *source.entries;
}

} // namespace

NoClipData::NoClipData() : LocalizedFailure(kNoClipDataKey) {}

std::string gameName(const PlaylistClipWithMetadata& entry, const std::map<std::string, Game>& games) {
    const auto it = games.find(entry.clip.gameId);
    return it == games.end() ? entry.clip.gameId : it->second.displayName();
}

std::string xml(const Source& source) {
    const auto& entries = requireClips(source);
    DocumentLookups lookups(source);
    const bool named = source.playlist && *source.playlist;
    std::string out;
    // Room for long texts; pages never written are never taken.
    out.reserve(entries.size() * 512);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<playlist name=\"" + xmlEscaped(named ? (*source.playlist)->name : std::string("Untitled")) + "\">\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const ClipDataRow row = clipDataRow(i, entries[i], source, lookups);
        // The tags, six numbers' room and six bytes a character of the texts.
        const size_t room = 320 + 6 * Cursor::kNumberRoom + 6 * row.textSize();
        appendWritten(out, room, [&](Cursor& c) {
            c.text("  <clip index=\""sv);
            c.number(static_cast<int64_t>(i + 1));
            c.text("\">\n    <title>"sv);
            c.escaped(row.title);
            c.text("</title>\n    <game>"sv);
            c.escaped(row.game);
            c.text("</game>\n    <originalMomentNumber>"sv);
            if (row.numbered) {
                c.escaped(row.momentCategory);
                c.text(" "sv);
                c.number(row.momentNumber);
            }
            c.text("</originalMomentNumber>\n    <start>"sv);
            c.number(row.start);
            c.text("</start>\n    <end>"sv);
            c.number(row.end);
            c.text("</end>\n    <duration>"sv);
            c.number(row.duration);
            c.text("</duration>\n"sv);
            if (!row.notes.empty()) {
                c.text("    <notes>"sv);
                c.escaped(row.notes);
                c.text("</notes>\n"sv);
            }
            c.text("  </clip>\n"sv);
        });
    }
    out += "</playlist>\n";
    return out;
}

std::string csv(const Source& source) {
    const auto& entries = requireClips(source);
    DocumentLookups lookups(source);
    std::string out = kCsvHeader;
    out.reserve(entries.size() * 256);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ClipDataRow row = clipDataRow(i, entries[i], source, lookups);
        // Separators and quotes, five numbers' room and two bytes a character of the texts.
        const size_t room = 32 + 5 * Cursor::kNumberRoom + 2 * row.textSize();
        appendWritten(out, room, [&](Cursor& c) {
            c.number(static_cast<int64_t>(i + 1));
            c.text(","sv);
            c.quoted(row.title);
            c.text(","sv);
            c.quoted(row.game);
            c.text(","sv);
            // MomentNumbering::label written in place: the category, a space, the number.
            c.quoted(row.momentCategory);
            if (row.numbered) {
                c.at[-1] = ' ';
                c.number(row.momentNumber);
                c.text("\""sv);
            }
            c.text(","sv);
            c.number(row.start);
            c.text(","sv);
            c.number(row.end);
            c.text(","sv);
            c.number(row.duration);
            c.text(","sv);
            c.quoted(row.notes);
            c.text("\n"sv);
        });
    }
    return out;
}

void write(Kind kind, const Source& source, const std::filesystem::path& target) {
    const std::string bytes = kind == Kind::xml ? xml(source) : csv(source);
    if (const std::error_code error = writeFileReplacing(target, bytes))
        throw std::system_error(error, target.string());
}

} // namespace vantorel::PlaylistClipDocuments
