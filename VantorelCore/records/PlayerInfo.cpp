/*
 * Turns a roster player's optional fields into display text, with a dash, a shorter text or
 * nothing where a value is absent, and finds an unused jersey number by counting upwards.
 */
#include "records/PlayerInfo.h"

#include <limits>

namespace vantorel {

std::string PlayerInfo::jerseyText() const {
    return jerseyNumber ? "#" + std::to_string(*jerseyNumber) : std::string(kMissing);
}

std::string PlayerInfo::jerseyLabel() const {
    if (!jerseyNumber) return name;
    return name + " \u00B7 #" + std::to_string(*jerseyNumber);
}

std::string PlayerInfo::positionCodeText() const { return position ? position->code : std::string(kMissing); }

std::string PlayerInfo::positionGroupText() const {
    return positionGroup ? positionGroup->name : std::string(kMissing);
}

std::string PlayerInfo::heightWeightText() const {
    std::string text;
    if (heightCm) text = std::to_string(*heightCm) + " cm";
    if (weightKg) {
        // Only after a height, so that a weight alone gets no leading separator.
        if (!text.empty()) text += " / ";
        text += std::to_string(*weightKg) + " kg";
    }
    return text;
}

// From 7 with 7 and 8 taken, this gives 9. The limit check keeps the increment from overflowing.
int64_t firstFreeNumber(int64_t start, const std::set<int64_t>& taken) {
    int64_t number = start;
    while (taken.contains(number) && number < std::numeric_limits<int64_t>::max()) ++number;
    return number;
}

} // namespace vantorel
