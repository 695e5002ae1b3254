#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QPointer>

#include "keys/WindowKeyRouter.h"
#include "state/MenuNotice.h"
#include "state/WindowServices.h"
#include "state/MomentMenuContext.h"
#include "state/PlaylistClipboard.h"
#include "state/ScreenCovers.h"
#include "state/ScreenStates.h"
#include "state/TimelineStateManager.h"
#include "state/TrimTarget.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

// The state a project window keeps besides its navigation: the screen states, the undo history
// and its covers, and the timeline selection. It joins the window's context as its services, so
// adopting, leaving or closing an analysis resets exactly this window's state. Managers of other
// parts join through `others`, which receives every call too.
class WindowState : public WindowServices {
public:
    // `currentScreen`: the window's screen, for keys routed by screen.
    explicit WindowState(std::unique_ptr<WindowServices> others = nullptr,
                         WindowKeyRouter::CurrentScreen currentScreen = {});
    ~WindowState() override;

    // The window state of a context built with one (callers pass `context.services()`).
    static WindowState* of(WindowServices& services);

    ScreenStates& screens() { return *screens_; }
    // The managers joined behind this state (the annotation manager's services first).
    WindowServices& others() { return *others_; }
    WindowUndoStack& undoStack() { return undoStack_; }
    ScreenCovers& covers() { return covers_; }
    TimelineStateManager& timeline() { return timeline_; }
    // The window's key router, shared by its panels; made on first use.
    WindowKeyRouter& keyRouter();

    // Raised whenever what the window offers its menu bar may have changed. Every setter and
    // publisher below raises it, and so does a publisher that goes; a publisher whose own state
    // changes (a selection, a clipboard) raises it through `notifyMenus`.
    MenuNotice& menuNotice() { return menuNotice_; }
    void notifyMenus() { menuNotice_.raise(); }

    // What the current screen offers the menu bar's playlist commands; a screen sets it while it
    // is shown and clears it (with an empty function) when it leaves.
    using MomentMenuSource = std::function<std::optional<MomentMenuContext>()>;
    using PlaylistMenuSource = std::function<std::optional<PlaylistMenuContext>()>;
    void setPlaylistMenu(PlaylistMenuSource source);
    std::optional<PlaylistMenuContext> currentPlaylistMenu() const;

    // A view's moment commands, offered while `publisher` lives (publishing again replaces them).
    // The newest publisher that offers a context wins; without one there is none.
    void publishMomentMenu(QObject* publisher, MomentMenuSource source);
    std::optional<MomentMenuContext> currentMomentMenu() const;

    // A screen that offers the trim commands while `publisher` lives and the target is active.
    void publishTrimTarget(QObject* publisher, TrimTarget target);
    // The newest live target that is active now.
    std::optional<TrimTarget> activeTrimTarget() const;

    // The selected timeline rows the menu bar's row commands act on.
    struct RowSelectionMenu {
        int count = 0;
        std::function<void()> mergeSelected, deleteSelected;
    };
    using RowSelectionSource = std::function<std::optional<RowSelectionMenu>()>;
    // Offered while `publisher` lives; the newest publisher that offers rows wins.
    void publishRowSelection(QObject* publisher, RowSelectionSource source);
    std::optional<RowSelectionMenu> currentRowSelection() const;

    // The roster screen's "Import Roster CSV...", offered while `publisher` lives and is shown.
    using RosterImportSource = std::function<std::function<void()>()>;
    void publishRosterImport(QObject* publisher, RosterImportSource source);
    std::function<void()> currentRosterImport() const;

    // ---- What the context asks ----
    void flushPendingSaves() override { others_->flushPendingSaves(); }
    void resetPlaylists() override { others_->resetPlaylists(); }
    void tearDownScreens() override;
    void clearUndo() override;
    void clearTimeline() override;
    void useDatabase(DatabaseManager& database, const std::optional<ProjectBundle>& bundle) override {
        others_->useDatabase(database, bundle);
    }
    void loadProject(const std::string& projectId) override { others_->loadProject(projectId); }
    bool takeIsUnderWay() const override;
    // ---- Playlists ----
    PlaylistManager* playlistManager() override { return others_->playlistManager(); }

private:
    std::unique_ptr<WindowServices> others_;
    std::unique_ptr<ScreenStates> screens_;
    WindowUndoStack undoStack_;
    ScreenCovers covers_{undoStack_};
    TimelineStateManager timeline_;
    WindowKeyRouter::CurrentScreen currentScreen_;
    std::unique_ptr<WindowKeyRouter> keyRouter_;
    MenuNotice menuNotice_;
    PlaylistMenuSource playlistMenu_;
    bool watchesClipboard_ = false;
    std::vector<std::pair<QPointer<QObject>, MomentMenuSource>> momentMenus_;
    std::vector<std::pair<QPointer<QObject>, TrimTarget>> trimTargets_;
    std::vector<std::pair<QPointer<QObject>, RowSelectionSource>> rowSelections_;
    std::vector<std::pair<QPointer<QObject>, RosterImportSource>> rosterImports_;

    // A publisher's going raises the notice too.
    void watchPublisher(QObject* publisher);
};

} // namespace vantorel
