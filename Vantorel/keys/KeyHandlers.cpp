/*
 * Ties key handlers to the life of a widget. Each helper object is a child of its widget, watches
 * it through an event filter and keeps the token of the one router entry it owns. HandlesKeys adds
 * its entry on Show and drops it on Hide, while WindowKeys keeps an entry for the widget's
 * top-level window and replaces it when the widget's parent changes. Both hold the router in a
 * guarded pointer, so the router may be destroyed first.
 */
#include "keys/KeyHandlers.h"

#include <QEvent>

namespace vantorel {

HandlesKeys::HandlesKeys(QWidget* widget, WindowKeyRouter* router, AppScreen screen, WindowKeyRouter::Handler handle,
                         Options options)
    : QObject(widget), router_(router), screen_(screen), handle_(std::move(handle)), options_(std::move(options)) {
    widget->installEventFilter(this);
    // A widget already on screen may send no further Show event, so its entry is added here; a
    // hidden one waits for the filter.
    if (widget->isVisible()) registerEntry();
}

HandlesKeys::~HandlesKeys() { unregisterEntry(); }

void HandlesKeys::registerEntry() {
    if (token_ || !router_) return; // shown twice without leaving: registered once
    WindowKeyRouter::Entry entry;
    entry.token = QUuid::createUuid();
    entry.priority = options_.priority;
    entry.whileTyping = options_.whileTyping;
    entry.terminal = options_.terminal;
    entry.escapeFirst = options_.escapeFirst;
    entry.handle = handle_;
    // The token is copied out before the entry is moved into the router, because the entry must
    // not be relied on after the move.
    token_ = entry.token;
    router_->addScreenEntry(std::move(entry), screen_);
}

void HandlesKeys::unregisterEntry() {
    if (!token_) return;
    if (router_) router_->unregister(*token_);
    token_.reset();
}

bool HandlesKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) registerEntry();
    else if (event->type() == QEvent::Hide) unregisterEntry();
    return QObject::eventFilter(watched, event);
}

WindowKeys::WindowKeys(QWidget* widget, WindowKeyRouter* router, WindowKeyRouter::Handler handle, bool terminal,
                       bool whileTyping)
    : QObject(widget), widget_(widget), router_(router), handle_(std::move(handle)), terminal_(terminal),
      whileTyping_(whileTyping) {
    widget->installEventFilter(this);
    reattach();
}

WindowKeys::~WindowKeys() {
    if (token_ && router_) router_->unregister(*token_);
}

// The old entry goes first, so that a move never leaves the handler registered for two windows.
// Without a widget, router or handler it stays unregistered.
void WindowKeys::reattach() {
    if (token_ && router_) router_->unregister(*token_);
    token_.reset();
    if (!widget_ || !router_ || !handle_) return;
    WindowKeyRouter::Entry entry;
    entry.token = QUuid::createUuid();
    entry.whileTyping = whileTyping_;
    entry.terminal = terminal_;
    entry.handle = handle_;
    token_ = entry.token;
    router_->addWindowEntry(std::move(entry), widget_->window());
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ParentChange) reattach();
    return QObject::eventFilter(watched, event);
}

// Only the shift bit is tested: Tab with modifiers 3 (command and shift) steps backwards, with 1
// forwards. `step` must not be empty.
WindowKeyRouter::Handler timelineTabKey(std::function<void(bool backwards)> step) {
    return [step = std::move(step)](const RoutedKey& key) {
        if (!key.chord.isNamed(NamedKey::tab)) return false;
        step(key.chord.modifiers.contains(KeyModifiers::shift));
        return true;
    };
}

} // namespace vantorel
