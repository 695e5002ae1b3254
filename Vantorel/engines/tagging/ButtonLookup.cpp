/*
 * Finds buttons by linear scans and returns pointers into the caller's vector, which are valid
 * only while that vector stays unchanged.
 */
#include "engines/tagging/ButtonLookup.h"

namespace vantorel {

const MomentButton* ButtonLookup::firstNamed(const std::string& text, const std::vector<MomentButton>& buttons) {
    for (const auto& b : buttons)
        if (b.name == text) return &b;
    // A second pass, so that a name match late in the list still beats an earlier category match.
    for (const auto& b : buttons)
        if (b.category == text) return &b;
    return nullptr;
}

const MomentButton* ButtonLookup::firstFor(const Moment& moment, const std::vector<MomentButton>& buttons) {
    if (moment.momentButtonId) {
        for (const auto& b : buttons)
            if (b.id == *moment.momentButtonId) return &b;
    }
    // Also reached when the moment's id matches no button in the list.
    return firstNamed(moment.momentCategory, buttons);
}

} // namespace vantorel
