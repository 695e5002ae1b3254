/*
 * Works out from the heading row of an imported table which column holds start, end, category and
 * the other fields, and which columns become layers. detect normalises the headings, then claims
 * columns field by field through columnIndex, so a column claimed earlier is out of reach for
 * later fields. The time format comes from a sample row first and the heading second. Prose
 * detection is a separate step: the caller runs freeTextColumns on the layer columns once it has
 * the data rows. The alias tables are constant and shared by all calls.
 */
#include "import/AnalysisColumns.h"

#include <algorithm>
#include <unordered_set>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace vantorel {

namespace AnalysisColumns {

namespace {

using List = std::vector<std::string>;

// Aliases must be written as normalizedHeader returns headings, lower-case, composed and trimmed,
// or they will not match. In the exact lists the order is a ranking: an earlier alias wins over a
// later one wherever its column stands.
const List kStartExact = {"media in point", "start", "start time", "start (s)", "begin", "position", "timestamp",
                          "start (ms)", "start_time", "start_ms", "starttime", "starttimems", "time in", "time_in",
                          "in point", "in", "début", "debut", "heure de début", "entrée", "inicio",
                          "hora de inicio", "entrada"};
const List kStartContains = {"start", "begin", "time in", "media in", "début", "inicio"};
const List kEndExact = {"media out point", "end", "end time", "end (s)", "finish", "end (ms)", "end_time", "end_ms",
                        "endtime", "endtimems", "time out", "time_out", "stop", "out point", "out", "fin",
                        "heure de fin", "sortie", "hora de fin", "salida"};
const List kEndContains = {"end", "finish", "time out", "stop", "media out", "heure de fin", "hora de fin"};
// This program's own data export names its category column "Title/Category" beside a "Type"
// column that only says whether a row is a clip or a moment.
constexpr const char* kOwnCategoryHeader = "title/category";
const List kCategoryExact = {kOwnCategoryHeader, "title", "play type", "event", "code", "category", "row", "tag", "tag name",
                             "code name", "action", "type", "event name", "catégorie", "categorie", "événement",
                             "evenement", "étiquette", "categoría", "categoria", "evento", "etiqueta", "acción",
                             "accion", "tipo"};
const List kCategoryContains = {"category", "event", "code", "tag", "row", "play type"};
const List kDurationExact = {"duration", "length", "duration (s)", "duration (ms)", "duration_ms", "dur", "elapsed",
                             "durée", "duree", "duración", "duracion"};
const List kDurationContains = {"duration", "length", "durée", "duración"};
const List kNotesExact = {"notes", "note", "comments", "comment", "text", "free text", "description", "free_text",
                          "freetext", "remarks", "remarques", "commentaires", "commentaire", "notas", "nota",
                          "comentarios", "comentario", "descripción", "descripcion"};
const List kNotesContains = {"note", "comment", "description"};
const List kPlayerExact = {"player", "athlete", "player name", "jersey", "player_name", "playername", "name",
                           "joueur", "joueuse", "nom du joueur", "jugador", "jugadora", "nombre del jugador"};
const List kPlayerContains = {"player", "athlete", "joueur", "jugador"};
const List kTeamExact = {"team", "team name", "team_name", "squad", "équipe", "equipe", "equipo"};
const List kTeamContains = {"team", "squad", "équipe", "equipo"};
// Headings that do not become layers: identifiers, file names, clock readings and bookkeeping
// columns. The set filters layers only; a column named here can still be claimed as a field, as
// "media in point" is for the start.
const std::unordered_set<std::string> kNeverLayers = {
    "id", "index", "idx", "#", "number", "session", "session name", "video", "filename", "file", "chat",
    "text overlay", "media in point", "media out point", "in point", "out point", "clock", "game clock",
    "shot clock", "gameid", "game_id", "projectid", "project_id", "momentid", "moment_id", "clipid", "clip_id",
    "playlistid", "playlist_id", "displayorder", "display_order", "sortorder", "sort_order", "sequenceorder",
    "mediafilename", "trimstartms", "trimendms", "colorlabel", "createdat", "created_at", "modifiedat",
    "modified_at"};

bool contains(const List& list, const std::string& text) { return std::find(list.begin(), list.end(), text) != list.end(); }

} // namespace

const List& startExactAliases() { return kStartExact; }

std::string normalizedHeader(const std::string& header) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(header);
    text.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    // An é may arrive as one character or as e plus a combining accent. Composing makes both equal
    // to the alias; if the normaliser is unavailable, the lower-cased text is used as it is.
    if (const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status); U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(text, status);
        if (U_SUCCESS(status)) text = composed;
    }
    std::string out;
    text.toUTF8String(out);
    return std::string(TimestampParsing::trimmed(out));
}

bool isSynergy(const List& normalized) {
    return contains(normalized, "synergy string") || (contains(normalized, "synergy tags") && contains(normalized, "play type"));
}

std::optional<size_t> columnIndex(const List& normalized, const List& exact, const std::set<size_t>& excluding,
                                  const List& containing) {
    // Alias order decides, not column order: with the headings "start" and "media in point", the
    // second column is chosen for the start time.
    for (const auto& alias : exact)
        for (size_t i = 0; i < normalized.size(); ++i)
            if (!excluding.contains(i) && normalized[i] == alias) return i;
    // Substring matching runs only when no exact alias was found in any free column. Here the
    // leftmost matching column wins, whatever the order of the fragments.
    for (size_t i = 0; i < normalized.size(); ++i) {
        if (excluding.contains(i)) continue;
        for (const auto& alias : containing)
            if (normalized[i].find(alias) != std::string::npos) return i;
    }
    return std::nullopt;
}

TimestampFormat timestampFormat(const List& normalized, size_t column, const std::optional<List>& sampleRow) {
    // The first choice is the sample cell, since its notation shows the format directly. A result
    // of seconds is not taken as final, because a bare number looks the same in milliseconds; the
    // heading then decides.
    if (sampleRow && column < sampleRow->size()) {
        const std::string cell((TimestampParsing::trimmed((*sampleRow)[column])));
        if (!cell.empty() && normalizedHeader(cell) != "n/a") {
            const auto format = TimestampParsing::detectFormat(cell);
            if (format != TimestampFormat::seconds) return format;
        }
    }
    // For a column past the headings the reference binds to a temporary empty string, which lives
    // until the function returns.
    const std::string& header = column < normalized.size() ? normalized[column] : std::string();
    if (header.find("(ms)") != std::string::npos || header.find("_ms") != std::string::npos)
        return TimestampFormat::milliseconds;
    return TimestampFormat::seconds;
}

std::optional<ColumnMapping> detect(const List& headers, const std::optional<List>& sampleRow) {
    List normalized;
    normalized.reserve(headers.size());
    for (const auto& header : headers) normalized.push_back(normalizedHeader(header));
    const bool synergy = isSynergy(normalized);

    // Columns already claimed. The order of the find calls below is therefore part of the result:
    // a heading that suits two fields goes to the one looked up first.
    std::set<size_t> taken;
    const auto find = [&](const List& exact, const List& containing) {
        auto found = columnIndex(normalized, exact, taken, containing);
        if (found) taken.insert(*found);
        return found;
    };
    const auto start = find(kStartExact, kStartContains);
    // The start time is the one field a table must have; the others may stay unset.
    if (!start) return std::nullopt;
    ColumnMapping mapping;
    mapping.startTime = *start;
    mapping.endTime = find(kEndExact, kEndContains);
    List categoryExact = kCategoryExact;
    if (synergy) {
        // Moves "play type" to the end of the ranking, so another category heading such as "title"
        // or "event" is preferred in such tables. The erase depends on kCategoryExact containing
        // that entry, as erasing the end iterator is undefined.
        categoryExact.erase(std::find(categoryExact.begin(), categoryExact.end(), "play type"));
        categoryExact.push_back("play type");
    }
    mapping.category = find(categoryExact, kCategoryContains);
    mapping.duration = find(kDurationExact, kDurationContains);
    mapping.notes = find(kNotesExact, kNotesContains);
    mapping.player = find(kPlayerExact, kPlayerContains);
    mapping.team = find(kTeamExact, kTeamContains);

    const bool ownExport = contains(normalized, kOwnCategoryHeader);
    for (size_t i = 0; i < normalized.size(); ++i) {
        // Category and team are not skipped, so their columns also serve as layers. An unset
        // optional compares unequal to every index and skips nothing.
        if (i == mapping.startTime || i == mapping.endTime || i == mapping.duration || i == mapping.notes ||
            i == mapping.player)
            continue;
        if (normalized[i].empty() || kNeverLayers.contains(normalized[i])) continue;
        // In this program's own export "type" tells clips from moments, which is no label. In
        // other tables it may be one and stays.
        if (ownExport && normalized[i] == "type") continue;
        mapping.layerColumns.push_back(i);
    }
    mapping.timestampFormat = timestampFormat(normalized, mapping.startTime, sampleRow);
    if (synergy) mapping.emptyCategoryFallback = kSynergyBlankCategory;
    return mapping;
}

bool isFreeText(const std::vector<std::string_view>& cells) {
    size_t nonEmpty = 0;
    std::unordered_set<std::string_view> distinct;
    for (const auto raw : cells) {
        const auto cell = TimestampParsing::trimmed(raw);
        if (cell.empty()) continue;
        ++nonEmpty;
        distinct.emplace(cell);
    }
    if (nonEmpty == 0) return false;
    // More than 60 different values is prose at once, however often they repeat. Below that, fewer
    // than 40 filled cells are too few to judge and count as labels.
    if (distinct.size() > kTaxonomyValueCeiling) return true;
    if (nonEmpty < kRepetitionSampleFloor) return false;
    // Prose when values occur less than twice on average: 50 cells with 26 distinct values give 50
    // < 52 and are prose, with 25 distinct values 50 < 50 fails and they are labels.
    return nonEmpty < 2 * distinct.size();
}

std::vector<size_t> freeTextColumns(const std::vector<size_t>& among, const std::vector<List>& dataRows) {
    std::vector<size_t> prose;
    // Views into dataRows, not copies, and one buffer reused for each column. Rows too short to
    // reach the column add nothing.
    std::vector<std::string_view> cells;
    for (const size_t column : among) {
        cells.clear();
        for (const auto& row : dataRows)
            if (column < row.size()) cells.push_back(row[column]);
        if (isFreeText(cells)) prose.push_back(column);
    }
    return prose;
}

} // namespace AnalysisColumns

std::set<std::string> ColumnMapping::freeTextGroups(const std::vector<std::string>& headers) const {
    // Returns heading texts rather than positions because layers carry their group by name.
    // Columns with the same heading therefore fall together.
    std::set<std::string> groups;
    for (const size_t column : freeTextColumns)
        if (column < headers.size()) groups.insert(headers[column]);
    return groups;
}

} // namespace vantorel
