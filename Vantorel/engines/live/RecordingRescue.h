#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "records/CaptureModel.h"

namespace vantorel {

class DatabaseManager;
class ToastManager;
struct ProjectBundle;

// A live take is never lost: what cannot go where it belongs is moved into the keep-aside folder
// and the user is told where it is, with a toast and the file manager showing it.
struct RecordingRescue {
    // Moves `file` into `folder` under a free name ("clip.mov", then "clip 2.mov" …), never
    // replacing anything; the new path, or none (logged) when it could not be moved.
    static std::optional<std::filesystem::path> keep(const std::filesystem::path& file,
                                                     const std::filesystem::path& folder);

    // Brings a finished project take into its game of the open analysis, else keeps it aside and
    // tells the user; `done` (may be empty) follows once that is settled, on the main thread.
    static void importOrKeep(const LiveTake& take, const std::optional<std::string>& gameId, ToastManager& toasts,
                             const std::optional<ProjectBundle>& bundle, DatabaseManager* database,
                             std::function<void()> done = {});

    // Tells the user where the recording now is and shows it in the file manager.
    static void tell(ToastManager& toasts, const std::filesystem::path& recording);

    // Shows a file selected in the file manager (the application points it at its own).
    static std::function<void(const std::filesystem::path&)> revealFile;
};

} // namespace vantorel
