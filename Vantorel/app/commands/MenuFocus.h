#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <QPointer>
#include <QWidget>

#include "engines/annotation/AnnotationUndoPublisher.h"
#include "keys/MenuShortcut.h"
#include "state/MomentMenuContext.h"
#include "state/PlaylistClipboard.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

class SettingsPresentation;

// What a window offers the menu bar while it is the key window. Each screen fills the parts it
// owns; an absent part disables the items that need it.
struct WindowUndoActions {
    bool canUndo = false;
    bool canRedo = false;
    std::optional<std::string> undoTitle; // the next undo's action name
    std::optional<std::string> redoTitle;
    std::function<void()> undo;
    std::function<void()> redo;
};

// How moments are aligned to the playhead.
using AlignMode = MomentAlignment::Mode;

struct TrimFocus {
    bool canTrim = false;
    std::function<void(TrimShortcut)> run;
};

struct TrackSelectionFocus {
    int count = 0;
    std::function<void()> mergeSelected, deleteSelected;
};

// The window's navigation as the menus see it.
struct MenuNavigation {
    bool hasProject = false;                 // an analysis is open in the window
    std::optional<std::string> projectName;
    std::optional<std::string> databasePath; // of the open analysis
    std::string currentScreen;               // the screen's name ("playback", "notes" …)
    std::function<void(const std::string& screen)> navigate;
    std::function<void()> refresh;
    bool hasCurrentPlaylist = false;
    bool hasPlayer = false;                  // a video is loaded at angle 0
    std::function<void()> present;           // toggles the window's audience presentation
};

struct FocusedValues {
    std::optional<MenuNavigation> navigation;
    std::optional<MomentMenuContext> moments;
    std::optional<PlaylistMenuContext> playlist;
    std::optional<AnnotationUndoActions> annotationUndo;
    std::optional<TrimFocus> trim;
    std::optional<TrackSelectionFocus> tracks;
    std::optional<WindowUndoActions> windowUndo;
    std::function<void()> projectConfiguration; // set by project windows
    std::function<void()> rosterImport;         // set while the roster screen is shown
    QPointer<SettingsPresentation> settings;
};

// The windows' published values; the menu bar reads those of the key window, else of the
// nearest parent window that publishes any (a floating panel reads its project window's).
class MenuFocus {
public:
    using Provider = std::function<FocusedValues()>;
    static void publish(QWidget* window, Provider provider);
    static void withdraw(QWidget* window);
    static FocusedValues forWindow(const QWidget* window);
    static FocusedValues focused(); // of the application's active window
    // Undo and Redo of a window's own stack, which refuses both while a cover is up.
    static WindowUndoActions undoActions(WindowUndoStack& stack);
};

} // namespace vantorel
