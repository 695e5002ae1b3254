#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include "project/ProjectBundle.h"
#include "records/Blueprint.h"

namespace vantorel {

class DatabaseManager;

// Which analysis a piece of work reads from.
struct ProjectSource {
    DatabaseManager* database = nullptr;
    std::optional<ProjectBundle> bundle;
    std::optional<Blueprint> blueprint;
};

// The actions that need the window's bundle.
enum class BundleAction { addVideos, addVideo, saveRecording, openCompare, recordVoiceNote };

// "add videos", "open Compare" …
std::string actionWords(BundleAction action);
// The toast of a refused action (a localisation key).
std::string refusalToast(BundleAction action);

// The window's bundle, or none after one error line in the log and one error toast: the caller then
// abandons the action.
std::optional<ProjectBundle> requireProjectBundle(const std::function<std::optional<ProjectBundle>()>& projectBundle,
                                                  BundleAction action,
                                                  std::source_location caller = std::source_location::current());

} // namespace vantorel
