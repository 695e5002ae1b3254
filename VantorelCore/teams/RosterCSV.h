#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::RosterCSV {

// One player read from a roster file.
struct Row {
    int64_t order = 0; // among the rows read, from 0 without gaps
    std::string name;
    std::optional<int64_t> jersey; // 0 … 99
    std::optional<std::string> position;
    bool operator==(const Row&) const = default;
};

// A row the reader left out or read without its number.
struct Problem {
    enum class Kind { noName, badJersey, jerseyTwice };
    Kind kind = Kind::noName;
    std::string player;  // noName: the row's non-blank cells joined by ", "
    std::string written; // badJersey: the cell as written; jerseyTwice: the first holder's name
    int64_t number = 0;  // jerseyTwice
    bool operator==(const Problem&) const = default;

    // The English format (the localisation key) and its arguments in order.
    std::string_view messageKey() const;
    std::vector<std::string> arguments() const;
};

struct Table {
    std::vector<Row> rows;
    std::vector<Problem> problems;
    bool operator==(const Table&) const = default;
};

// Generous bounds: a roster holds a club's players, not a city's.
inline constexpr size_t kMostRosterRows = 10000;
inline constexpr size_t kLargestRosterFileBytes = 4 << 20;
inline constexpr const char* kRosterTooLarge = "This file is too large to be a roster.";

struct Failure {
    enum class Kind { noNameColumn, empty, tooLarge };
    Kind kind = Kind::empty;
    std::vector<std::string> header; // noNameColumn: the first record as read
    bool operator==(const Failure&) const = default;
    std::string_view messageKey() const;
};

struct Columns {
    std::optional<size_t> name, firstName, lastName, jersey, position;
};

// Reads a roster file's text: headings in English, French or Spanish, the delimiter guessed from
// the first line; a bad row is left out or read without its number, never the whole file.
std::expected<Table, Failure> parse(std::string_view text);
char delimiter(std::string_view line);
Columns columns(const std::vector<std::string>& header);
std::string name(const std::vector<std::string>& record, const Columns& columns);
std::optional<std::string> cell(std::optional<size_t> column, const std::vector<std::string>& record);
std::optional<int64_t> jersey(std::string_view text);

} // namespace vantorel::RosterCSV
