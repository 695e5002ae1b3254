/*
 * Declares the state of the key recorder as a plain, comparable value. One variant says what the
 * recorder waits for, and a separate notice holds a message that can outlast the recording. The
 * store is passed into the calls that need it and not kept, so copying or comparing a recorder
 * involves no keymap.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "keys/Keymap.h"

namespace vantorel {

class ShortcutStore;

// Where the recording of one new key stands in the shortcuts settings; never stored.
struct ShortcutRecorder {
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Recording {
        KeyAction action;
        friend bool operator==(const Recording&, const Recording&) = default;
    };
    struct Refused {
        KeyAction action;
        std::string reason;
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    // The chord typed for action is already held by other; the store has changed nothing yet.
    struct OfferingSwap {
        KeyAction action;
        KeyChord chord;
        KeyAction other;
        friend bool operator==(const OfferingSwap&, const OfferingSwap&) = default;
    };
    using State = std::variant<Recording, Refused, OfferingSwap, Idle>;
    // Kept outside the state because it is shown for an action after the recorder has gone back to
    // idle.
    struct Notice {
        KeyAction action;
        std::string text;
        friend bool operator==(const Notice&, const Notice&) = default;
    };
    using Hotkeys = std::vector<std::pair<std::string, std::string>>;

    // The initializer matters: the variant's first alternative is Recording, so without it a new
    // recorder would start out recording.
    State state = Idle{};
    std::optional<Notice> notice;

    friend bool operator==(const ShortcutRecorder&, const ShortcutRecorder&) = default;

    // The action the state carries; none while idle.
    std::optional<KeyAction> activeAction() const;

    void begin(KeyAction action);
    void cancel();
    void keyboardLeft();
    void receive(const KeyChord& chord, ShortcutStore& store, const Hotkeys& blueprintHotkeys);
    void swap(KeyAction action, KeyAction other, ShortcutStore& store);
    void restore(KeyAction action, ShortcutStore& store);
    void remove(KeyAction action, ShortcutStore& store);
    void resetCategory(KeyActionCategory category, ShortcutStore& store);
    void resetAll(ShortcutStore& store);
};

} // namespace vantorel
