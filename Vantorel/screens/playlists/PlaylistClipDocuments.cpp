#include "screens/playlists/PlaylistClipDocuments.h"

#include <bit>
#include <charconv>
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

// A CSV field appended in place, by the rule of DataExportText::csvQuoted.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    if (text.find('"') == std::string_view::npos) {
        out += text;
    } else {
        for (const char c : text) {
            if (c == '"') out += '"';
            out += c;
        }
    }
    out += '"';
}

// A decimal integer appended in place, without a text of its own.
void appendNumber(std::string& out, int64_t value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

constexpr const char* kNoClipDataKey =
    "This format exports clip data and the playlist has no clips. Use the Video format to export slides and videos.";
constexpr const char* kCsvHeader = "Index,Title,Game,Original Moment #,Start (ms),End (ms),Duration (ms),Notes\n";

// The values of one entry that both documents write.
// Views into the entry and the lookups: nothing is copied per entry.
struct ClipDataRow {
    std::string_view title, game, notes;
    const std::string* momentCategory = nullptr; // with `momentNumber`; none: no number
    int64_t momentNumber = 0;
    int64_t start = 0, end = 0, duration = 0;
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
    row.momentCategory = label.category;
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

// One element's line: the start tag with its indent, the text, the end tag with the line feed.
void element(std::string& out, std::string_view start, std::string_view text, std::string_view end) {
    out += start;
    DataExportText::appendXmlEscaped(out, text);
    out += end;
}

void element(std::string& out, std::string_view start, int64_t value, std::string_view end) {
    out += start;
    appendNumber(out, value);
    out += end;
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
        out += "  <clip index=\""sv;
        appendNumber(out, static_cast<int64_t>(i + 1));
        out += "\">\n"sv;
        element(out, "    <title>"sv, row.title, "</title>\n"sv);
        element(out, "    <game>"sv, row.game, "</game>\n"sv);
        out += "    <originalMomentNumber>"sv;
        if (row.momentCategory) {
            DataExportText::appendXmlEscaped(out, *row.momentCategory);
            out += ' ';
            appendNumber(out, row.momentNumber);
        }
        out += "</originalMomentNumber>\n"sv;
        element(out, "    <start>"sv, row.start, "</start>\n"sv);
        element(out, "    <end>"sv, row.end, "</end>\n"sv);
        element(out, "    <duration>"sv, row.duration, "</duration>\n"sv);
        if (!row.notes.empty()) element(out, "    <notes>"sv, row.notes, "</notes>\n"sv);
        out += "  </clip>\n"sv;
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
        appendNumber(out, static_cast<int64_t>(i + 1));
        out += ',';
        appendQuoted(out, row.title);
        out += ',';
        appendQuoted(out, row.game);
        out += ',';
        if (row.momentCategory) {
            // MomentNumbering::label written in place: the category, a space, the number.
            appendQuoted(out, *row.momentCategory);
            out.back() = ' ';
            appendNumber(out, row.momentNumber);
            out += '"';
        } else {
            out += "\"\""sv;
        }
        out += ',';
        appendNumber(out, row.start);
        out += ',';
        appendNumber(out, row.end);
        out += ',';
        appendNumber(out, row.duration);
        out += ',';
        appendQuoted(out, row.notes);
        out += '\n';
    }
    return out;
}

void write(Kind kind, const Source& source, const std::filesystem::path& target) {
    const std::string bytes = kind == Kind::xml ? xml(source) : csv(source);
    if (const std::error_code error = writeFileReplacing(target, bytes))
        throw std::system_error(error, target.string());
}

} // namespace vantorel::PlaylistClipDocuments
