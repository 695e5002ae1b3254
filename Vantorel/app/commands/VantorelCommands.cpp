/*
 * Turns a snapshot of a window's focused values into the six menus of the bar, as plain entries
 * that hold a title, an enabled flag, a chord and an action. Titles and enabled flags are settled
 * while the entries are built, but actions run later, so they carry copies of the parts of the
 * snapshot they use and test them again before calling. Actions that work on a project look its
 * context up when triggered, through the window active at that time.
 */
#include "app/commands/VantorelCommands.h"

#include "services/AppLanguage.h"

#include <filesystem>

#include <QApplication>
#include <QUrl>

#include "app/AppDelegate.h"
#include "app/settings/SettingsPresentation.h"
#include "app/settings/SettingsWindow.h"
#include "diagnostics/AppUpdateChecker.h"
#include "diagnostics/DiagnosticReporter.h"
#include "diagnostics/WebEndpoints.h"
#include "diagnostics/WhatsNewController.h"
#include "keys/KeyText.h"
#include "window/ProjectContext.h"
#include "window/ProjectOpenRouter.h"
#include "screens/blueprints/LayerHierarchyMenu.h"
#include "screens/import/AnalysisPackageFlow.h"
#include "services/AppContainer.h"
#include "services/SettingsManager.h"
#include "services/Tips.h"
#include "ui/OpenExternally.h"

namespace vantorel {

namespace {

QString commandText(const char* key) { return QString::fromStdString(KeyText::string(key)); }
// The arguments are strings whatever the placeholder, so a count goes through std::to_string
// first, even for %lld.
QString trf(const char* key, const std::vector<std::string>& args) {
    return QString::fromStdString(KeyText::format(key, args));
}

// An empty action is allowed: the menu then connects nothing to the item. The disabled placeholder
// lines are made this way.
MenuEntry item(QString title, bool enabled, std::function<void()> action, std::optional<KeyChord> chord = std::nullopt) {
    MenuEntry e;
    e.title = std::move(title);
    e.enabled = enabled;
    e.action = std::move(action);
    e.chord = std::move(chord);
    return e;
}

// The flag belongs to the submenu itself; the children keep their own flags, so a disabled submenu
// may hold enabled items that cannot be reached.
MenuEntry submenu(QString title, bool enabled, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::submenu;
    e.title = std::move(title);
    e.enabled = enabled;
    e.children = std::move(children);
    return e;
}

KeyChord menuKey(MenuShortcut s) { return MenuShortcuts::chord(s); }

bool hasProject(const FocusedValues& f) { return f.navigation && f.navigation->hasProject; }

// The project context of the key window, looked up when an action runs.
ProjectContext* resolvedContext() { return VantorelCommands::keyWindowContext(); }


// Pairs a shortcut, which also supplies the item's title, with the screen name handed to navigate.
// The two need not look alike: screenCapture goes to "moments".
struct ScreenItem {
    MenuShortcut shortcut;
    const char* screen;
};
// The View menu lists the screens in this order.
constexpr ScreenItem kScreens[] = {
    {MenuShortcut::screenVelView, "velView"},       {MenuShortcut::screenCapture, "moments"},
    {MenuShortcut::screenPlayback, "playback"},     {MenuShortcut::screenNotes, "notes"},
    {MenuShortcut::screenPlaylist, "playlist"},     {MenuShortcut::screenAnnotation, "annotation"},
    {MenuShortcut::screenBlueprints, "blueprints"}, {MenuShortcut::screenRoster, "rosterManagement"},
};

// Adds the slash only when the base lacks one, so a path must come without a leading slash: "help"
// ends up as base/help in both cases.
QUrl siteUrl(const QString& path) {
    QString base = QString::fromStdString(WebEndpoints::siteBase());
    if (!base.endsWith('/')) base += '/';
    return QUrl(base + path);
}

} // namespace

VantorelCommands::VantorelCommands(AppMenuActions actions) : actions_(std::move(actions)) {}

// Finds the project that the active window belongs to. The window itself may be the project's
// window, one of its panels, or something opened from either, such as a dialog. Gives null when no
// window is active or no registered context claims the window or one of those above it, so callers
// must expect null.
ProjectContext* VantorelCommands::keyWindowContext() {
    QWidget* key = QApplication::activeWindow();
    if (!key) return nullptr;
    for (const auto& [id, context] : ProjectContext::registry()) {
        // Each step goes from a window to the window holding its parent, so a dialog opened from a
        // panel is traced to the panel and on to the project window. The walk starts again from
        // the active window for each context.
        for (QWidget* w = key; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            if (context->window == w || context->panelWindows.contains(w)) return context;
    }
    return nullptr;
}

// Tests the same two sources that openSettings tries, so an item enabled by this has a target at
// the time the menu is built.
bool VantorelCommands::canOpenSettings(const FocusedValues& focused) {
    return focused.settings || SettingsPresentation::application();
}

// The window's own settings come before the application's. The snapshot holds them by a guarded
// pointer, so if they are destroyed between building the menu and the click, the application's are
// used instead. Returns false when there are neither.
bool VantorelCommands::openSettings(const FocusedValues& focused, SettingsTab tab) {
    SettingsPresentation* target = focused.settings ? focused.settings.data() : SettingsPresentation::application();
    if (!target) return false;
    target->present(tab);
    return true;
}

// Names the step that Undo will take, so the order here has to match the action in undoRedoItems:
// annotation first while it can undo, then the window's stack. If the two differed, the title
// would name one step and the item would undo another. Annotation steps have no name and show the
// plain title.
QString VantorelCommands::undoTitle(const FocusedValues& f) {
    if (f.annotationUndo && f.annotationUndo->canUndo) return commandText("Undo");
    if (f.windowUndo && f.windowUndo->undoTitle) return trf("Undo %@", {*f.windowUndo->undoTitle});
    return commandText("Undo");
}

// Tests canRedo independently of canUndo, so Undo may belong to the annotation while Redo names a
// step of the window's stack.
QString VantorelCommands::redoTitle(const FocusedValues& f) {
    if (f.annotationUndo && f.annotationUndo->canRedo) return commandText("Redo");
    if (f.windowUndo && f.windowUndo->redoTitle) return trf("Redo %@", {*f.windowUndo->redoTitle});
    return commandText("Redo");
}

// Maps a screen name to the path of its help page. With no screen it gives the getting-started
// article, and a screen without an article gives the help front page: "codeWindow" leads to
// "help/desktop/tag-a-game-with-hotkeys", while "notes" leads to "help". The pages in the table
// leave out the "help/" prefix, which is added on return.
QString VantorelCommands::helpPath(const std::optional<std::string>& screen) {
    static const std::vector<std::pair<std::vector<std::string>, QString>> articles = {
        {{"home", "createAnalysisWizard"}, "getting-started/create-your-first-project"},
        {{"velView"}, "desktop/present-in-the-film-room"},
        {{"tagging", "codeWindow", "blueprints", "templates", "liveCapture"}, "desktop/tag-a-game-with-hotkeys"},
        {{"playlist"}, "desktop/build-and-export-a-playlist"},
        {{"annotation"}, "desktop/annotate-and-telestrate"},
    };
    if (!screen) return "help/getting-started/create-your-first-project";
    for (const auto& [screens, page] : articles)
        if (std::find(screens.begin(), screens.end(), *screen) != screens.end()) return "help/" + page;
    return "help";
}

// Builds the whole model anew on every call. MenuBar::refresh matches these menus to the existing
// ones by position, so their number and order must not depend on the focused values; a menu with
// nothing to offer should stay in place with disabled items.
std::vector<MenuModel> VantorelCommands::menus(const FocusedValues& f) const {
    std::vector<MenuEntry> edit = undoRedoItems(f);
    edit.push_back(MenuEntry::separator());
    // The standard editing commands act on the focused text input.
    const auto standard = [](const char* title, const char* slot, KeyChord chord) {
        // The item is enabled when the focused widget has a method of that name without arguments,
        // for example cut(), found through its meta-object. This way text inputs of different
        // classes work without being listed here.
        QWidget* focus = QApplication::focusWidget();
        const bool can = focus && focus->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(
                                      (std::string(slot) + "()").c_str())) >= 0;
        // The focus is read again on the click, so the command goes to the widget focused then.
        // The lambda keeps slot as a bare pointer, which is why it must be a string literal.
        return item(commandText(title), can, [slot] {
            if (QWidget* w = QApplication::focusWidget()) QMetaObject::invokeMethod(w, slot);
        }, chord);
    };
    edit.push_back(standard("Cut", "cut", KeyChord::character("X", KeyModifiers::command)));
    edit.push_back(standard("Copy", "copy", KeyChord::character("C", KeyModifiers::command)));
    edit.push_back(standard("Paste", "paste", KeyChord::character("V", KeyModifiers::command)));
    edit.push_back(standard("Select All", "selectAll", KeyChord::character("A", KeyModifiers::command)));
    // These bring their own leading separator, so none is added here.
    for (auto& e : pasteboardItems(f)) edit.push_back(std::move(e));
    return {
        {commandText("Vantorel"), appMenuItems(f)},   {commandText("File"), fileMenuItems(f)}, {commandText("Edit"), std::move(edit)},
        {commandText("Moment"), momentMenuItems(f)}, {commandText("View"), viewMenuItems(f)}, {commandText("Help"), helpMenuItems(f)},
    };
}

std::vector<MenuEntry> VantorelCommands::appMenuItems(const FocusedValues& f) const {
    // The action gets its own copy of the function and so does not depend on this object once the
    // menu is built.
    const auto whatsNew = actions_.whatsNew;
    return {
        item(commandText("Check for Updates…"), true, [] {
            AppUpdateChecker::shared().prompts().timing.holding = false;
            AppUpdateChecker::shared().checkNow();
        }),
        item(commandText("What's New in Vantorel"), true, [whatsNew] {
            // The application's own function comes first. Without one, the built-in window is
            // shown, but only if the update checker can tell the running version.
            if (whatsNew) whatsNew();
            else if (AppUpdateChecker::shortVersion()) WhatsNewController::shared().showOnDemand();
        }),
        MenuEntry::separator(),
        item(commandText("Settings..."), true, [f] { openSettings(f, SettingsTab::general); }, menuKey(MenuShortcut::settings)),
        MenuEntry::separator(),
        item(commandText("Quit Vantorel"), true, [] { AppDelegate::requestQuit(); },
             KeyChord::character("Q", KeyModifiers::command)),
    };
}

std::vector<MenuEntry> VantorelCommands::fileMenuItems(const FocusedValues& f) const {
    const AppMenuActions& a = actions_;
    std::vector<MenuEntry> recent;
    // Asked for on each build, and the bar rebuilds a menu as it opens, so the list is as fresh as
    // the function's answer. A missing function counts as an empty list.
    const auto projects = a.recentProjects ? a.recentProjects() : std::vector<std::pair<std::string, std::string>>{};
    for (const auto& [id, title] : projects)
        recent.push_back(item(QString::fromStdString(title), true, [open = a.openRecent, id] {
            // The key window opens it as its own open choice does; with no project window key the
            // application brings forward the window showing it, or makes one.
            if (ProjectContext* context = resolvedContext())
                ProjectOpenRouter::open(id, *context);
            else if (open)
                open(id);
        }));
    // Keeps the submenu from opening empty: one disabled line of text stands in for the projects.
    if (recent.empty()) {
        MenuEntry none = item(commandText("No Recent Projects"), false, {});
        none.kind = MenuEntry::Kind::text;
        recent.push_back(none);
    }
    // Copied out of the snapshot because f is a reference that may be gone by the time an action
    // runs.
    const auto navigation = f.navigation;
    return {
        item(commandText("Create New Analysis"), true, [navigation, create = a.createNewAnalysis] {
            // A window that can navigate shows the wizard in place; the application's own flow is
            // the fallback when the snapshot has no navigation.
            if (navigation && navigation->navigate) navigation->navigate("createAnalysisWizard");
            else if (create) create();
        }, menuKey(MenuShortcut::newAnalysis)),
        MenuEntry::separator(),
        item(commandText("Open Analysis..."), true, [open = a.openAnalysisPicker] { if (open) open(resolvedContext()); },
             menuKey(MenuShortcut::openAnalysis)),
        submenu(commandText("Open Recent"), true, std::move(recent)),
        MenuEntry::separator(),
        item(commandText("New Live Capture"), true, [go = a.newLiveCapture] { if (go) go(); }, menuKey(MenuShortcut::newLiveCapture)),
        MenuEntry::separator(),
        item(commandText("Create New Playbook"), true, [go = a.createNewPlaybook] { if (go) go(); }, menuKey(MenuShortcut::newPlaybook)),
        item(commandText("Open Playbook..."), true, [go = a.openPlaybook] { if (go) go(); }, menuKey(MenuShortcut::openPlaybook)),
        MenuEntry::separator(),
        submenu(commandText("Import"), true, importMenuItems(f)),
        submenu(commandText("Export"), true, exportMenuItems(f)),
        MenuEntry::separator(),
        item(commandText("Show Project in Folder"), hasProject(f), [show = a.showProjectInFinder] { if (show) show(resolvedContext()); },
             menuKey(MenuShortcut::showInFinder)),
        MenuEntry::separator(),
        item(commandText("Close Window"), true, [] { if (QWidget* w = QApplication::activeWindow()) w->close(); },
             KeyChord::character("W", KeyModifiers::command)),
    };
}

std::vector<MenuEntry> VantorelCommands::importMenuItems(const FocusedValues& f) const {
    const AppMenuActions& a = actions_;
    // Comes from the snapshot, while the actions look the context up on the click. The active
    // window may have changed in between, so the functions called below can be handed a null
    // context.
    const bool project = hasProject(f);
    return {
        item(commandText("Import Sportscode XML..."), project, [go = a.importFromSportscode] { if (go) go(resolvedContext()); }),
        item(commandText("Import CSV..."), project, [go = a.importGenericAnalysis] {
            // The list holds the content types to accept and "CSV" is the format name. Plain text
            // is accepted too, which JSON below does not do.
            if (go) go({"public.comma-separated-values-text", "public.plain-text"}, "CSV", resolvedContext());
        }),
        item(commandText("Import JSON..."), project, [go = a.importGenericAnalysis] {
            if (go) go({"public.json"}, "JSON", resolvedContext());
        }),
        item(commandText("Import Synergy..."), project, [go = a.importSynergyFolder] { if (go) go(resolvedContext()); }),
        // Analysis packages
        item(commandText("Import Analysis Package..."), true, [open = a.openRecent] {
            // Needs no open project, so it gets the active window, which may be null, and the
            // function that opens a recent project by its id.
            AnalysisPackageFlow::importPackage(QApplication::activeWindow(), open);
        }),
        MenuEntry::separator(),
        item(commandText("Import Standalone Playlist..."), true, [go = a.importStandalonePlaylist] { if (go) go(); }),
        item(commandText("Import Reference Playlist..."), true, [go = a.importReferencePlaylist] { if (go) go(); }),
        item(commandText("Import Playlist into Analysis..."), project,
             [go = a.importPlaylistFile] { if (go) go(resolvedContext()); }),
        MenuEntry::separator(),
        item(commandText("Import Roster CSV..."), static_cast<bool>(f.rosterImport), [start = f.rosterImport] { if (start) start(); }),
    };
}

std::vector<MenuEntry> VantorelCommands::exportMenuItems(const FocusedValues& f) const {
    const AppMenuActions& a = actions_;
    const bool project = hasProject(f);
    return {
        item(commandText("Export Sportscode XML..."), project, [go = a.exportToSportscode] { if (go) go(resolvedContext()); }),
        item(commandText("Export CSV..."), project, [go = a.exportGameData] { if (go) go(GameDataFormat::csv, resolvedContext()); }),
        item(commandText("Export JSON..."), project, [go = a.exportGameData] { if (go) go(GameDataFormat::json, resolvedContext()); }),
        item(commandText("Export Analysis Package..."), project, [] {
            // The context's window is held by a guarded pointer; if it is gone, the active window
            // takes its place.
            if (ProjectContext* context = resolvedContext())
                AnalysisPackageFlow::exportAnalysis(*context, context->window ? context->window.data() : QApplication::activeWindow());
        }),
        MenuEntry::separator(),
        item(commandText("Export Playlist..."), f.navigation && f.navigation->hasCurrentPlaylist,
             [go = a.exportCurrentPlaylist] {
                 // Takes the playlist manager from the context found on the click, not from the
                 // snapshot that enabled the item. Nothing happens unless both the function and a
                 // context are there.
                 if (ProjectContext* context = resolvedContext(); go && context) go(context->services().playlistManager());
             }),
    };
}

std::vector<MenuEntry> VantorelCommands::undoRedoItems(const FocusedValues& f) const {
    // Either source is enough to enable the item; which of them acts is decided in the action
    // below.
    const bool canUndo = (f.annotationUndo && f.annotationUndo->canUndo) || (f.windowUndo && f.windowUndo->canUndo);
    const bool canRedo = (f.annotationUndo && f.annotationUndo->canRedo) || (f.windowUndo && f.windowUndo->canRedo);
    return {
        item(undoTitle(f), canUndo, [f] {
            // An annotation that can undo claims the command even if its function is empty, and
            // the window's stack is then left alone. With steps in both, the annotation's are
            // undone first, and the window's stack gets its turn once a rebuilt menu reports that
            // the annotation has none left.
            if (f.annotationUndo && f.annotationUndo->canUndo) { if (f.annotationUndo->undo) f.annotationUndo->undo(); }
            else if (f.windowUndo && f.windowUndo->undo) f.windowUndo->undo();
        }, menuKey(MenuShortcut::undo)),
        item(redoTitle(f), canRedo, [f] {
            if (f.annotationUndo && f.annotationUndo->canRedo) { if (f.annotationUndo->redo) f.annotationUndo->redo(); }
            else if (f.windowUndo && f.windowUndo->redo) f.windowUndo->redo();
        }, menuKey(MenuShortcut::redo)),
    };
}

std::vector<MenuEntry> VantorelCommands::pasteboardItems(const FocusedValues& f) const {
    // A reference here, but the lambdas capture it by value and so hold a copy of the whole
    // optional that outlives f.
    const auto& p = f.playlist;
    // Copy and Cut need selected clips. Paste depends on the clipboard alone, so it can be enabled
    // with nothing selected.
    const bool selection = p && p->hasSelection;
    return {
        MenuEntry::separator(),
        item(commandText("Copy Clips"), selection, [p] { if (p && p->copy) p->copy(); }, menuKey(MenuShortcut::copyClips)),
        item(commandText("Cut Clips"), selection, [p] { if (p && p->cut) p->cut(); }, menuKey(MenuShortcut::cutClips)),
        item(commandText("Paste Clips"), p && p->hasClipboardContent, [p] { if (p && p->paste) p->paste(); },
             menuKey(MenuShortcut::pasteClips)),
        MenuEntry::separator(),
        item(commandText("Edit Project Configuration..."), f.projectConfiguration && hasProject(f),
             [show = f.projectConfiguration] { if (show) show(); }, menuKey(MenuShortcut::projectConfiguration)),
    };
}

std::vector<MenuEntry> VantorelCommands::momentMenuItems(const FocusedValues& f) const {
    const auto& m = f.moments;
    const auto& trim = f.trim;
    const auto& rows = f.tracks;
    // Counts moments, while rowCount below counts selected tracks. The two are separate
    // selections, and each item tests the one it acts on.
    const int selected = m ? static_cast<int>(m->selection.size()) : 0;
    const int rowCount = rows ? rows->count : 0;
    const bool canTrim = trim && trim->canTrim;
    // The outer lambda captures by reference because it is used only while the menu is built; the
    // action inside copies what it needs.
    const auto trimItem = [&](TrimShortcut s) {
        return item(QString::fromStdString(MenuShortcuts::title(s)), canTrim,
                    [trim, s] { if (trim && trim->run) trim->run(s); }, MenuShortcuts::chord(s));
    };
    const bool canAlign = m && m->align;
    // A separate align choice replaces the selection whenever it is present, even when it is
    // empty. With three moments selected and a choice of one, chosen is 1; with an empty choice it
    // is 0 and the first two align items are disabled; with no choice it is 3.
    const int chosen = m ? (m->alignChoice ? static_cast<int>(m->alignChoice->size()) : selected) : 0;
    const auto alignItem = [&](const char* title, AlignMode mode, bool enabled) {
        return item(commandText(title), enabled, [m, mode] { if (m && m->align && *m->align) (*m->align)(mode); });
    };
    // "All Moments" can stay enabled here because the submenu around it is disabled when the
    // window offers no alignment.
    std::vector<MenuEntry> align = {alignItem("Selected Moments", AlignMode::selected, chosen > 0),
                                    alignItem("From This Moment On", AlignMode::fromThisMomentOn, chosen > 0),
                                    MenuEntry::separator(), alignItem("All Moments", AlignMode::all, true)};
    std::vector<MenuEntry> layers;
    // Layers are edited for a single moment. With none or several selected, the disabled submenu
    // holds just this line; with exactly one it starts empty and is filled as it opens.
    if (selected != 1) {
        MenuEntry none = item(commandText("No layers in this game"), false, {});
        layers.push_back(none);
    }
    MenuEntry editLayers = submenu(commandText("Edit Layers"), selected == 1, std::move(layers));
    // Taking the first element is valid only because the selection has exactly one. The id is
    // copied now, but the layers are read each time the submenu opens, so they are current then.
    if (selected == 1)
        editLayers.fillOnShow = [id = *m->selection.begin()](QMenu& menu) { LayerHierarchyMenu::fillForMoment(menu, id); };
    // Counts appear in a title only from a threshold on. Three selected moments give "Clear All
    // Layers (3 Moments)" and one gives the plain title. Merging needs two rows but shows its
    // count from three, so with two rows the menu reads "New Merged Row" and "Delete 2 Rows".
    return {
        trimItem(TrimShortcut::trimIn), trimItem(TrimShortcut::trimOut), trimItem(TrimShortcut::trimToPlayhead),
        MenuEntry::separator(),
        trimItem(TrimShortcut::extendStart), trimItem(TrimShortcut::extendEnd),
        submenu(commandText("Align to Playhead"), canAlign, std::move(align)),
        MenuEntry::separator(),
        item(commandText("Edit Note"), selected == 1, [m] { if (m && m->editNote) m->editNote(); }, menuKey(MenuShortcut::editNote)),
        item(commandText("Add to Playlist..."), selected >= 1, [m] { if (m && m->addToPlaylist) m->addToPlaylist(); },
             menuKey(MenuShortcut::addToPlaylist)),
        item(commandText("Compare Side by Side"), m && m->compare, [m] { if (m && m->compare && *m->compare) (*m->compare)(); },
             menuKey(MenuShortcut::compareSideBySide)),
        MenuEntry::separator(),
        editLayers,
        item(selected >= 2 ? trf("Clear All Layers (%lld Moments)", {std::to_string(selected)}) : commandText("Clear All Layers"),
             selected >= 1, [m] { if (m && m->clearLayers) m->clearLayers(); }, menuKey(MenuShortcut::clearLayers)),
        MenuEntry::separator(),
        item(rowCount >= 3 ? trf("New Merged Row (%lld)", {std::to_string(rowCount)}) : commandText("New Merged Row"),
             rowCount >= 2, [rows] { if (rows && rows->mergeSelected) rows->mergeSelected(); }),
        item(commandText("Duplicate Row"), selected >= 1, [m] { if (m && m->duplicate) m->duplicate(); },
             menuKey(MenuShortcut::duplicateRow)),
        MenuEntry::separator(),
        item(commandText("Delete Moment"), selected >= 1, [m] { if (m && m->remove) m->remove(); }, menuKey(MenuShortcut::deleteMoment)),
        item(rowCount >= 2 ? trf("Delete %lld Rows", {std::to_string(rowCount)}) : commandText("Delete Row"), rowCount >= 1,
             [rows] { if (rows && rows->deleteSelected) rows->deleteSelected(); }),
    };
}

std::vector<MenuEntry> VantorelCommands::viewMenuItems(const FocusedValues& f) const {
    const auto navigation = f.navigation;
    std::vector<MenuEntry> items = {
        item(commandText("Refresh"), true, [navigation] { if (navigation && navigation->refresh) navigation->refresh(); },
             menuKey(MenuShortcut::refresh)),
        MenuEntry::separator(),
        item(SettingsManager::shared().navigationBarHidden() ? commandText("Show Navigation Bar") : commandText("Hide Navigation Bar"), true,
             [] {
                 // Reads the setting again on the click and flips what it finds, rather than
                 // trusting the state the title was built from.
                 auto& settings = SettingsManager::shared();
                 settings.setNavigationBarHidden(!settings.navigationBarHidden());
             }, menuKey(MenuShortcut::toggleNavigationBar)),
        MenuEntry::separator(),
    };
    for (const auto& screen : kScreens) {
        items.push_back(item(QString::fromStdString(MenuShortcuts::title(screen.shortcut)), true,
                             [navigation, name = std::string(screen.screen)] {
                                 // Comes before the navigation test, so choosing a screen
                                 // invalidates the tip even when the choice ends in a beep.
                                 Tips::invalidate(Tip::screenShortcuts);
                                 // The screen items stay enabled in windows without navigation;
                                 // there the beep tells the user that the key was received but has
                                 // nowhere to go.
                                 if (!navigation || !navigation->navigate) {
                                     QApplication::beep();
                                     return;
                                 }
                                 // The switch happens after the menu has closed.
                                 QMetaObject::invokeMethod(qApp, [go = navigation->navigate, name] { go(name); },
                                                           Qt::QueuedConnection);
                             }, menuKey(screen.shortcut)));
    }
    // The sorter has no pill in the navigation bar: this is its way in.
    items.push_back(item(AppLanguage::string("Sorter"), true, [navigation] {
        // Behaves like the screen items above, but has no shortcut and leaves the tip alone.
        if (!navigation || !navigation->navigate) {
            QApplication::beep();
            return;
        }
        // Queued for the same reason as above: the screen must not change while the menu is still
        // closing. The function is copied into the call, so it does not depend on the menu item
        // surviving until then.
        QMetaObject::invokeMethod(qApp, [go = navigation->navigate] { go("sorter"); }, Qt::QueuedConnection);
    }));
    // The navigation bar's Live Capture opens the studio, which makes a new analysis: this records
    // into the window's own analysis, a new game of it per take.
    items.push_back(item(AppLanguage::string("Live Capture in This Analysis"), navigation && navigation->hasProject,
                         [navigation] {
                             // No beep here, since the item is disabled unless the window has an
                             // open project; this covers a project window whose navigate function
                             // is empty.
                             if (!navigation || !navigation->navigate) return;
                             QMetaObject::invokeMethod(qApp, [go = navigation->navigate] { go("liveCapture"); },
                                                       Qt::QueuedConnection);
                         }));
    items.push_back(MenuEntry::separator());
    // Depends on a loaded video, not on an open project.
    items.push_back(item(commandText("Present to External Display"), navigation && navigation->hasPlayer,
                         [navigation] { if (navigation && navigation->present) navigation->present(); },
                         menuKey(MenuShortcut::presentToExternalDisplay)));
    return items;
}

std::vector<MenuEntry> VantorelCommands::helpMenuItems(const FocusedValues& f) const {
    const auto navigation = f.navigation;
    const auto save = actions_.saveDiagnosticReport;
    return {
        item(commandText("Vantorel Help"), true, [] { openExternally(siteUrl("help"), QApplication::activeWindow()); }, menuKey(MenuShortcut::help)),
        item(commandText("Help for This Screen"), true, [navigation] {
            // A window without navigation gives no screen at all and leads to the getting-started
            // article. An empty screen name is still a screen and leads to the help front page.
            const auto screen = navigation ? std::optional(navigation->currentScreen) : std::nullopt;
            openExternally(siteUrl(helpPath(screen)), QApplication::activeWindow());
        }),
        item(commandText("Keyboard Shortcuts"), canOpenSettings(f), [f] { openSettings(f, SettingsTab::shortcuts); }),
        MenuEntry::separator(),
        item(commandText("Save Diagnostic Report…"), true, [navigation, save] {
            // Name and path are optional on their own, and both are absent for a window without
            // navigation; the report can still be saved from there.
            const auto name = navigation ? navigation->projectName : std::nullopt;
            const auto path = navigation ? navigation->databasePath : std::nullopt;
            if (save) save(name, path);
            else DiagnosticReporter().save(name, path);
        }),
        item(commandText("Reveal Logs in Folder"), true, [] {
            const auto container = AppContainer::directory();
            // Without a container directory there is no place for logs, and the item quietly does
            // nothing.
            if (!container) return;
            const auto logs = *container / "Logs";
            std::error_code ignored;
            // Makes the folder when it does not exist yet, so there is something to open before
            // the first log is written. An existing folder is no error, and a failure is ignored:
            // the open is tried regardless.
            std::filesystem::create_directories(logs, ignored);
            openExternally(QUrl::fromLocalFile(QString::fromStdString(logs.string())), QApplication::activeWindow());
        }),
    };
}

} // namespace vantorel
