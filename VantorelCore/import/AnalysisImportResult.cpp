/*
 * Turns a parsed analysis into what the import's later steps and the user's messages need. For a
 * Synergy export it tells which columns can name the moments and gives back a renamed copy, with
 * the category lists rebuilt from the new names. It also splits player cells into names and
 * gathers the teams and players a file mentions. Failures are built by factories that put numbers
 * and names into shared fields whose meaning depends on the kind. message reads the same fields
 * back, so a factory and its case there must agree on which field holds what.
 */
#include "import/AnalysisImportResult.h"

#include <algorithm>
#include <map>

#include "records/Localized.h"
#include "records/TimeFormat.h"

namespace vantorel {

namespace {

using Kind = AnalysisImportError::Kind;
// Longest run of names a message spells out; the rest becomes a number.
constexpr size_t kNameListLimit = 4;

// Headers, layer groups and column names all pass through this one normal form before they are
// compared. A comparison that skipped it on one side could miss a column that differs only in case
// or outer spaces.
std::string lowerTrimmed(std::string_view text) {
    return AnalysisColumns::normalizedHeader(std::string(text));
}

std::string joinedItems(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

// Six names give the first four joined by commas and an overflow count of 2. Up to four names are
// joined as they are, and an empty list gives an empty text.
std::string nameList(const std::vector<std::string>& names, std::string_view locale) {
    const std::vector<std::string> head(names.begin(), names.begin() + std::min(names.size(), kNameListLimit));
    const std::string list = joinedItems(head, ", ");
    if (names.size() <= kNameListLimit) return list;
    return Localized::formatted("import.error.listOverflow", locale,
                                {list, std::to_string(names.size() - kNameListLimit)});
}

// The count line of `key`; a table may hold a singular form under key + ".one".
std::string countLine(const std::string& key, int64_t count, std::string_view locale) {
    // Only a count of exactly 1 looks for the singular form; 0 takes the general line.
    if (count == 1) {
        const std::string singular = key + ".one";
        // A lookup that hands back its own key is taken to mean that the table has no such entry,
        // and the general line is used instead.
        if (Localized::string(singular, locale) != singular) return Localized::formatted(singular, locale, {"1"});
    }
    return Localized::formatted(key, locale, {Localized::integer(count, locale)});
}

} // namespace

// Callers pick a colour by position modulo the size, so the palette must not be empty, and a new
// order of its entries changes the colours that later imports get.
const std::vector<std::string>& importPalette() {
    static const std::vector<std::string> palette = {"FF6B6B", "4ECDC4", "45B7D1", "96CEB4", "FFEAA7",
                                                     "DDA0DD", "98D8C8", "F7DC6F", "BB8FCE", "85C1E9"};
    return palette;
}

std::optional<std::string> ParsedEvent::layerValue(std::string_view group) const {
    const std::string wanted = lowerTrimmed(group);
    for (const auto& layer : layers) {
        // A blank value does not end the search, so a later layer of the same group can still
        // supply the value.
        if (lowerTrimmed(layer.group) != wanted) continue;
        const auto value = TimestampParsing::trimmed(layer.value);
        if (!value.empty()) return std::string(value);
    }
    return std::nullopt;
}

std::string toString(MomentNaming naming) { return naming == MomentNaming::title ? "title" : "playType"; }
std::string columnName(MomentNaming naming) { return naming == MomentNaming::title ? "Title" : "Play Type"; }

// Gives a choice only when the headers mark a Synergy export and both naming columns are there.
// "Synergy String", "Title" and "Play Type" together offer both namings; without "Title" the list
// is empty, as there is nothing to choose between.
std::vector<MomentNaming> AnalysisImportResult::namingChoices() const {
    std::set<std::string> normalized;
    for (const auto& header : headers) normalized.insert(lowerTrimmed(header));
    const bool synergy = normalized.contains("synergy string") ||
                         (normalized.contains("synergy tags") && normalized.contains("play type"));
    if (!synergy || !normalized.contains("title") || !normalized.contains("play type")) return {};
    return {MomentNaming::title, MomentNaming::playType};
}

// Works on a copy and leaves this result as it was. A naming that namingChoices does not offer
// returns an unchanged copy, so callers may pass one without checking first.
AnalysisImportResult AnalysisImportResult::named(MomentNaming naming) const {
    const auto choices = namingChoices();
    if (std::find(choices.begin(), choices.end(), naming) == choices.end()) return *this;
    // Naming by title falls back to the play type where an event's title is blank. Naming by play
    // type has no fallback to the title.
    const std::vector<MomentNaming> order =
        naming == MomentNaming::title ? std::vector{MomentNaming::title, MomentNaming::playType}
                                      : std::vector{MomentNaming::playType};
    // Normalized like the group names looked up below, since the set is searched with those.
    std::set<std::string> proseGroups;
    for (const auto& group : mapping.freeTextGroups(headers)) proseGroups.insert(lowerTrimmed(group));

    AnalysisImportResult out = *this;
    // One name can come from a free-text column in one event and from an ordinary column in
    // another. Both sets are kept until all events are named, because only then is it known
    // whether a name is prose throughout.
    std::set<std::string> prose, plain, categories;
    for (auto& event : out.events) {
        std::optional<std::string> name;
        bool fromProse = false;
        for (const auto candidate : order) {
            const std::string group = lowerTrimmed(columnName(candidate));
            // The assignment inside the condition is intended: name keeps the first value found
            // and stays empty when no candidate column has one.
            if ((name = event.layerValue(group))) {
                fromProse = proseGroups.contains(group);
                break;
            }
        }
        // An event with no usable value still gets a category, the shared blank one, and that
        // counts as plain.
        event.category = name.value_or(AnalysisColumns::kSynergyBlankCategory);
        (name && fromProse ? prose : plain).insert(event.category);
        categories.insert(event.category);
    }
    out.proseCategories.clear();
    // A single plain use is enough to keep a name out of the prose set. Prose categories get no
    // button in a drafted blueprint, so this decides which buttons appear there.
    for (const auto& name : prose)
        if (!plain.contains(name)) out.proseCategories.insert(name);
    // The set leaves the categories sorted and without duplicates. Palette colours are later given
    // by position in this list, so its order also decides the colours.
    out.uniqueCategories.assign(categories.begin(), categories.end());
    return out;
}

// Splits at commas and trims spaces and tabs from each piece. "Ann, , Ben," gives "Ann" and "Ben";
// repeated names are kept, and a missing cell gives an empty list.
std::vector<std::string> AnalysisImportResult::playerNames(const std::optional<std::string>& cell) {
    std::vector<std::string> names;
    if (!cell) return names;
    size_t from = 0;
    while (from <= cell->size()) {
        size_t at = cell->find(',', from);
        if (at == std::string::npos) at = cell->size();
        std::string_view piece(cell->data() + from, at - from);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (!piece.empty()) names.emplace_back(piece);
        // Steps past the comma. After the last piece this becomes the size plus one, which ends
        // the loop; without the extra one the loop would run forever on the end of the cell.
        from = at + 1;
    }
    return names;
}

// The sets drop exact repeats only, so spellings that differ in case stay separate here and are
// brought together when they are matched with the roster.
AnalysisImportResult::RosterNames AnalysisImportResult::rosterNames() const {
    RosterNames names;
    for (const auto& event : events) {
        if (event.team && !event.team->empty()) names.teams.insert(*event.team);
        for (auto& player : playerNames(event.player)) names.players.insert(std::move(player));
    }
    return names;
}

namespace {

AnalysisImportError make(Kind kind, int64_t first = 0, int64_t second = 0, std::vector<std::string> names = {}) {
    AnalysisImportError e;
    e.kind = kind;
    e.first = first;
    e.second = second;
    e.names = std::move(names);
    return e;
}

} // namespace

AnalysisImportError AnalysisImportError::of(Kind kind) { return make(kind); }
AnalysisImportError AnalysisImportError::withText(Kind kind, std::string text) {
    AnalysisImportError e = make(kind);
    e.text = std::move(text);
    return e;
}
AnalysisImportError AnalysisImportError::noRequiredColumns(std::vector<std::string> found) {
    return make(Kind::noRequiredColumns, 0, 0, std::move(found));
}
AnalysisImportError AnalysisImportError::perClipNeedsEmptyGame(int64_t clips, int64_t existingVideos) {
    return make(Kind::perClipNeedsEmptyGame, clips, existingVideos);
}
AnalysisImportError AnalysisImportError::perClipNoDestination(int64_t clips) { return make(Kind::perClipNoDestination, clips); }
AnalysisImportError AnalysisImportError::perClipCountMismatch(int64_t rows, int64_t clips) {
    return make(Kind::perClipCountMismatch, rows, clips);
}
// The number of failed files is not stored separately: message takes it from the length of names.
// Two failures out of five give two names and a second of 5.
AnalysisImportError AnalysisImportError::perClipCopyFailed(std::vector<std::string> failed, int64_t total) {
    return make(Kind::perClipCopyFailed, 0, total, std::move(failed));
}
AnalysisImportError AnalysisImportError::perClipUnreadableMedia(std::vector<std::string> names) {
    return make(Kind::perClipUnreadableMedia, 0, 0, std::move(names));
}
AnalysisImportError AnalysisImportError::writeFailed(int64_t failed, int64_t total) {
    return make(Kind::writeFailed, failed, total);
}
AnalysisImportError AnalysisImportError::momentsBeyondFootage(int64_t momentsSpanMs, int64_t footageMs) {
    return make(Kind::momentsBeyondFootage, momentsSpanMs, footageMs);
}
AnalysisImportError AnalysisImportError::needsSyncPoint(SyncPointQuestion question) {
    AnalysisImportError e = make(Kind::needsSyncPoint);
    e.question = question;
    return e;
}

// The switch has no default, so a compiler can warn when a new kind is added without its message.
std::string AnalysisImportError::message(std::string_view locale) const {
    const auto n = [&](int64_t v) { return Localized::integer(v, locale); };
    switch (kind) {
    case Kind::unsupportedFormat: return Localized::formatted("import.error.unsupportedFormat", locale, {text});
    case Kind::parsingFailed: return Localized::formatted("import.error.parsingFailed", locale, {text});
    case Kind::noRequiredColumns:
        // Lists every header found, without the limit of nameList, so the user can compare them
        // all with what was expected.
        return Localized::formatted("import.error.noRequiredColumns", locale, {joinedItems(names, ", ")});
    case Kind::videoImportFailed: return Localized::formatted("import.error.videoImportFailed", locale, {text});
    case Kind::perClipNeedsEmptyGame:
        return Localized::formatted("import.error.perClipNeedsEmptyGame", locale, {n(first), n(second)});
    case Kind::perClipNoDestination: return Localized::formatted("import.error.perClipNoDestination", locale, {n(first)});
    case Kind::perClipCountMismatch:
        return Localized::formatted("import.error.perClipCountMismatch", locale, {n(first), n(second)});
    case Kind::perClipCopyFailed:
        return Localized::formatted("import.error.perClipCopyFailed", locale,
                                    {n(static_cast<int64_t>(names.size())), n(second), nameList(names, locale)});
    case Kind::perClipUnreadableMedia:
        return Localized::formatted("import.error.perClipUnreadableMedia", locale,
                                    {n(static_cast<int64_t>(names.size())), nameList(names, locale)});
    case Kind::writeFailed: return Localized::formatted("import.error.writeFailed", locale, {n(first), n(second)});
    // These two values are milliseconds, so they are shown as clock times and not as plain counts.
    case Kind::momentsBeyondFootage:
        return Localized::formatted("import.error.momentsBeyondFootage", locale,
                                    {TimeFormat::clock(first), TimeFormat::clock(second)});
    case Kind::needsSyncPoint: return question.prompt(locale);
    case Kind::fileNotFound: return Localized::string("import.error.fileNotFound", locale);
    case Kind::noEventsFound: return Localized::string("import.error.noEventsFound", locale);
    case Kind::alreadyImported: return Localized::string("import.error.alreadyImported", locale);
    case Kind::noDestinationGame: return Localized::string("import.error.noDestinationGame", locale);
    case Kind::unknownEncoding: return Localized::string("import.error.unknownEncoding", locale);
    }
    return {};
}

std::string AnalysisImportSummary::report(std::string_view locale) const {
    // The moments line is there even for a count of 0, so the list has at least one line; the
    // other counts appear only above 0, in the order of the array.
    std::vector<std::string> lines{countLine("import.summary.count.moments", momentsCreated, locale)};
    const std::pair<const char*, int64_t> counts[] = {{"import.summary.count.categories", categoriesCreated},
                                                      {"import.summary.count.layers", layersCreated},
                                                      {"import.summary.count.notes", notesCreated},
                                                      {"import.summary.count.videos", videosImported}};
    for (const auto& [key, count] : counts)
        if (count > 0) lines.push_back(countLine(key, count, locale));
    std::string list = Localized::list(lines, locale);
    // Falls back to a plain comma list if the localized joining gives nothing.
    if (list.empty()) list = joinedItems(lines, ", ");
    std::string message = Localized::formatted("import.summary.imported", locale, {list});
    if (blueprintId) message += "\n\n" + Localized::string("import.summary.blueprintDrafted", locale);
    if (const auto note = MomentPlacement::note(shiftedByMs, locale)) message += "\n\n" + *note;
    // Rows 3, 7, 8, 12 and 20 are reported as the first four numbers and an overflow count of 1.
    if (!rowsOutsideAGame.empty()) {
        std::vector<std::string> rows;
        for (const auto row : rowsOutsideAGame) rows.push_back(Localized::integer(row, locale));
        message += "\n\n" + Localized::formatted("import.summary.rowsOutsideAGame", locale, {nameList(rows, locale)});
    }
    return message;
}

} // namespace vantorel
