#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "state/AppScreen.h"

class QFrame;
class QLabel;

namespace vantorel {
class ToastContainer;
}

namespace vantorel {

class AIChatManager;
class FloatingChatLayer;
class MomentNoteSheet;
class NavigationState;
class ProjectContext;
class WindowState;

// The root of a project window: binds the window to its analysis through the window's context and
// shows one screen at a time. A screen is built on its first visit; the wizard, playback and
// annotation stay built while another screen is shown, the others are built again on each visit.
// A window made for an analysis covers itself with an opening overlay until the analysis is open.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // One place in the stack: its screens, the view it builds, and whether it stays built.
    struct Slot {
        std::vector<AppScreen> screens;
        bool keepsAlive = false;
        QWidget* view = nullptr;
    };

    // `windowProjectId`: the analysis the window is made for; a value holding ":" names none.
    explicit ContentView(std::optional<std::string> windowProjectId, QWidget* parent = nullptr);
    ~ContentView() override;

    ProjectContext& context() const { return *context_; }
    NavigationState& navigationState() const { return *navigation_; }
    // The window's screen states, undo history, covers and key router.
    WindowState& windowState() const { return *windowState_; }
    // The window's scene value: the analysis it shows or is still opening, none for an empty window.
    const std::optional<std::string>& windowValue() const { return windowValue_; }
    const std::optional<std::string>& windowProjectId() const { return windowProjectId_; }
    bool isOpeningBoundProject() const { return isOpeningBoundProject_; } // for tests
    const std::optional<std::string>& openingProjectName() const { return openingProjectName_; } // for tests
    AppScreen activeScreen() const { return activeScreen_; }
    const std::set<AppScreen>& visitedScreens() const { return visitedScreens_; } // for tests
    // The view shown for `screen` now, when built.
    QWidget* builtView(AppScreen screen) const; // for tests
    // "Vantorel", or the open analysis's name.
    QString title() const;

    // Makes the window's context show the analysis and writes its id into the scene value.
    void bindWindowToProject(const std::optional<std::string>& projectId);
    // Opens the analysis the window was made for (once the root is on screen).
    void openBoundProject();
    // Takes the documents queued before a window could take them.
    void windowDidAppear();
    // After the queued files were opened, the application comes forward; with none, nothing moves.
    void settleWindowsAfterDrain(bool hadPending);
    static constexpr int kSettleAfterDrainMs = 100;

    // The window's assistant conversation, shared by the floating chat and the toolbar's button.
    AIChatManager& chatManager() const { return *chatManager_; }
    // The floating chat; none on the home screen, in the wizard and without a game.
    FloatingChatLayer* floatingChat() const; // for tests

signals:
    void titleChanged(const QString& title);
    void activeScreenChanged(vantorel::AppScreen screen);
    // The window now shows an analysis (opened, or made by the wizard in it).
    void boundToProject();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleScreenChange(AppScreen screen);
    void currentProjectChanged();
    void evaluateSlots();
    QWidget* buildView(const Slot& slot);
    void flashRefreshCue();
    void askOpenChoice();
    void updateOverlay();
    void updateFloatingChat();
    void applyTheme();

    std::optional<std::string> windowProjectId_;
    std::optional<std::string> windowValue_;
    std::unique_ptr<ProjectContext> context_;
    NavigationState* navigation_ = nullptr;
    WindowState* windowState_ = nullptr;
    std::vector<Slot> slots_;
    std::set<AppScreen> visitedScreens_{AppScreen::home};
    AppScreen activeScreen_ = AppScreen::home;
    bool isOpeningBoundProject_ = false;
    std::optional<std::string> openingProjectName_;
    std::optional<std::string> boundId_;
    std::string builtForContext_;
    QWidget* overlay_ = nullptr;
    QLabel* overlayText_ = nullptr;
    QFrame* refreshCue_ = nullptr; // a busy bar over "Refreshing…"
    QLabel* refreshText_ = nullptr;
    ToastContainer* toasts_ = nullptr; // the window's toasts, over every screen
    int refreshGeneration_ = 0;
    bool askingOpenChoice_ = false;
    // Moment note sheet
    MomentNoteSheet* noteSheet_ = nullptr;
    // Assistant
    std::unique_ptr<AIChatManager> chatManager_;
    QPointer<FloatingChatLayer> floatingChat_;
};

} // namespace vantorel
