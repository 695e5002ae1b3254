#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QFutureWatcher>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <QUuid>

#include "engines/tagging/MomentAlignment.h"
#include "engines/tagging/MomentStore.h"
#include "engines/videoimport/GameStore.h"
#include "records/Clip.h"
#include "records/Moment.h"
#include "records/MomentButton.h"
#include "ui/GlobalToast.h"
#include "state/AppScreen.h"
#include "state/TimelineStateManager.h"
#include "screens/timeline/DoubleClickWindow.h"
#include "screens/timeline/TimelineEventCursor.h"
#include "screens/timeline/TimelineOverlayIndex.h"
#include "screens/timeline/TimelineRows.h"
#include "screens/timeline/TimelineTrack.h"

namespace vantorel {

class MomentBehaviorEngine;
class MomentClipboard;
class MomentFilterModel;
class NavigationState;
class ProjectContext;
class SyncedVideoPlayerManager;
class WindowState;
class WindowUndoStack;
struct TimelineServices;

// What a timeline reads of its window. Values that change with the window's analysis are asked
// for at the moment of use.
struct TimelineWindow {
    NavigationState* navigation = nullptr;
    TimelineStateManager* state = nullptr;
    WindowUndoStack* undoStack = nullptr; // none: edits cannot be undone
    SyncedVideoPlayerManager* player = nullptr; // whose time and length the view follows
    // The window's moments and games; they follow its analysis. None: nothing to read or write.
    const MomentStore* moments = nullptr;
    const GameStore* games = nullptr;
    std::function<MomentFilterModel*()> filterModel = [] { return static_cast<MomentFilterModel*>(nullptr); };
    std::function<std::vector<MomentButton>()> blueprintButtons = [] { return std::vector<MomentButton>(); };
    // The player: its time and length in seconds (not a number while nothing is loaded), a seek,
    // and whether only this window is the application's active one.
    std::function<double()> playerTime = [] { return std::numeric_limits<double>::quiet_NaN(); };
    std::function<double()> playerDuration = [] { return std::numeric_limits<double>::quiet_NaN(); };
    std::function<void(double)> seek = [](double) {};
    std::function<bool()> isActiveWindow = [] { return true; };
    // Whether confirmation is asked before deleting or clearing layers.
    std::function<bool()> confirmBeforeDelete = [] { return true; };

    static TimelineWindow of(ProjectContext& context);
};

// Everything one timeline shows and does, without painting: rows and lanes, selection, row and
// moment operations with their undo steps, stepping, and the reload rules. The widgets forward
// the user's intent here; tests drive it offscreen. Main thread only.
class TimelineSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 60;
    static constexpr double kInitialDuration = 2700;
    static constexpr const char* kObjectKey = "object"; // the posting window's NavigationState

    TimelineSession(TimelineWindow window, MomentClipboard& clipboard, TimelineServices& services,
                    QObject* parent = nullptr);
    ~TimelineSession() override;

    // ---- Host ----
    std::optional<AppScreen> hostScreen;
    std::function<void(const std::set<std::string>&)> onSelectionChanged;
    std::function<void(const std::optional<Moment>&)> onOverlayMomentChanged;
    // Seconds on a steady clock; tests replace it.
    std::function<double()> now;
    double doubleClickInterval = 0.5;

    // Host screen set and shown.
    bool isActive() const;
    const QUuid& timelineId() const { return timelineId_; }
    const TimelineWindow& window() const { return window_; }
    NavigationState& navigation() const { return *window_.navigation; }
    TimelineStateManager& state() const { return *window_.state; }

    // ---- Loaded state ----
    const std::vector<TimelineTrack>& tracks() const { return tracks_; }
    const std::vector<TimelineTrack>& filteredTracks() const { return filteredTracks_; }
    const std::vector<Moment>& allMoments() const { return allMoments_; }
    const Moment* moment(const std::string& id) const;
    const std::vector<Clip>& clips() const { return clips_; }
    int currentClipIndex() const { return currentClipIndex_; }
    double totalDuration() const { return totalDuration_; }
    int reloadCount() const { return reloadCount_; } // for tests
    bool needsRefreshWhenShown() const { return needsRefreshWhenShown_; } // for tests
    bool isReloading() const { return reloadWatcher_.isRunning(); } // for tests

    // ---- Reload (off the main thread, applied on it) ----
    struct Loaded {
        uint64_t generation = 0;
        std::vector<Moment> moments;
        std::vector<TimelineTrack> tracks;
        std::optional<double> duration;
        std::vector<std::string> order;
        // Built with the read, so that adopting it is one step: the moments by id, and the rows
        // as shown when no filter is set.
        std::unordered_map<std::string, size_t> index;
        std::optional<std::vector<TimelineTrack>> unfiltered;
        TimelineOverlayIndex unfilteredOverlay;
    };
    // What a reload reads and builds; safe on any thread.
    static Loaded readGame(const std::string& databasePath, const std::string& gameId, const std::string& projectId,
                           const std::vector<MomentButton>& buttons);
    // Adopts a reload's results unless a newer reload started since.
    void applyLoaded(Loaded loaded);
    void loadTags();
    void loadClips();
    void appeared();
    // Notification and navigation handlers.
    void onTagCreated();
    void onBlueprintChanged();
    void onClipCreated();
    void onClipUpdated();
    void onGamesChanged();
    void screenDidChange(AppScreen screen);
    void projectChanged();
    void currentGameChanged(const std::optional<std::string>& from, const std::optional<std::string>& to);
    void durationChanged(double seconds);
    void refreshFilteredTracks();

    // ---- Selection ----
    const std::set<std::string>& selectedMomentIds() const { return selectedMomentIds_; }
    void setSelectedMomentIds(std::set<std::string> ids);
    const TimelineRowSelection& rowSelection() const { return rowSelection_; }
    std::optional<std::string> singleSelectedRow() const;
    std::optional<double> cachedSelectedSegmentStartTime() const { return cachedSelectedStart_; }
    std::optional<std::string> cachedSelectedSegmentTrackName() const { return cachedSelectedTrack_; }
    // A click on a bar (single or double, decided here).
    void clickSegment(const TimelineSegment& segment, const std::optional<std::string>& row,
                      Qt::KeyboardModifiers modifiers);
    void selectSegment(const TimelineSegment& segment, const std::optional<std::string>& row,
                       Qt::KeyboardModifiers modifiers);
    void jump(const std::string& momentId);
    void openClips(const std::optional<std::string>& momentId, std::optional<std::set<std::string>> selectionBefore);
    void applySelectionRectangle(QPointF from, QPointF to, double contentWidth, double rowsTop,
                                 Qt::KeyboardModifiers modifiers);
    // A click on the ruler at a time: a seek request, and the selection cleared.
    void rulerClicked(double seconds);
    std::optional<Moment> overlayMoment() const;
    std::vector<TimelineEventCursor::Event> cursorEvents() const;
    void publishOverlayMoment();

    // ---- Keys and stepping ----
    // True when the key was handled; `text` is the typed character (lower case).
    bool handleKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers);
    void step(bool backward);
    void jumpToEvent(const TimelineEventCursor::Event& event);

    // ---- Rows ----
    void tapRowLabel(const std::string& row, Qt::KeyboardModifiers modifiers);
    void selectRow(const std::string& row);
    void beginRowDrag(const std::string& row);
    const std::optional<std::string>& draggingTrackName() const { return draggingTrackName_; }
    void clearDragging() { draggingTrackName_.reset(); }
    const std::optional<std::string>& renamingTrackName() const { return renamingTrackName_; }
    std::string renameTrackText;
    void startRename(const std::string& row);
    void commitRename(const std::string& row);
    void cancelRename();
    bool renameRows(const std::set<std::string>& rows, const std::string& to, const QString& undoTitle);
    void mergeRows(const std::set<std::string>& rows);
    void moveRow(const std::string& row, int index);
    bool applyRowOrder(const std::vector<std::string>& order);
    void deleteSelectedRows();
    void mergeSelectedRows();
    std::vector<Moment> moments(const std::set<std::string>& rows) const;
    std::set<std::string> momentIds(const std::set<std::string>& rows) const;
    void openAllClips(const std::string& row);
    void clearLayersInRow(const std::string& row);
    // The rows a row menu acts on: the chosen rows when the clicked one is among several.
    std::set<std::string> rowMenuTargets(const std::string& row) const;

    // ---- Moment menu ----
    std::vector<Moment> menuTargets(const TimelineSegment& segment) const;
    void copyMoments(const std::vector<Moment>& targets, bool cut);
    void pasteMoments();
    void toggleStar(const std::vector<Moment>& targets);
    void openInClipPlayer(const std::vector<Moment>& targets);
    void addNote(const std::string& momentId);
    std::vector<std::string> swapCandidates(const Moment& moment) const;
    void swapCategory(const Moment& moment, const std::string& with);
    std::optional<Moment> singleSelectedMoment() const;
    void editNote();
    void addToPlaylist();
    std::set<std::string> alignChoice() const;
    std::optional<int64_t> playheadMs() const;
    void alignToPlayhead(MomentAlignment::Mode mode, const std::set<std::string>& chosen);
    void applyTrim(int64_t startMs, int64_t endMs, const Moment& moment);
    // What the menu bar's trim commands work on: the single selected moment, as it is now.
    struct TrimSubject {
        int64_t startMs = 0;
        int64_t endMs = 0;
        std::function<std::optional<int64_t>()> playheadMs;
        std::function<void(int64_t startMs, int64_t endMs)> apply;
        const char* noun = "moment";
        bool isReady = true;
        bool isLoading = false;
    };
    std::optional<TrimSubject> trimSubject();
    void playlistSheetClosed();
    // The moment commands the window's menus offer while this timeline is active; aligning needs
    // a game.
    struct MomentMenu {
        QUuid publisher;
        std::set<std::string> selection;
        std::function<void()> editNote, addToPlaylist, duplicate, clearLayers, remove;
        std::function<void(MomentAlignment::Mode)> align;
        std::set<std::string> alignChoice;
    };
    std::optional<MomentMenu> momentMenu() const;
    // Offers the moment commands and trimming to `window`'s menus for as long as this session lives.
    void publishTo(WindowState& window);
    // The row commands of the menu bar; none unless active. `owner` is the host screen's name.
    struct TrackSelectionFocus {
        std::string owner;
        int count = 0;
        std::function<void()> deleteSelected, mergeSelected;
    };
    std::optional<TrackSelectionFocus> trackSelectionFocus() const;

    // ---- Deletion, layer clearing, duplication ----
    void requestDelete(const std::vector<Moment>& moments);
    void deleteSelectedMoments();
    void requestClearLayers(const std::vector<Moment>& moments);
    const std::vector<Moment>& pendingDeleteMoments() const { return pendingDelete_; }
    const std::vector<Moment>& pendingClearLayersMoments() const { return pendingClearLayers_; }
    void confirmDelete();
    void cancelDelete();
    void confirmClearLayers();
    void cancelClearLayers();
    void deleteMoments(const std::vector<Moment>& moments);
    void clearLayers(const std::vector<Moment>& moments);
    void duplicateMoments(const std::vector<Moment>& moments);
    std::vector<Moment> selectedMoments() const;

signals:
    void changed();              // anything shown changed
    void rowsChanged();          // the drawn rows changed
    void selectionChanged();
    void deleteConfirmationRequested();
    void clearLayersConfirmationRequested();
    void renameStarted(const QString& row);
    void playlistClipRequested();
    void revealRow(const QString& row);

private:
    TimelineRows::Filters shownFilters() const;
    // The rows to draw and their overlay index, told once.
    void showTracks(std::vector<TimelineTrack> shown, TimelineOverlayIndex overlay);
    // The window's stores as they stand now; unbound without a database.
    MomentStore momentStore() const { return window_.moments ? *window_.moments : MomentStore(nullptr); }
    GameStore gameStore() const { return window_.games ? *window_.games : GameStore(nullptr); }
    std::optional<std::string> currentGameId() const;
    std::optional<std::string> currentProjectId() const;
    bool timelineScreenShown() const;
    void startReload();
    void updateSelectedSegmentCache();
    void selectionDidChange();
    void postTagCreated() const;
    void postSeek(int64_t ms) const;
    void registerUndo(const QString& title, std::function<void()> undo, std::function<void()> redo);
    void registerStep(const QString& title, std::function<bool()> perform, std::function<bool()> reverse);
    // The log line first, then the toast.
    void report(const ToastText& text, DiagnosticSeverity severity) const;

    TimelineWindow window_;
    std::unique_ptr<TimelineStateManager> ownState_; // for a window that keeps none
    MomentClipboard& clipboard_;
    TimelineServices& services_;
    QUuid timelineId_ = QUuid::createUuid();

    std::vector<TimelineTrack> tracks_;
    std::vector<TimelineTrack> filteredTracks_;
    TimelineOverlayIndex overlayIndex_;
    std::vector<Moment> allMoments_;
    std::unordered_map<std::string, size_t> momentIndex_;
    std::vector<std::string> trackOrder_;
    std::vector<Clip> clips_;
    int currentClipIndex_ = 0;
    double totalDuration_ = kInitialDuration;
    bool needsRefreshWhenShown_ = false;
    int reloadCount_ = 0;
    uint64_t generation_ = 0;
    // The read is handed over by pointer: a copy of a large game would cost the main thread as
    // much as reading it.
    QFutureWatcher<std::shared_ptr<Loaded>> reloadWatcher_;
    QTimer tagDebounce_;
    QTimer clipDebounce_;
    QTimer blueprintDebounce_;

    std::set<std::string> selectedMomentIds_;
    std::set<std::string> selectionWhenClickBegan_;
    TimelineRowSelection rowSelection_;
    DoubleClickWindow<std::string> segmentClicks_;
    DoubleClickWindow<std::string> trackLabelClicks_;
    std::optional<double> cachedSelectedStart_;
    std::optional<std::string> cachedSelectedTrack_;
    std::optional<std::string> lastOverlayMomentId_;
    double lastShiftTabTime_ = -1e300;
    std::optional<std::string> draggingTrackName_;
    std::optional<std::string> renamingTrackName_;
    std::vector<Moment> pendingDelete_;
    std::vector<Moment> pendingClearLayers_;
    std::optional<Clip> playlistClip_;
};

} // namespace vantorel
