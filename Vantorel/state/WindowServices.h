#pragma once

#include <optional>
#include <string>

#include "project/ProjectBundle.h"

namespace vantorel {

class DatabaseManager;
class PlaylistManager;

// The per-window managers a context drives when it adopts, leaves or releases an analysis. Each
// subsystem's manager joins here as it lands; a window without one keeps the empty default.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void flushPendingSaves() {}          // annotations
    virtual void resetPlaylists() {}
    virtual void tearDownScreens() {}            // screen states torn down and renewed, panels closed
    virtual void clearUndo() {}
    // The window's timeline filters and selection are emptied.
    virtual void clearTimeline() {}
    // The window's database and bundle changed (lobby: no bundle).
    virtual void useDatabase(DatabaseManager& /*database*/, const std::optional<ProjectBundle>& /*bundle*/) {}
    // Loads the adopted analysis: drawings, start-up repairs, games.
    virtual void loadProject(const std::string& /*projectId*/) {}
    // A live-capture take belongs to this window.
    virtual bool takeIsUnderWay() const { return false; }
    // ---- Playlists ----
    // The window's playlist manager; none until the window has a database.
    virtual PlaylistManager* playlistManager() { return nullptr; }
};

} // namespace vantorel
