#pragma once

#include <optional>
#include <string>

#include "engines/export/ExportManager.h"
#include "project/ProjectSource.h"
#include "records/PlayerInfo.h"

namespace vantorel {

class MomentStore;
class ToastManager;

// The roster screen's export of one player's clips, straight from the players table: a check that
// the player has clips, the start of the export through the shared export manager, and a watcher
// that tells the outcome. All feedback goes to the roster's own toasts. Main thread only.
namespace RosterClipExport {

// True when the player has a moment with an end; otherwise says so on `toasts`.
bool hasClips(const PlayerInfo& player, const MomentStore& moments, ToastManager& toasts);

// Starts the export of every clip of the player over all games, unless an export runs already or
// no analysis is open (each said on `toasts`), and watches it to its end.
void start(const PlayerInfo& player, const PlayerClipsExportOptions& options,
           const std::optional<std::string>& projectId, const ProjectSource& source, ToastManager& toasts);

// Looks at the shared manager every 0.5 s until it stops exporting, then tells its outcome once
// ("Clips exported for %@", or the failure's own text; nothing for a cancelled export).
void observeCompletion(const std::string& playerName, ToastManager& toasts);

inline constexpr int kWatchIntervalMs = 500;

} // namespace RosterClipExport

} // namespace vantorel
