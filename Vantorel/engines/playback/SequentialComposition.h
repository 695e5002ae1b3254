#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engines/playback/AngleAsset.h"

namespace vantorel {

// Joins a game's part files end to end. Probes the parts a few at a time on a small pool of
// threads (blocking: run it off the main thread); a part that cannot be read, or has no length, is left out and the timeline
// closes up behind it. None when no part is usable.
std::optional<AngleAsset> buildSequentialComposition(const std::vector<std::filesystem::path>& parts);

} // namespace vantorel
