// Which buttons a press stops and starts. Entries name buttons by id or by name.
#include <unordered_set>

#include "records/Blueprint.h"
#include "records/MomentButton.h"

namespace vantorel {

namespace {

bool contains(const std::optional<std::vector<std::string>>& list, const std::string& text) {
    if (!list) return false;
    for (const auto& entry : *list) {
        if (entry == text) return true;
    }
    return false;
}

} // namespace

std::vector<MomentButton> MomentButton::buttonsToDeactivate(const Blueprint& blueprint) const {
    std::unordered_set<std::string> stop;
    for (const auto* list : {&mutualExclusiveWith, &deactivationLinks}) {
        if (*list) stop.insert((*list)->begin(), (*list)->end());
    }
    std::vector<MomentButton> out;
    for (const auto& other : blueprint.moments) {
        if (other.id == id) continue;
        // Exclusion is symmetric: it is enough that the other button names this one.
        if (stop.contains(other.id) || stop.contains(other.name) || contains(other.mutualExclusiveWith, id) ||
            contains(other.mutualExclusiveWith, name))
            out.push_back(other);
    }
    return out;
}

std::vector<MomentButton> MomentButton::buttonsToActivate(const Blueprint& blueprint) const {
    if (!activationLinks || activationLinks->empty()) return {};
    const std::unordered_set<std::string> start(activationLinks->begin(), activationLinks->end());
    std::vector<MomentButton> out;
    for (const auto& other : blueprint.moments) {
        if (other.id == id) continue;
        if (start.contains(other.id) || start.contains(other.name)) out.push_back(other);
    }
    return out;
}

} // namespace vantorel
