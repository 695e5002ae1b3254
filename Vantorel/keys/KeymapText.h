#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QLabel>
#include <QWidget>

#include "keys/Keymap.h"

namespace vantorel {

class ShortcutStore;

// A sentence that names the user's current keys, rebuilt whenever the keymap or the interface
// language changes, in every window at once.
class KeymapText : public QLabel {
    Q_OBJECT
public:
    using Words = std::function<std::string(const Keymap&, const std::optional<std::string>& locale)>;
    explicit KeymapText(Words words, ShortcutStore* store = nullptr, QWidget* parent = nullptr);
    void rebuild();

private:
    Words words_;
    ShortcutStore* store_;
};

// The clip player's strip of key hints: key caps with their labels.
class ClipPlayerKeyHints : public QWidget {
    Q_OBJECT
public:
    explicit ClipPlayerKeyHints(bool isSingleClip, ShortcutStore* store = nullptr, QWidget* parent = nullptr);
    void rebuild();

private:
    bool isSingleClip_;
    ShortcutStore* store_;
};

} // namespace vantorel
