/*
 * Drives the recording of one new key as a small state machine whose results come from the
 * ShortcutStore passed to each call. begin names the action, receive takes the typed chord, and
 * the store's verdict decides between an offer to swap, a refusal or a return to idle. The
 * recorder never changes the keymap itself; it only turns verdicts into a state and a notice.
 */
#include "keys/ShortcutRecorder.h"

#include "keys/ShortcutStore.h"

namespace vantorel {

std::optional<KeyAction> ShortcutRecorder::activeAction() const {
    if (const auto* s = std::get_if<Recording>(&state)) return s->action;
    if (const auto* s = std::get_if<Refused>(&state)) return s->action;
    if (const auto* s = std::get_if<OfferingSwap>(&state)) return s->action;
    return std::nullopt;
}

void ShortcutRecorder::begin(KeyAction action) {
    state = Recording{action};
    notice.reset();
}

void ShortcutRecorder::cancel() {
    state = Idle{};
    notice.reset();
}

// An offered swap survives the loss of the keyboard, so it can still be answered; only the states
// that wait for a key end here. The notice stays.
void ShortcutRecorder::keyboardLeft() {
    if (std::holds_alternative<Recording>(state) || std::holds_alternative<Refused>(state)) state = Idle{};
}

void ShortcutRecorder::receive(const KeyChord& chord, ShortcutStore& store, const Hotkeys& blueprintHotkeys) {
    const auto action = activeAction();
    // After a refusal or a swap offer the action is still active, so another key can be tried
    // without a new begin. Only the idle state ignores keys.
    if (!action) return;
    // Escape ends the recording before the store is asked, so it is never checked as a new key.
    if (chord == KeyChord::named(NamedKey::escape)) {
        state = Idle{};
        return;
    }
    const Keymap::Verdict verdict = store.record(chord, *action);
    if (const auto* taken = std::get_if<Keymap::Taken>(&verdict)) {
        state = OfferingSwap{*action, chord, taken->by};
    } else if (const auto* refused = std::get_if<Keymap::Refused>(&verdict)) {
        state = Refused{*action, refused->reason};
    } else {
        state = Idle{};
        // The key is already stored at this point; the notice only warns and undoes nothing.
        if (auto text = Keymap::blueprintNotice(chord, *action, blueprintHotkeys)) notice = Notice{*action, *text};
    }
}

void ShortcutRecorder::swap(KeyAction action, KeyAction other, ShortcutStore& store) {
    const Keymap::Verdict verdict = store.swap(action, other);
    // On a conflict the store has kept the old keys, and the refusal leaves the action active for
    // another try.
    if (const auto* conflict = std::get_if<Keymap::Conflict>(&verdict))
        state = Refused{action, conflict->message};
    else
        state = Idle{};
}

void ShortcutRecorder::restore(KeyAction action, ShortcutStore& store) {
    const Keymap::Verdict verdict = store.restoreDefault(action);
    state = Idle{};
    if (const auto* conflict = std::get_if<Keymap::Conflict>(&verdict))
        notice = Notice{action, conflict->message};
    else
        notice.reset();
}

void ShortcutRecorder::remove(KeyAction action, ShortcutStore& store) {
    state = Idle{};
    notice.reset();
    store.remove(action);
}

void ShortcutRecorder::resetCategory(KeyActionCategory category, ShortcutStore& store) {
    const Keymap::Verdict verdict = store.resetCategory(category);
    state = Idle{};
    notice.reset();
    if (const auto* conflict = std::get_if<Keymap::Conflict>(&verdict)) {
        // A notice belongs to one action, so the category's first action in allKeyActions order
        // carries the message for the whole group.
        for (KeyAction a : allKeyActions()) {
            if (KeyActionInfo::category(a) != category) continue;
            notice = Notice{a, conflict->message};
            break;
        }
    }
}

void ShortcutRecorder::resetAll(ShortcutStore& store) {
    state = Idle{};
    notice.reset();
    store.resetAll();
}

} // namespace vantorel
