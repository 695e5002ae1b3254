/*
 * Checks how the buttons of a blueprint start one another. One part settles contradictions between
 * the link sets of a single button; the other treats the whole blueprint as a graph of immediate
 * starts and looks for a chain that returns to itself. The graph works on indexes into
 * blueprint.moments, which become names only when a loop is reported.
 */
#include "engines/LinkRules.h"

#include <algorithm>
#include <functional>
#include <map>

namespace vantorel {

namespace {

// True when at least one id was really erased. The two arguments must be different sets, since the
// loop walks one while erasing from the other.
bool eraseAll(std::set<std::string>& from, const std::set<std::string>& ids) {
    bool removed = false;
    for (const auto& id : ids) removed |= from.erase(id) > 0;
    return removed;
}

// Which buttons (by index) start when button i starts or ends at once.
std::vector<std::vector<size_t>> startEdges(const Blueprint& blueprint) {
    const auto& buttons = blueprint.moments;
    std::vector<std::vector<size_t>> edges(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto& p = buttons[i];
        // Such a button ends as it starts, so buttons triggered by its end belong to the same
        // chain.
        const bool endsAtOnce = p.durationType == MomentDurationType::autoDuration && p.autoDurationSeconds &&
                                *p.autoDurationSeconds <= 0;
        for (size_t j = 0; j < buttons.size(); ++j) {
            const auto& b = buttons[j];
            bool starts = false;
            // A link may give its target's id or its name.
            if (p.activationLinks && b.id != p.id)
                for (const auto& entry : *p.activationLinks) starts |= entry == b.id || entry == b.name;
            const auto& trigger = b.activationTrigger;
            starts |= trigger.kind == MomentEventTrigger::Kind::onMomentStart && trigger.buttonId == p.id;
            starts |= endsAtOnce && trigger.kind == MomentEventTrigger::Kind::onMomentEnd && trigger.buttonId == p.id;
            if (starts) edges[i].push_back(j);
        }
    }
    return edges;
}

} // namespace

bool LinkRules::resolveConflicts(Kind editing, const std::set<std::string>& startedBy,
                                 std::set<std::string>& activation, std::set<std::string>& deactivation,
                                 std::set<std::string>& mutualExclusion) {
    switch (editing) {
    case Kind::activation: {
        // The startedBy ids leave activation last, so they still clear the other two sets:
        // activation {A, B}, startedBy {B} and deactivation {B} end as activation {A} and an empty
        // deactivation.
        bool conflict = eraseAll(deactivation, activation);
        conflict |= eraseAll(mutualExclusion, activation);
        conflict |= eraseAll(activation, startedBy);
        return conflict;
    }
    case Kind::deactivation: return eraseAll(activation, deactivation);
    case Kind::mutualExclusion: return eraseAll(activation, mutualExclusion);
    }
    return false;
}

std::optional<std::vector<std::string>> LinkRules::findStartLoop(const Blueprint& blueprint) {
    const auto edges = startEdges(blueprint);
    enum class Mark { unseen, onPath, done };
    std::vector<Mark> marks(edges.size(), Mark::unseen);
    std::vector<size_t> path;
    std::optional<std::vector<std::string>> loop;
    std::function<bool(size_t)> visit = [&](size_t i) {
        marks[i] = Mark::onPath;
        path.push_back(i);
        for (const size_t j : edges[i]) {
            // Meeting a button still on the path closes a loop. With path A, B, C and an edge from
            // C to B, the names are B, C, B.
            if (marks[j] == Mark::onPath) {
                std::vector<std::string> names;
                auto it = std::find(path.begin(), path.end(), j);
                for (; it != path.end(); ++it) names.push_back(blueprint.moments[*it].name);
                names.push_back(blueprint.moments[j].name);
                loop = std::move(names);
                return true;
            }
            if (marks[j] == Mark::unseen && visit(j)) return true;
        }
        path.pop_back();
        // No loop is reachable from here, so later walks skip this button.
        marks[i] = Mark::done;
        return false;
    };
    for (size_t i = 0; i < edges.size(); ++i)
        if (marks[i] == Mark::unseen && visit(i)) break;
    return loop;
}

} // namespace vantorel
