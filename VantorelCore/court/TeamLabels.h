#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The names a user gives the heatmap's teams, matched to a team by the nearest stored jersey
// colour: a new generation may find a slightly different shade.
struct TeamLabel {
    std::string hex;  // as it was handed in, "#" or not
    std::string name; // trimmed; never empty in a stored list
    bool operator==(const TeamLabel&) const = default;
};

namespace TeamLabels {

inline constexpr double matchDistance = 80; // RGB units, inclusive

// Six characters after one optional "#", read as a hexadecimal scanner reads them (leading blanks
// and "0x" skipped, digits up to the first other character); none without a digit.
std::optional<std::array<double, 3>> rgb(std::string_view hex);
// The stored name for a team colour: the nearest label (earlier ones win ties) within 80.
std::optional<std::string> name(const std::vector<TeamLabel>& labels, std::string_view hex);
// The list after naming a colour: the nearest label within 80 takes the name, else a new label
// is appended; labels left without a name are dropped.
std::vector<TeamLabel> setting(std::vector<TeamLabel> labels, std::string_view name, std::string_view hex);

// The file's text: a JSON array of {"hex", "name"}; none when it is not such an array (one bad
// element spoils the list).
std::optional<std::vector<TeamLabel>> read(std::string_view text);
std::string write(const std::vector<TeamLabel>& labels);

} // namespace TeamLabels
} // namespace vantorel
