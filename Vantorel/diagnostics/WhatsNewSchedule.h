#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel {

// Whether a launch shows the release notes of its build.
struct WhatsNewSchedule {
    enum class Decision { show, recordSilently, nothing };

    static Decision decide(int64_t build, std::optional<int64_t> highestSeen, bool hadRunBefore, bool relaunching);
};

std::string_view toString(WhatsNewSchedule::Decision decision); // "show", "recordSilently", "nothing"

} // namespace vantorel
