#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "engines/tagging/MomentAlignment.h"
#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "engines/playlist/PlaylistStore.h"
#include "engines/videoimport/GameStore.h"
#include "engines/playback/FootageVideo.h"
#include "records/Clip.h"
#include "records/CustomColumn.h"
#include "records/LayerButton.h"
#include "records/PlayerInfo.h"
#include "records/Roster.h"
#include "records/Moment.h"
#include "records/Note.h"
#include "records/PlaybackRows.h"
#include "screens/playback/PlaybackRules.h"
#include "state/MomentTableFeed.h"
#include "state/PlaybackSelection.h"
#include "state/PlaybackSession.h"
#include "state/TrimTarget.h"

namespace vantorel {

struct MissingVideoFile;

class BuiltGameFootage;
class MediaPlayer;
class MomentsTableData;
class WindowUndoStack;
class PlaylistManager;
struct PlaylistSelectorRequest;
struct Playlist;

// The application-wide roster as the playback screen reads it.
struct PlaybackRoster {
    std::vector<Team> teams;        // by name
    std::vector<PlayerInfo> players; // team by team
};

// What the playback screen does, apart from how it looks: selection, loading a clip on every
// chosen angle with a player each, the transport, the clip end, and the moment actions with their
// undo steps. It works on the window's session objects, which outlive it; the view forwards the
// user's intent here and redraws on the session objects' signals. Main thread only.
class PlaybackController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // The window's stores, which follow its analysis; none: nothing to read or write.
        const MomentStore* moments = nullptr;
        const NoteStore* notes = nullptr;
        const GameStore* games = nullptr;
        const PlaylistStore* playlists = nullptr;
        std::function<std::optional<std::string>()> currentProjectId;
        PlaybackSession* session = nullptr;
        PlaybackSelection* selection = nullptr;
        MomentsTableData* tableData = nullptr;
        WindowUndoStack* undoStack = nullptr;      // none: nothing is registered
        BuiltGameFootage* footage = nullptr;       // tells missing files once; may be none
        std::function<std::optional<std::string>()> currentGameId;
        std::function<std::optional<std::filesystem::path>()> bundlePath;
        std::function<bool()> isShown;             // the playback screen is its window's shown screen
        std::function<bool()> confirmBeforeDelete;
        // ---- Panels ----
        // The layer buttons of the window's blueprint, in its order; none without a blueprint.
        std::function<std::vector<LayerButton>()> blueprintLayerButtons;
        // The application-wide teams and players, from the teams database.
        std::function<PlaybackRoster()> roster;
        // ---- Note requests ----
        // The window's NavigationState: the object of the screen's "EditMomentNote" posts.
        QPointer<QObject> navigation;
        // ---- Playlists ----
        // The window's playlist manager; none: an add reports every moment as failed.
        std::function<PlaylistManager*()> playlistManager;
    };

    explicit PlaybackController(Environment environment, QObject* parent = nullptr);
    ~PlaybackController() override;

    const Environment& environment() const { return env_; }
    PlaybackSession& session() const { return *env_.session; }
    PlaybackSelection& selection() const { return *env_.selection; }
    MomentsTableData& tableData() const { return *env_.tableData; }

    // Makes an angle's player, before it loads anything (the view attaches its picture then).
    std::function<MediaPlayer*(const std::string& angle, QObject* parent)> makePlayer;
    // Asks the user; true to go ahead. Defaults to the shell's alert.
    std::function<bool(const ConfirmationText&)> confirm;

    // Whether the window has a project database now.
    bool hasDatabase() const { return static_cast<bool>(momentStore()); }
    // The window's stores, which follow its analysis; unbound without a database.
    const MomentStore& momentStore() const;
    const NoteStore& noteStore() const;
    const GameStore& gameStore() const;
    const PlaylistStore& playlistStore() const;

    // ---- Data ----
    // The open project's overlay settings, kept per project; a missing or unreadable value
    // leaves the session's as it is.
    void loadOverlayConfig();
    void saveOverlayConfig(const OverlayConfig& config);
    static std::string overlayConfigKey(const std::string& projectId) { return "playbackOverlayConfig_" + projectId; }
    // The filters of a game: none after a change of game.
    void clearAllFilters();
    // Shown again: reload when stale or when the game changed meanwhile.
    void refreshOnActivation();
    // Reads the current game's moments off the main thread and applies them (filters, order, a
    // first selection when none); a newer reload supersedes an older one.
    void reloadData();
    // Runs the filters and the row order over the moments held.
    void applyFilters();
    // "TagCreated" while shown: one reload 300 ms after the last.
    void scheduleReload();
    static constexpr int kReloadDebounceMs = 300;
    // The filter state narrows the list (category, search, chips, player, starred-only).
    bool isNarrowed() const;
    QString headerTitle() const;
    int starredMomentCount() const;
    int activeFilterCount() const;
    // The moments of allMoments whose ids are selected, in list order.
    std::vector<Moment> selectedMoments() const;

    // ---- Selection ----
    void selectMoment(const Moment& moment, bool autoPlay = false, bool commandDown = false, bool shiftDown = false,
                      NavigationDirection direction = NavigationDirection::none);
    void loadClip(const Clip& clip, bool autoPlay);
    void detachClipObserver();
    std::optional<int64_t> currentPlayheadMs() const;
    void applyTrim(const std::string& momentId, int64_t startMs, int64_t endMs);
    void clearSelectionAndPlayers();
    // A row click: the second click of a double click plays.
    void handleRowTap(const Moment& moment, bool commandDown, bool shiftDown);
    void playOnDoubleClick(const Moment& moment);
    void replayClipFromStart();
    bool isLoading() const { return static_cast<bool>(currentLoad_); }

    // ---- Angles ----
    // One player per chosen angle, positioned at the clip start (or kept where the main player
    // is); `done` runs when every angle is handled.
    void loadMultiAngleVideos(const Clip& clip, const std::vector<FootageVideo>& videos, bool syncToCurrentTime,
                              bool autoPlay, std::function<void()> done = {});
    // Adds the angle to the choice, or takes it out unless it is the last one; the clip keeps its place.
    void toggleAngle(const std::string& angle);
    void seekAllAngles(double seconds);
    static constexpr const char* kSequentialAngle = "Sequential";

    // ---- Transport ----
    void togglePlayback();       // runs one event-loop turn later
    void stepFrame(int frames);  // pauses first
    void stepFrames(int frames);
    void stepBySeconds(double seconds);
    void skip(double seconds);   // dropped when within 33 ms of the last
    // The arrow keys: `playing` seconds while the video plays, frames worth `paused` seconds
    // (one at the usual rates) while it is paused.
    void skipOrStep(double playing, double paused);
    void selectAdjacentMoment(int offset, NavigationDirection direction, std::optional<bool> autoPlay = std::nullopt);
    void previousMomentOrRestart();
    void setSpeed(double speed);
    void setVolume(float volume);
    void toggleMute();
    void seekInClip(double fraction); // the progress bar
    double currentFrameRate() const;
    std::pair<double, double> stepBounds() const;
    static constexpr double kMinSeekInterval = 0.033;

    // ---- Clip end ----
    void attachClipTimeObserver(const Clip& clip, double clipDurationSec);
    void handleClipTick(double seconds, double start, double end, double length, MediaPlayer* observed);
    void handleFootageEnd(double start, double end, MediaPlayer* observed);
    void applyClipEndBehaviour(MediaPlayer* observed, double start, ClipPlaybackMode mode);

    // ---- Moment actions ----
    void toggleStar(const Moment& moment);
    void toggleStarForMoments(const std::vector<Moment>& moments);
    void setStarColorForMoments(const std::vector<Moment>& moments, const std::optional<std::string>& colorHex);
    void unstarAllMoments();
    void requestUnstarAll();
    void copyMoments(const std::vector<Moment>& moments);
    void cutMoments(const std::vector<Moment>& moments);
    void pasteMoments();
    void duplicateMoments(const std::vector<Moment>& moments);
    void requestDeleteMoment(const Moment& moment);
    void requestDeleteSelection();
    // The given moments become the selection, then are deleted as it is (asking first when set to).
    void requestDeleteMoments(const std::vector<Moment>& moments);
    void deleteMoment(const Moment& moment);
    void deleteSelectedMoments();
    void requestClearLayers();
    void clearLayersOfSelectedMoments();
    void alignToPlayhead(MomentAlignment::Mode mode, const std::set<std::string>& chosen);
    // A layer cell's new text ("A, B"): the column's layers become exactly these values.
    void commitLayerEdit(const Moment& moment, const std::string& column, const std::string& text,
                         const std::string& original);
    // A notes cell: false keeps the cell open with the text (the save failed).
    bool commitNotesEdit(const Moment& moment, const std::string& text, const std::string& original);

    // ---- Moments table: an edited moment in place ----
    // Reads the one moment again and puts it in place of its copies: rows keep their order and
    // only the chips it carries change; the whole game is read again when it is gone.
    void refreshMoment(const std::string& momentId);
    // The same after the moment's notes changed: its cached notes are read again first.
    void refreshMomentNotes(const std::string& momentId, const std::string& gameId);

    // ---- Panels: rows, chips and columns ----
    // The teams and players of the roster, read again.
    void reloadRoster();
    // Chip lists, colours, counts and original numbers from the moments held.
    void refreshFilterCaches();
    // Sorts the filtered rows by the sort stack and records the order.
    void sortTableRows();
    // The table rows from the filtered ones: the recorded order, else a sort.
    void applyRowOrder();
    // A row dropped onto another row's place.
    void moveMoment(const std::string& dragged, const std::string& target);
    void setManualOrder(std::vector<std::string> order);
    // A chip click: the second of a double click cross-references, any other toggles the union.
    void handleFilterChipClick(const FilterKey& key, Qt::KeyboardModifiers modifiers);
    void selectFilterPlayer(const PlayerInfo& player);
    void clearPlayerFilter();
    // The roster players linked to the moment, in link order.
    std::vector<PlayerInfo> linkedPlayers(const std::string& momentId) const;
    // The new columns of the data join the table's columns; the first load builds the defaults.
    void syncColumns();
    void toggleColumnVisibility(const std::string& key);
    void toggleAllBaseColumns();
    void toggleAllLayerColumns();
    // The layer groups, then the custom columns not among them.
    std::vector<std::string> configurableLayerColumns() const;
    // A custom column of the current game; a blank name takes the first free "Column N".
    // Refusals are shown. None when nothing was made.
    std::optional<CustomColumn> createCustomColumn(const std::string& name);
    // "Add Column": a new column whose header opens for renaming.
    void addColumnFromConfiguration();

    // ---- Panels: the selected moment ----
    // Reads the game's moments again; false (and an error shown) when the read failed, the
    // list then stays as it was.
    bool refreshMoments();
    // The game's notes into the table's cache, by moment (a game's own notes are left out).
    void loadNotes(const std::string& gameId);
    void reloadMomentNotes(const std::string& momentId, const std::string& gameId);
    void requestNoteEditor(const Moment& moment);
    // ---- Note requests ----
    // ⌃N and the menu's "Edit Note": the window's note sheet opens on the first selected moment;
    // false without a selection.
    bool editNoteOfSelection();
    // Asks the window's note sheet for the moment of the current game; nothing without a game.
    void openNoteEditor(const std::string& momentId,
                        const std::optional<std::string>& expandPlayerId = std::nullopt);
    // Reads again, tells the other screens and shows the confirmation for 1.5 s.
    void syncChangesToSource();
    static constexpr int kSyncConfirmationMs = 1500;
    void addPlayerToMomentUI(const std::string& momentId, const PlayerInfo& player);
    void removePlayerFromMoment(const std::string& momentId, const std::string& playerId);
    void selectTeamForNote(const Team& team);
    // The chosen team when it is still loaded.
    std::optional<std::string> resolvedTeamId() const;
    std::vector<PlayerInfo> teamPlayers() const;
    // Blueprint categories, layer types of the moments, custom columns and "Ungrouped", sorted.
    std::vector<std::string> layerCategoryOptions() const;
    void toggleCategoryDropdown();
    void selectNewLayerCategory(const std::string& category);
    void createNewLayerCategory();
    // A layer from the add-layer inputs at the playhead.
    void addLayerToMoment(const Moment& moment);
    // Deleted with an undo step that puts it back.
    void deleteLayer(const Layer& layer);
    // The colour of a layer's dot: its type as a blueprint category, then as a layer type.
    std::string layerColorHex(const Layer& layer) const;
    // The notes of the selected moment that concern its linked players, in the cache's order.
    std::vector<Note> playerNotesOfSelectedMoment() const;

    // ---- Panels: transport ----
    void seekFromProgressBar(double footageSeconds);
    void setClipPlaybackMode(ClipPlaybackMode mode);

    // ---- Moment menu and trim (the menu bar and the transport's trim controls) ----
    // The one selected moment's span, written through applyTrim; none unless exactly one
    // selected moment is held.
    std::optional<TrimSubject> trimSubject() const;
    // The roster team saved for the open project, when it is among the loaded teams.
    std::optional<std::string> savedProjectTeamId() const;

    // ---- Add to playlist ----
    PlaylistManager* playlistManager() const;
    // What the playlist selector offers for the moments; none without an open project.
    std::optional<PlaylistSelectorRequest> makePlaylistSelectorRequest(const std::vector<Moment>& moments);
    // Adds the moments to the playlist (again when the user confirmed duplicates) and tells the
    // outcome in one toast.
    void addMomentsToPlaylistBatch(const std::vector<Moment>& moments, const Playlist& playlist, bool duplicateConfirmed);

signals:
    // The header of this column opens its rename field (the table acts on it).
    void headerRenameRequested(const QString& columnName);
    // A new angle player, before it loads: the view shows its picture.
    void anglePlayerCreated(const QString& angle, vantorel::MediaPlayer* player);
    void dataReloaded();
    void clipLoaded();

private:
    // One clip load: cancelled by a newer one; those awaiting its end are told once.
    struct LoadTask {
        bool cancelled = false;
        bool finished = false;
        std::vector<std::function<void()>> whenFinished;

        void finish() {
            if (finished) return;
            finished = true;
            for (auto& waiter : std::exchange(whenFinished, {})) waiter();
        }
    };
    struct AngleJob;

    void loadSelectedClipVideos(bool autoPlay, std::function<void()> done);
    void landSelectedClipVideos(const Clip& clip, std::vector<FootageVideo> videos,
                                const std::vector<MissingVideoFile>& missing, bool autoPlay, std::function<void()> done);
    void startAngleLoad(const Clip& clip, const std::vector<FootageVideo>& videos,
                        const std::vector<MissingVideoFile>& missing, bool syncToCurrentTime, bool autoPlay,
                        std::function<void()> done);
    void handleAngle(const std::shared_ptr<AngleJob>& job, size_t index);
    // The players of the chosen angles for the clip on screen, as the load `task`.
    void reloadAngles(const Clip& clip, const std::shared_ptr<LoadTask>& task);
    void finishAngles(const std::shared_ptr<AngleJob>& job);
    // ---- Angle loading: the angles' seeks and opens run side by side ----
    void angleLanded(const std::shared_ptr<AngleJob>& job);
    void setAnglePlayers(std::map<std::string, QPointer<MediaPlayer>> players);
    MediaPlayer* createAnglePlayer(const std::string& angle);
    void applyAngleSound(MediaPlayer* player, size_t index, size_t count);
    void applySound();
    void startAll(double rate);
    void pauseAll();
    void stopFastForward();
    void fastForwardBookkeeping(double footageSeconds);
    void setClock(double footageSeconds);
    // What a reload reads, with the chip caches derived from it beside the read, off the main thread.
    struct LoadedGame {
        std::vector<Moment> moments;
        std::unordered_map<std::string, std::vector<std::string>> players;
        std::unordered_map<std::string, std::unordered_map<std::string, std::string>> colours;
        std::unordered_map<std::string, std::vector<Note>> notes;
        std::vector<CustomColumn> customColumns;
        PlaybackFilterCaches caches;
        std::vector<std::string> cacheSources; // the colour sources the caches were built from
        PlaybackSearchIndex searchIndex;
        // For a game not on screen yet: copies of the moments for the event log and the table.
        std::vector<Moment> eventLogSpares, tableSpares;
        MomentFilterModel::Applied chips; // for the chips as they were when the read began
    };
    void applyReload(uint64_t generation, const std::string& gameId, LoadedGame game);
    void refreshAfterChange(); // reload and tell the others
    void toast(const ToastText& text, const QString& icon, DiagnosticSeverity severity = DiagnosticSeverity::info);
    void showFailure(const ToastText& text);
    bool ask(const ConfirmationText& text);
    void registerDeleteUndo(std::vector<DeletedMoment> deleted);
    void registerDuplicateUndo(const std::vector<Moment>& created);
    std::vector<std::string> deleteAll(std::vector<DeletedMoment>& kept, const std::vector<Moment>& moments);
    void restoreDeleted(const std::vector<DeletedMoment>& deleted);
    void removeMoments(const std::vector<std::string>& ids);
    std::vector<DeletedMoment> takeAway(const std::vector<std::string>& ids);
    void setStarred(const std::string& momentId, bool starred, const std::optional<std::string>& colour);

    // ---- Moments table: chip caches followed in place ----
    // The caches of the held moments kept whole (the published counts hold chip counts instead),
    // so that one moment's edit updates them without going through the game; with the colour
    // sources they were built from, which a change of sends them back to a rebuild.
    PlaybackFilterCaches filterCaches_;
    std::vector<std::string> filterCacheSources_;
    MomentTableFeed feed_;
    std::vector<std::string> filterColourSources() const;
    static std::vector<std::string> colourSources(const std::vector<LayerButton>& buttons,
                                                  const std::vector<CustomColumn>& customColumns);
    // Holds and publishes caches built for the moments held from those colour sources.
    void adoptFilterCaches(PlaybackFilterCaches caches, std::vector<std::string> sources);
    // Publishes the held caches' chips and colours, each only when it changed, without notifying.
    void publishFilterChips();

    // ---- Panels ----
    void applySoundForRate(bool audible);
    std::vector<LayerButton> blueprintButtons() const;

    Environment env_;
    QTimer reloadTimer_;
    uint64_t reloadGeneration_ = 0;
    std::shared_ptr<LoadTask> currentLoad_;
    std::chrono::steady_clock::time_point lastShiftTab_{};
    FilterClickWindow::Clock::time_point lastRowClickAt_{};
    std::optional<std::string> lastRowClickId_;
    // The chip whose click pair began on a reference chip: its double click removes it.
    std::optional<FilterKey> chipPairFromReference_;
};

} // namespace vantorel
