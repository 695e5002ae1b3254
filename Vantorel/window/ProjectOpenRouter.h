#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ProjectContext;
class WindowNavigation;

// How a request to open an analysis ends.
struct DocumentOpenPlan {
    enum class Kind { focusExisting, fillInPlace, spawnWindow, letDocumentWindowAdopt };
    Kind kind = Kind::spawnWindow;
    std::string projectId; // empty for letDocumentWindowAdopt

    // "focusExisting(projectId: \"<id>\")", "letDocumentWindowAdopt".
    std::string description() const;
    bool operator==(const DocumentOpenPlan&) const = default;
};

// Routes analyses, playlist files and playbooks opened from outside or from the recent lists to
// the window that shows them, the asking window when it is empty, or a new window. Main thread only.
struct ProjectOpenRouter {
    // The decision for a readable bundle: pure.
    static DocumentOpenPlan plan(const std::string& projectId, bool askingWindowShowsAnalysis, bool openElsewhere,
                                 bool documentWindowAlreadyCreated);

    static bool openDocument(const std::filesystem::path& url, WindowNavigation* navigation,
                             bool documentWindowAlreadyCreated = false);
    // A recent analysis chosen in a project window.
    static void open(const std::string& projectId, ProjectContext& context);
    // From the home screen and after creating an analysis.
    static void openProject(const std::string& projectId, WindowNavigation& navigation);
    static void answerOpenChoice(bool inThisWindow, const std::string& projectId, ProjectContext& context);
    // A file a project window received (context none: no such window).
    static void handleOpenedURL(const std::filesystem::path& url, ProjectContext* context);
    static bool openThroughWelcome(const std::filesystem::path& url);
    // True when the extension is a playlist file or a playbook bundle (it is then handled);
    // `opened`, when given, tells whether a playbook window is open afterwards.
    static bool openPlaylistOrPlaybookFile(const std::filesystem::path& url, bool* opened = nullptr);
    // The restorable scene value of a window: never "lobby" nor a text holding ":".
    // The open dialogs of the File menu; none when cancelled.
    // File panels; tests replace them so nothing blocks.
    static std::function<std::optional<std::filesystem::path>()> openPlaylistFilePanel;
    static std::function<std::optional<std::filesystem::path>()> openPlaybookPanel;
    static void syncWindowProjectValue(const std::optional<std::string>& projectId, std::optional<std::string>* binding);

    // The window hooks, captured by the shell from the first window that can supply them.
    static std::function<void(const std::string& projectId)> openWindow;
    static std::function<void()> dismissWelcome;
    static std::function<void()> activateApplication;
    // The playbook windows' entry points; true when a playbook window is open afterwards.
    static std::function<bool(const std::filesystem::path&)> openPlaylistFile;
    static std::function<bool(const std::filesystem::path&)> openPlaybook;
    // Files waiting for a window; the Welcome window or the next project window drains them.
    static std::vector<std::filesystem::path> pendingURLs;
    // An application-wide error toast with a localisation key.
    static std::function<void(const std::string& key)> errorToast;
};

} // namespace vantorel
