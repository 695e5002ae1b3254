#pragma once

#include "engines/annotation/AnnotationManager.h"
#include "window/ProjectContext.h"

#include <memory>

namespace vantorel {

// Joins a project window's annotation manager to its context: pending saves are flushed before
// the window changes analysis, and an adopted analysis's drawings are loaded from its database.
// Other services chained behind it receive every call too.
class AnnotationWindowServices : public WindowServices {
public:
    explicit AnnotationWindowServices(std::unique_ptr<WindowServices> others = nullptr,
                                      SettingsManager* settings = nullptr);
    ~AnnotationWindowServices() override;

    AnnotationManager& manager() { return *manager_; }
    // The annotation services of a window's services (directly, or behind its window state).
    static AnnotationWindowServices* of(WindowServices& services);

    void flushPendingSaves() override;
    void resetPlaylists() override { others_->resetPlaylists(); }
    void tearDownScreens() override { others_->tearDownScreens(); }
    void clearUndo() override { others_->clearUndo(); }
    void clearTimeline() override { others_->clearTimeline(); }
    void useDatabase(DatabaseManager& database, const std::optional<ProjectBundle>& bundle) override;
    void loadProject(const std::string& projectId) override;
    bool takeIsUnderWay() const override { return others_->takeIsUnderWay(); }
    PlaylistManager* playlistManager() override { return others_->playlistManager(); }

private:
    std::unique_ptr<WindowServices> others_;
    std::unique_ptr<AnnotationManager> manager_;
};

} // namespace vantorel
