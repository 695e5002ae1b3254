#include "keys/WindowKeyRouter.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace vantorel {

bool RoutedKey::isSwallowable() const {
    return !isTyping && !chord.isNamed(NamedKey::returnKey) && !chord.isNamed(NamedKey::tab) &&
           !chord.isNamed(NamedKey::escape);
}

std::vector<QWidget*> RoutedKey::windowsToTry() const {
    std::vector<QWidget*> windows;
    for (const auto& w : windowChain)
        if (w) windows.push_back(w);
    if (windowChain.empty() && window) windows.push_back(window);
    return windows;
}

bool RoutedKey::involves(const QWidget* w) const {
    const auto windows = windowsToTry();
    return std::find(windows.begin(), windows.end(), w) != windows.end();
}

WindowKeyRouter::Presentation& WindowKeyRouter::sharedPresentation() {
    static Presentation hooks;
    return hooks;
}

WindowKeyRouter::WindowKeyRouter(CurrentScreen currentScreen, QObject* parent)
    : QObject(parent), presentation(sharedPresentation()), currentScreen_(std::move(currentScreen)) {}

void WindowKeyRouter::sortEntriesByPriority(std::vector<Entry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.priority > b.priority; });
}

void WindowKeyRouter::addScreenEntry(Entry entry, AppScreen screen) {
    auto& list = screenEntries_[screen];
    list.push_back(std::move(entry));
    sortEntriesByPriority(list);
}

void WindowKeyRouter::addWindowEntry(Entry entry, QWidget* window) {
    entry.priority = 0;
    auto& slot = windowEntries_[window];
    if (!slot.first) {
        slot.first = window;
        // The window's handlers end with it.
        connect(window, &QObject::destroyed, this, [this, window] { windowEntries_.erase(window); });
    }
    slot.second.push_back(std::move(entry));
}

void WindowKeyRouter::unregister(const QUuid& token) {
    for (auto& [screen, list] : screenEntries_)
        std::erase_if(list, [&](const Entry& e) { return e.token == token; });
    for (auto it = windowEntries_.begin(); it != windowEntries_.end();) {
        std::erase_if(it->second.second, [&](const Entry& e) { return e.token == token; });
        if (it->second.second.empty()) {
            if (it->second.first) disconnect(it->second.first, &QObject::destroyed, this, nullptr);
            it = windowEntries_.erase(it);
        } else {
            ++it;
        }
    }
}

const std::vector<WindowKeyRouter::Entry>* WindowKeyRouter::screenEntries(AppScreen screen) const {
    auto it = screenEntries_.find(screen);
    return it == screenEntries_.end() ? nullptr : &it->second;
}

const std::vector<WindowKeyRouter::Entry>* WindowKeyRouter::windowEntries(const QWidget* window) const {
    auto it = windowEntries_.find(window);
    return it == windowEntries_.end() ? nullptr : &it->second.second;
}

bool WindowKeyRouter::isHeldByModalDialog(const RoutedKey& key) const {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    // Keys typed into the dialog, or into a window opened from it, are the dialog's own.
    for (QWidget* window : key.windowsToTry())
        for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            if (w == modal) return false;
    return true;
}

bool WindowKeyRouter::route(const RoutedKey& key, std::optional<AppScreen> screen) {
    // 0. The modal gate first: a dialog that blocks the window takes every key from its screens,
    // also when the window system left the focus on the window behind it.
    if (isHeldByModalDialog(key)) return false;
    // 1. Handlers of the window chain; a terminal list ends the routing unconsumed.
    for (QWidget* window : key.windowsToTry()) {
        const auto it = windowEntries_.find(window);
        if (it == windowEntries_.end()) continue;
        const std::vector<Entry> list = it->second.second; // a handler may unregister itself
        for (const Entry& entry : list)
            if (eligible(entry, key) && entry.handle && entry.handle(key)) return true;
        if (std::any_of(list.begin(), list.end(), [](const Entry& e) { return e.terminal; })) {
            endTextEditingOnEscape(key);
            return false;
        }
    }
    const bool isEscape = key.chord.isNamed(NamedKey::escape);
    const auto* entries = screen ? screenEntries(*screen) : nullptr;
    // 2. The presentation, while this window presents and nothing else holds the keyboard.
    // A router made before the audience display installed its hooks asks the shared ones.
    const Presentation& hooks = presentation.isPresenting ? presentation : sharedPresentation();
    if (hooks.isPresenting && hooks.isPresenting(*this) && openDialogs.isEmpty() && !key.isTyping) {
        if (isEscape && entries) {
            const std::vector<Entry> list = *entries;
            for (const Entry& entry : list)
                if (entry.escapeFirst && entry.escapeFirst()) return true;
        }
        if (hooks.handle && hooks.handle(key)) return true;
    }
    // 3. Escape in a text input ends the editing; the input sees the key first.
    if (isEscape && key.isTyping) {
        endTextEditingOnEscape(key);
        return false;
    }
    // 4. The current screen's handlers, highest priority first.
    if (!screen || !entries || entries->empty() || !openDialogs.isEmpty()) return false;
    const std::vector<Entry> list = *entries;
    for (const Entry& entry : list) {
        if (!eligible(entry, key)) continue;
        if (entry.handle && entry.handle(key)) return true;
        if (entry.terminal) return false;
    }
    // 5. An unclaimed Tab never moves focus between a screen's controls.
    if (key.chord.isNamed(NamedKey::tab)) return !key.isTyping;
    return false;
}

void WindowKeyRouter::endTextEditingOnEscape(const RoutedKey& key) {
    if (!key.chord.isNamed(NamedKey::escape) || !key.isTyping) return;
    if (!openDialogs.isEmpty() || !key.window) return;
    QPointer<QWidget> window = key.window;
    QPointer<QWidget> focus = window->focusWidget();
    QTimer::singleShot(0, this, [window, focus, hadFocus = !focus.isNull()] {
        if (!window) return;
        QWidget* now = window->focusWidget();
        if (now != focus.data() || (hadFocus && !focus)) return;
        if (!isEditingText(window)) return;
        if (now) now->clearFocus();
    });
}

WindowKeyRouter::Handler WindowKeyRouter::modalHandler(Handler handler) {
    return [handler = std::move(handler)](const RoutedKey& key) {
        if (handler && handler(key)) return true;
        return !key.chord.modifiers.contains(KeyModifiers::command);
    };
}

} // namespace vantorel
