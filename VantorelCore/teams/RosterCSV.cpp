/*
 * Turns the text of a delimited roster file into rows of name, jersey number and position. parse
 * drives the rest: it guesses the separator from the first filled line, matches the header cells
 * to roles, then reads the records one by one. A Failure ends the reading with no table, while a
 * Problem is noted beside the rows and reading goes on. Both carry a message key, and a Problem
 * also supplies the arguments for its placeholders.
 */
#include "teams/RosterCSV.h"

#include <map>
#include <set>

#include "import/DelimitedText.h"
#include "teams/RosterText.h"

namespace vantorel::RosterCSV {

namespace {

constexpr std::string_view kRosterBom = "\xEF\xBB\xBF";

// Lookup is exact, so entries must be spelled the way RosterText::headingKey returns them. A word
// belongs in one set only; in two, the role tested first in columns would win.
struct Headings {
    std::set<std::string> name{"name", "fullname", "player", "playername", "joueur", "nomcomplet", "jugador", "nombrecompleto"};
    std::set<std::string> firstName{"firstname", "first", "givenname", "forename", "prenom", "nombre"};
    std::set<std::string> lastName{"lastname", "last", "surname", "familyname", "nom", "apellido", "apellidos"};
    std::set<std::string> jersey{"jersey", "jerseynumber", "number", "no", "nr", "num", "numero",
                                 "n", "n\u00ba", "shirt", "shirtnumber", "dorsal", "maillot"};
    std::set<std::string> position{"position", "pos", "poste", "posicion", "puesto", "role"};
};

const Headings& headings() {
    static const Headings sets;
    return sets;
}

// The first line holding something other than white space, or none.
std::optional<std::string_view> firstFilledLine(std::string_view text) {
    size_t start = 0;
    // The loop runs one pass beyond the last character so that a final line without a break is
    // examined too. In "\n\nName,No" the first two lines are empty, and the pass at i = 9 returns
    // "Name,No". The result is a view into text and lives no longer than it.
    for (size_t i = 0; i <= text.size();) {
        const size_t breakLength = i < text.size() ? DelimitedText::lineBreakLength(text, i) : 1;
        if (i == text.size() || breakLength) {
            const auto line = text.substr(start, i - start);
            if (!RosterText::trimmed(line).empty()) return line;
            i += breakLength;
            start = i;
            continue;
        }
        ++i;
    }
    return std::nullopt;
}

} // namespace

std::string_view Problem::messageKey() const {
    switch (kind) {
    case Kind::noName: return "A row with no name was left out: %@.";
    case Kind::badJersey: return "%@: \u201c%@\u201d is not a number from 0 to 99 \u2014 read without a number.";
    case Kind::jerseyTwice: return "%@: number %lld is already %@\u2019s in this file \u2014 read without it.";
    }
    return {};
}

// The order must follow the placeholders in messageKey. For jerseyTwice, written holds the name of
// the player who already has the number, not the text of the cell.
std::vector<std::string> Problem::arguments() const {
    switch (kind) {
    case Kind::noName: return {player};
    case Kind::badJersey: return {player, written};
    case Kind::jerseyTwice: return {player, std::to_string(number), written};
    }
    return {};
}

std::string_view Failure::messageKey() const {
    if (kind == Kind::tooLarge) return kRosterTooLarge;
    if (kind == Kind::noNameColumn)
        return "No column of names was found. The first row needs a heading such as Name, or First Name and Last Name.";
    return "This file has no roster in it to read.";
}

// The most frequent candidate wins, and ties go to the comma, then the semicolon. "Name;No;Pos"
// counts 0, 2 and 0 and gives ';', while a lone "Name" counts zero throughout and gives ','.
char delimiter(std::string_view line) {
    size_t commas = 0, semicolons = 0, tabs = 0;
    for (const char c : line) {
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    if (commas >= semicolons && commas >= tabs) return ',';
    return semicolons >= tabs ? ';' : '\t';
}

Columns columns(const std::vector<std::string>& header) {
    Columns found;
    const auto& sets = headings();
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string cellText = RosterText::trimmed(header[i], false);
        const std::string key = cellText == "#" ? "number" : RosterText::headingKey(cellText);
        // Points at the field to fill, so one test below serves the five roles. The first matching
        // column keeps its role: in "Name,No,Number" the jersey is column 1 and column 2 is
        // ignored.
        std::optional<size_t>* role = nullptr;
        if (sets.name.contains(key)) role = &found.name;
        else if (sets.firstName.contains(key)) role = &found.firstName;
        else if (sets.lastName.contains(key)) role = &found.lastName;
        else if (sets.jersey.contains(key)) role = &found.jersey;
        else if (sets.position.contains(key)) role = &found.position;
        if (role && !*role) *role = i;
    }
    return found;
}

// A role without a column, a record too short to reach it and a blank cell all come back as
// nullopt, so callers needn't tell them apart.
std::optional<std::string> cell(std::optional<size_t> column, const std::vector<std::string>& record) {
    if (!column || *column >= record.size()) return std::nullopt;
    std::string text = RosterText::trimmed(RosterText::cleaned(record[*column]));
    if (text.empty()) return std::nullopt;
    return text;
}

// A filled full-name cell wins over the split columns, which are the fallback row by row. One half
// alone is enough, and an empty result tells parse that the row has no name.
std::string name(const std::vector<std::string>& record, const Columns& columns) {
    if (auto whole = cell(columns.name, record)) return *whole;
    const auto first = cell(columns.firstName, record);
    const auto last = cell(columns.lastName, record);
    if (first && last) return *first + " " + *last;
    return first ? *first : last.value_or("");
}

std::optional<int64_t> jersey(std::string_view raw) {
    std::string text = RosterText::trimmed(raw, false);
    if (text.starts_with('#')) text.erase(0, 1);
    // Spreadsheets may write whole numbers with decimals, so a tail of zeros is cut: "#7.0"
    // becomes "7.0", then "7". In "7.5" the tail stays, and the digit loop rejects it at the
    // point.
    if (const size_t mark = text.find_first_of(".,"); mark != std::string::npos) {
        const auto rest = std::string_view(text).substr(mark + 1);
        if (rest.find_first_not_of('0') == std::string_view::npos) text.resize(mark);
    }
    if (text.empty()) return std::nullopt;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt; // non-ASCII digits are bytes above 0x7F
        value = value * 10 + (c - '0');
        if (value > 1000) return std::nullopt; // far out of range already; no overflow
    }
    if (negative) value = -value;
    // Leading zeros are lost, so "07" and "7" are the same number and clash within a file. "-0"
    // passes as 0.
    if (value < 0 || value > 99) return std::nullopt;
    return value;
}

std::expected<Table, Failure> parse(std::string_view text) {
    // The mark has to go first, or it would be part of the first heading cell.
    if (text.starts_with(kRosterBom)) text.remove_prefix(kRosterBom.size());
    const auto line = firstFilledLine(text);
    if (!line) return std::unexpected(Failure{Failure::Kind::empty, {}});
    const auto records = DelimitedText::rows(text, delimiter(*line));
    if (records.empty()) return std::unexpected(Failure{Failure::Kind::empty, {}});
    // The extra one is the heading row, which is not counted as a player.
    if (records.size() > kMostRosterRows + 1) return std::unexpected(Failure{Failure::Kind::tooLarge, {}});
    const Columns found = columns(records.front());
    if (!found.name && !found.firstName && !found.lastName)
        return std::unexpected(Failure{Failure::Kind::noNameColumn, records.front()});

    Table table;
    // Maps a number to the player who took it first. With Ana and then Ben both on 7, Ana keeps
    // it, and Ben is still added but without a number.
    std::map<int64_t, std::string> firstHolder;
    for (size_t r = 1; r < records.size(); ++r) {
        const auto& record = records[r];
        const std::string player = name(record, found);
        const auto jerseyText = cell(found.jersey, record);
        if (player.empty()) {
            // The filled cells are joined so the user can find the row: "", "7", "GK" is reported
            // as "7, GK". A wholly blank row is dropped without a problem. Its number is never
            // claimed, so a later player can still take it.
            std::string holding;
            for (const auto& value : record) {
                const std::string trimmedValue = RosterText::trimmed(RosterText::cleaned(value));
                if (trimmedValue.empty()) continue;
                if (!holding.empty()) holding += ", ";
                holding += trimmedValue;
            }
            if (!holding.empty()) table.problems.push_back({Problem::Kind::noName, holding, {}, 0});
            continue;
        }
        // The first value is the row's index among those kept, so left-out records leave no gaps.
        // It must be taken before the push_back below.
        Row row{static_cast<int64_t>(table.rows.size()), player, std::nullopt, cell(found.position, record)};
        if (jerseyText) {
            const auto number = jersey(*jerseyText);
            if (!number) {
                table.problems.push_back({Problem::Kind::badJersey, player, *jerseyText, 0});
            } else if (const auto held = firstHolder.find(*number); held != firstHolder.end()) {
                table.problems.push_back({Problem::Kind::jerseyTwice, player, held->second, *number});
            } else {
                firstHolder.emplace(*number, player);
                row.jersey = number;
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace vantorel::RosterCSV
