#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vantorel {

class ProjectContext;

// Brings a playlist file into the window's analysis off the main thread: a bundle's clip videos can
// take long to copy, so the window shows "Importing…" meanwhile, then reloads its playlists and says
// how it went. The menu bar and the playlist screen both import through it.
struct PlaylistFileImportRun {
    // `imported` says whether a playlist was made; it is called on the main thread, and not at all
    // when the window closed meanwhile.
    using Done = std::function<void(bool imported)>;

    // A bundle may be chosen by its manifest.
    static void start(const std::filesystem::path& url, const std::string& projectId, ProjectContext& context,
                      Done done = {});

    // How many imports run now.
    static int running();
    // Asks every running import to stop before its next file; a stopped one keeps nothing.
    static void stopAll();
    // Processes events until no import runs; false when some still ran after `timeoutMs`.
    static bool waitForAll(int timeoutMs);
};

} // namespace vantorel
