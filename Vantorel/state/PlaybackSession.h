#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include "records/CustomColumn.h"
#include "records/Moment.h"
#include "records/MomentNoteTargets.h"
#include "records/OverlayConfig.h"
#include "state/MomentFilterModel.h"
#include "services/Published.h"
#include "state/ScreenCompanions.h"
#include "ui/GlobalToast.h"

namespace vantorel {

class BuiltGameFootage;
class ClipPlaybackObservation;
class MediaPlayer;

enum class RightPanelTab { notes, labels, filters };
enum class ColumnSortMode { alphabetical, frequency };
enum class ClipPlaybackMode { loop, stopAtEnd, autoPlayNext };

// The playback clock, apart so that only time-dependent views redraw on every tick.
class PlaybackTimeState : public SessionObject {
    Q_OBJECT
public:
    using SessionObject::SessionObject;
    Published<double> currentTime{this, 0};
    Published<double> duration{this, 0};
};

// The user's settings a new playback session starts from.
struct PlaybackSessionSettings {
    float audioVolume = 1.0f;
    bool audioEnabled = true;
    bool loopPlayback = false;
};

// The state of one window's playback screen: the game's moments, every filter and sort setting,
// the right panel, the angles and their players, sound, the compare host and audience projector,
// and the panel layout. It outlives the screen's views; a moment or note created anywhere marks
// it stale.
class PlaybackSession : public SessionObject {
    Q_OBJECT
public:
    static constexpr const char* kAllCategories = "All";
    static constexpr const char* kAnyPlayer = "Any player";

    // Where new sessions read the user's settings (the settings manager installs its own).
    static std::function<PlaybackSessionSettings()> settings;

    explicit PlaybackSession(QObject* parent = nullptr);
    ~PlaybackSession() override;

    // Refresh and data
    Published<bool> needsRefreshOnActivation{this, false};
    Published<std::vector<Moment>> allMoments{this};
    Published<std::vector<CustomColumn>> customColumns{this};
    // Filters
    Published<std::string> filterCategory{this, kAllCategories};
    Published<std::string> selectedFilterPlayer{this, kAnyPlayer};
    Published<std::optional<std::string>> selectedFilterPlayerId{this};
    Published<std::optional<std::unordered_set<std::string>>> playerFilterMomentIds{this};
    Published<std::string> searchText{this};
    MomentFilterModel filterModel;
    // Sort
    Published<bool> sortStarredFirst{this, false};
    Published<std::map<std::string, ColumnSortMode>> columnSortModes{this};
    Published<std::vector<std::string>> sortedOrderSnapshot{this};
    // Right panel and editors
    Published<RightPanelTab> selectedRightTab{this, RightPanelTab::notes};
    Published<bool> showCategoryDropdown{this, false};
    Published<std::string> selectedNewLayerCategory{this};
    Published<std::string> newLayerValue{this};
    Published<std::optional<std::string>> selectedPlayerForNote{this};
    Published<std::optional<std::string>> selectedTeamForNote{this};
    Published<std::optional<NoteExpandRequest>> noteExpandRequest{this};
    Published<int> notesEditorRefreshTrigger{this, 0};
    Published<bool> showPlaybackSpeedPicker{this, false};
    Published<std::string> newCategoryName{this};
    Published<bool> showOverlayConfig{this, false};
    Published<bool> showSyncConfirmation{this, false};
    Published<QUuid> revealSelectionTrigger{this, QUuid::createUuid()};
    FilterClickWindow filterClicks;
    // Angles, overlay and sound
    Published<std::vector<std::string>> availableAngles{this};
    Published<std::set<std::string>> selectedAngles{this};
    Published<OverlayConfig> overlayConfig{this};
    Published<double> playbackSpeed{this, 1.0};
    Published<float> volume{this, 1.0f};
    Published<bool> isMuted{this, false};
    Published<float> previousVolume{this, 1.0f};
    Published<ClipPlaybackMode> clipPlaybackMode{this, ClipPlaybackMode::stopAtEnd};
    // Playback engine state
    Published<std::optional<std::string>> momentsLoadedForGameId{this};
    QPointer<MediaPlayer> player;
    Published<bool> isPlaying{this, false};
    bool loadWillPlay = false;
    std::map<std::string, QPointer<MediaPlayer>> anglePlayers;
    std::map<const MediaPlayer*, QMetaObject::Connection> angleItemWatches;
    PlaybackTimeState timeState;
    std::unique_ptr<ClipPlaybackObservation> clipObservation;
    std::function<void()> loadClipTask; // cancels the clip load under way; empty when none
    double lastSeekTime = -1;              // monotonic seconds of the last seek; none yet
    QPointer<QTimer> fastForwardTimer;
    double fastForwardStartWallTime = -1;  // monotonic seconds
    double fastForwardStartMediaTime = 0;
    int departures = 0;
    // Compare and audience display
    std::shared_ptr<CompareHost> compare = std::make_shared<CompareHost>();
    std::shared_ptr<AudienceProjector> projector = std::make_shared<AudienceProjector>();
    const QUuid owner = QUuid::createUuid();
    // Layout and pop-outs
    Published<double> leftSidebarWidth{this, 280};
    Published<double> rightSidebarWidth{this, 340};
    Published<bool> isMomentsTableCollapsed{this, false};
    Published<double> momentsTableHeight{this, 280};
    Published<bool> isLeftSidebarCollapsed{this, false};
    Published<bool> isRightSidebarCollapsed{this, false};
    Published<bool> isMomentsTablePoppedOut{this, false};
    Published<bool> isVideoPoppedOut{this, false};
    Published<bool> isLeftSidebarPoppedOut{this, false};
    Published<bool> isRightSidebarPoppedOut{this, false};
    QPointer<QWidget> momentsTablePoppedOutWindow;
    QPointer<QWidget> videoPoppedOutWindow;
    QPointer<QWidget> leftSidebarPoppedOutWindow;
    QPointer<QWidget> rightSidebarPoppedOutWindow;
    // The panel content each window hosts, kept to dock it back.
    QPointer<QWidget> momentsTableHostingController;
    QPointer<QWidget> videoHostingController;
    QPointer<QWidget> leftSidebarHostingController;
    QPointer<QWidget> rightSidebarHostingController;

    // Stops every player; a clip load that finishes afterwards does not start playing.
    void pauseEverything();
    void leaveScreen(bool keepPlaying, bool cancelPendingLoad);
    void tearDownPlayback();
    void dropStaleAngleWatches(const std::map<std::string, QPointer<MediaPlayer>>& previousPlayers);
    void closeAllPoppedOutWindows();
    // The selected angles still available; else the first available one; else none.
    static std::set<std::string> keptAngles(const std::set<std::string>& selected,
                                            const std::vector<std::string>& available);

    // Watches an angle's player until it is ready or has failed; a failure is told once.
    // `file` absent: joined footage. `footage`: the builder that tells its own failures.
    void watchForFailure(MediaPlayer* item, const std::optional<std::filesystem::path>& file,
                         BuiltGameFootage* footage);

signals:
    // A toast of the playback screen, with its symbol and tint.
    void toastRequested(const vantorel::ToastText& text, const QString& icon, const QString& tint);

private:
    void angleStatusChanged(MediaPlayer* item, const std::optional<std::filesystem::path>& file,
                            QPointer<BuiltGameFootage> footage);
};

} // namespace vantorel
