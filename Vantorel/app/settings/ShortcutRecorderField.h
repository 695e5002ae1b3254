#pragma once

#include <functional>

#include <QWidget>

#include "keys/KeyChord.h"

namespace vantorel {

// An invisible key-capture field: takes the keyboard focus as soon as it is in a window, turns
// every key press (Ctrl ones and Tab included) into a chord for its owner, and tells the owner
// when it gives the focus up.
class ShortcutRecorderField : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorderField(QWidget* parent = nullptr);
    ~ShortcutRecorderField() override;

    std::function<void(const KeyChord&)> onKey;
    std::function<void()> onEnd;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace vantorel
