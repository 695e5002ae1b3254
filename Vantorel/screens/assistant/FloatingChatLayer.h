#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "ui/ModalGate.h"

class QPushButton;
class QShortcut;

namespace vantorel {

class AIActionExecutor;
class AIChatManager;
class AIChatSheet;
class InsightsStore;
class NavigationState;
class PlaylistManager;

// The assistant's chat within reach on every screen of an analysis: a round launcher in the
// bottom-right corner, or, open, the chat panel there. Ctrl+J toggles it. Opening it starts the
// window's conversation for the open analysis; while open the screen's keys stay with the chat.
// The window's root places it (`place`) and makes a new, closed one when the window comes back to
// the analysis's screens.
class FloatingChatLayer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 16;
    static constexpr QSize kPanelSize{480, 640};
    static constexpr int kLauncherSize = 40;

    FloatingChatLayer(NavigationState& navigation, AIChatManager& chatManager, PlaylistManager* playlistManager,
                      const InsightsStore& insights, QWidget* host);
    ~FloatingChatLayer() override;

    bool isOpen() const { return isOpen_; }
    void open();
    void close();
    void toggle();
    AIChatSheet* panel() const { return panel_; }
    QPushButton* launcher() const { return launcher_; } // for tests
    // How many times the conversation was asked to start.
    int starts() const { return starts_; }
    // Puts the launcher or the panel in the host's bottom-right corner, the launcher above any
    // bottom controls the host's screen shows; the root calls it again when the screen changes.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpen(bool open);
    void startChat();

    QPointer<NavigationState> navigation_;
    AIChatManager& chatManager_;
    QPointer<PlaylistManager> playlistManager_;
    const InsightsStore& insights_;
    QWidget* host_;
    std::shared_ptr<AIActionExecutor> executor_;
    QPushButton* launcher_ = nullptr;
    AIChatSheet* panel_ = nullptr;
    QShortcut* toggleShortcut_ = nullptr;
    ModalGateTracker gate_;
    bool isOpen_ = false;
    int starts_ = 0;
    std::optional<std::string> startedFor_;
};

} // namespace vantorel
