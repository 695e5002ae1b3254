#pragma once

#include <string>
#include <vector>

#include "engines/playbook/PlaybookPlaylistFiller.h"

namespace vantorel::PlaybookFillReport {

// Up to three titles joined with ", ", then "and N more" in the chosen language.
std::string listedTitles(const std::vector<std::string>& titles);
// One log line and one toast for each kind of item left without media; nothing when all have it.
void reportUnplayable(const PlaybookPlaylistFiller::Outcome& outcome);

} // namespace vantorel::PlaybookFillReport
