#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "app/settings/ShortcutRecorderField.h"
#include "keys/ShortcutRecorder.h"

class QVBoxLayout;

namespace vantorel {

class ShortcutStore;

// The Shortcuts tab: every rebindable action by group with its current key, recording a new
// key, restoring, removing, resetting, swapping, and the fixed keys. Every change goes to the
// shared store at once, so every window uses it from the next key.
class KeyboardShortcutsSettings : public QWidget {
    Q_OBJECT
public:
    // The current blueprint's (button, hotkey) pairs of the window; empty outside project windows.
    using HotkeysProvider = std::function<ShortcutRecorder::Hotkeys()>;

    KeyboardShortcutsSettings(ShortcutStore& store, HotkeysProvider hotkeys = {}, QWidget* parent = nullptr);

    const ShortcutRecorder& recorder() const { return recorder_; }
    ShortcutRecorderField* recordingField() const { return field_; } // for tests

    // The controls' handlers (the row buttons, the field, the resets).
    void begin(KeyAction action);
    void cancel();
    void keyboardLeft();
    void receive(const KeyChord& chord);
    void swap(KeyAction action, KeyAction other);
    void restore(KeyAction action);
    void remove(KeyAction action);
    void resetCategory(KeyActionCategory category);
    void resetAll(); // after the user confirmed

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* row(KeyAction action);

    ShortcutStore& store_;
    HotkeysProvider hotkeys_;
    ShortcutRecorder recorder_;
    QVBoxLayout* list_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<ShortcutRecorderField> field_;
    bool rebuildPending_ = false;
};

} // namespace vantorel
