#include "screens/playlists/PlaylistClipDocuments.h"

#include <algorithm>
#include <bit>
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

// Numbers are written from their last digit back, two digits a table look-up, once their count
// has placed the end: five of them an entry.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// 1 to 20. By comparisons rather than arithmetic: a column's numbers are mostly of one length, so
// the branches are foreseen and the writes after the number need not wait for its count.
unsigned decimalDigits(uint64_t value) {
    for (unsigned digits = 0;; digits += 4, value /= 10'000) {
        if (value < 10) return digits + 1;
        if (value < 100) return digits + 2;
        if (value < 1'000) return digits + 3;
        if (value < 10'000) return digits + 4;
    }
}

void writePair(char* to, uint64_t pair) { std::memcpy(to, kDigitPairs + 2 * pair, 2); }

// One division of the whole number per four digits, the two pairs of each four split apart from
// it: a quarter of the dependent divisions of one a digit.
char* writeDecimal(char* to, int64_t value) {
    auto rest = static_cast<uint64_t>(value);
    if (value < 0) {
        *to++ = '-';
        rest = 0 - rest;
    }
    char* const end = to + decimalDigits(rest);
    char* at = end;
    for (; rest >= 10'000; rest /= 10'000) {
        const auto four = static_cast<uint32_t>(rest % 10'000);
        at -= 4;
        writePair(at, four / 100);
        writePair(at + 2, four % 100);
    }
    if (rest >= 100) {
        at -= 2;
        writePair(at, rest % 100);
        rest /= 100;
    }
    if (rest >= 10)
        writePair(at - 2, rest);
    else
        at[-1] = static_cast<char>('0' + rest);
    return end;
}

// Writes through a plain pointer into room made beforehand: the bookkeeping of std::string on
// each of a line's many small appends was most of a document's time.
struct Cursor {
    static constexpr size_t kNumberRoom = 20; // "-9223372036854775808"

    char* at;

    void text(std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    void number(int64_t value) { at = writeDecimal(at, value); }
    // Room for two bytes a character, the quotes and a word's spill (eight bytes).
    void quoted(std::string_view text) { at = DataExportText::writeCsvQuoted(at, text); }
    // Room for six bytes a character and a word's spill.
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

// An entry's moment number: that of its clip's first entry's moment ("Shot 3" once written), or
// none, so that every entry of a clip shows the first occurrence's number. A pointer into the
// entries: no text is made.
struct NumberLabel {
    const std::string* category = nullptr;
    int64_t number = 0;
};

// A hash of a short id, made inline: the library's, a call per id, was a good part of the lookups.
// Whole words, then the last bytes in one or two loads that overlap what came before.
uint64_t idHash(std::string_view id) {
    const auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return uint64_t{word};
    };
    const auto mix = [](uint64_t hash, uint64_t word) {
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
        return hash ^ (hash >> 29);
    };
    const char* at = id.data();
    const size_t size = id.size();
    uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
    if (size >= 8) {
        for (const char* last = at + size - 8; at < last; at += 8) hash = mix(hash, load(at, uint64_t{}));
        hash = mix(hash, load(id.data() + size - 8, uint64_t{}));
    } else if (size >= 4) {
        hash = mix(hash, load(at, uint32_t{}) | load(at + size - 4, uint32_t{}) << 32);
    } else if (size > 0) {
        const auto byte = [at](size_t i) { return uint64_t{static_cast<unsigned char>(at[i])}; };
        hash = mix(hash, byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16);
    }
    hash *= 0x94D049BB133111EBu;
    return hash ^ (hash >> 32);
}

// Open addressing over the positions of a list whose items hold their keys: 8 bytes a slot and
// no allocation per key, so that the table stays in the cache; a slot's hash bits spare most
// visits to the items. At most two thirds full. Keys come with their idHash.
class PositionIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit PositionIndex(size_t count) : slots_(std::bit_ceil(count + count / 2 + 1)), mask_(slots_.size() - 1) {}

    // Asks for the first slot of `hash` to be in the cache by the time it is probed.
    void prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_], 1); }

    // The position held under `key`, or kNone once `position` is held under it instead.
    template <class KeyAt>
    uint32_t findOrAdd(uint64_t hash, std::string_view key, uint32_t position, const KeyAt& keyAt) {
        Slot& slot = probe(hash, key, keyAt);
        if (slot.position != kNone) return slot.position;
        slot = {hashBits(hash), position};
        return kNone;
    }

    // The position held under `key`, or kNone.
    template <class KeyAt>
    uint32_t find(uint64_t hash, std::string_view key, const KeyAt& keyAt) {
        return probe(hash, key, keyAt).position;
    }

private:
    struct Slot {
        uint32_t hashBits = 0;
        uint32_t position = kNone;
    };

    // The low bits of a hash place its key; the high ones are kept in the slot.
    static uint32_t hashBits(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

    // The slot holding `key`, or the empty one where it belongs.
    template <class KeyAt>
    Slot& probe(uint64_t hash, std::string_view key, const KeyAt& keyAt) {
        const uint32_t bits = hashBits(hash);
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.position == kNone || (slot.hashBits == bits && keyAt(slot.position) == key)) return slot;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_;
};

// The moment numbers of the entries, found a batch at a time as the document reaches them: one
// pass over the entries, which are too many to stay in the cache between two. A batch's ids are
// hashed and their slots fetched before the first is probed, so that the cache misses overlap.
class NumberLabels {
    using MomentNumber = std::map<std::string, int64_t>::value_type;

public:
    static constexpr size_t kBatch = 16;

    NumberLabels(const std::vector<PlaylistClipWithMetadata>& entries,
                 const std::map<std::string, int64_t>& momentNumbers)
        : entries_(entries), momentNumbers_(momentNumbers), firstOfClip_(entries.size()) {
        // The numbers cover every moment of the playlist's games: hashed once, unless there
        // are so many more of them than entries that a tree search per entry costs less.
        if (momentNumbers.size() <= 8 * entries.size()) indexNumbers();
    }

    // Labels the batch of entries from `from` on. Asked in entry order, so that a repeated
    // clip's first entry is known before it.
    void labelBatch(size_t from) {
        batchFrom_ = from;
        const size_t count = std::min(kBatch, entries_.size() - from);
        uint64_t clipHashes[kBatch];
        uint64_t momentHashes[kBatch];
        for (size_t i = 0; i < count; ++i) {
            const PlaylistClipWithMetadata& entry = entries_[from + i];
            clipHashes[i] = idHash(entry.clip.id);
            firstOfClip_.prefetch(clipHashes[i]);
            if (numberIndex_ && entry.moment) {
                momentHashes[i] = idHash(entry.moment->id);
                numberIndex_->prefetch(momentHashes[i]);
            }
        }
        const auto clipKey = [this](uint32_t at) -> std::string_view { return entries_[at].clip.id; };
        for (size_t i = 0; i < count; ++i) {
            const auto index = static_cast<uint32_t>(from + i);
            const PlaylistClipWithMetadata& entry = entries_[index];
            const uint32_t first = firstOfClip_.findOrAdd(clipHashes[i], entry.clip.id, index, clipKey);
            if (first != PositionIndex::kNone)
                batch_[i] = labelOf(entries_[first], nullptr);
            else
                batch_[i] = labelOf(entry, numberIndex_ && entry.moment ? &momentHashes[i] : nullptr);
        }
    }

    // Of an entry of the batch last labelled.
    const NumberLabel& of(size_t index) const { return batch_[index - batchFrom_]; }

private:
    struct NumberKey {
        const std::vector<const MomentNumber*>& numbers;
        std::string_view operator()(uint32_t at) const { return numbers[at]->first; }
    };
    NumberKey numberKey() const { return {numbers_}; }

    void indexNumbers() {
        numbers_.reserve(momentNumbers_.size());
        numberIndex_.emplace(momentNumbers_.size());
        uint64_t hashes[kBatch];
        for (auto it = momentNumbers_.begin(); it != momentNumbers_.end();) {
            const size_t from = numbers_.size();
            for (; it != momentNumbers_.end() && numbers_.size() - from < kBatch; ++it) {
                const uint64_t hash = idHash(it->first);
                numberIndex_->prefetch(hash);
                hashes[numbers_.size() - from] = hash;
                numbers_.push_back(&*it);
            }
            for (size_t at = from; at < numbers_.size(); ++at)
                numberIndex_->findOrAdd(hashes[at - from], numbers_[at]->first, static_cast<uint32_t>(at), numberKey());
        }
    }

    // The number of `entry`'s own moment; `hash` is its moment id's when already made.
    NumberLabel labelOf(const PlaylistClipWithMetadata& entry, const uint64_t* hash) {
        if (!entry.moment) return {};
        const std::string& momentId = entry.moment->id;
        const int64_t* number = nullptr;
        if (numberIndex_) {
            const uint32_t at = numberIndex_->find(hash ? *hash : idHash(momentId), momentId, numberKey());
            if (at != PositionIndex::kNone) number = &numbers_[at]->second;
        } else if (const auto found = momentNumbers_.find(momentId); found != momentNumbers_.end()) {
            number = &found->second;
        }
        if (!number) return {};
        return {&entry.moment->momentCategory, *number};
    }

    const std::vector<PlaylistClipWithMetadata>& entries_;
    const std::map<std::string, int64_t>& momentNumbers_;
    PositionIndex firstOfClip_;
    std::vector<const MomentNumber*> numbers_; // in the map's order, when hashed
    std::optional<PositionIndex> numberIndex_;
    NumberLabel batch_[kBatch];
    size_t batchFrom_ = 0;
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

ClipDataRow clipDataRow(const PlaylistClipWithMetadata& entry, const NumberLabel& label, const Source& source,
                        DocumentLookups& lookups) {
    ClipDataRow row;
    row.title = entry.override && entry.override->customTitle ? *entry.override->customTitle : entry.clip.title;
    row.game = lookups.gameOf(entry, *source.games);
    row.numbered = label.category != nullptr;
    if (row.numbered) row.momentCategory = *label.category;
    row.momentNumber = label.number;
    row.start = entry.effectiveStartMs();
    row.end = entry.effectiveEndMs();
    row.duration = entry.effectiveDurationMs();
    row.notes = entry.resolvedNotes();
    return row;
}

// Calls `write` with each entry's position and values, in list order.
template <class Write>
void forEachRow(const Source& source, const Write& write) {
    const auto& entries = *source.entries;
    const size_t count = entries.size();
    DocumentLookups lookups(source);
    for (size_t from = 0; from < count; from += NumberLabels::kBatch) {
        lookups.numbers.labelBatch(from);
        const size_t to = std::min(count, from + NumberLabels::kBatch);
        for (size_t i = from; i < to; ++i) write(i, clipDataRow(entries[i], lookups.numbers.of(i), source, lookups));
    }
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
    const bool named = source.playlist && *source.playlist;
    std::string out;
    // Room for long texts; pages never written are never taken.
    out.reserve(entries.size() * 512);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<playlist name=\"" + xmlEscaped(named ? (*source.playlist)->name : std::string("Untitled")) + "\">\n";
    forEachRow(source, [&](size_t i, const ClipDataRow& row) {
        // The tags and a word's spill, six numbers' room and six bytes a character of the texts.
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
    });
    out += "</playlist>\n";
    return out;
}

std::string csv(const Source& source) {
    const auto& entries = requireClips(source);
    std::string out = kCsvHeader;
    out.reserve(entries.size() * 256);
    forEachRow(source, [&](size_t i, const ClipDataRow& row) {
        // Separators, quotes and a word's spill, five numbers' room and two bytes a character of
        // the texts.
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
    });
    return out;
}

void write(Kind kind, const Source& source, const std::filesystem::path& target) {
    const std::string bytes = kind == Kind::xml ? xml(source) : csv(source);
    if (const std::error_code error = writeFileReplacing(target, bytes))
        throw std::system_error(error, target.string());
}

} // namespace vantorel::PlaylistClipDocuments
