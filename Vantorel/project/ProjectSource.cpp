/*
 * Supplies the wording for actions that need a window's bundle, and one shared way to refuse them.
 * requireProjectBundle asks for the bundle; when there is none, it puts actionWords in the log
 * line and shows the localised refusalToast, then returns nothing.
 */
#include "project/ProjectSource.h"

#include "project/ProjectLog.h"
#include "records/Localized.h"

namespace vantorel {

std::string actionWords(BundleAction action) {
    switch (action) {
    case BundleAction::addVideos: return "add videos";
    case BundleAction::addVideo: return "add a video";
    case BundleAction::saveRecording: return "save the recording";
    case BundleAction::openCompare: return "open Compare";
    case BundleAction::recordVoiceNote: return "record a voice note";
    }
    // Reached just by a value outside the enumerators. With no default case, a compiler can warn
    // when a new action lacks its words.
    return {};
}

// The sentence doubles as the lookup key in requireProjectBundle, so rewording it here means
// changing the catalogue too.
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
    // An empty function counts as no bundle; calling it would throw std::bad_function_call.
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
