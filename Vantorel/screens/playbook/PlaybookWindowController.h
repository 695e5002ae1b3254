#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "keys/WindowKeyRouter.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "state/ScreenCompanions.h"
#include "state/ScreenCovers.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

class PlaybookManager;

// What one playbook window shares among its views: the playbook it shows and the window's own
// undo stack and key router. A manager other than the application-wide one lives as long as its
// entry.
class PlaybookWindowEntry : public QObject {
    Q_OBJECT
public:
    PlaybookWindowEntry(PlaybookManager& manager, std::unique_ptr<PlaybookManager> owned, int cascadeStep);
    ~PlaybookWindowEntry() override;

    const QUuid id = QUuid::createUuid();
    PlaybookManager& manager() const { return manager_; }
    QPointer<QWidget> window;
    WindowUndoStack undoStack;
    // A playbook window has no screens: only its own handlers and a presentation see keys.
    WindowKeyRouter keyRouter;
    // The window's side-by-side compare, over its whole content while open.
    CompareHost compare;
    PlaybookVoiceNotes voiceNotes;
    const int cascadeStep;
    // The covers up over the window (compare, a voice-note take), made on first use; while one is
    // up the window's undo offers nothing, so Edit ▸ Undo cannot change the playbook unseen.
    ScreenCovers& covers();

    // True when the window may close: the voice take settled, then nothing to save, saved, or not
    // wanted.
    bool mayClose();

private:
    std::unique_ptr<PlaybookManager> owned_;
    PlaybookManager& manager_;
    std::unique_ptr<ScreenCovers> covers_;
};

// Knows every playbook window: opens one per playbook, brings an open one forward instead of
// opening it twice, creates playbooks from a save panel and tidies up when a window closes. The
// primary window shows the application-wide manager. Main thread only.
class PlaybookController : public QObject {
    Q_OBJECT
public:
    static constexpr int kCascadeOffset = 30;

    static PlaybookController& shared();
    PlaybookController();
    ~PlaybookController() override;

    // The application-wide manager and how a further window's manager is made; tests replace both.
    std::function<PlaybookManager&()> sharedManager;
    std::function<std::unique_ptr<PlaybookManager>()> makeManager;
    // Brings the application forward; the shell installs it.
    std::function<void()> activateApplication;

    const std::vector<std::unique_ptr<PlaybookWindowEntry>>& openWindows() const { return openWindows_; }
    PlaybookWindowEntry* primaryEntry() const { return primaryEntry_; } // for tests
    bool isWindowOpen() const { return isWindowOpen_; } // for tests
    const std::vector<QUuid>& pendingOpens() const { return pendingOpens_; } // for tests
    PlaybookWindowEntry* entry(const QUuid& id) const;

    // Opens a window for an entry id; the queued ids open at once, in order.
    void installSceneOpener(std::function<void(const QUuid&)> opener);

    PlaybookWindowEntry& registerEntry(PlaybookManager& manager);
    PlaybookWindowEntry& registerEntry(std::unique_ptr<PlaybookManager> manager);
    void showPrimaryWindow();
    // False when the file holds no playlist that could be opened; `failure` then says why.
    bool openPlaylistFileInNewWindow(const std::filesystem::path& url, QString* failure = nullptr);
    // A playlist file handed over from outside (the command line, another launch): opened in a
    // window, or its failure told. Failures of one hand-over share one alert.
    void openPlaylistFileFromOutside(const std::filesystem::path& url);
    // Asks where and how to name a new playbook and opens it in a window; `onCreated` gets the
    // manager that holds the new playbook, before its window opens.
    void createNewPlaybook(std::function<void(PlaybookManager&)> onCreated = {});
    // The playbook opened into a window: the primary one when there is none yet, else a new one.
    // False when the playbook cannot be opened.
    bool openPlaybook(const std::filesystem::path& url);
    // The manager that shows the playbook at `url` once `openPlaybook` has brought its window
    // forward or opened it; none when it cannot be opened. What is added to a playbook goes
    // through this, so one playbook folder has one manager writing it.
    PlaybookManager* openedPlaybook(const std::filesystem::path& url);
    // True after bringing forward the window that already shows the playbook at `url`.
    bool focusIfOpen(const std::filesystem::path& url);
    PlaybookManager* manager(const std::string& playbookId) const;
    std::vector<PlaybookManager*> openManagers() const;
    bool confirmClosing(PlaybookManager& manager);

    void windowDidAppear(PlaybookWindowEntry& entry, QWidget& window);
    void windowDidClose(const QUuid& id);

signals:
    void windowOpenChanged(bool open);

private:
    PlaybookWindowEntry& add(std::unique_ptr<PlaybookWindowEntry> entry);
    void bringForward(PlaybookWindowEntry& entry);
    // The window showing the playbook at `target` (standardized): the primary one first.
    PlaybookWindowEntry* entryShowing(const std::filesystem::path& target) const;
    void setWindowOpen(bool open);

    std::vector<std::unique_ptr<PlaybookWindowEntry>> openWindows_;
    PlaybookWindowEntry* primaryEntry_ = nullptr;
    bool isWindowOpen_ = false;
    std::function<void(const QUuid&)> openSceneWindow_;
    std::vector<QUuid> pendingOpens_;
    QStringList untoldOpenFailures_;
};

} // namespace vantorel
