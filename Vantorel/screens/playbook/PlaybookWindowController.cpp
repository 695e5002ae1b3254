/*
 * Keeps one entry per open playbook window and decides whether a request brings an existing window
 * forward or adds another. The primary entry works on the shared manager, while further windows
 * own a manager made for them. An entry is listed first and then handed by id to the scene opener,
 * or queued until one is installed. Its widget is linked when it appears, and the close report
 * saves the teardown for last: the playbook is closed, the entry leaves the list and only then is
 * destroyed.
 */
#include "screens/playbook/PlaybookWindowController.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include "log/DiagnosticLog.h"
#include "engines/playbook/PlaybookManager.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

void logInfo(std::string message) {
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, std::move(message));
}

// Paths compared as the same place: "." and ".." steps resolved, no trailing separator.
fs::path standardized(const fs::path& url) {
    // Works on the text of the path alone, so symbolic links are not followed and a relative path
    // stays relative. "/a/b/../c/" becomes "/a/c/", whose file name is empty, and taking the
    // parent then drops the separator: "/a/c".
    fs::path normal = url.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    return normal;
}

// Expects `target` to have gone through standardized() already; only the manager's own path is
// normalised here. A manager without a playbook path matches nothing.
bool shows(const PlaybookManager& manager, const fs::path& target) {
    const auto& url = manager.currentPlaybookURL.get();
    return url && standardized(*url) == target;
}

} // namespace

// `owned` is null when the manager lives elsewhere. Otherwise `manager` refers to the object
// `owned` points at, which stays put when the pointer is moved.
PlaybookWindowEntry::PlaybookWindowEntry(PlaybookManager& manager, std::unique_ptr<PlaybookManager> owned,
                                         int cascadeStep)
    : keyRouter([] { return std::optional<AppScreen>(); }), cascadeStep(cascadeStep), owned_(std::move(owned)),
      manager_(manager) {
    manager_.setUndoStack(&undoStack);
}

PlaybookWindowEntry::~PlaybookWindowEntry() {
    // Detaches the stack only while it is still this entry's, so a stack installed later by
    // someone else survives. An owned manager is still alive here, because members are destroyed
    // after this body.
    if (manager_.undoStack() == &undoStack) manager_.setUndoStack(nullptr);
}

ScreenCovers& PlaybookWindowEntry::covers() {
    if (!covers_) covers_ = std::make_unique<ScreenCovers>(undoStack);
    return *covers_;
}

bool PlaybookWindowEntry::mayClose() {
    // Settled first, so that the save question is asked about the manager's state after the voice
    // notes are dealt with.
    voiceNotes.settleBeforeClosing(manager_);
    return manager_.saving().confirmSaveBeforeClosing();
}

PlaybookController& PlaybookController::shared() {
    static PlaybookController* controller = [] {
        auto* made = new PlaybookController();
        // The parent is taken once, on the first call, so the application object must exist by
        // then for it to own the controller.
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *controller;
}

// Both managers come through functions, so building the controller creates neither; the shared one
// is looked up at each use.
PlaybookController::PlaybookController()
    : sharedManager([]() -> PlaybookManager& { return PlaybookManager::shared(); }),
      makeManager([] { return std::make_unique<PlaybookManager>(PlaybookStorage::standard()); }) {}

PlaybookController::~PlaybookController() = default;

PlaybookWindowEntry* PlaybookController::entry(const QUuid& id) const {
    const auto found = std::ranges::find_if(openWindows_, [&](const auto& each) { return each->id == id; });
    return found == openWindows_.end() ? nullptr : found->get();
}

void PlaybookController::installSceneOpener(std::function<void(const QUuid&)> opener) {
    openSceneWindow_ = std::move(opener);
    if (!openSceneWindow_) return;
    // The queue is emptied before the loop, so an opener that causes further changes to it cannot
    // disturb the iteration. Ids are replayed in the order they were registered.
    for (const QUuid& id : std::exchange(pendingOpens_, {})) openSceneWindow_(id);
}

PlaybookWindowEntry& PlaybookController::add(std::unique_ptr<PlaybookWindowEntry> made) {
    PlaybookWindowEntry& entry = *made;
    // Listed before the opener runs, since the opener gets just an id and needs entry() to find
    // the rest. The reference stays valid as the vector grows, because only the pointers move.
    openWindows_.push_back(std::move(made));
    if (openSceneWindow_) {
        openSceneWindow_(entry.id);
    } else {
        pendingOpens_.push_back(entry.id);
        logInfo("playbook window queued until a scene can open it");
    }
    return entry;
}

PlaybookWindowEntry& PlaybookController::registerEntry(PlaybookManager& manager) {
    // The cascade step is the number of windows already listed: 0 for the first, 1 for the second.
    // A step can recur after a window closes.
    return add(std::make_unique<PlaybookWindowEntry>(manager, nullptr, static_cast<int>(openWindows_.size())));
}

PlaybookWindowEntry& PlaybookController::registerEntry(std::unique_ptr<PlaybookManager> manager) {
    PlaybookManager& shown = *manager;
    return add(std::make_unique<PlaybookWindowEntry>(shown, std::move(manager), static_cast<int>(openWindows_.size())));
}

void PlaybookController::bringForward(PlaybookWindowEntry& entry) {
    if (entry.window) {
        entry.window->show();
        entry.window->raise();
        entry.window->activateWindow();
    } else if (openSceneWindow_) {
        openSceneWindow_(entry.id);
    }
    if (activateApplication) activateApplication();
}

void PlaybookController::setWindowOpen(bool open) {
    if (isWindowOpen_ == open) return;
    isWindowOpen_ = open;
    emit windowOpenChanged(open);
}

void PlaybookController::showPrimaryWindow() {
    if (primaryEntry_) {
        bringForward(*primaryEntry_);
        return;
    }
    PlaybookManager& manager = sharedManager();
    manager.saving().openLastOrCreateDefault();
    primaryEntry_ = &registerEntry(manager);
    // Needed even though windowDidAppear also reports it: an opener that shows the window at once
    // does so before `primaryEntry_` is assigned. The repeated call emits nothing.
    setWindowOpen(true);
}

bool PlaybookController::openPlaylistFileInNewWindow(const fs::path& url, QString* failure) {
    auto manager = makeManager();
    manager->saving().openPlaylistFile(url);
    // The manager is new, so a playbook in it can only come from this file. On failure the reason
    // is copied out before the manager is destroyed, and no window is registered.
    if (!manager->currentPlaybook.get()) {
        if (failure) *failure = manager->saving().openFailure();
        return false;
    }
    registerEntry(std::move(manager));
    return true;
}

void PlaybookController::openPlaylistFileFromOutside(const fs::path& url) {
    QString failure;
    if (openPlaylistFileInNewWindow(url, &failure)) return;
    if (failure.isEmpty())
        failure = AppLanguage::string("“%@” is not a Vantorel playlist.", std::nullopt, {url.filename().string()});
    untoldOpenFailures_.append(failure);
    // Only the first failure of a batch starts the timer; later ones just join the list.
    if (untoldOpenFailures_.size() > 1) return;
    // Told once the whole hand-over has been tried: a launch with 200 paths that fail gets one alert.
    QTimer::singleShot(0, this, [this] {
        constexpr qsizetype kNamedFailures = 5;
        // Emptied before the alert shows, so a failure arriving afterwards starts a new batch.
        // With seven failures, five are listed and the last line counts the remaining 2.
        const QStringList failures = std::exchange(untoldOpenFailures_, {});
        QStringList lines = failures.mid(0, kNamedFailures);
        if (failures.size() > kNamedFailures)
            lines.append(localizedCount(failures.size() - kNamedFailures, "And one more.", "And %lld more."));
        Alerts::tell(AppLanguage::string("Couldn't Open"), lines.join(u'\n'), Alert::Style::warning,
                     QApplication::activeWindow());
    });
}

void PlaybookController::createNewPlaybook(std::function<void(PlaybookManager&)> onCreated) {
    FilePanel panel;
    panel.saving = true;
    panel.message = AppLanguage::string("Choose where to save your new Playbook");
    panel.prompt = AppLanguage::string("Create New Playbook");
    panel.nameFieldLabel = AppLanguage::string("Playbook Name:");
    panel.proposedName = AppLanguage::string("My Playbook");
    panel.choosesDirectories = true;
    QPointer<PlaybookController> self(this);
    FilePanels::present(panel, [self, onCreated = std::move(onCreated)](std::optional<fs::path> url) {
        if (!self || !url) return;
        const QString name = QString::fromStdString(url->stem().string()).trimmed();
        if (name.isEmpty()) return;
        // Decided when the panel answers, as the primary window may have opened or closed
        // meanwhile. In both branches `onCreated` runs before the window is registered.
        if (self->primaryEntry_) {
            auto manager = self->makeManager();
            if (!manager->saving().createPlaybook(name.toStdString(), *url)) return;
            if (onCreated) onCreated(*manager);
            self->registerEntry(std::move(manager));
            return;
        }
        if (!self->sharedManager().saving().createPlaybook(name.toStdString(), *url)) return;
        if (onCreated) onCreated(self->sharedManager());
        self->showPrimaryWindow();
    });
}

bool PlaybookController::openPlaybook(const fs::path& url) {
    if (focusIfOpen(url)) return true;
    const auto tellFailure = [](const PlaybookManager& manager) {
        Alerts::tell(AppLanguage::string("Couldn't Open"), manager.saving().openFailure(), Alert::Style::warning,
                     QApplication::activeWindow());
    };
    if (!primaryEntry_) {
        // The primary window shows either way: the playbook asked for, else the last or a new one,
        // so that a playbook given at start never ends the application unseen.
        PlaybookManager& manager = sharedManager();
        const bool opened = manager.saving().openPlaybook(url);
        showPrimaryWindow();
        if (!opened) tellFailure(manager);
        // False means the requested playbook did not open, even though the primary window now
        // shows.
        return opened;
    }
    auto manager = makeManager();
    if (!manager->saving().openPlaybook(url)) {
        tellFailure(*manager);
        return false;
    }
    registerEntry(std::move(manager));
    return true;
}

PlaybookWindowEntry* PlaybookController::entryShowing(const fs::path& target) const {
    // The primary window wins if several show the same path.
    if (primaryEntry_ && shows(sharedManager(), target)) return primaryEntry_;
    for (const auto& each : openWindows_)
        if (shows(each->manager(), target)) return each.get();
    return nullptr;
}

bool PlaybookController::focusIfOpen(const fs::path& url) {
    PlaybookWindowEntry* open = entryShowing(standardized(url));
    if (!open) return false;
    bringForward(*open);
    return true;
}

PlaybookManager* PlaybookController::openedPlaybook(const fs::path& url) {
    if (!openPlaybook(url)) return nullptr;
    PlaybookWindowEntry* open = entryShowing(standardized(url));
    return open ? &open->manager() : nullptr;
}

PlaybookManager* PlaybookController::manager(const std::string& playbookId) const {
    for (PlaybookManager* each : openManagers())
        if (const auto& manifest = each->currentPlaybook.get(); manifest && manifest->id == playbookId) return each;
    return nullptr;
}

std::vector<PlaybookManager*> PlaybookController::openManagers() const {
    std::vector<PlaybookManager*> managers;
    for (const auto& each : openWindows_) managers.push_back(&each->manager());
    PlaybookManager* common = &sharedManager();
    // The shared manager is included even without a window, but not twice when a window already
    // contributed it.
    if (std::ranges::find(managers, common) == managers.end()) managers.push_back(common);
    return managers;
}

bool PlaybookController::confirmClosing(PlaybookManager& manager) {
    for (const auto& each : openWindows_)
        if (&each->manager() == &manager) each->voiceNotes.settleBeforeClosing(manager);
    return manager.saving().confirmSaveBeforeClosing();
}

void PlaybookController::windowDidAppear(PlaybookWindowEntry& entry, QWidget& window) {
    entry.window = &window;
    if (primaryEntry_ == &entry) setWindowOpen(true);
    logInfo("playbook window " + std::to_string(openWindows_.size()) + " open at " +
            std::to_string(window.frameGeometry().width()) + "x" + std::to_string(window.frameGeometry().height()));
}

void PlaybookController::windowDidClose(const QUuid& id) {
    PlaybookWindowEntry* closing = entry(id);
    if (!closing) return;
    closing->compare.close();
    closing->voiceNotes.settleBeforeClosing(closing->manager());
    closing->manager().saving().closePlaybook();
    const bool primary = closing == primaryEntry_;
    auto found = std::ranges::find_if(openWindows_, [&](const auto& each) { return each->id == id; });
    // Taken out of the list but kept alive, so that listeners to windowOpenChanged no longer find
    // the entry while its destruction waits until nothing here points to it.
    std::unique_ptr<PlaybookWindowEntry> gone = std::move(*found);
    openWindows_.erase(found);
    if (primary) {
        primaryEntry_ = nullptr;
        setWindowOpen(false);
    }
    gone.reset();
}

} // namespace vantorel
