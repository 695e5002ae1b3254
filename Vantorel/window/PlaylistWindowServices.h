#pragma once

#include <memory>

#include "engines/playlist/PlaylistManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

// Gives a project window its playlist manager, made over the window's database once it has one:
// emptied whenever the window leaves or changes its analysis, and told the adopted analysis's
// bundle. Other services chained behind it receive every call too.
class PlaylistWindowServices : public WindowServices {
public:
    explicit PlaylistWindowServices(std::unique_ptr<WindowServices> others = nullptr);
    ~PlaylistWindowServices() override;

    PlaylistManager* playlistManager() override { return manager_.get(); }

    void flushPendingSaves() override { others_->flushPendingSaves(); }
    void resetPlaylists() override;
    void tearDownScreens() override { others_->tearDownScreens(); }
    void clearUndo() override { others_->clearUndo(); }
    void clearTimeline() override { others_->clearTimeline(); }
    void useDatabase(DatabaseManager& database, const std::optional<ProjectBundle>& bundle) override;
    // Puts back entries an earlier version lost, before any screen reads the playlists.
    void loadProject(const std::string& projectId) override;
    bool takeIsUnderWay() const override { return others_->takeIsUnderWay(); }

private:
    std::unique_ptr<WindowServices> others_;
    std::unique_ptr<PlaylistManager> manager_;
};

} // namespace vantorel
