#include "playlist/MomentNumbers.h"

#include <algorithm>

namespace vantorel {

std::map<std::string, int64_t> momentNumbers(const std::set<std::string>& gameIds,
                                             const std::function<std::vector<Moment>(const std::string&)>& momentsOf) {
    std::map<std::string, int64_t> numbers;
    for (const std::string& gameId : gameIds) {
        std::vector<Moment> moments = momentsOf(gameId);
        std::ranges::stable_sort(moments, {}, &Moment::startTimestampMs);
        std::map<std::string, int64_t> nextInCategory;
        for (const Moment& m : moments) numbers[m.id] = ++nextInCategory[m.momentCategory];
    }
    return numbers;
}

} // namespace vantorel
