#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Blueprint.h"

namespace vantorel {

// Rules that keep a blueprint's links consistent.
struct LinkRules {
    enum class Kind { activation, deactivation, mutualExclusion };

    // Removes contradictory ids after the set of `editing` changed; the edited set always wins.
    // `startedBy`: ids of the buttons whose activation links hold this button. True when
    // anything was removed.
    static bool resolveConflicts(Kind editing, const std::set<std::string>& startedBy,
                                 std::set<std::string>& activation, std::set<std::string>& deactivation,
                                 std::set<std::string>& mutualExclusion);

    // Buttons whose starts lead back to themselves through activation links and start triggers
    // (and end triggers of buttons that end at once): the names along the first loop found, the
    // first name repeated at the end; none when there is no loop.
    static std::optional<std::vector<std::string>> findStartLoop(const Blueprint& blueprint);
};

} // namespace vantorel
