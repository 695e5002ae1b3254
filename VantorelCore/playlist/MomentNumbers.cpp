/*
 * Numbers moments per game and category. The two convenience overloads wrap their data in a
 * function and pass it to the first, which does the counting.
 */
#include "playlist/MomentNumbers.h"

#include <algorithm>

namespace vantorel {

std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds,
                                             const std::function<std::vector<Moment>(const std::string&)>& momentsOf) {
    std::map<std::string, int64_t> numbers;
    for (const std::string& gameId : gameIds) {
        std::vector<Moment> moments = momentsOf(gameId);
        // Sorting works on this call's own vector, and stability keeps the numbers of simultaneous
        // moments repeatable.
        std::ranges::stable_sort(moments, {}, &Moment::startTimestampMs);
        std::map<std::string, int64_t> nextInCategory;
        // A new category starts at 0 and is raised before use: Offense, Defense, Offense get 1, 1,
        // 2.
        for (const Moment& m : moments) numbers[m.id] = ++nextInCategory[m.momentCategory];
    }
    return numbers;
}

std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds, const std::vector<Moment>& moments) {
    return momentNumbers(gameIds, [&](const std::string&) { return moments; });
}

std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds,
                                             const std::map<std::string, std::vector<Moment>>& momentsByGame) {
    return momentNumbers(gameIds, [&](const std::string& gameId) {
        const auto it = momentsByGame.find(gameId);
        return it == momentsByGame.end() ? std::vector<Moment>{} : it->second;
    });
}

} // namespace vantorel
