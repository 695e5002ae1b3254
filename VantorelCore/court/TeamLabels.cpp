/*
 * Keeps names against colours in a list the caller owns, with no state between calls. Hex text is
 * parsed into three channels, and looking up and setting a name share one nearest-label search and
 * one distance limit, so both reach the same entry for the same colour. The list goes to and from
 * JSON text as it is: reading neither trims names nor checks colours, so the later steps have to
 * cope with both.
 */
#include "court/TeamLabels.h"
#include "support/JsonReading.h"

#include <cctype>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace vantorel::TeamLabels {

namespace {

std::string trimmedName(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The index and distance of the nearest label; labels without a colour count as infinitely far.
std::optional<std::pair<size_t, double>> nearest(const std::vector<TeamLabel>& labels, const std::array<double, 3>& c) {
    std::optional<std::pair<size_t, double>> best;
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto other = rgb(labels[i].hex);
        const double d = other ? distance(*other, c) : std::numeric_limits<double>::infinity();
        // The first label fills best even at infinite distance, so the result is empty only for an
        // empty list and callers must test the distance. The strict comparison keeps the earlier
        // label on a tie.
        if (!best || d < best->second) best = {i, d};
    }
    return best;
}

} // namespace

std::optional<std::array<double, 3>> rgb(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6) return std::nullopt;
    size_t at = 0;
    while (at < hex.size() && std::isspace(static_cast<unsigned char>(hex[at]))) ++at;
    // The six characters counted above include blanks and prefix, so "0x12AB" passes and reads as
    // 0, 18, 171. The prefix is skipped only if a digit follows it; "0xZZZZ" stops after its first
    // 0 and gives black.
    if (at + 1 < hex.size() && hex[at] == '0' && (hex[at + 1] == 'x' || hex[at + 1] == 'X') && at + 2 < hex.size() &&
        std::isxdigit(static_cast<unsigned char>(hex[at + 2])))
        at += 2;
    unsigned long value = 0;
    size_t digits = 0;
    // Stopping early leaves the digits right-aligned: "12 456" yields 0x12, so 0, 0, 18.
    for (; at < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[at])); ++at, ++digits) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[at])));
        value = value * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (digits == 0) return std::nullopt;
    return std::array<double, 3>{static_cast<double>((value >> 16) & 0xff), static_cast<double>((value >> 8) & 0xff),
                                 static_cast<double>(value & 0xff)};
}

std::optional<std::string> name(const std::vector<TeamLabel>& labels, std::string_view hex) {
    const auto colour = rgb(hex);
    if (!colour) return std::nullopt;
    const auto best = nearest(labels, *colour);
    if (!best || !(best->second <= matchDistance) || labels[best->first].name.empty()) return std::nullopt;
    return labels[best->first].name;
}

std::vector<TeamLabel> setting(std::vector<TeamLabel> labels, std::string_view newName, std::string_view hex) {
    const std::string trimmed = trimmedName(newName);
    const auto colour = rgb(hex);
    const auto best = colour ? nearest(labels, *colour) : std::nullopt;
    // A match keeps its stored hex and changes only the name: with "FF0000" stored, "F00000" is 15
    // away and renames it.
    if (best && best->second <= matchDistance) labels[best->first].name = trimmed;
    else labels.push_back({std::string(hex), trimmed});
    // A blank name thus removes the matched label, or the one just appended.
    std::erase_if(labels, [](const TeamLabel& l) { return l.name.empty(); });
    return labels;
}

std::optional<std::vector<TeamLabel>> read(std::string_view text) {
    const auto parsed = parseJsonOrDiscarded(text);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    std::vector<TeamLabel> labels;
    for (const auto& entry : parsed) {
        if (!entry.is_object()) return std::nullopt;
        const auto hex = entry.find("hex");
        const auto name = entry.find("name");
        if (hex == entry.end() || !hex->is_string() || name == entry.end() || !name->is_string()) return std::nullopt;
        labels.push_back({hex->get<std::string>(), name->get<std::string>()});
    }
    return labels;
}

std::string write(const std::vector<TeamLabel>& labels) {
    // Starting from an explicit array makes an empty list "[]", which read() accepts, rather than
    // null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& l : labels) out.push_back({{"hex", l.hex}, {"name", l.name}});
    return out.dump();
}

} // namespace vantorel::TeamLabels
