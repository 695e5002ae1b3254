#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// The light player of an analysis that playlist rows carry. `id` is UUID text; compare it with
// idsEqual, since ids from other machines may differ in letter case.
struct Player {
    std::string id;
    std::string name;
    std::optional<int64_t> number;
    std::string position;
    std::string height;
    std::string weight;
    std::string nationality;
    std::string notes;

    // "#23 Jordan Lee", or the name alone without a number.
    std::string displayName() const;
};

} // namespace vantorel
