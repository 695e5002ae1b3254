#pragma once

#include <string>
#include <vector>

#include "records/Moment.h"

namespace vantorel {

// One category chip of the navigator: its colour is that of the category's first moment.
struct NavigatorTagCount {
    std::string name;
    std::string color; // six hex digits
    int count = 0;
    bool operator==(const NavigatorTagCount&) const = default;
};

// What the VelView navigator lists for a game's moments.
struct NavigatorRules {
    static constexpr const char* kNoColor = "666666";

    // One entry per category, the largest count first (equal counts in order of first moment).
    static std::vector<NavigatorTagCount> tagCounts(const std::vector<Moment>& moments);
    // The distinct layer labels (value, else type), in plain byte order.
    static std::vector<std::string> layerValues(const std::vector<Moment>& moments);
    // The ended moments whose span holds the playhead, bounds included; a time that is not a
    // number counts as 0.
    static std::vector<Moment> nowPlaying(const std::vector<Moment>& moments, double seconds);
    // Whether two lists hold the same moment ids, in any order.
    static bool sameIds(const std::vector<Moment>& a, const std::vector<Moment>& b);
    // "1:05": the stored duration when positive, else end − start when later, else the start.
    static std::string lengthText(const Moment& moment);
    // The sidebars' inset scale for a width: 0 at 180 points and less, 1 at 280 and more.
    static double widthFactor(double width);
};

} // namespace vantorel
