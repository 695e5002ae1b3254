/*
 * Works out which ids pass a group of filters and how many ids two sets share, looping over a
 * small set and probing the others by hash.
 */
#include "records/MomentFilterEngine.h"

#include <algorithm>

namespace vantorel {

MomentFilterEngine::IdSet MomentFilterEngine::workingSet(const IdSet& allIds, const std::vector<IdSet>& referenceSets,
                                                         const std::vector<IdSet>& unionSets) {
    // Walk the smallest set that every result must lie in; the others are only probed.
    const IdSet* walked = &allIds;
    // With 100 ids in allIds and references of 40 and 5, the set of 5 is walked. An empty
    // reference leaves nothing to walk, so the result is empty.
    for (const auto& set : referenceSets) {
        if (set.size() < walked->size()) walked = &set;
    }
    IdSet working;
    working.reserve(walked->size());
    for (const auto& id : *walked) {
        // A reference set may hold ids that allIds lacks; they are dropped here.
        if (walked != &allIds && !allIds.contains(id)) continue;
        const bool inEveryReference = std::all_of(referenceSets.begin(), referenceSets.end(), [&](const IdSet& set) {
            return &set == walked || set.contains(id);
        });
        if (!inEveryReference) continue;
        // No union sets means no restriction. Without the empty() test, any_of over nothing would
        // be false and reject every id.
        const bool inAnyUnion = unionSets.empty() || std::any_of(unionSets.begin(), unionSets.end(),
                                                                 [&](const IdSet& set) { return set.contains(id); });
        if (inAnyUnion) working.insert(id);
    }
    return working;
}

size_t MomentFilterEngine::overlapCount(const IdSet& a, const IdSet& b) {
    const auto& smaller = a.size() <= b.size() ? a : b;
    const auto& larger = a.size() <= b.size() ? b : a;
    return static_cast<size_t>(
        std::count_if(smaller.begin(), smaller.end(), [&](const std::string& id) { return larger.contains(id); }));
}

} // namespace vantorel
