/*
 * Decides what a key press does on each screen. bundleKey turns a routed key into a BundleKey, and
 * a screen's handler then looks up the action name for its own scope and runs the matching
 * callback. The handlers share VideoTransport for playback actions, apart from compare, which
 * drives its session directly. True means the key is consumed, false leaves it to others. The
 * first match returns, so the order of the tests is part of the behaviour: moving one changes
 * which rule wins for a key.
 */
#include "state/KeyBundles.h"

#include <array>

namespace vantorel {

namespace {

using Named = BundleKey::Named;

// An unset action matches nothing, so callers can pass a lookup result without checking it.
bool isOneOf(const std::optional<std::string>& action, std::initializer_list<std::string_view> names) {
    if (!action) return false;
    for (std::string_view name : names)
        if (*action == name) return true;
    return false;
}

// Return or Escape taken by a drawing in progress.
bool drawingTook(const BundleKey& key, const std::function<bool(bool)>& inProgress) {
    // The callback gets true for Return and false for Escape. If it is unset or returns false, the
    // key goes on to the caller's later rules.
    if (key.named != Named::returnKey && key.named != Named::escape) return false;
    return inProgress && inProgress(key.named == Named::returnKey);
}

} // namespace

std::optional<std::string> BundleKey::action(std::string_view scope) const {
    // Without a lookup function no scope has an action, but rules on fixed keys such as Escape
    // still work.
    if (!lookUp) return std::nullopt;
    return lookUp(scope);
}

bool VideoTransport::handle(const std::optional<std::string>& action) const {
    if (!action) return false;
    // A playing video seeks by the first amount, a paused one steps by the second: backLarge is
    // seekBy(-5) or stepByTime(-0.25). The constant true lets the branches below return the call
    // directly.
    const auto move = [&](double playing, double paused) {
        if (isPlaying()) seekBy(playing);
        else stepByTime(paused);
        return true;
    };
    const std::string& a = *action;
    if (a == "playPause") {
        togglePlayPause();
        return true;
    }
    if (a == "back") return move(-1, -0.025);
    if (a == "forward") return move(1, 0.025);
    if (a == "backLarge") return move(-5, -0.25);
    if (a == "forwardLarge") return move(5, 0.25);
    // Nudges move by the same amount whether playing or paused, so they bypass move.
    if (a == "nudgeBack" || a == "nudgeForward") {
        seekBy(a == "nudgeBack" ? -0.033 : 0.033);
        return true;
    }
    // Without a mute callback the action is reported as unhandled rather than swallowed.
    if (a == "mute" && toggleMute) {
        toggleMute();
        return true;
    }
    return false;
}

bool AnnotationKeys::handle(const BundleKey& key) const {
    // Comes first, so an unfinished drawing gets Return and Escape before any action the keymap
    // binds to them.
    if (drawingTook(key, inProgress)) return true;
    const auto action = key.action("annotation");
    if (transport.handle(action)) return true;
    // bundleKey stores characters in upper case, so R matches with or without Shift.
    if (key.isCharacter(U'R') && key.command && reload) {
        reload();
        return true;
    }
    if (isOneOf(action, {"toolSelect", "toolArrow", "toolPen", "toolCircle", "toolRectangle"})) {
        tool(*action);
        return true;
    }
    // The result of stepKeyframe is passed on, so the key stays unconsumed when it returns false.
    if (isOneOf(action, {"previousKeyframe"})) return stepKeyframe(false);
    if (isOneOf(action, {"nextKeyframe"})) return stepKeyframe(true);
    return false;
}

bool ClipPopupKeys::handle(const BundleKey& key) const {
    const bool noteOpen = isNoteOpen(), pickerOpen = isAddToPlaylistOpen();
    // While text is typed or a panel is open, only Escape can act, so other keys cannot drive the
    // video. Typing with neither panel open leaves even Escape alone.
    if (key.typing || noteOpen || pickerOpen) {
        if (key.named != Named::escape) return false;
        // One press closes one panel, the note before the playlist picker; the popup itself closes
        // only through the Escape rule further down.
        if (noteOpen) closeNote();
        else if (pickerOpen) closeAddToPlaylist();
        else return false;
        return true;
    }
    const auto action = key.action("clipPopup");
    if (transport.handle(action)) return true;
    if (isOneOf(action, {"quickNote"})) {
        openNote();
        return true;
    }
    if (key.named == Named::escape) {
        close();
        return true;
    }
    if (key.named == Named::tab) {
        step(key.shift);
        return true;
    }
    return false;
}

bool VelViewKeys::handle(const BundleKey& key) const {
    // Return goes on to the keymap when no drawing takes it. Escape ends here: it is offered to
    // the drawing, then to leaveDrawing, and is never looked up as an action.
    if (key.named == Named::returnKey && inProgress(true)) return true;
    if (key.named == Named::escape) return inProgress(false) || leaveDrawing();
    const auto action = key.action("velView");
    if (transport.handle(action)) return true;
    if (key.named == Named::deleteKey || key.named == Named::forwardDelete) return deleteSelectedDrawing();
    if (isOneOf(action, {"markIn", "markOut", "createClip", "clearMarks"})) {
        mark(*action);
        return true;
    }
    return false;
}

bool MomentsKeys::handle(const BundleKey& key) const {
    // Hotkeys come before the transport, so one that fires wins over a playback action on the same
    // key.
    if (fireHotkey && fireHotkey(key)) return true;
    if (transport.handle(key.action("moments"))) return true;
    if (key.named == Named::escape) return endActiveTag();
    return false;
}

bool PlaybackKeys::handle(const BundleKey& key) const {
    // Asked for on each press, because the table can be popped out or docked in between; null
    // means there is none to match.
    QWidget* table = poppedOutTable ? poppedOutTable() : nullptr;
    const bool inPoppedTable = table != nullptr && key.involves && key.involves(table);
    if (key.named == Named::tab && inPoppedTable) {
        poppedOutTab(key.shift);
        return true;
    }
    const bool editing = isEditingCell();
    if (key.named == Named::tab && editing) {
        moveEditingCell(key.shift);
        return true;
    }
    // Stands after the first two Tab rules, so Tab can still move between cells while a cell's
    // text has the focus. Other keys are left to the text.
    if (key.typing) return false;
    if (key.named == Named::tab) {
        tabToMoment(key.shift);
        return true;
    }
    const auto action = key.action("playback");
    if (transport.handle(action)) return true;
    if (isOneOf(action, {"nextItem"})) {
        nextMoment();
        return true;
    }
    if (isOneOf(action, {"previousItem"})) {
        previousMoment();
        return true;
    }
    // A character key ends here either way. With Command only C, X and V act, and their results
    // decide whether the key is consumed.
    if (key.character) {
        if (!key.command) return false;
        if (key.isCharacter(U'C')) return copySelection();
        if (key.isCharacter(U'X')) return cutSelection();
        if (key.isCharacter(U'V')) return paste();
        return false;
    }
    // The key labelled Delete too: on a Linux keyboard it is the one that deletes a row.
    if (key.named == Named::deleteKey || key.named == Named::forwardDelete) return deleteSelection();
    // Return has three targets, in this order: the popped-out table's first cell, the selected
    // moment when no cell is being edited, and otherwise the open cell, which it commits.
    if (key.named == Named::returnKey) {
        if (inPoppedTable) {
            poppedOutEditFirstCell();
            return true;
        }
        if (!editing) return editSelectedMoment();
        commitOpenCell();
        return true;
    }
    return false;
}

bool PlaybookKeys::handle(const BundleKey& key) const {
    // An open dialog keeps all keys, including Escape, from the rules below.
    if (isDialogOpen()) return false;
    const bool annotating = isAnnotating();
    if (annotating && drawingTook(key, inProgress)) return true;
    // If nothing was deleted, the key goes on to the lookup, unlike Escape below, whose result is
    // final.
    if (annotating && (key.named == Named::deleteKey || key.named == Named::forwardDelete) && deleteSelectedDrawing())
        return true;
    // Always returns in annotate mode, so the Escape that exits presenting is reached only outside
    // it.
    if (annotating && key.named == Named::escape) return exitAnnotate();
    const auto action = key.action("playbook");
    if (transport.handle(action)) return true;
    if (key.named == Named::escape) {
        if (!isPresenting()) return false;
        exitPresenting();
        return true;
    }
    if (key.command && key.isCharacter(U'C')) return copyClip();
    if (key.command && key.isCharacter(U'V')) return pasteClip();
    if (key.named == Named::tab) {
        step(key.shift);
        return true;
    }
    // The argument means backwards, matching Shift for Tab above.
    if (isOneOf(action, {"previousItem"})) {
        step(true);
        return true;
    }
    if (isOneOf(action, {"nextItem"})) {
        step(false);
        return true;
    }
    return false;
}

bool PlaylistKeys::handle(const BundleKey& key) const {
    if (key.command) return false; // menu shortcuts keep working
    // Checked before the drawing, so while presenting even Return and Escape are left unconsumed.
    if (isPresenting()) return false;
    if (drawingTook(key, inProgress)) return true;
    const auto action = key.action("playlist");
    if (transport.handle(action)) return true;
    if (key.named == Named::tab) {
        step(key.shift);
        return true;
    }
    // browse takes true for forward, the opposite sense to step, where true (Shift with Tab) goes
    // backwards.
    if (isOneOf(action, {"previousItem"})) {
        browse(false);
        return true;
    }
    if (isOneOf(action, {"nextItem"})) {
        browse(true);
        return true;
    }
    return false;
}

bool handleCompareKey(const BundleKey& key, CompareKeysTarget& session, const std::function<bool()>& isPresented,
                      const std::function<void()>& stopPresenting, const std::function<void()>& close) {
    if (key.typing) return false;
    const auto action = key.action("compare");
    if (action) {
        const std::string& a = *action;
        // direction carries the sign and the amounts stay positive: backLarge gives skip(-5) while
        // playing and nudge(-0.25) while paused.
        const auto move = [&](double direction, double playing, double paused) {
            if (session.isPlaying()) session.skip(direction * playing);
            else session.nudge(direction * paused);
            return true;
        };
        if (a == "playPause") {
            session.togglePlayPause();
            return true;
        }
        if (a == "back" || a == "forward") return move(a == "back" ? -1 : 1, 1, 0.025);
        if (a == "backLarge" || a == "forwardLarge") return move(a == "backLarge" ? -1 : 1, 5, 0.25);
        if (a == "nudgeBack" || a == "nudgeForward") {
            session.skip(a == "nudgeBack" ? -0.033 : 0.033);
            return true;
        }
        if (a == "mute") {
            session.toggleMuteAndApply();
            return true;
        }
        if (a == "compareLink") {
            session.toggleLink();
            return true;
        }
        if (a == "compareSideOne" || a == "compareSideTwo") {
            session.setActiveSide(a == "compareSideOne" ? 0 : 1);
            return true;
        }
        if (a == "compareSwap") {
            session.swapSides();
            return true;
        }
    }
    // Also reached when an action was found but none of the names above matched, so Escape keeps
    // its role even if the keymap binds it to another action.
    if (key.named == Named::escape) {
        // Escape while presented only stops presenting; it closes the compare view when nothing is
        // presented.
        if (isPresented()) stopPresenting();
        else close();
        return true;
    }
    return false;
}

} // namespace vantorel

#include <QString>

#include "keys/RoutedKey.h"

namespace vantorel {

BundleKey bundleKey(const RoutedKey& routed) {
    BundleKey key;
    if (const auto* named = std::get_if<NamedKey>(&routed.chord.key)) {
        switch (*named) {
        case NamedKey::returnKey: key.named = BundleKey::Named::returnKey; break;
        case NamedKey::tab: key.named = BundleKey::Named::tab; break;
        case NamedKey::escape: key.named = BundleKey::Named::escape; break;
        case NamedKey::delete_: key.named = BundleKey::Named::deleteKey; break;
        case NamedKey::forwardDelete: key.named = BundleKey::Named::forwardDelete; break;
        default: key.named = BundleKey::Named::other; break;
        }
    } else if (const auto* character = std::get_if<KeyChord::Character>(&routed.chord.key)) {
        // Upper-casing can lengthen the text: ß becomes SS, two code points, so character stays
        // unset and no letter rule matches. Counting code points rather than QChars keeps a
        // character stored as a surrogate pair at one.
        const QString upper = QString::fromStdString(character->text).toUpper();
        const auto codePoints = upper.toUcs4();
        if (codePoints.size() == 1) key.character = codePoints.front();
    }
    key.shift = routed.chord.modifiers.contains(KeyModifiers::shift);
    key.command = routed.chord.modifiers.contains(KeyModifiers::command);
    key.typing = routed.isTyping;
    // The chord and keymap are captured by copy, so the lookup does not depend on routed staying
    // alive. The scope is given at each call, which lets the same BundleKey be asked about several
    // screens.
    key.lookUp = [chord = routed.chord, keymap = routed.keymap](std::string_view scope) -> std::optional<std::string> {
        // An unknown scope name reads as no action, the same as a chord without a binding.
        const auto parsed = keyScopeFromString(std::string(scope));
        if (!parsed) return std::nullopt;
        const auto action = keymap.action(chord, *parsed);
        return action ? std::optional(toString(*action)) : std::nullopt;
    };
    key.involves = [routed](const QWidget* window) { return routed.involves(window); };
    return key;
}

} // namespace vantorel
