/*
 * Filters, groups and counts moments held in memory. `run` narrows them by game, then by the
 * clauses, and builds rows, multi-value counts and summaries from what remains; `list` is built on
 * `run` and `columnSummaries`. `values` is the common source of a column's cells for value filters
 * and for grouping, so both see the same texts. Column names are compared in lower case there,
 * while result rows keep the requested spelling. Nothing is kept between calls.
 */
#include "assistant/MomentQuery.h"

#include <algorithm>
#include <unordered_set>

#include "assistant/QueryText.h"
#include "records/Localized.h"
#include "records/MomentSearch.h"
#include "records/TimeFormat.h"

namespace vantorel {

namespace {

using querytext::lowerCased;

// Indexed by `Pseudo`, so the order must match the enum. The names must stay lower case, because
// `values` lowers a column name before looking it up here.
constexpr std::array<std::string_view, 5> kPseudoNames = {"@category", "@player", "@game", "@starred",
                                                          "@note_contains"};
// The order must match `Select`; `selectFromString` relies on the positions too.
constexpr std::array<std::string_view, 2> kSelectNames = {"counts", "moments"};

// The column a layer fills and the cell it gives there.
std::pair<std::string_view, std::string_view> layerCell(const Layer& layer) {
    // A layer of type "Map" with value "Ridge" gives {"Map", "Ridge"}; a layer of type "Ace"
    // without a value gives {"Ungrouped", "Ace"}. Both parts are views, so the layer must outlive
    // the pair.
    if (layer.value && !layer.value->empty()) return {layer.layerType, *layer.value};
    return {MomentQuery::ungroupedColumn, layer.layerType};
}

std::optional<std::string> gameNameOf(const std::string& gameId, const MomentQuery::Context& context) {
    // Calling an empty `std::function` throws, so a context without this lookup is treated as one
    // that knows no name.
    return context.gameName ? context.gameName(gameId) : std::nullopt;
}

std::vector<std::string> playersOf(const std::string& momentId, const MomentQuery::Context& context) {
    return context.players ? context.players(momentId) : std::vector<std::string>{};
}

// A column's values for grouping: without repeats, in text order, "(none)" when empty.
std::vector<std::string> groupingCells(std::string_view column, const Moment& moment,
                                       const MomentQuery::Context& context) {
    auto cells = MomentQuery::values(column, moment, context);
    querytext::removeRepeats(cells);
    querytext::sortByCodePoint(cells);
    // Keeps the list non-empty, which `groupRows` depends on when it reads the first cell of each
    // column.
    if (cells.empty()) cells.emplace_back(MomentQuery::noValue);
    return cells;
}

// The grouping columns in use: a name repeated letter for letter counts once (a row holds each
// column name once), and only the first two count.
std::vector<std::string> groupingColumns(const std::vector<std::string>& groupBy) {
    std::vector<std::string> columns = groupBy;
    // Repeats go before the cut, so they don't use up a place: {"Map", "Map", "@player", "@game"}
    // becomes {"Map", "@player"}.
    querytext::removeRepeats(columns);
    if (columns.size() > MomentQuery::kGroupingColumnsUsed) columns.resize(MomentQuery::kGroupingColumnsUsed);
    return columns;
}

// One matching value is enough for the clause to hold. A clause with an empty `anyOf` holds for no
// moment, and so empties the whole result.
bool clauseHolds(const Moment& moment, const MomentQuery::Clause& clause, const MomentQuery::Context& context) {
    const std::string column = lowerCased(clause.column);
    if (column == MomentQuery::toString(MomentQuery::Pseudo::noteContains)) {
        const std::string notes = moment.notes.value_or("");
        const std::string locale = Localized::currentLocale();
        return std::any_of(clause.anyOf.begin(), clause.anyOf.end(), [&](const std::string& needle) {
            // An empty needle is skipped, so it matches no note instead of being searched for.
            return !needle.empty() && MomentSearch::Query(needle, locale, MomentSearch::Trim::asTyped).matchesText(notes);
        });
    }
    // Both sides are lowered, so "ridge" accepts "Ridge", but the whole value must match; only
    // notes are searched for parts of a text.
    std::unordered_set<std::string> accepted;
    for (const auto& value : clause.anyOf) accepted.insert(lowerCased(value));
    for (const auto& value : MomentQuery::values(clause.column, moment, context)) {
        if (accepted.contains(lowerCased(value))) return true;
    }
    return false;
}

std::vector<std::string> gamesInScope(const std::vector<Moment>& scope, const MomentQuery::Context& context) {
    std::vector<std::string> games;
    std::unordered_set<std::string> seenIds;
    for (const auto& moment : scope) {
        // Looks up each game's name once, however many moments it has.
        if (!seenIds.insert(moment.gameId).second) continue;
        games.push_back(gameNameOf(moment.gameId, context).value_or(moment.gameId));
    }
    // Different ids can share a display name, or fall back to an id equal to another game's name,
    // so the names need their own pass.
    querytext::removeRepeats(games);
    querytext::sortByCodePoint(games);
    return games;
}

} // namespace

std::string_view MomentQuery::toString(Pseudo pseudo) { return kPseudoNames[static_cast<size_t>(pseudo)]; }

// Compares exactly, so callers must lower the name first, as `values` does.
std::optional<MomentQuery::Pseudo> MomentQuery::pseudoFromString(std::string_view raw) {
    for (const auto pseudo : kAllPseudo) {
        if (toString(pseudo) == raw) return pseudo;
    }
    return std::nullopt;
}

std::string_view MomentQuery::toString(Select select) { return kSelectNames[static_cast<size_t>(select)]; }

std::optional<MomentQuery::Select> MomentQuery::selectFromString(std::string_view raw) {
    if (raw == kSelectNames[0]) return Select::counts;
    if (raw == kSelectNames[1]) return Select::moments;
    return std::nullopt;
}

// Carries the arguments over with `games` replaced by the ids the caller resolved. Passing
// `nullopt` or an empty list widens the query to every game.
MomentQuery::Request MomentQuery::ToolRequest::request(std::optional<std::vector<std::string>> gameIds) const {
    return Request{std::move(gameIds), filters, groupBy, select, limit};
}

std::vector<Moment> MomentQuery::momentsInScope(const std::vector<Moment>& moments,
                                                const std::optional<std::vector<std::string>>& gameIds) {
    // An empty list means no restriction, not an empty scope.
    if (!gameIds || gameIds->empty()) return moments;
    const std::unordered_set<std::string> ids(gameIds->begin(), gameIds->end());
    std::vector<Moment> scope;
    std::copy_if(moments.begin(), moments.end(), std::back_inserter(scope),
                 [&](const Moment& moment) { return ids.contains(moment.gameId); });
    return scope;
}

// Returns cells in layer order and keeps repeats; callers that count must remove them. Layer types
// that differ only in case feed the same column.
std::vector<std::string> MomentQuery::values(std::string_view column, const Moment& moment, const Context& context) {
    const std::string name = lowerCased(column);
    // Pseudo columns are tried first, so a layer type spelled like one of them cannot be reached
    // by its name.
    if (const auto pseudo = pseudoFromString(name)) {
        switch (*pseudo) {
        case Pseudo::category: return {moment.momentCategory};
        case Pseudo::player: return playersOf(moment.id, context);
        case Pseudo::game: return {gameNameOf(moment.gameId, context).value_or(moment.gameId)};
        case Pseudo::starred: return {moment.isStarred ? "true" : "false"};
        // This column only works as a filter, in `clauseHolds`. Grouping by it puts every moment
        // under "(none)".
        case Pseudo::noteContains: return {};
        }
    }
    std::vector<std::string> cells;
    for (const auto& layer : moment.layers) {
        const auto [layerColumn, cell] = layerCell(layer);
        if (lowerCased(layerColumn) == name) cells.emplace_back(cell);
    }
    return cells;
}

// Every clause must hold, and with no clauses every moment matches.
bool MomentQuery::matches(const Moment& moment, const std::vector<Clause>& filters, const Context& context) {
    return std::all_of(filters.begin(), filters.end(),
                       [&](const Clause& clause) { return clauseHolds(moment, clause, context); });
}

// Counts each moment once for every combination of its cells, so the counts can add up to more
// than the number of moments. A moment with players A and B, grouped by "@player", adds one to
// both rows.
std::vector<MomentQuery::Row> MomentQuery::groupRows(const std::vector<Moment>& matched,
                                                     const std::vector<std::string>& groupBy, const Context& context) {
    const auto columns = groupingColumns(groupBy);
    if (columns.empty()) return {};
    std::map<std::vector<std::string>, int64_t> counts;
    for (const auto& moment : matched) {
        std::vector<std::vector<std::string>> cells;
        for (const auto& column : columns) cells.push_back(groupingCells(column, moment, context));
        // Every combination, the first column varying slowest.
        std::vector<size_t> at(cells.size(), 0);
        // Works like an odometer, with `at` holding one position per column. For cells {a, b} and
        // {x, y} it visits ax, ay, bx, by.
        while (true) {
            std::vector<std::string> combination;
            for (size_t c = 0; c < cells.size(); ++c) combination.push_back(cells[c][at[c]]);
            ++counts[combination];
            // Advances the last column and carries to the left on a wrap: from {0, 1} with two
            // cells each, the second position returns to 0 and the first becomes 1. `c` reaches 0
            // only when every column has wrapped, which ends the loop.
            size_t c = cells.size();
            while (c > 0 && ++at[c - 1] == cells[c - 1].size()) at[--c] = 0;
            if (c == 0) break;
        }
    }
    struct Keyed {
        std::string key; // the values joined with U+0000, in sorting form
        Row row;
    };
    std::vector<Keyed> keyed;
    for (const auto& [combination, count] : counts) {
        Keyed entry;
        for (size_t c = 0; c < columns.size(); ++c) {
            // The separator keeps column boundaries in the key, so "a" + "bc" and "ab" + "c" don't
            // become the same text.
            if (c > 0) entry.key.push_back('\0');
            entry.key += querytext::sortKey(combination[c]);
            entry.row.values[columns[c]] = combination[c];
        }
        entry.row.moments = count;
        keyed.push_back(std::move(entry));
    }
    // Largest count first, ties by key. `list` relies on this order when it cuts its values to the
    // limit.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.row.moments != b.row.moments) return a.row.moments > b.row.moments;
        return a.key < b.key;
    });
    std::vector<Row> rows;
    rows.reserve(keyed.size());
    for (auto& entry : keyed) rows.push_back(std::move(entry.row));
    return rows;
}

// Tells for each grouping column how many moments fall into more than one of its rows. It reads
// `values` instead of `groupingCells`, so "(none)" plays no part, and two layers with the same
// cell count as one value. Columns without such moments are left out.
std::map<std::string, int64_t> MomentQuery::multiValuedCounts(const std::vector<Moment>& matched,
                                                               const std::vector<std::string>& groupBy,
                                                               const Context& context) {
    std::map<std::string, int64_t> counts;
    for (const auto& column : groupingColumns(groupBy)) {
        int64_t count = 0;
        for (const auto& moment : matched) {
            auto cells = values(column, moment, context);
            querytext::removeRepeats(cells);
            if (cells.size() >= 2) ++count;
        }
        if (count > 0) counts[column] = count;
    }
    return counts;
}

MomentQuery::MomentSummary MomentQuery::summary(const Moment& moment, const Context& context) {
    MomentSummary summary;
    summary.id = moment.id;
    summary.game = gameNameOf(moment.gameId, context);
    summary.at = VideoTimecode::formatMinutesSeconds(moment.startTimestampMs);
    summary.category = moment.momentCategory;
    for (const auto& layer : moment.layers) {
        const auto [column, cell] = layerCell(layer);
        // Several layers in one column are joined in layer order: "Ridge" then "Harbor" gives
        // "Ridge, Harbor". Unlike `values`, this keeps column names that differ in case apart.
        auto [it, inserted] = summary.columns.try_emplace(std::string(column), cell);
        if (!inserted) (it->second += ", ") += cell;
    }
    summary.players = playersOf(moment.id, context);
    summary.starred = moment.isStarred;
    summary.note = moment.notes;
    return summary;
}

// Rows and multi-value counts are computed for either `select`; it only decides whether moment
// summaries are added. The limit cuts those summaries and never the rows.
MomentQuery::Result MomentQuery::run(const Request& request, const std::vector<Moment>& moments,
                                     const Context& context) {
    const auto scope = momentsInScope(moments, request.gameIds);
    std::vector<Moment> matched;
    std::copy_if(scope.begin(), scope.end(), std::back_inserter(matched),
                 [&](const Moment& moment) { return matches(moment, request.filters, context); });

    Result result;
    result.rows = groupRows(matched, request.groupBy, context);
    result.multiValued = multiValuedCounts(matched, request.groupBy, context);
    if (request.select == Select::moments) {
        const auto total = static_cast<int64_t>(matched.size());
        // With a limit of 200 and 340 matches, the first 200 are summarised in their incoming
        // order and `truncated` becomes {200, 340}. The clamp keeps the index inside `matched`.
        const int64_t shown = std::clamp<int64_t>(request.limit, 0, total);
        for (int64_t i = 0; i < shown; ++i) result.moments.push_back(summary(matched[static_cast<size_t>(i)], context));
        if (total > request.limit) result.truncated = Truncation{request.limit, total};
    }
    // Taken from the scope, not the matches, so a query that matches nothing still names the games
    // it searched.
    result.games = gamesInScope(scope, context);
    result.momentsInScope = static_cast<int64_t>(scope.size());
    result.matchedMoments = static_cast<int64_t>(matched.size());
    return result;
}

std::vector<std::string> MomentQuery::availableColumns(const std::vector<Moment>& moments,
                                                       const std::optional<std::vector<std::string>>& gameIds) {
    std::vector<std::string> columns;
    for (const auto& moment : momentsInScope(moments, gameIds)) {
        for (const auto& layer : moment.layers) columns.emplace_back(layerCell(layer).first);
    }
    querytext::removeRepeats(columns);
    querytext::sortByCodePoint(columns);
    // Added after sorting so that the pseudo columns stay last. "@note_contains" is not among
    // them, as it has no values to list.
    columns.insert(columns.end(), groupablePseudoColumns.begin(), groupablePseudoColumns.end());
    return columns;
}

std::vector<MomentQuery::ColumnSummary> MomentQuery::columnSummaries(
    const std::vector<std::string>& columns, const std::optional<std::vector<std::string>>& gameIds,
    const std::vector<Moment>& moments, const Context& context) {
    const auto scope = momentsInScope(moments, gameIds);
    std::vector<ColumnSummary> summaries;
    for (const auto& column : columns) {
        ColumnSummary summary{column, 0, 0};
        for (const auto& row : groupRows(scope, {column}, context)) {
            // Moments without a value have a row of their own, which counts neither as a value nor
            // towards the sum.
            if (row.values.at(column) == noValue) continue;
            ++summary.distinctValues;
            // A sum over values: three moments under A and two under B give 5, even if one moment
            // is in both.
            summary.moments += row.moments;
        }
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

// Describes one column's values or, when no column is given or the name is unknown, summarises all
// columns.
MomentQuery::Listing MomentQuery::list(const std::optional<std::string>& column,
                                       const std::optional<std::vector<std::string>>& gameIds, int64_t limit,
                                       const std::vector<Moment>& moments, const Context& context) {
    // Run without filters or grouping, just for the games and the scope's size.
    const Result overview = run(Request{gameIds, {}, {}, Select::counts, limit}, moments, context);
    const auto available = availableColumns(moments, gameIds);

    Listing listing;
    listing.games = overview.games;
    listing.momentsInScope = overview.momentsInScope;
    if (column) {
        const std::string wanted = lowerCased(*column);
        // Ignores case and goes on with the spelling found, so "map" is answered as "Map". Layer
        // columns come first in `available` and win over pseudo columns.
        const auto found = std::find_if(available.begin(), available.end(),
                                        [&](const std::string& name) { return lowerCased(name) == wanted; });
        if (found != available.end()) {
            const Result grouped = run(Request{gameIds, {}, {*found}, Select::counts, limit}, moments, context);
            for (const auto& row : grouped.rows) {
                const std::string& value = row.values.at(*found);
                // The "(none)" row gets its own field, so it neither takes a place under the limit
                // nor counts in the total.
                if (value == noValue) listing.momentsWithNoValue = row.moments;
                else listing.values.push_back(ValueCount{value, row.moments});
            }
            const auto total = static_cast<int64_t>(listing.values.size());
            if (total > limit) {
                // Rows arrive most frequent first, so the rarest values are dropped: five values
                // with a limit of 2 keep the top two and report {2, 5}. The lower bound stops a
                // negative limit from turning into a huge size.
                listing.values.resize(static_cast<size_t>(std::max<int64_t>(limit, 0)));
                listing.truncated = Truncation{limit, total};
            }
            listing.column = *found;
            return listing;
        }
        // No early return here: the note goes out with the summaries below, so the model can
        // choose a valid name next.
        listing.note = "No column named \"" + *column + "\" in this analysis. These are the columns available.";
    }
    listing.columns = columnSummaries(available, gameIds, moments, context);
    return listing;
}

} // namespace vantorel
