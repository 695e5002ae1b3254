#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engines/annotation/AnnotationManager.h"
#include "state/AnnotationClipFocus.h"

namespace vantorel {

// The small rules over the clip under annotation and the angle ids of drawings.
namespace AnnotationFocusRules {

// The 0-based camera angle an "angle_" id names; none for anything else ("item_…").
std::optional<int> angleIndex(std::string_view angleId);
// Where a clip stands among a playlist's ordered items (custom items count too): 1-based
// position of the first item with its id (1 when none has it), and the number of items.
// `itemClipIds`: each item's clip id, none for a custom item.
std::pair<int, int> playlistPlace(const std::vector<std::optional<std::string>>& itemClipIds,
                                  const std::string& clipId);
// Drawings on the focused clip: not an item's, of its game or none, overlapping its span (a
// touch counts). Any angle.
int drawingCount(const AnnotationClipFocus& focus, const std::vector<AnnotationPtr>& drawings);
bool isSameEntry(const AnnotationClipFocus& row, const std::optional<AnnotationClipFocus>& current);
bool spansSeveralGames(const std::vector<AnnotationClipFocus>& focuses);

} // namespace AnnotationFocusRules
} // namespace vantorel
