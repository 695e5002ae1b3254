#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Clip.h"
#include "records/Moment.h"

class QScreen;

namespace vantorel {

class ClipNavigationState;
class ClipPlayerFootage;
class ClipPlayerPopup;
class ClipPlayerWindow;
class NavigationState;
class VideoPlayerState;
class WindowKeyRouter;

// Owns the one clip player window of the process and the three state objects behind it; every
// open request replaces them. Also runs the room presentation: the player full screen on the
// audience display, a small companion bar on the coach's screen. Main thread only.
class ClipPlayerManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kSingleClipWidth = 720;
    static constexpr int kListWidth = 950;
    static constexpr int kHeight = 550;

    static ClipPlayerManager& shared();

    // The current game's clips, starting at `clip` (its game's first clip when it isn't there).
    void openClipPlayer(const Clip& clip, NavigationState& navigation);
    // Clips made from the moments, in the order asked, starting at `startingAt`.
    void openClipsForMoments(const std::vector<std::string>& momentIds, const std::string& startingAt,
                             NavigationState& navigation);
    // A ready list; a player id plays the clips of one roster player.
    void openClipPlayer(std::vector<Clip> clips, int initialIndex, NavigationState& navigation,
                        std::optional<std::string> filterPlayerId = std::nullopt,
                        std::optional<std::string> filterPlayerName = std::nullopt);

    // A table's "Open in Clip Player": its selected moments in table order, else the clicked one;
    // `navigation` is the window's NavigationState.
    void openFromTable(const std::set<std::string>& selectedIds, const std::vector<Moment>& tableRows,
                       const std::string& clickedId, QObject* navigation);

    void toggleRoomFullScreen();
    void showCompanionControls();
    void closeCompanionControls();
    void closeClipPlayer();
    void windowDidExitFullScreen(QWidget* window);
    void windowWillClose(QWidget* window);
    void handleScreenParametersChanged();

    QWidget* currentWindow() const;
    ClipPlayerPopup* currentPopup() const; // for tests
    VideoPlayerState* currentPlayerState() const; // for tests
    ClipNavigationState* currentNavigationState() const; // for tests
    ClipPlayerFootage* currentFootage() const; // for tests
    QWidget* companionWindow() const { return companionWindow_; } // for tests

    // The audience display: a connected screen other than the given one; none with a single
    // screen. Replaceable, so tests can stand in a second display.
    static std::function<QScreen*(QScreen* excluding)> audienceScreen;
    // Whether a display, by its name, is still connected.
    static std::function<bool(const QString& displayID)> isConnected;

private:
    ClipPlayerManager();
    void stopPlayerState();
    void clearCurrent();
    WindowKeyRouter* keyRouterFor(NavigationState& navigation);

    QPointer<ClipPlayerWindow> currentWindow_;
    QPointer<VideoPlayerState> playerState_;
    QPointer<ClipNavigationState> navigation_;
    QPointer<ClipPlayerFootage> footage_;
    QPointer<ClipPlayerPopup> popup_;
    QPointer<QWidget> companionWindow_;
    QPointer<QScreen> coachsScreen_;
    std::optional<QString> audienceDisplayID_;
    std::optional<QRect> frameBeforeRoom_;
    std::unique_ptr<WindowKeyRouter> ownRouter_; // windows without a project window's router
};

} // namespace vantorel
