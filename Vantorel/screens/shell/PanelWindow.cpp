/*
 * Opens a floating tool window for a panel taken out of a project window and calls back once when
 * that window closes. The request's navigation leads to the project context, which supplies the
 * owner, the key router and the undo history; without a context the window is a plain, unowned
 * panel. Context and keys are registered first, then the window is shown and only then placed,
 * because its decorations can be measured only once it is on screen.
 */
#include "screens/shell/PanelWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyDispatcher.h"
#include "ui/ModalGate.h"
#include "window/ProjectContext.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "services/WindowUndoStack.h"
#include "ui/ThemeManager.h"

namespace vantorel {
namespace {

// Fires once on the first close the window accepts; a refused close (an ignored event) counts
// as no close.
class CloseObserver final : public QObject {
public:
    // The window is also the observer's parent, so the observer goes away with it and parent()
    // names the one object worth watching.
    CloseObserver(QWidget* window, std::function<void()> perform)
        : QObject(window), perform_(std::move(perform)) {
        window->installEventFilter(this);
    }

protected:
    // The filter sees a close before the window has accepted or refused it, so the close only sets
    // a flag and the hide that follows in the same turn fires. A plain hide() finds the flag
    // clear.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == parent() && sawClose_) fire();
        if (event->type() == QEvent::Close && watched == parent()) {
            // An accepted close hides the window before this turn of the event loop ends.
            sawClose_ = true;
            QTimer::singleShot(0, this, [this] { sawClose_ = false; });
        }
        return false;
    }

private:
    void fire() {
        if (!perform_) return;
        // Emptied before the call, so a callback that closes the window again finds nothing left
        // to run.
        auto perform = std::exchange(perform_, nullptr);
        perform();
        deleteLater();
    }

    std::function<void()> perform_;
    bool sawClose_ = false;
};

// The frame given is the outer frame: the decorations come off the content's share. Their size
// is known only once the window is mapped, so this runs again on the next turn of the loop.
void fitFrame(QWidget* window, const QRect& frame) {
    // With a 30-pixel title bar and 1-pixel edges, a frame of 500 by 400 at (0, 0) leaves the
    // content 498 by 369 at (1, 30).
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins decorations(inner.left() - outer.left(), inner.top() - outer.top(),
                               outer.right() - inner.right(), outer.bottom() - inner.bottom());
    window->setGeometry(frame.marginsRemoved(decorations));
}

void place(QWidget* window, const PanelWindowPlacement& placement) {
    if (const auto* frame = std::get_if<PanelWindowPlacement::Frame>(&placement.where)) {
        fitFrame(window, frame->rect);
        QPointer<QWidget> weak(window);
        QTimer::singleShot(0, window, [weak, rect = frame->rect] {
            if (weak) fitFrame(weak, rect);
        });
        return;
    }
    const auto& centered = std::get<PanelWindowPlacement::Centered>(placement.where);
    window->resize(centered.size);
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The outer frame is centred, not the content: 480 by 360 on a free area of 1920 by 1080 at
    // the origin lands at (720, 360).
    QRect frame(QPoint(), window->frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

void observeWindowWillClose(QWidget* window, std::function<void()> perform) {
    if (window) new CloseObserver(window, std::move(perform));
}

void installLocalUndo(QWidget* window, WindowKeyRouter& router, WindowUndoStack& stack) {
    QPointer<WindowUndoStack> weakStack(&stack);
    WindowKeyRouter::Entry entry;
    entry.priority = 1000;
    entry.whileTyping = true;
    // A stack that has been destroyed answers like an empty one: the key is not taken.
    entry.handle = [weakStack](const RoutedKey& key) {
        const auto* character = std::get_if<KeyChord::Character>(&key.chord.key);
        if (!weakStack || !character || (character->text != "z" && character->text != "Z")) return false;
        // Modifiers must match exactly, so the chord with Alt added falls through.
        const KeyModifiers held = key.chord.modifiers;
        if (held == KeyModifiers(KeyModifiers::command | KeyModifiers::shift)) {
            if (!weakStack->canRedo()) return false;
            weakStack->redo();
            return true;
        }
        if (held == KeyModifiers(KeyModifiers::command)) {
            if (!weakStack->canUndo()) return false;
            weakStack->undo();
            return true;
        }
        return false;
    };
    router.addWindowEntry(std::move(entry), window);
}

QWidget* openPanelWindow(PanelWindowRequest request) {
    // Each step may come up empty. A context without a window state still gives an owner and a
    // registration, but no key routing and no undo.
    ProjectContext* context = request.navigation ? ProjectContext::context(*request.navigation) : nullptr;
    WindowState* state = context ? WindowState::of(context->services()) : nullptr;
    QWidget* owner = context ? context->window.data() : nullptr;

    // A tool window of the project window stays above it and goes with it.
    auto* window = new QWidget(owner, Qt::Tool);
    window->setObjectName(QStringLiteral("panelWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(request.title);
    if (request.minSize) window->setMinimumSize(*request.minSize);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (request.content) layout->addWidget(request.content);

    ThemeManager& theme = ThemeManager::shared();
    window->setAttribute(Qt::WA_StyledBackground);
    followTheme(window, theme, [window, &theme] {
        window->setStyleSheet(QStringLiteral("#panelWindow { background: %1; }").arg(theme.colors().primaryBackground.name()));
    });

    if (context) ProjectContext::registerPanelWindow(window, *request.navigation);
    if (state) {
        KeyDispatcher::registerWindow(window, &state->keyRouter(), request.navigation->currentScreen());
        OpenDialogs::attach(window, &state->keyRouter().openDialogs);
        if (request.localUndo) installLocalUndo(window, state->keyRouter(), state->undoStack());
    }

    window->show();
    place(window, request.placement);
    window->raise();
    window->activateWindow();
    observeWindowWillClose(window, std::move(request.onClose));
    return window;
}

} // namespace vantorel
