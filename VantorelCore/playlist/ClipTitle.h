#pragma once

#include <string>

#include "records/Moment.h"

namespace vantorel {

// The title of the clip made when a moment joins a playlist: "Transition - Offense - 3-Point Made
// - (Assist)", from the moment's category and its shot, result, assist and transition layers.
std::string clipTitle(const Moment& moment);

} // namespace vantorel
