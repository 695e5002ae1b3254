/*
 * Ties a window to its database and, when it has one, to its project bundle. `defaults()` supplies
 * the shared database and a lookup that finds no bundle, while `of()` takes both from a
 * ProjectContext. The bundle is looked up again at each call of the function and not stored, so
 * the answer follows the window's present state. Code that cannot work without a bundle asks
 * through `requireProjectBundle`, which on failure writes the log entry and the toast itself,
 * leaving the caller only to stop.
 */
#include "project/WindowEnvironment.h"

#include <QPointer>

#include "database/DatabaseManager.h"
#include "project/ProjectContext.h"
#include "project/ProjectLog.h"
#include "records/Localized.h"

namespace vantorel {

WindowEnvironment WindowEnvironment::defaults() {
    static DatabaseManager* shared = &DatabaseManager::shared(); // taken once, on first use
    return WindowEnvironment{shared, [] { return std::optional<ProjectBundle>(); }};
}

WindowEnvironment WindowEnvironment::of(ProjectContext& context) {
    // The lookup may be called after the context is destroyed. The QPointer is null by then, and
    // the answer becomes "no bundle" instead of a call through a dead object.
    QPointer<ProjectContext> weak(&context);
    return WindowEnvironment{&context.database(),
                             [weak]() -> std::optional<ProjectBundle> {
                                 if (!weak) return std::nullopt;
                                 return weak->projectBundle();
                             },
                             &context.projectBlueprint()};
}

std::string actionWords(BundleAction action) {
    switch (action) {
    case BundleAction::addVideos: return "add videos";
    case BundleAction::addVideo: return "add a video";
    case BundleAction::saveRecording: return "save the recording";
    case BundleAction::openCompare: return "open Compare";
    case BundleAction::recordVoiceNote: return "record a voice note";
    }
    return {};
}

std::string refusalToast(BundleAction action) {
    switch (action) {
    case BundleAction::addVideos: return "Couldn't add videos \u2014 this analysis isn't fully open yet.";
    case BundleAction::addVideo: return "Couldn't add a video \u2014 this analysis isn't fully open yet.";
    case BundleAction::saveRecording: return "Couldn't save the recording \u2014 this analysis isn't fully open yet.";
    case BundleAction::openCompare: return "Couldn't open Compare \u2014 this analysis isn't fully open yet.";
    case BundleAction::recordVoiceNote:
        return "Couldn't record a voice note \u2014 this analysis isn't fully open yet.";
    }
    return {};
}

std::optional<ProjectBundle> requireProjectBundle(const std::function<std::optional<ProjectBundle>()>& projectBundle,
                                                  BundleAction action, std::source_location caller) {
    // An empty function counts as having no bundle, since calling it would throw. `caller` is
    // handed on so that the log entry names the place that asked and not this helper.
    if (auto bundle = projectBundle ? projectBundle() : std::nullopt) return bundle;
    ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                    actionWords(action) + ": no projectBundle for this window (from " + caller.function_name() + ":" +
                        std::to_string(caller.line()) + ")",
                    std::nullopt, caller);
    // Worded here: the project texts live in the core catalogue.
    ProjectLog::toast(Localized::string(refusalToast(action)), DiagnosticSeverity::error);
    return std::nullopt;
}

} // namespace vantorel
