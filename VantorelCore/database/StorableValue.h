#pragma once

#include <cmath>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "database/DatabaseError.h"

namespace vantorel {

// Values no caller could mean, which the storage operations refuse before anything is written
// rather than store as given.
struct StorableValue {
    // Far past any name a person types or a file carries; a longer name is refused, never cut.
    static constexpr size_t kMaxNameBytes = 4096;

    // A NUL would end the name for every reader that takes it as C text.
    static bool name(std::string_view text) {
        return text.size() <= kMaxNameBytes && text.find('\0') == std::string_view::npos;
    }
    // A place on the canvas.
    static bool coordinate(double value) { return std::isfinite(value); }
    // A width, height or duration.
    static bool extent(double value) { return std::isfinite(value) && value >= 0; }

    // The refusal of `operation`, which wrote nothing.
    static std::unexpected<DatabaseError> refused(std::string_view operation, std::string_view what) {
        return std::unexpected(DatabaseError::executionFailed(std::string(operation) + ": refused " + std::string(what)));
    }
};

} // namespace vantorel
