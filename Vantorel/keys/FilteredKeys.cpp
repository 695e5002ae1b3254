/*
 * Turns a key event into a RoutedKey for the handler and remembers between calls whether the
 * coming press was already used.
 */
#include "keys/FilteredKeys.h"

#include <utility>

#include <QKeyEvent>

#include "keys/KeyChord.h"
#include "keys/ShortcutStore.h"

namespace vantorel {

bool FilteredKeys::route(QEvent* event, QWidget* window, const std::function<bool(const RoutedKey&)>& handle) {
    const auto chord = KeyChord::fromEvent(*static_cast<QKeyEvent*>(event));
    if (!chord) return false;
    RoutedKey routed;
    routed.chord = *chord;
    routed.window = window;
    routed.isTyping = isEditingText(window);
    routed.keymap = ShortcutStore::shared().keymap();
    if (event->type() == QEvent::ShortcutOverride) {
        if (!handle(routed)) return false;
        event->accept();
        skipNextPress_ = true;
        return true;
    }
    // Only a handled override sets the flag; after an unhandled one, the press asks the handler
    // again.
    if (std::exchange(skipNextPress_, false)) return true;
    return handle(routed);
}

} // namespace vantorel
