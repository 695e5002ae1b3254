#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "engines/videoimport/GameStore.h"
#include "support/DiagnosticEvent.h"
#include "project/ProjectBundle.h"
#include "records/Clip.h"
#include "records/Moment.h"
#include "records/Note.h"
#include "records/OverlayConfig.h"
#include "screens/video/VideoPlayerConfiguration.h"
#include "ui/GlobalToast.h"
#include "ui/ToastManager.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vantorel {

class BuiltGameFootage;
class ClipNavigationState;
class ClipPlayerClipList;
class ClipPlayerFootage;
class NavigationState;
class ToastContainer;
class UnifiedVideoPlayer;
class VideoPlayerState;
class WindowKeyRouter;
struct ClipPopupKeys;

// The whole content of the clip player window: the clip list (with more than one clip), the
// current clip's video with its moment overlay and the quick note, and a bar with the playlist
// and overlay buttons and the key hints. Plays the list one clip after the other.
class ClipPlayerPopup : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::vector<Clip> clips;
        int initialClipIndex = 0;
        std::function<void()> onClose;
        std::optional<std::string> filterPlayerId;
        VideoPlayerState* playerState = nullptr;
        ClipNavigationState* navigation = nullptr;
        ClipPlayerFootage* footage = nullptr;
        // The window's stores as they stand when the player opens.
        MomentStore moments{nullptr};
        NoteStore notes{nullptr};
        GameStore games{nullptr};
        std::optional<ProjectBundle> projectBundle;
        QPointer<NavigationState> navigationState; // the project window's
        WindowKeyRouter* keyRouter = nullptr;     // none: no keys
        std::function<void()> onFullscreen;
    };

    // The add-to-playlist modal: shows the clips, and on a successful add hands back the
    // summary's toast, severity and log text; `closed` runs when it goes, added or not.
    using PlaylistAdded = std::function<void(const ToastText& toast, DiagnosticSeverity severity, const std::string& log)>;
    using AddToPlaylist = std::function<void(QWidget* host, const std::vector<Clip>& clips, const std::string& projectId,
                                             const std::optional<std::string>& rosterPlayerId, PlaylistAdded added,
                                             std::function<void()> closed)>;
    // The application installs the modal at start; the stand-in only closes.
    static AddToPlaylist addToPlaylist;

    explicit ClipPlayerPopup(Inputs inputs, QWidget* parent = nullptr);
    ~ClipPlayerPopup() override;

    // ---- State ----
    const Clip& shownClip() const;
    bool isPlayerMode() const { return filterPlayerId_.has_value(); }
    int inPointEdits() const { return inPointEdits_; } // for tests
    bool showQuickNote() const { return showQuickNote_; } // for tests
    const QString& quickNoteText() const { return quickNoteText_; } // for tests
    void setQuickNoteText(const QString& text);
    const std::set<std::string>& starredIds() const { return starredIds_; } // for tests
    const std::set<std::string>& tickedIds() const { return tickedIds_; } // for tests
    void setTickedIds(std::set<std::string> ids);
    const std::optional<Moment>& clipMoment() const { return clipMoment_; } // for tests
    const std::vector<Note>& clipNotes() const { return clipNotes_; }
    const OverlayConfig& overlayConfig() const { return clipOverlayConfigStore_; }
    void setOverlayConfig(const OverlayConfig& config);
    ToastManager& toasts() { return toastManager_; }
    UnifiedVideoPlayer* player() const { return player_; }
    ClipPlayerClipList* clipList() const { return clipList_; }
    QPushButton* addToPlaylistButton() const { return addButton_; } // for tests
    QPushButton* overlayButton() const { return overlayButton_; } // for tests
    QLineEdit* quickNoteField() const { return quickNoteField_; } // for tests

    // ---- Operations ----
    VideoPlayerConfiguration playerConfiguration(const Clip& clip) const;
    void loadFootage();
    void handleClipEnd();
    void handleClipNavigationChanged();
    void toggleStar(const Clip& clip);
    void stopPlayback();
    // Range edits.
    void handleClipAdjusted(int64_t startMs, int64_t endMs);
    void updateMomentForClip(const Clip& clip, int64_t clipStartMs, int64_t clipEndMs);
    // Quick note.
    void openQuickNote();
    void closeQuickNote();
    void saveQuickNote();
    // Overlay and playlist.
    void loadOverlayData();
    void loadOverlayConfig();
    void saveOverlayConfig(const OverlayConfig& config);
    std::vector<std::string> overlayLayerTypes() const;
    void openAddToPlaylist();
    void closeAddToPlaylist();
    void handlePlaylistAdd(const ToastText& toast, DiagnosticSeverity severity, const std::string& log);
    // Keys and transport.
    ClipPopupKeys keyBundle();
    void stepClip(bool backward);
    void seekBy(double seconds);
    void stepByTime(double seconds);

    // A toast of this view, logged under `app` unless `log` says otherwise (an empty log: none).
    void clipToast(const ToastText& text, DiagnosticSeverity severity,
                   std::optional<std::string> log = std::nullopt);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleAppear();
    void buildLayout();
    void buildQuickNote();
    bool quickNoteEvent(QEvent* event);
    void installKeys();
    void rebuildPlayerArrival();
    QWidget* buildBottomBar();
    void rebuildPlayer();
    void refreshBottomBar();
    void refreshOverlay();
    void layoutPlayerArea();
    void toggleOverlayConfig();
    std::optional<std::string> currentProjectId() const;
    BuiltGameFootage& gameFootage();

    std::vector<Clip> clips_;
    int initialClipIndex_;
    std::function<void()> onClose_;
    std::optional<std::string> filterPlayerId_;
    VideoPlayerState& playerState_;
    ClipNavigationState& clipNav_;
    ClipPlayerFootage& footage_;
    MomentStore moments_;
    NoteStore notes_;
    GameStore games_;
    std::optional<ProjectBundle> projectBundle_;
    QPointer<NavigationState> navigationState_;
    WindowKeyRouter* keyRouter_;
    std::function<void()> onFullscreen_;
    ToastManager toastManager_;
    std::unique_ptr<BuiltGameFootage> ownFootage_; // when the window has no player manager

    int inPointEdits_ = 0;
    bool showQuickNote_ = false;
    QString quickNoteText_;
    std::optional<Clip> quickNoteClip_;
    bool showAddToPlaylistModal_ = false;
    std::set<std::string> starredIds_;
    std::set<std::string> tickedIds_;
    std::optional<Moment> clipMoment_;
    std::vector<Note> clipNotes_;
    bool showOverlayConfig_ = false;
    OverlayConfig clipOverlayConfigStore_;
    bool appeared_ = false;
    int seenIndex_ = 0;
    std::optional<int> overlayIndex_; // the shown index the overlay data was read for

    ClipPlayerClipList* clipList_ = nullptr;
    QWidget* playerArea_ = nullptr;
    QWidget* loadingView_ = nullptr;
    UnifiedVideoPlayer* player_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* quickNote_ = nullptr;
    QLineEdit* quickNoteField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* overlayButton_ = nullptr;
    QPointer<QWidget> overlayPopover_;
    std::unique_ptr<ToastContainer> toastContainer_;
};

} // namespace vantorel
