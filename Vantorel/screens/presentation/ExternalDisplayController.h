#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include "keys/RoutedKey.h"
#include "keys/WindowKeyRouter.h"
#include "screens/presentation/PresentationSession.h"
#include "state/AudienceDisplay.h"

namespace vantorel {

class AudienceOverlayHost;
class AudienceVideoView;
class NavigationState;
class SyncedVideoPlayerManager;

// Puts a presentation on the audience display. A presenting screen hands over a session with
// the first thing to show and afterwards pushes changes (another player, an image, a label, clip
// bounds) naming itself as the owner; updates from any other owner are ignored. With a second
// screen the presentation goes there and the presenter keeps their own window; with one screen it
// covers that screen and carries its own controls. One per process, main thread only.
class ExternalDisplayController : public QObject, public AudienceDisplay {
    Q_OBJECT
public:
    static ExternalDisplayController& shared();
    ~ExternalDisplayController() override;

    // ---- Published ----
    bool isActive() const { return isActive_; }
    QScreen* targetScreen() const { return targetScreen_; }
    const std::optional<QUuid>& ownerId() const { return ownerId_; } // for tests
    const std::optional<PresentationPosition>& position() const { return position_; }
    bool isProjectingToAudience() const { return isProjectingToAudience_; }
    const QString& clipLabel() const { return clipLabel_; } // for tests
    // The position's counter when one is set, else the clip label.
    QString counterText() const;

    // ---- Presenting ----
    bool isPresenting(const QUuid& owner) const override;
    // Starts (or restarts) a presentation. `controls`: a multi-angle manager whose transport the
    // single-display controls drive; `room`: the manager whose rebuilt players the picture follows.
    void startPresenting(const ProjectedContent& content, const PresentationSession& session,
                         NavigationState* navigation = nullptr, SyncedVideoPlayerManager* controls = nullptr,
                         SyncedVideoPlayerManager* room = nullptr);
    void stopPresenting() override;
    // The owner's screen was built again (a new theme): the running presentation takes the new
    // screen's callbacks; its windows and what they show stay.
    void renewSession(const PresentationSession& session);
    // Shows other content on the running presentation; the player already shown changes nothing.
    void show(const ProjectedContent& content);
    void updateClipLabel(const QString& label, const QUuid& owner);
    void updatePosition(const std::optional<PresentationPosition>& position, const QUuid& owner);
    void updateClipBounds(std::optional<double> start, std::optional<double> end, const QUuid& owner);
    // Ends the presentation when its screen is no longer connected.
    void handleScreenChange();
    // Keys of the presenting window, before its screen's handlers; true when used.
    bool handleKey(const RoutedKey& key);

    // ---- Read by the presenter's views and the key router ----
    WindowKeyRouter* presentingRouter() const { return presentingRouter_; } // for tests
    MediaPlayer* currentMediaPlayer() const { return currentPlayer_; }
    AnglePlayer* currentPlayer() const override;
    // Host of the presenter's moment overlay over the audience picture; null when not presenting.
    AudienceOverlayHost* momentOverlayHostingView() const;
    const std::optional<std::pair<double, double>>& clipBoundsSeconds() const { return clipBoundsSeconds_; } // for tests
    const PresentationSteps& steps() const { return steps_; }
    const std::function<void(int)>& onJumpTo() const { return onJumpTo_; }
    const std::function<void()>& onTogglePlayPause() const { return onTogglePlayPause_; }
    const std::function<bool()>& hostIsPlaying() const { return hostIsPlaying_; }
    const std::function<bool()>& hostIsSeekable() const { return hostIsSeekable_; }
    QWidget* videoWindow() const { return videoWindow_; } // for tests
    QWidget* overlayWindow() const { return overlayWindow_; } // for tests
    AudienceVideoView* videoView() const;
    // The presenter's laser, drawn over the audience picture too; null when not shared.
    LaserPointerState* sharedLaserState() const { return sharedLaserState_; }

    // How a room is followed: made by the application, which knows the players' views; without
    // it the picture stays on the player it was given.
    using RoomFollowing = std::function<std::unique_ptr<QObject>(
        SyncedVideoPlayerManager& room, std::function<MediaPlayer*()> showing, std::function<void(MediaPlayer*)> onMove)>;
    static RoomFollowing followRoom;
    // The multi-angle transport of the single-display controls, shown while one of its manager's
    // angles is on show: made by the application, which knows the playback screens' controls;
    // without it those controls show the plain bar.
    using ManagerTransport = std::function<QWidget*(SyncedVideoPlayerManager& manager, NavigationState* navigation)>;
    static ManagerTransport makeManagerTransport;

    // The single-display controls' fading: one pointer reading of the 0.5 s tick.
    void trackPointer(QPoint pointer);
    static constexpr int kMouseTrackingMs = 500;
    static constexpr double kFadeAfterSeconds = 3.0;

signals:
    // A published value changed.
    void changed();

private:
    ExternalDisplayController();

    WindowKeyRouter* routerFor(const PresentationSession& session, NavigationState* navigation) const;
    void apply(const PresentationSession& session);
    void applyContent(const ProjectedContent& content);
    QWidget* makeVideoWindow(QScreen* screen, bool onTop, const ProjectedContent& content);
    void presentOnSingleDisplay(const ProjectedContent& content, NavigationState* navigation);
    QWidget* overlayControls(const ProjectedContent& content);
    void rebuildOverlayControls(const ProjectedContent& content);
    int overlayHeight() const;
    std::optional<double> clipStart() const;
    bool overlayHasManagerControls() const;
    // Whether `content` is one of the controls manager's angles, which its transport drives.
    bool showsManagerAngle(const ProjectedContent& content) const;
    std::optional<double> clipEnd() const;
    void startMouseTracking();
    void togglePlayback();
    bool playerIsPlaying() const;
    void seekPlayer(double seconds);
    void stepPlayer(double seconds);

    bool isActive_ = false;
    QPointer<QScreen> targetScreen_;
    std::optional<uint32_t> targetDisplayId_; // kept apart: a removed screen's object goes first
    std::optional<QUuid> ownerId_;
    std::optional<PresentationPosition> position_;
    bool isProjectingToAudience_ = false;
    QString clipLabel_;

    std::function<void(int)> onJumpTo_;
    QPointer<QWidget> videoWindow_;
    QPointer<QWidget> overlayWindow_;
    QPointer<QWidget> hostControlBar_;
    QPointer<MediaPlayer> currentPlayer_;
    std::unique_ptr<QObject> follower_;
    QPointer<QTimer> mouseTrackingTimer_;
    QPoint lastPointer_;
    double stillSeconds_ = 0;
    QPointer<WindowKeyRouter> presentingRouter_;
    QPointer<SyncedVideoPlayerManager> controlsManager_;
    QPointer<NavigationState> navigation_; // the single display's multi-angle controls need it
    QString overlayIdentity_;              // of the video bar shown: the same player keeps its bar
    PresentationSteps steps_;
    std::function<void()> onTogglePlayPause_;
    std::function<bool()> hostIsPlaying_;
    std::function<bool()> hostIsSeekable_;
    std::function<void(double)> seekBy_;
    std::function<void(double)> stepByTime_;
    QPointer<LaserPointerState> sharedLaserState_;
    QPointer<SlidePresentationTimer> sharedSlideTimer_;
    std::optional<std::pair<double, double>> clipBoundsSeconds_;
    std::function<void()> onSessionEnded_;
};

} // namespace vantorel
