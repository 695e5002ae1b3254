#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace vantorel {

// The set arithmetic behind the filter chips: reference chips join by AND, union chips by OR,
// and the two groups by AND. Ids compare as exact text.
struct MomentFilterEngine {
    using IdSet = std::unordered_set<std::string>;

    static IdSet workingSet(const IdSet& allIds, const std::vector<IdSet>& referenceSets,
                            const std::vector<IdSet>& unionSets);
    // How many ids lie in both sets (a chip's moments inside the working set).
    static size_t overlapCount(const IdSet& a, const IdSet& b);
};

} // namespace vantorel
