#include "screens/playlists/PlaylistClipDocuments.h"

#include <string_view>
#include <system_error>
#include <unordered_map>

#include "export/DataExportText.h"
#include "records/MomentLanes.h"
#include "support/AtomicFile.h"

namespace vantorel::PlaylistClipDocuments {

namespace {

using DataExportText::xmlEscaped;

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

// For each entry, by position, the moment number of its clip's first entry's moment ("Shot 3"
// once written), or none: every entry of a clip shows the first occurrence's number. Made once
// per document, and only pointers into the entries: no text is made.
struct NumberLabel {
    const std::string* category = nullptr;
    int64_t number = 0;
};

std::vector<NumberLabel> numberLabels(const std::vector<PlaylistClipWithMetadata>& entries,
                                      const std::map<std::string, int64_t>& momentNumbers) {
    std::vector<NumberLabel> labels(entries.size());
    std::unordered_map<std::string_view, size_t> firstOfClip;
    firstOfClip.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlaylistClipWithMetadata& entry = entries[i];
        const auto [first, isFirst] = firstOfClip.try_emplace(entry.clip.id, i);
        if (!isFirst) {
            labels[i] = labels[first->second];
            continue;
        }
        if (!entry.moment) continue;
        if (const auto number = momentNumbers.find(entry.moment->id); number != momentNumbers.end())
            labels[i] = {&entry.moment->momentCategory, number->second};
    }
    return labels;
}

// The documents' lookups, made once per document.
struct DocumentLookups {
    std::vector<NumberLabel> numbers; // by entry position
    std::unordered_map<std::string, std::string> gameNames;
    const std::string* lastGameId = nullptr;
    const std::string* lastGameName = nullptr;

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
    row.momentCategory = lookups.numbers[index].category;
    row.momentNumber = lookups.numbers[index].number;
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

void element(std::string& out, const char* name, std::string_view text) {
    out += "    <";
    out += name;
    out += '>';
    DataExportText::appendXmlEscaped(out, text);
    out += "</";
    out += name;
    out += ">\n";
}

void element(std::string& out, const char* name, int64_t value) {
    out += "    <";
    out += name;
    out += '>';
    out += std::to_string(value);
    out += "</";
    out += name;
    out += ">\n";
}

} // namespace

NoClipData::NoClipData() : LocalizedFailure(kNoClipDataKey) {}

std::string gameName(const PlaylistClipWithMetadata& entry, const std::map<std::string, Game>& games) {
    const auto it = games.find(entry.clip.gameId);
    return it == games.end() ? entry.clip.gameId : it->second.displayName();
}

std::string xml(const Source& source) {
    const auto& entries = requireClips(source);
    DocumentLookups lookups{numberLabels(entries, *source.momentNumbers), {}};
    const bool named = source.playlist && *source.playlist;
    std::string out;
    out.reserve(entries.size() * 256);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<playlist name=\"" + xmlEscaped(named ? (*source.playlist)->name : std::string("Untitled")) + "\">\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const ClipDataRow row = clipDataRow(i, entries[i], source, lookups);
        out += "  <clip index=\"";
        out += std::to_string(i + 1);
        out += "\">\n";
        element(out, "title", row.title);
        element(out, "game", row.game);
        out += "    <originalMomentNumber>";
        if (row.momentCategory) {
            DataExportText::appendXmlEscaped(out, *row.momentCategory);
            out += ' ';
            out += std::to_string(row.momentNumber);
        }
        out += "</originalMomentNumber>\n";
        element(out, "start", row.start);
        element(out, "end", row.end);
        element(out, "duration", row.duration);
        if (!row.notes.empty()) element(out, "notes", row.notes);
        out += "  </clip>\n";
    }
    out += "</playlist>\n";
    return out;
}

std::string csv(const Source& source) {
    const auto& entries = requireClips(source);
    DocumentLookups lookups{numberLabels(entries, *source.momentNumbers), {}};
    std::string out = kCsvHeader;
    out.reserve(entries.size() * 128);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ClipDataRow row = clipDataRow(i, entries[i], source, lookups);
        out += std::to_string(i + 1);
        out += ',';
        appendQuoted(out, row.title);
        out += ',';
        appendQuoted(out, row.game);
        out += ',';
        if (row.momentCategory) {
            // MomentNumbering::label written in place: the category, a space, the number.
            appendQuoted(out, *row.momentCategory);
            out.back() = ' ';
            out += std::to_string(row.momentNumber);
            out += '"';
        } else {
            out += "\"\"";
        }
        out += ',';
        out += std::to_string(row.start);
        out += ',';
        out += std::to_string(row.end);
        out += ',';
        out += std::to_string(row.duration);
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
