#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/Moment.h"

namespace vantorel {

// The engine behind the assistant's local tools "query_moments" and "list_values": filters,
// groups, counts and lists moments handed in as records. Pure functions of their arguments; it
// reads no storage and keeps no state. Its JSON keys and texts are read by the assistant's model,
// so they are a contract with the assistant service.
struct MomentQuery {
    // Columns computed from the moment itself rather than from its layers.
    enum class Pseudo { category, player, game, starred, noteContains };
    static constexpr std::array<Pseudo, 5> kAllPseudo = {Pseudo::category, Pseudo::player, Pseudo::game,
                                                         Pseudo::starred, Pseudo::noteContains};
    static std::string_view toString(Pseudo pseudo);
    static std::optional<Pseudo> pseudoFromString(std::string_view raw);

    static constexpr std::array<std::string_view, 4> groupablePseudoColumns = {"@category", "@player", "@game",
                                                                                "@starred"};
    // The cell of a grouping column for a moment without a value in it.
    static constexpr std::string_view noValue = "(none)";
    // The column of layers that carry no value; their type is the cell.
    static constexpr std::string_view ungroupedColumn = "Ungrouped";
    static constexpr int64_t kDefaultLimit = 200;
    static constexpr int64_t kMinimumLimit = 1;
    static constexpr int64_t kMaximumLimit = 500;
    static constexpr size_t kGroupingColumnsUsed = 2;

    enum class Select { counts, moments };
    static std::string_view toString(Select select);
    static std::optional<Select> selectFromString(std::string_view raw);

    // One "where" clause: the moment has any of these values in the column.
    struct Clause {
        std::string column;
        std::vector<std::string> anyOf;
        bool operator==(const Clause&) const = default;
    };

    // The query as the engine runs it; no game ids means every game.
    struct Request {
        std::optional<std::vector<std::string>> gameIds;
        std::vector<Clause> filters;
        std::vector<std::string> groupBy;
        Select select = Select::counts;
        int64_t limit = kDefaultLimit;
        bool operator==(const Request&) const = default;
    };

    // The arguments of "query_moments"; `games` are references (ids or names) the service resolves.
    struct ToolRequest {
        std::optional<std::vector<std::string>> games;
        std::vector<Clause> filters;
        std::vector<std::string> groupBy;
        Select select = Select::counts;
        int64_t limit = kDefaultLimit;

        Request request(std::optional<std::vector<std::string>> gameIds) const;
        // Fails with a description of what was expected where.
        static std::expected<ToolRequest, std::string> decode(const nlohmann::json& object);
        bool operator==(const ToolRequest&) const = default;
    };

    // The arguments of "list_values"; no column summarises every column.
    struct ListRequest {
        std::optional<std::string> column;
        std::optional<std::vector<std::string>> games;
        int64_t limit = kDefaultLimit;

        static std::expected<ListRequest, std::string> decode(const nlohmann::json& object);
        bool operator==(const ListRequest&) const = default;
    };

    // What the engine knows beyond the moments: a game's display name and a moment's players.
    // Both lookups are read-only and may be called from any thread.
    struct Context {
        std::function<std::optional<std::string>(const std::string& gameId)> gameName;
        std::function<std::vector<std::string>(const std::string& momentId)> players;
    };

    struct Row {
        std::map<std::string, std::string> values; // grouping column as the request spelled it → value
        int64_t moments = 0;
        bool operator==(const Row&) const = default;
    };

    struct MomentSummary {
        std::string id;
        std::optional<std::string> game;
        std::string at;
        std::string category;
        std::map<std::string, std::string> columns;
        std::vector<std::string> players;
        bool starred = false;
        std::optional<std::string> note;

        nlohmann::json jsonObject() const;
        bool operator==(const MomentSummary&) const = default;
    };

    struct Truncation {
        int64_t shown = 0;
        int64_t total = 0;
        bool operator==(const Truncation&) const = default;
    };

    struct Result {
        std::vector<std::string> games;
        int64_t momentsInScope = 0;
        int64_t matchedMoments = 0;
        std::vector<Row> rows;
        std::map<std::string, int64_t> multiValued;
        std::vector<MomentSummary> moments;
        std::optional<Truncation> truncated;

        nlohmann::json jsonObject() const;
        std::string jsonString() const;
        bool operator==(const Result&) const = default;
    };

    struct ValueCount {
        std::string value;
        int64_t moments = 0;
        bool operator==(const ValueCount&) const = default;
    };

    struct ColumnSummary {
        std::string column;
        int64_t distinctValues = 0; // values other than "(none)"
        int64_t moments = 0;        // sum of those values' counts
        bool operator==(const ColumnSummary&) const = default;
    };

    struct Listing {
        std::optional<std::string> column;
        std::vector<std::string> games;
        int64_t momentsInScope = 0;
        std::vector<ValueCount> values;
        int64_t momentsWithNoValue = 0;
        std::vector<ColumnSummary> columns;
        std::optional<Truncation> truncated;
        std::optional<std::string> note;

        nlohmann::json jsonObject() const;
        std::string jsonString() const;
        bool operator==(const Listing&) const = default;
    };

    // ---- Operations ----

    static Result run(const Request& request, const std::vector<Moment>& moments, const Context& context);
    static Listing list(const std::optional<std::string>& column, const std::optional<std::vector<std::string>>& gameIds,
                        int64_t limit, const std::vector<Moment>& moments, const Context& context);
    // The columns a listing can name: layer columns in text order, then the groupable pseudo columns.
    static std::vector<std::string> availableColumns(const std::vector<Moment>& moments,
                                                     const std::optional<std::vector<std::string>>& gameIds);
    static std::vector<ColumnSummary> columnSummaries(const std::vector<std::string>& columns,
                                                      const std::optional<std::vector<std::string>>& gameIds,
                                                      const std::vector<Moment>& moments, const Context& context);

    // ---- Building blocks ----

    static std::vector<Moment> momentsInScope(const std::vector<Moment>& moments,
                                              const std::optional<std::vector<std::string>>& gameIds);
    static bool matches(const Moment& moment, const std::vector<Clause>& filters, const Context& context);
    // The moment's values in a column; a name that matches nothing gives none.
    static std::vector<std::string> values(std::string_view column, const Moment& moment, const Context& context);
    static std::vector<Row> groupRows(const std::vector<Moment>& matched, const std::vector<std::string>& groupBy,
                                      const Context& context);
    static std::map<std::string, int64_t> multiValuedCounts(const std::vector<Moment>& matched,
                                                            const std::vector<std::string>& groupBy,
                                                            const Context& context);
    static MomentSummary summary(const Moment& moment, const Context& context);

    // Compact JSON, keys sorted at every level, "/" escaped; `fallback` when it cannot be written.
    static std::string writeJson(const nlohmann::json& object, std::string_view fallback);
};

} // namespace vantorel
