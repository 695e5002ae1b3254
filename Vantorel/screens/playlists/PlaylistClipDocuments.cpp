#include "screens/playlists/PlaylistClipDocuments.h"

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
    std::string_view title, game, momentNumber, notes;
    int64_t start = 0, end = 0, duration = 0;
};

// The documents' lookups, made once per document.
struct DocumentLookups {
    std::map<std::string, std::string> numbers;
    std::unordered_map<std::string, std::string> gameNames;

    const std::string& gameOf(const PlaylistClipWithMetadata& entry, const std::map<std::string, Game>& games) {
        auto it = gameNames.find(entry.clip.gameId);
        if (it == gameNames.end()) it = gameNames.emplace(entry.clip.gameId, gameName(entry, games)).first;
        return it->second;
    }
};

ClipDataRow clipDataRow(const PlaylistClipWithMetadata& entry, const Source& source, DocumentLookups& lookups) {
    const auto& numbers = lookups.numbers;
    ClipDataRow row;
    row.title = entry.override && entry.override->customTitle ? *entry.override->customTitle : entry.clip.title;
    row.game = lookups.gameOf(entry, *source.games);
    if (const auto it = numbers.find(entry.clip.id); it != numbers.end()) row.momentNumber = it->second;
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
    out += xmlEscaped(text);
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

std::map<std::string, std::string> momentNumberLabels(const std::vector<PlaylistClipWithMetadata>& entries,
                                                      const std::map<std::string, int64_t>& momentNumbers) {
    std::map<std::string, std::string> labels;
    for (const PlaylistClipWithMetadata& entry : entries) {
        const auto [it, first] = labels.try_emplace(entry.clip.id);
        if (!first || !entry.moment) continue;
        if (const auto number = momentNumbers.find(entry.moment->id); number != momentNumbers.end())
            it->second = MomentNumbering::label(entry.moment->momentCategory, number->second);
    }
    return labels;
}

std::string xml(const Source& source) {
    const auto& entries = requireClips(source);
    DocumentLookups lookups{momentNumberLabels(entries, *source.momentNumbers), {}};
    const bool named = source.playlist && *source.playlist;
    std::string out;
    out.reserve(entries.size() * 256);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<playlist name=\"" + xmlEscaped(named ? (*source.playlist)->name : std::string("Untitled")) + "\">\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const ClipDataRow row = clipDataRow(entries[i], source, lookups);
        out += "  <clip index=\"" + std::to_string(i + 1) + "\">\n";
        element(out, "title", row.title);
        element(out, "game", row.game);
        element(out, "originalMomentNumber", row.momentNumber);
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
    DocumentLookups lookups{momentNumberLabels(entries, *source.momentNumbers), {}};
    std::string out = kCsvHeader;
    out.reserve(entries.size() * 128);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ClipDataRow row = clipDataRow(entries[i], source, lookups);
        out += std::to_string(i + 1);
        out += ',';
        appendQuoted(out, row.title);
        out += ',';
        appendQuoted(out, row.game);
        out += ',';
        appendQuoted(out, row.momentNumber);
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
