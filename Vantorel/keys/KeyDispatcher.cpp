#include "keys/KeyDispatcher.h"

#include <map>

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

#include "keys/ShortcutStore.h"

namespace vantorel {

namespace {

struct Registry {
    std::map<const QWidget*, std::pair<QPointer<QWidget>, KeyDispatcher::Registration>> windows;
};

Registry& registry() {
    static Registry r;
    return r;
}

QWidget* parentWindow(const QWidget* window) {
    QWidget* parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

QWidget* windowOf(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window();
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top;
    }
    return QApplication::activeWindow();
}

} // namespace

KeyDispatcher& KeyDispatcher::shared() {
    static KeyDispatcher* dispatcher = new KeyDispatcher(); // lives until the process ends
    return *dispatcher;
}

namespace {
bool installedOnce = false;
}

void KeyDispatcher::install(QApplication& application) {
    if (installedOnce) return;
    installedOnce = true;
    application.installEventFilter(&shared());
}

void KeyDispatcher::registerWindow(QWidget* window, WindowKeyRouter* router, std::optional<AppScreen> screen) {
    auto& windows = registry().windows;
    const bool known = windows.contains(window);
    windows[window] = {window, Registration{router, screen}};
    if (!known) QObject::connect(window, &QObject::destroyed, [window] { registry().windows.erase(window); });
}

bool KeyDispatcher::isSheet(const QWidget* window) {
    return window->windowType() == Qt::Sheet || window->isModal() ||
           (window->windowType() == Qt::Dialog && window->windowModality() != Qt::NonModal);
}

std::optional<KeyDispatcher::Registration> KeyDispatcher::registration(const QWidget* window) {
    for (const QWidget* w = window; w; w = parentWindow(w)) {
        if (isSheet(w)) return std::nullopt; // sheets handle their own keys
        auto it = registry().windows.find(w);
        if (it != registry().windows.end() && it->second.first) return it->second.second;
    }
    return std::nullopt;
}

std::vector<QPointer<QWidget>> KeyDispatcher::windowChain(QWidget* window) {
    std::vector<QPointer<QWidget>> chain;
    for (QWidget* w = window; w; w = parentWindow(w)) {
        chain.emplace_back(w);
        if (registry().windows.contains(w)) break;
    }
    return chain;
}

bool KeyDispatcher::dispatch(const QKeyEvent& event, QWidget* window) {
    if (!window) return false;
    const auto reg = registration(window);
    if (!reg || !reg->router) return false;
    const auto chord = KeyChord::fromEvent(event);
    if (!chord) return false;
    RoutedKey key;
    key.chord = *chord;
    key.window = window;
    key.isTyping = isEditingText(window);
    key.keymap = ShortcutStore::shared().keymap();
    if (!event.text().isEmpty()) key.typedCharacter = event.text().toStdString();
    key.keyCode = static_cast<int>(event.nativeScanCode());
    key.windowChain = windowChain(window);
    const auto screen = reg->screen ? reg->screen : reg->router->currentScreen();
    return reg->router->route(key, screen);
}

bool KeyDispatcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease) {
        pending_.reset();
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // An open menu or choice list keeps the keys (a menu hands Left and Right to the bar); the bar
    // has keys only while they walk it. A popup may close on the override (a choice list on
    // Return): the press that follows is still its key.
    if (QApplication::activePopupWidget() || qobject_cast<QMenuBar*>(watched)) {
        if (type == QEvent::ShortcutOverride)
            pending_ = Pending{keyEvent->key(), static_cast<int>(keyEvent->modifiers()), false, event, nullptr};
        return false;
    }
    // A key arrives first as ShortcutOverride (before any menu shortcut), then as KeyPress, and
    // each travels up the widget parents: route it once and repeat the decision after that.
    // Events live on the stack, so an address alone may name a later key: compare the key too.
    const bool sameKey = pending_ && pending_->key == keyEvent->key() &&
                         pending_->modifiers == static_cast<int>(keyEvent->modifiers());
    if (sameKey && (pending_->overrideEvent == event || pending_->pressEvent == event)) return pending_->consumed;
    // Qt asks again before a key press sent by code; the answer stays the same.
    if (type == QEvent::ShortcutOverride && sameKey && !pending_->pressEvent) {
        if (pending_->consumed) event->accept();
        return pending_->consumed;
    }
    if (type == QEvent::KeyPress && sameKey && !pending_->pressEvent) {
        pending_->pressEvent = event;
        return pending_->consumed;
    }
    const bool consumed = dispatch(*keyEvent, windowOf(watched));
    pending_ = Pending{keyEvent->key(), static_cast<int>(keyEvent->modifiers()), consumed,
                       type == QEvent::ShortcutOverride ? event : nullptr,
                       type == QEvent::KeyPress ? event : nullptr};
    // An accepted override keeps a menu shortcut from firing; the key press that follows is
    // then swallowed above.
    if (type == QEvent::ShortcutOverride && consumed) event->accept();
    return consumed;
}

} // namespace vantorel
