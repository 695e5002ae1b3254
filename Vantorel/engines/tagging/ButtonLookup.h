#pragma once

#include <string>
#include <vector>

#include "records/Moment.h"
#include "records/MomentButton.h"

namespace vantorel {

// From a category name or a moment to the moment button behind it. Exact, case-sensitive.
struct ButtonLookup {
    // The first button with this name, else the first with this category; null when none.
    static const MomentButton* firstNamed(const std::string& text, const std::vector<MomentButton>& buttons);
    // The button with the moment's button id, else firstNamed of its category.
    static const MomentButton* firstFor(const Moment& moment, const std::vector<MomentButton>& buttons);
};

} // namespace vantorel
