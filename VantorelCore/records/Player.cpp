/*
 * Formats a player's label; a number of 0 still counts as present.
 */
#include "records/Player.h"

namespace vantorel {

std::string Player::displayName() const {
    if (!number) return name;
    return "#" + std::to_string(*number) + " " + name;
}

} // namespace vantorel
