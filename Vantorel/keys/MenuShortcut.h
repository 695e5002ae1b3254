#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "keys/KeyChord.h"

namespace vantorel {

// The menu bar's fixed key equivalents; the keymap never gives these chords to an action.
enum class MenuShortcut {
    settings, newAnalysis, openAnalysis, newLiveCapture, newPlaybook, openPlaybook, showInFinder,
    undo, redo, copyClips, cutClips, pasteClips, projectConfiguration, editNote, addToPlaylist,
    compareSideBySide, clearLayers, duplicateRow, deleteMoment, refresh, toggleNavigationBar,
    screenVelView, screenCapture, screenPlayback, screenNotes, screenPlaylist, screenAnnotation,
    screenBlueprints, screenRoster, presentToExternalDisplay, help
};
inline constexpr int kMenuShortcutCount = 31;
const std::array<MenuShortcut, kMenuShortcutCount>& allMenuShortcuts();

// The trim commands of the Moment menu and the export interface.
enum class TrimShortcut { trimIn, trimOut, trimToPlayhead, extendStart, extendEnd };
inline constexpr std::array<TrimShortcut, 5> kAllTrimShortcuts = {
    TrimShortcut::trimIn, TrimShortcut::trimOut, TrimShortcut::trimToPlayhead, TrimShortcut::extendStart,
    TrimShortcut::extendEnd};

struct MenuShortcuts {
    static KeyChord chord(MenuShortcut shortcut);
    static std::string title(MenuShortcut shortcut); // in the chosen language
    static const char* titleKey(MenuShortcut shortcut); // the English text
    // "<text> (<chord>)".
    static std::string labelled(MenuShortcut shortcut, const std::string& text);
    static KeyChord chord(TrimShortcut shortcut);
    static std::string title(TrimShortcut shortcut);
    static const char* titleKey(TrimShortcut shortcut);
    // Every menu chord with its title, the 31 menu keys then the five trim keys; built anew each
    // time so the titles follow the language.
    static std::vector<std::pair<KeyChord, std::string>> allChords();
};

} // namespace vantorel
