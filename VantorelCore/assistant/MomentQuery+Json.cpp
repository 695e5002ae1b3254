/*
 * Translates between the assistant's JSON and the query engine's records. Incoming arguments pass
 * through small readers that throw `DecodeFailure` with the path of the bad value, and `decoded`
 * turns that into an error string, so no such exception leaves `decode`. Outgoing results become
 * JSON objects that leave out most empty parts, and `writeJson` turns them into the final text.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/MomentQuery.h"

namespace vantorel {

namespace {

using nlohmann::json;

constexpr const char* kMultiValuedNote =
    "Some moments carry more than one value for these columns, so they are counted in every cell they belong to "
    "and the rows sum to more than matched_moments. Say so before quoting a percentage.";

// ---- Reading the tools' arguments: every failure names what was expected where ----

struct DecodeFailure {
    std::string description;
};

// Gives, for example, `Expected a string at "games[1]" but found number.`, so the model can tell
// which value to correct.
std::string typeMismatch(std::string_view expected, const std::string& path, const json& found) {
    return fmt::format("Expected {} at \"{}\" but found {}.", expected, path, found.type_name());
}

std::string readString(const json& value, const std::string& path) {
    if (!value.is_string()) throw DecodeFailure{typeMismatch("a string", path, value)};
    return value.get<std::string>();
}

// Stops at the first element that is not a string and reports its index; no partial list is
// returned.
std::vector<std::string> readStrings(const json& value, const std::string& path) {
    if (!value.is_array()) throw DecodeFailure{typeMismatch("an array of strings", path, value)};
    std::vector<std::string> strings;
    for (size_t i = 0; i < value.size(); ++i) strings.push_back(readString(value[i], fmt::format("{}[{}]", path, i)));
    return strings;
}

// The value under `key`, or null when the key is missing or null.
const json* present(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A null value counts as found here, unlike in `present`, and then fails the caller's type check
// as "found null".
const json& required(const json& object, const char* key, const std::string& path) {
    const auto it = object.find(key);
    if (it == object.end()) throw DecodeFailure{fmt::format("No value for the key \"{}\" at \"{}\".", key, path)};
    return *it;
}

void requireObject(const json& value, const std::string& path) {
    if (!value.is_object()) throw DecodeFailure{typeMismatch("an object", path, value)};
}

// A whole number held within 1 … 500; a limit the model sends out of range is clamped, not refused.
int64_t readLimit(const json& object) {
    const json* value = present(object, "limit");
    if (value == nullptr) return MomentQuery::kDefaultLimit;
    // Must come before the signed branch: a number above the int64_t range would not survive the
    // conversion. 9223372036854775808 is clamped as unsigned and gives 500.
    if (value->is_number_unsigned()) {
        return static_cast<int64_t>(std::clamp<uint64_t>(value->get<uint64_t>(), MomentQuery::kMinimumLimit,
                                                         MomentQuery::kMaximumLimit));
    }
    int64_t limit = 0;
    // Only negative integers are left by now, and the final clamp lifts them to 1.
    if (value->is_number_integer()) {
        // Accepts 20.0 as 20 and refuses 20.5. The 0.5 given to a value that is no number fails
        // the whole-number test, so strings and booleans reach the error below.
        limit = value->get<int64_t>();
    } else if (const double number = value->is_number_float() ? value->get<double>() : 0.5;
               std::isfinite(number) && number == std::trunc(number)) {
        // Converting a double outside the int64_t range is undefined, so it is first held within
        // bounds that fit: 1e300 becomes 1e18, then 500.
        limit = static_cast<int64_t>(std::clamp(number, -1e18, 1e18));
    } else {
        throw DecodeFailure{typeMismatch("a whole number", "limit", *value)};
    }
    return std::clamp(limit, MomentQuery::kMinimumLimit, MomentQuery::kMaximumLimit);
}

// An absent or null list stays `nullopt`, while `[]` becomes an empty list. The entries are still
// references, not resolved ids.
std::optional<std::vector<std::string>> readGames(const json& object) {
    const json* games = present(object, "games");
    if (games == nullptr) return std::nullopt;
    return readStrings(*games, "games");
}

// Both keys are mandatory. `"any_of": "x"` and `"any_of": ["x"]` give the same clause.
MomentQuery::Clause readClause(const json& value, const std::string& path) {
    requireObject(value, path);
    MomentQuery::Clause clause;
    clause.column = readString(required(value, "column", path), path + ".column");
    const json& anyOf = required(value, "any_of", path);
    // One text stands for a list of one; anything else fails as a text would.
    if (anyOf.is_array()) {
        try {
            clause.anyOf = readStrings(anyOf, path + ".any_of");
            return clause;
        } catch (const DecodeFailure&) {
        }
    }
    // An array with a bad element also arrives here, so `["a", 3]` is reported as an array found
    // where a string was expected, without the element's index.
    clause.anyOf = {readString(anyOf, path + ".any_of")};
    return clause;
}

// Runs a reader and turns its exceptions into the error side of the result. The JSON library's own
// exceptions are caught as well, so a reader may use throwing accessors freely.
template <typename Record>
std::expected<Record, std::string> decoded(const json& object, Record (*read)(const json&)) {
    try {
        // Looking up a key in a non-object finds nothing, so without this check an array would
        // read as a request with every key left out and run on the defaults.
        requireObject(object, "arguments");
        return read(object);
    } catch (const DecodeFailure& failure) {
        return std::unexpected(failure.description);
    } catch (const json::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

// Absent or null keys keep the defaults, so `{}` asks for plain counts over all games. Keys are
// read in a fixed order and the first bad one ends the reading, so the model hears of one problem
// at a time.
MomentQuery::ToolRequest readToolRequest(const json& object) {
    MomentQuery::ToolRequest request;
    request.games = readGames(object);
    if (const json* where = present(object, "where")) {
        if (!where->is_array()) throw DecodeFailure{typeMismatch("an array of clauses", "where", *where)};
        for (size_t i = 0; i < where->size(); ++i) {
            request.filters.push_back(readClause((*where)[i], fmt::format("where[{}]", i)));
        }
    }
    if (const json* groupBy = present(object, "group_by")) request.groupBy = readStrings(*groupBy, "group_by");
    if (const json* select = present(object, "select")) {
        const std::string raw = readString(*select, "select");
        // The match is exact: "Counts" is refused, not taken as "counts".
        const auto parsed = MomentQuery::selectFromString(raw);
        if (!parsed) throw DecodeFailure{"select must be \"counts\" or \"moments\", got \"" + raw + "\""};
        request.select = *parsed;
    }
    request.limit = readLimit(object);
    return request;
}

// A null `column` is the same as none and asks for the summary of all columns.
MomentQuery::ListRequest readListRequest(const json& object) {
    MomentQuery::ListRequest request;
    if (const json* column = present(object, "column")) request.column = readString(*column, "column");
    request.games = readGames(object);
    request.limit = readLimit(object);
    return request;
}

// ---- Writing the answers ----

json scopeObject(int64_t momentsInScope, const std::vector<std::string>& games) {
    // `games` is left out when no moment is in scope, while the count is written even at zero.
    json scope = {{"moments_in_scope", momentsInScope}};
    if (!games.empty()) scope["games"] = games;
    return scope;
}

json truncationObject(const MomentQuery::Truncation& truncation) {
    return {{"shown", truncation.shown}, {"total", truncation.total}};
}

// Replaces an ill-formed UTF-8 sequence's bytes for U+FFFD rather than losing the whole answer.
std::string dumped(const json& object) { return object.dump(-1, ' ', false, json::error_handler_t::replace); }

} // namespace

std::expected<MomentQuery::ToolRequest, std::string> MomentQuery::ToolRequest::decode(const nlohmann::json& object) {
    return decoded<ToolRequest>(object, readToolRequest);
}

std::expected<MomentQuery::ListRequest, std::string> MomentQuery::ListRequest::decode(const nlohmann::json& object) {
    return decoded<ListRequest>(object, readListRequest);
}

// `starred` is written in both states, but a missing game, an empty column map or player list and
// an empty note are dropped to keep the answer short.
nlohmann::json MomentQuery::MomentSummary::jsonObject() const {
    json object = {{"id", id}, {"at", at}, {"category", category}, {"starred", starred}};
    if (game) object["game"] = *game;
    if (!columns.empty()) object["columns"] = columns;
    if (!players.empty()) object["players"] = players;
    if (note && !note->empty()) object["note"] = *note;
    return object;
}

nlohmann::json MomentQuery::Result::jsonObject() const {
    json object = {{"scope", scopeObject(momentsInScope, games)}, {"matched_moments", matchedMoments}};
    if (!rows.empty()) {
        json list = json::array();
        for (const auto& row : rows) {
            // Starts from the column-to-value map and adds the count beside it, as in
            // `{"Map":"Ridge","moments":3}`.
            json cell(row.values);
            cell["moments"] = row.moments;
            list.push_back(std::move(cell));
        }
        object["rows"] = std::move(list);
    }
    // The explanation travels with the counts, so the model gets it only when a moment was counted
    // in more than one cell of a column.
    if (!multiValued.empty()) {
        object["multi_valued"] = multiValued;
        object["multi_valued_note"] = kMultiValuedNote;
    }
    if (!moments.empty()) {
        json list = json::array();
        for (const auto& moment : moments) list.push_back(moment.jsonObject());
        object["moments"] = std::move(list);
    }
    if (truncated) object["truncated"] = truncationObject(*truncated);
    return object;
}

// A listing has either one column's values or the summaries of all columns, depending on what
// `MomentQuery::list` filled.
nlohmann::json MomentQuery::Listing::jsonObject() const {
    json object = {{"scope", scopeObject(momentsInScope, games)}};
    if (column) {
        object["column"] = *column;
        json list = json::array();
        for (const auto& value : values) list.push_back({{"value", value.value}, {"moments", value.moments}});
        // Written even when empty, so a known column without values differs from an unknown one,
        // which has a note instead.
        object["values"] = std::move(list);
        if (momentsWithNoValue > 0) object["moments_with_no_value"] = momentsWithNoValue;
    }
    if (!columns.empty()) {
        json list = json::array();
        for (const auto& summary : columns) {
            list.push_back({{"column", summary.column},
                            {"distinct_values", summary.distinctValues},
                            {"moments", summary.moments}});
        }
        object["columns"] = std::move(list);
    }
    if (truncated) object["truncated"] = truncationObject(*truncated);
    if (note) object["note"] = *note;
    return object;
}

// Serializes first and escapes slashes in a second pass, so `a/b` comes out as `a\/b`. Callers
// pass a fallback that is itself valid JSON, because it is returned as it stands.
std::string MomentQuery::writeJson(const nlohmann::json& object, std::string_view fallback) {
    std::string text;
    try {
        text = dumped(object);
    } catch (const json::exception&) {
        return std::string(fallback);
    }
    // JSON text holds "/" only inside strings, where the escaped form means the same.
    std::string escaped;
    // Room for the unescaped text; the string grows if slashes add to it.
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string MomentQuery::Result::jsonString() const { return writeJson(jsonObject(), "{}"); }

std::string MomentQuery::Listing::jsonString() const { return writeJson(jsonObject(), "{}"); }

} // namespace vantorel
