/*
 * Gathers the inputs of a playlist movie export into a Request, then either measures the movie
 * that request would give or writes it through PlaylistVideoExporter. Measuring and writing both
 * turn the request's items into media with the same VideoExportItem::items call, each doing the
 * lookup afresh, so media that vanishes in between is noticed by the later call. Preparing and
 * writing report a refusal by throwing, while measuring turns a PlaylistVideoExportError into an
 * empty answer.
 */
#include "engines/export/PlaylistVideoExportRun.h"

#include "engines/annotation/AnnotationManager.h"
#include "engines/playback/VoiceOverPicture.h"
#include "log/DiagnosticLog.h"
#include "playlist/PlaylistRows.h"
#include "services/SettingsManager.h"
#include "ui/GlobalToast.h"

namespace vantorel {

PlaylistVideoExportRun::Request PlaylistVideoExportRun::prepare(const std::optional<Playlist>& playlist,
                                                                const std::vector<PlaylistClipWithMetadata>& clips,
                                                                const std::vector<PlaylistCustomItem>& customItems,
                                                                const VideoExportSettings& settings,
                                                                AnnotationManager* annotations,
                                                                const ProjectSource& project) {
    if (!project.bundle) throw PlaylistVideoExportError::exportFailed("No project loaded");
    Request request;
    request.items = orderedPlaylistItems(clips, customItems, settings.includeCustomItems);
    bool animate = false;
    if (settings.includeDrawings) {
        // The worker paints objects of its own: later edits on screen do not reach a running export.
        std::optional<AnnotationManager> reader;
        // The stored drawings are loaded into a local manager. It is declared outside this block
        // because annotations points into it until the drawings have been copied.
        if (!annotations && project.database && playlist) {
            reader.emplace(project.database);
            reader->loadAnnotations(playlist->projectId);
            annotations = &*reader;
        }
        if (annotations) {
            // The round trip through the encoded form is what makes the copies: copying a vector
            // of shared pointers would leave both sides holding the same objects.
            request.drawings = annotations->decodeAnnotations(annotations->encodeAnnotations(annotations->annotations()));
            animate = annotations->animateKeyframes;
        } else {
            // With no manager and nowhere to load from, the list is present but empty, which
            // differs from none, the value for drawings switched off.
            request.drawings.emplace();
        }
    }
    // A playlist of custom items alone ends here when the settings leave those out.
    if (request.items.empty()) throw PlaylistVideoExportError::noExportableItems();
    PlaylistVideoExportChoices& choices = request.choices;
    choices.quality = settings.quality;
    choices.mergeIntoSingle = settings.mergeIntoSingle;
    choices.includeOverlays = settings.includeOverlays;
    choices.overlayConfig = playlist ? playlist->overlayConfig : std::nullopt;
    choices.animateKeyframes = animate;
    choices.includesSound = settings.includesSound;
    choices.includesVoiceNotes = settings.includesVoiceNotes;
    // A stored setting that names no known mode falls back to lowering the clip's sound.
    choices.soundUnderVoice = clipSoundUnderVoiceFromString(SettingsManager::shared().clipSoundUnderVoice().toStdString())
                                  .value_or(ClipSoundUnderVoice::lower);
    request.project = {project.database, project.bundle, std::nullopt};
    return request;
}

std::optional<int64_t> PlaylistVideoExportRun::movieLengthMs(const Request& request) {
    try {
        return PlaylistVideoExporter::movieLengthMs(
            VideoExportItem::items(request.items, request.choices.overlayConfig, request.drawings,
                                   request.project.bundle, request.project.database),
            request.choices);
    } catch (const PlaylistVideoExportError&) {
        // The exporter's own estimate already answers none for a plan it refuses, so this catch
        // matters for the same error raised while the items are being resolved.
        return std::nullopt;
    }
}

void PlaylistVideoExportRun::run(const Request& request, const std::filesystem::path& destination,
                                 const PlaylistVideoExportProgress& progress, TaskCancellation* cancellation) {
    const auto items = VideoExportItem::items(request.items, request.choices.overlayConfig, request.drawings,
                                              request.project.bundle, request.project.database);
    // The call returns the titles of clips whose voice note was unreadable. The movie is written
    // by then, so the rest only reports.
    const auto unreadable = PlaylistVideoExporter::exportItems(items, request.choices, destination, progress, cancellation);
    if (unreadable.empty()) return;
    std::string names;
    // Two clips titled Goal and Save give "Goal, Save".
    for (const auto& name : unreadable) names += (names.empty() ? "" : ", ") + name;
    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                       "export: " + std::to_string(unreadable.size()) + " voice note(s) could not be read");
    postGlobalToast(ToastText::key("%@: the voice note couldn't be read, so the clip plays without it.", {names}),
                    DiagnosticSeverity::warning);
}

} // namespace vantorel
