#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QStringList>
#include <QUrl>

namespace vantorel {

// The application as a whole: the last launch steps, documents and links opened from outside, the
// questions asked before quitting and the orderly shut-down. Main thread only.
struct AppDelegate {
    // Set once a window can take documents: the Welcome window when shown, or a project window.
    static bool isViewReady;
    // Documents that arrived before a window could take them (the router's queue).
    static std::vector<std::filesystem::path>& pendingURLs();
    // A window is ready and one that can take documents is visible.
    static bool canDeliverLive();

    // Hooks of subsystems not in every build; each has a harmless default.
    static std::function<void(const QUrl&)> signInCallback;     // vantorel://auth?…
    static std::function<bool()> settlePlaybooksBeforeQuit;      // false: the user cancelled
    static std::function<void()> flushPendingPlaybookDrawings;

    // Launching finished; `launchedByDocument` when the launch was given documents.
    static void didFinishLaunching(bool launchedByDocument);
    // Files and links opened from outside (arguments, a later launch, the desktop).
    static void open(const QStringList& items);
    // "<.vantorel file>", "<file>": how a document is named in the log.
    static std::string documentLabel(const std::filesystem::path& path);
    // The quit questions: open playbooks, a running or saving recording, videos still being added,
    // an export or an import still running (answered "Stop and Quit", the job is stopped first).
    static bool shouldTerminate();
    // An export or import job runs.
    static bool hasRunningJobs(); // for tests
    // Stops every running export and import job and waits for them to end.
    static void stopRunningJobs();
    // The desktop's logout: asks when it may, else stops the jobs. False keeps the session.
    static bool mayEndSession(bool allowsInteraction);
    // Our Quit: asks first, then ends the event loop. True when the quit goes ahead.
    static bool requestQuit();
    // Saves flushed, databases checkpointed, the session marker removed, a relaunch started.
    static void willTerminate();
};

} // namespace vantorel
