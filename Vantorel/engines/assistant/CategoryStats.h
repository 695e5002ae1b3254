#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// Running statistics of the completed moments of one category.
struct CategoryStats {
    int64_t count = 0;
    double totalS = 0;
    std::string longestAt; // start of the longest moment, "m:ss"
    double longestS = 0;

    // Adds another category's figures; the longest moves only to a strictly longer one.
    void merge(const CategoryStats& other);

    bool operator==(const CategoryStats&) const = default;
};

inline void CategoryStats::merge(const CategoryStats& other) {
    count += other.count;
    totalS += other.totalS;
    if (other.longestS > longestS) {
        longestAt = other.longestAt;
        longestS = other.longestS;
    }
}

} // namespace vantorel
