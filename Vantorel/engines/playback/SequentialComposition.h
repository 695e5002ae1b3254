#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engines/playback/AngleAsset.h"

namespace vantorel {

// Joins a game's part files end to end. Reads each part's length and streams (from the container's
// header where it states them) a few at a time on a small pool of threads (blocking: run it off
// the main thread); the time grows with the number of parts. A part that cannot be read, or has
// no length, is left out and the timeline closes up behind it. None when no part is usable.
std::optional<AngleAsset> buildSequentialComposition(const std::vector<std::filesystem::path>& parts);

} // namespace vantorel
