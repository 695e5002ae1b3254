/*
 * Keeps a chat launcher in the host's bottom-right corner and swaps it for a chat panel there. The
 * launcher's click, the window shortcut and the panel's close callback all end in `setOpen`, which
 * tells the modal gate, creates or deletes the panel, and then calls `place` for the new size.
 * `startChat` runs on opening and when the project changes while open; `startedFor_` stops a
 * second start for the same project within one opening. The layer's geometry comes from the host's
 * size, so an event filter on the host runs `place` again after a resize.
 */
#include "screens/assistant/FloatingChatLayer.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QShortcut>

#include "engines/assistant/AIActionExecutor.h"
#include "engines/assistant/AIChatManager.h"
#include "engines/court/InsightsStore.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/assistant/AIChatSheet.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "services/Tips.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/LayoutTools.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

// `host` must not be null: the constructor reads its window and size and installs an event filter
// on it. `playlistManager` may be null, and `executor_` then stays empty and is handed to the
// panel that way.
FloatingChatLayer::FloatingChatLayer(NavigationState& navigation, AIChatManager& chatManager,
                                     PlaylistManager* playlistManager, const InsightsStore& insights,
                                     QWidget* host)
    : QWidget(host), navigation_(&navigation), chatManager_(chatManager), playlistManager_(playlistManager),
      insights_(insights), host_(host), gate_(OpenDialogs::of(host)) {
    // Confirmed actions need the window's playlists; without them the cards only describe.
    if (playlistManager)
        executor_ = insights.actionExecutor(
            navigation, *playlistManager,
            [&navigation](const std::vector<std::string>& ids, const std::string& startingAt) {
                // The callback holds the navigation state by plain reference, unlike the guarded
                // `navigation_`, so that state has to outlive whoever still holds the executor.
                ClipPlayerManager::shared().openClipsForMoments(ids, startingAt, navigation);
            });
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("floatingChatLayer"));
    launcher_ = new QPushButton(this);
    launcher_->setObjectName(QStringLiteral("chatLauncher"));
    launcher_->setFixedSize(kLauncherSize, kLauncherSize);
    launcher_->setCursor(Qt::PointingHandCursor);
    launcher_->setIcon(Symbols::tintedIcon(QStringLiteral("sparkles"), Qt::white));
    launcher_->setIconSize(QSize(18, 18));
    launcher_->setToolTip(AppLanguage::string("Vel AI Chat (%@)", std::nullopt, {std::string("Ctrl+J")}));
    // Half the fixed size as radius makes the square button a circle: 40 pixels wide gives a
    // radius of 20.
    launcher_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; }")
                                 .arg(theme.accent.name())
                                 .arg(kLauncherSize / 2));
    auto* shadow = new QGraphicsDropShadowEffect(launcher_);
    shadow->setColor(QColor(0, 0, 0, 89));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 3);
    launcher_->setGraphicsEffect(shadow);
    connect(launcher_, &QPushButton::clicked, this, &FloatingChatLayer::open);

    // The only registration of Ctrl+J: it works anywhere in the window, also while the chat has focus.
    toggleShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), host->window());
    toggleShortcut_->setContext(Qt::WindowShortcut);
    connect(toggleShortcut_, &QShortcut::activated, this, [this] {
        // The shortcut belongs to the window, so it still fires while this layer is hidden; the
        // test turns that press into nothing.
        if (isVisible()) toggle();
    });

    // A change while closed can be ignored, because the next opening calls `startChat` with
    // whatever project is current then.
    connect(&navigation, &NavigationState::currentProjectChanged, this, [this] {
        if (isOpen_) startChat();
    });
    host->installEventFilter(this);
    // Needs the launcher to exist, since it is moved there; the tip comes afterwards, when its
    // anchor has a position.
    place();
    Tips::showIfEligible(Tip::aiChat, launcher_);
}

FloatingChatLayer::~FloatingChatLayer() {
    // Destruction can come while the chat is open, without `setOpen(false)`, so the gate is told
    // here as well. The shortcut is a child of the window, not of this layer, and would otherwise
    // outlive it.
    gate_.leftScreen();
    delete toggleShortcut_;
}

void FloatingChatLayer::open() { setOpen(true); }
void FloatingChatLayer::close() { setOpen(false); }
void FloatingChatLayer::toggle() { setOpen(!isOpen_); }

// An unchanged state returns at once, so a second `open` neither builds another panel over the
// first nor resets the conversation start.
void FloatingChatLayer::setOpen(bool open) {
    if (open == isOpen_) return;
    isOpen_ = open;
    gate_.setDialogs(OpenDialogs::of(host_));
    gate_.setOpen(open);
    if (open) {
        gate_.cameOnScreen();
        Tips::invalidate(Tip::aiChat);
        panel_ = new AIChatSheet(chatManager_, [this] { close(); }, nullptr, executor_, this);
        const ThemeColors theme = ThemeColors::current();
        QColor outline = theme.tertiaryText;
        outline.setAlphaF(0.25);
        panel_->setAttribute(Qt::WA_StyledBackground);
        panel_->setStyleSheet(QStringLiteral("#aiChatSheet { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                  .arg(theme.primaryBackground.name(), outline.name(QColor::HexArgb)));
        auto* shadow = new QGraphicsDropShadowEffect(panel_);
        shadow->setColor(QColor(0, 0, 0, 102));
        shadow->setBlurRadius(52);
        shadow->setOffset(0, 10);
        panel_->setGraphicsEffect(shadow);
        launcher_->hide();
        // Forgetting the last id lets a reopened chat start again for the same project: open,
        // close and open on one project gives two starts.
        startedFor_.reset();
        startChat();
    } else {
        gate_.leftScreen();
        // The panel goes, and with it what was typed; a conversation start already asked for goes on.
        delete panel_;
        // `place` and `panel()` read this pointer, so it must be null before either can run again.
        panel_ = nullptr;
        launcher_->show();
    }
    place();
    if (panel_) {
        // A child made under an already visible parent stays hidden until shown, and it is given
        // the focus only after that.
        panel_->show();
        panel_->setFocus();
    }
}

void FloatingChatLayer::startChat() {
    if (!navigation_ || !isOpen_) return;
    const auto& project = navigation_->currentProject();
    // Returning before `startedFor_` is set leaves the start pending: once a project arrives, the
    // change signal brings it about.
    if (!project) return;
    // Once per opening and per analysis.
    if (startedFor_ == project->id) return;
    startedFor_ = project->id;
    ++starts_;
    insights_.startChat(chatManager_, *project);
}

void FloatingChatLayer::place() {
    // In a 1000 by 700 host the open panel keeps 480 by 640 and lands at (504, 44). A 400 by 500
    // host cuts it to 368 by 468 at (16, 16), keeping the inset on all sides.
    const QSize size = isOpen_ ? kPanelSize.boundedTo(host_->size() - QSize(2 * kInset, 2 * kInset))
                               : QSize(kLauncherSize + 8, kLauncherSize + 8);
    QRect frame(host_->width() - size.width() - kInset, host_->height() - size.height() - kInset, size.width(),
                size.height());
    // The closed launcher sits above the screen's bottom controls rather than over its volume or
    // status line.
    if (!isOpen_)
        for (const QWidget* strip : host_->findChildren<QWidget*>()) {
            // Widgets opt in through a dynamic property, and hidden ones don't count.
            if (strip == this || !strip->isVisible() || !strip->property(kKeepsFloatingClear).toBool()) continue;
            const QRect area(strip->mapTo(host_, QPoint(0, 0)), strip->size());
            // With a strip at y 650 in a 700 high host, the 48 pixel frame spans 636 to 683 and
            // its bottom moves to 646. The lower bound of 64 keeps the launcher inside the host
            // when a strip reaches near the top. Later strips are tested against the frame as
            // already moved.
            if (area.intersects(frame)) frame.moveBottom(std::max(kInset + size.height(), area.top() - 4));
        }
    // The layer takes its size first, because `rect()` for the panel reads it.
    setGeometry(frame);
    if (panel_) panel_->setGeometry(rect());
    launcher_->move(0, 0);
    raise();
}

bool FloatingChatLayer::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; the base class's result lets the host handle its own resize.
    if (watched == host_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorel
