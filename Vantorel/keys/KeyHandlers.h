#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "keys/WindowKeyRouter.h"

namespace vantorel {

struct HandlesKeysOptions {
    int64_t priority = 0;
    bool whileTyping = false;
    bool terminal = false;
    std::function<bool()> escapeFirst;
};

// A screen's key handler, registered with its window's router while the widget is shown and
// removed when it is hidden or destroyed. Owned by the widget.
class HandlesKeys : public QObject {
    Q_OBJECT
public:
    using Options = HandlesKeysOptions;
    HandlesKeys(QWidget* widget, WindowKeyRouter* router, AppScreen screen, WindowKeyRouter::Handler handle,
                Options options = {});
    ~HandlesKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerEntry();
    void unregisterEntry();

    QPointer<WindowKeyRouter> router_;
    AppScreen screen_;
    WindowKeyRouter::Handler handle_;
    Options options_;
    std::optional<QUuid> token_;
};

// A handler for the window the widget sits in: registered for that window while the widget is
// in it, moved when the widget moves to another window, removed with the widget.
class WindowKeys : public QObject {
    Q_OBJECT
public:
    WindowKeys(QWidget* widget, WindowKeyRouter* router, WindowKeyRouter::Handler handle, bool terminal = false,
               bool whileTyping = false);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reattach();

    QPointer<QWidget> widget_;
    QPointer<WindowKeyRouter> router_;
    WindowKeyRouter::Handler handle_;
    bool terminal_;
    bool whileTyping_;
    std::optional<QUuid> token_;
};

// The timeline's Tab: Tab steps forward, Shift-Tab back; any other key is left alone.
WindowKeyRouter::Handler timelineTabKey(std::function<void(bool backwards)> step);

} // namespace vantorel
