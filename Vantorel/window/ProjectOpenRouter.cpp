/*
 * Decides which window shows an analysis and sends playlist and playbook files to their own
 * handlers. A path from outside enters through handleOpenedURL, which uses the given window if it
 * can, or else openThroughWelcome; both try the playlist and playbook handlers before openDocument
 * reads the bundle and acts on plan. Requests that already hold a project id skip the bundle and
 * check for an open window themselves. The window hooks are shared static state: until openWindow
 * is set, openThroughWelcome queues analyses in pendingURLs.
 */
#include "window/ProjectOpenRouter.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

#include "ui/Alerts.h"
#include "window/ProjectContext.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "records/Localized.h"
#include "support/FileExtension.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The short name for the log. spawnWindow and letDocumentWindowAdopt share the default text, so
// the "plan=" part of the same log line is what tells them apart.
const char* decisionName(DocumentOpenPlan::Kind kind) {
    switch (kind) {
    case DocumentOpenPlan::Kind::focusExisting: return "focusExisting";
    case DocumentOpenPlan::Kind::fillInPlace: return "fillInPlace";
    default: return "spawnNewTab";
    }
}

// The window goes back to the analysis it shows once the current event is handled.
void returnLater(WindowNavigation* navigation) {
    // Navigation is null when no window asked, and a window that is not on the home screen already
    // shows what it should.
    if (navigation == nullptr || !navigation->isOnHomeScreen()) return;
    QTimer::singleShot(0, [navigation] { navigation->returnToLastProjectScreen(); });
}

void openInNewWindow(const std::string& projectId, WindowNavigation* navigation) {
    if (ProjectOpenRouter::openWindow) ProjectOpenRouter::openWindow(projectId);
    returnLater(navigation);
}

} // namespace

std::function<void(const std::string&)> ProjectOpenRouter::openWindow;
std::function<void()> ProjectOpenRouter::dismissWelcome;
std::function<void()> ProjectOpenRouter::activateApplication;
std::function<bool(const fs::path&)> ProjectOpenRouter::openPlaylistFile;
std::function<bool(const fs::path&)> ProjectOpenRouter::openPlaybook;
std::vector<fs::path> ProjectOpenRouter::pendingURLs;
// Takes the localisation key and translates it here, so callers pass the key and not translated
// text.
std::function<void(const std::string&)> ProjectOpenRouter::errorToast = [](const std::string& key) {
    ProjectLog::toast(Localized::string(key), DiagnosticSeverity::error);
};

std::string DocumentOpenPlan::description() const {
    // Indexed by the enum's numeric value, so the order must match the declaration of Kind.
    static constexpr const char* names[] = {"focusExisting", "fillInPlace", "spawnWindow", "letDocumentWindowAdopt"};
    std::string text = names[static_cast<int>(kind)];
    if (kind != Kind::letDocumentWindowAdopt) text += "(projectId: \"" + projectId + "\")";
    return text;
}

// The order of the tests is the priority. A project open elsewhere is focused whatever the other
// flags say, and an empty asking window is filled before a new one is considered. With the flags
// true, false, true the result is letDocumentWindowAdopt; with true, false, false it is
// spawnWindow.
DocumentOpenPlan ProjectOpenRouter::plan(const std::string& projectId, bool askingWindowShowsAnalysis,
                                         bool openElsewhere, bool documentWindowAlreadyCreated) {
    using Kind = DocumentOpenPlan::Kind;
    if (openElsewhere) return {Kind::focusExisting, projectId};
    if (!askingWindowShowsAnalysis) return {Kind::fillInPlace, projectId};
    if (documentWindowAlreadyCreated) return {Kind::letDocumentWindowAdopt, {}};
    return {Kind::spawnWindow, projectId};
}

bool ProjectOpenRouter::openDocument(const fs::path& given, WindowNavigation* navigation,
                                     bool documentWindowAlreadyCreated) {
    fs::path url = given;
    // A converted bundle replaces the path for all that follows. When the conversion yields
    // nothing, the given path stays and readBundle decides whether it can be opened.
    if (lowercasedExtension(url) == ".proj")
        if (auto migrated = ProjectManager::shared().migrateProject(url)) url = *migrated;
    auto bundle = ProjectManager::readBundle(url);
    if (!bundle) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                        "openDocument: readBundle failed for " + logSafeName(url.filename()));
        errorToast("Couldn't open that analysis \u2014 its project file is missing or unreadable.");
        return false;
    }
    // The routes below pass on only the project's id, so its path and name are registered first.
    ProjectManager::shared().addToRegistry(bundle->projectId, url, bundle->name);
    const bool open = ProjectContext::isOpenInAnyWindow(bundle->projectId);
    // No asking window counts as one that shows an analysis: it cannot be filled in place.
    const bool showsAnalysis = navigation == nullptr || navigation->currentProjectId().has_value();
    const auto chosen = plan(bundle->projectId, showsAnalysis, open, documentWindowAlreadyCreated);
    ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app,
                    std::string("openDocument: decision=") + decisionName(chosen.kind) + " plan=" +
                        chosen.description() + " alreadyHasWindow=" + (documentWindowAlreadyCreated ? "true" : "false"));
    switch (chosen.kind) {
    case DocumentOpenPlan::Kind::focusExisting: ProjectContext::focusWindow(chosen.projectId); break;
    // Navigation needs no null test here: fillInPlace requires showsAnalysis to be false, which a
    // null navigation rules out.
    case DocumentOpenPlan::Kind::fillInPlace: navigation->openProject(chosen.projectId); break;
    case DocumentOpenPlan::Kind::spawnWindow: openInNewWindow(chosen.projectId, navigation); break;
    case DocumentOpenPlan::Kind::letDocumentWindowAdopt: returnLater(navigation); break;
    }
    // True means the bundle was read and a route was taken, not that a window is already showing
    // it.
    return true;
}

void ProjectOpenRouter::open(const std::string& projectId, ProjectContext& context) {
    const bool open = ProjectContext::isOpenInAnyWindow(projectId);
    if (open) {
        ProjectContext::focusWindow(projectId);
        return;
    }
    if (context.window) context.window->raise();
    if (context.navigationState().currentProjectId())
        context.setPendingOpenChoice(projectId); // the window asks "This Window", "New Window" or "Cancel"
    else
        context.navigationState().openProject(projectId);
}

// Unlike open, this never asks: a window that already has a project keeps it and the new one goes
// to another window.
void ProjectOpenRouter::openProject(const std::string& projectId, WindowNavigation& navigation) {
    if (ProjectContext::isOpenInAnyWindow(projectId)) {
        ProjectContext::focusWindow(projectId);
        return;
    }
    if (navigation.currentProjectId())
        openInNewWindow(projectId, &navigation);
    else
        navigation.openProject(projectId);
}

void ProjectOpenRouter::answerOpenChoice(bool inThisWindow, const std::string& projectId, ProjectContext& context) {
    // Tested again because the project may have been opened in some window while the question was
    // up; focusing that window then overrides either answer.
    const bool open = ProjectContext::isOpenInAnyWindow(projectId);
    const char* decision = open ? "focusExisting" : inThisWindow ? "fillInPlace" : "spawnNewTab";
    ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::project,
                    std::string("open choice: ") + (inThisWindow ? "this window" : "new window") + " \u2192 " + decision);
    if (open)
        ProjectContext::focusWindow(projectId);
    else if (inThisWindow)
        context.navigationState().openProject(projectId);
    else
        openInNewWindow(projectId, &context.navigationState());
}

void ProjectOpenRouter::handleOpenedURL(const fs::path& url, ProjectContext* context) {
    // The window must be visible and the openWindow hook set, since openDocument may need a second
    // window. Otherwise the Welcome route takes the file and can queue it.
    if (context != nullptr && context->window && context->window->isVisible() && openWindow) {
        if (openPlaylistOrPlaybookFile(url)) return;
        openDocument(url, &context->navigationState(), false);
        return;
    }
    openThroughWelcome(url);
}

bool ProjectOpenRouter::openThroughWelcome(const fs::path& url) {
    // With no way to create a window, a playlist or playbook still goes to its handler at once,
    // while an analysis waits in pendingURLs. True here means accepted, not opened.
    if (!openWindow) {
        if (openPlaylistOrPlaybookFile(url)) return true;
        pendingURLs.push_back(url);
        return true;
    }
    if (activateApplication) activateApplication();
    // A playlist file that opened no window leaves the Welcome window up: closing the last
    // window would end the application behind the alert that says why.
    bool opened = false;
    if (openPlaylistOrPlaybookFile(url, &opened)) {
        if (opened && dismissWelcome) dismissWelcome();
        return true;
    }
    // With no navigation and no document window, plan can only choose focusExisting or
    // spawnWindow. On failure openDocument has shown the error, and the Welcome window stays.
    if (openDocument(url, nullptr, false)) {
        if (dismissWelcome) dismissWelcome();
        return true;
    }
    return false;
}

// The return value says only that the extension matched, even when no handler is set or the
// handler fails. For other extensions `opened` is left untouched, so the caller must initialise
// it.
bool ProjectOpenRouter::openPlaylistOrPlaybookFile(const fs::path& url, bool* opened) {
    const std::string extension = lowercasedExtension(url);
    const bool playlist = extension == ".vantorel-playlist";
    if (!playlist && extension != ".vantorel-playbook") return false;
    const auto& handler = playlist ? openPlaylistFile : openPlaybook;
    // The hook is tested first because calling an empty std::function throws.
    const bool shown = handler && handler(url);
    if (opened) *opened = shown;
    if (!handler)
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                        "no playbook window can open " + logSafeName(url));
    return true;
}

std::function<std::optional<fs::path>()> ProjectOpenRouter::openPlaylistFilePanel = []() -> std::optional<fs::path> {
    QFileDialog dialog(nullptr, QString::fromStdString(Localized::string("Open Playlist File")));
    dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(Localized::string("Select a .vantorel-playlist file")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({localized("Vantorel playlist") + QStringLiteral(" (*.vantorel-playlist *.json)")});
    // exec blocks until the dialog closes; an accepted dialog with no selection counts as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
};

std::function<std::optional<fs::path>()> ProjectOpenRouter::openPlaybookPanel = []() -> std::optional<fs::path> {
    // A playbook is a folder bundle.
    QFileDialog dialog(nullptr, QString::fromStdString(Localized::string("Open Playbook")),
                       FilePanels::proposedFolder());
    dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(Localized::string("Select a .vantorel-playbook bundle")));
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
};

void ProjectOpenRouter::syncWindowProjectValue(const std::optional<std::string>& projectId,
                                               std::optional<std::string>* binding) {
    if (binding == nullptr) return;
    // Only a real project id is stored: "p1" is written to the binding, while "a:b", the lobby id
    // or no id clears it. A binding that already holds the same id is not assigned again.
    const bool names = projectId && *projectId != ProjectContext::lobbyId && projectId->find(':') == std::string::npos;
    if (!names) {
        binding->reset();
    } else if (*binding != projectId) {
        *binding = *projectId;
    }
}

} // namespace vantorel
