// Slides, videos and media files joining the open playlist: made in a sheet, imported from files or
// a dropped picture (each copied into the project), edited, or a video item linked to its file.
#include "screens/playlists/PlaylistItems.h"

#include <cmath>

#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include "engines/playlist/PlaylistManager.h"
#include "log/DiagnosticLog.h"
#include "movie/MediaProbe.h"
#include "package/VideoFileTypes.h"
#include "screens/playlists/CustomItemMediaImport.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// A video's length in seconds from its file; none when it cannot be read.
std::optional<double> importedVideoLength(const std::filesystem::path& file) {
    const auto probed = probeMediaLength(file);
    if (!probed || !(probed->durationSeconds > 0) || !std::isfinite(probed->durationSeconds)) return std::nullopt;
    return probed->durationSeconds;
}

QStringList playlistMediaFilters() {
    return {localized("Pictures and videos") +
            QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.webp *.heic *.pdf *.ppt *.pptx *.pps *.ppsx *.odp *.key"
                           " %1)").arg(QString::fromStdString(VideoFileTypes::namePatterns()))};
}

} // namespace

std::optional<std::filesystem::path> PlaylistItems::copyMedia(const std::filesystem::path& source) {
    const auto& bundle = context_.projectBundle();
    const auto copy = PlaylistScreenRules::copyMediaIntoBundle(source, bundle ? bundle->bundlePath : std::filesystem::path());
    if (copy.path) return copy.path;
    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::playlist, "PlaylistView: " + copy.failure);
    return std::nullopt;
}

void PlaylistItems::addNewCustomItem(const NewCustomItemSheet::Result& result) {
    std::optional<std::filesystem::path> copied;
    if (result.mediaPath && !result.mediaPath->empty()) {
        copied = copyMedia(*result.mediaPath);
        if (!copied) {
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "imported media copy failed");
            screen_.toast(localized("Couldn't copy that file into the project"), true);
        }
    }
    const std::optional<std::string> notes = result.notes.empty() ? std::nullopt : std::optional(result.notes);
    std::optional<PlaylistCustomItem> added;
    if (result.itemType == PlaylistItemType::video) {
        double duration = result.durationSeconds;
        if (copied)
            if (const auto length = importedVideoLength(*copied)) duration = *length;
        added = manager_.addVideo(result.title, notes, copied ? copied->string() : std::string(), duration);
    } else {
        added = manager_.addSlide(result.title, notes);
        // A slide whose picture or showing time was refused is no slide the user made: it goes again.
        if (added && !((!copied || manager_.updateCustomItemMedia(added->id, copied->string(), std::nullopt, std::nullopt)) &&
                       manager_.updateCustomItem(added->id, std::nullopt, std::nullopt, result.durationSeconds))) {
            manager_.deleteCustomItem(added->id);
            added.reset();
        }
    }
    // A copy no item took would stay in the bundle for nobody.
    if (!added && copied) {
        std::error_code ignored;
        std::filesystem::remove(*copied, ignored);
    }
    if (!added) {
        const bool video = result.itemType == PlaylistItemType::video;
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           video ? "new video item not stored" : "new slide item not stored");
        screen_.toast(localized(video ? "Couldn't add the video to the playlist." : "Couldn't add the slide to the playlist."),
                      true);
    }
    screen_.refresh();
}

void PlaylistItems::chooseMediaFiles() {
    if (!manager_.currentPlaylist.get()) return;
    FilePanel panel;
    panel.message = localized("Select images, videos, or presentations to add to playlist");
    panel.prompt = localized("Add");
    panel.nameFilters = playlistMediaFilters();
    panel.parent = view_;
    QPointer<PlaylistItems> self(this);
    FilePanels::presentSeveral(panel, [self](std::vector<std::filesystem::path> files) {
        if (self) self->importMediaFiles(files);
    });
}

void PlaylistItems::importMediaFiles(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return;
    mediaImportError_.reset();
    // One file at a time, off the interface thread (a presentation renders for seconds). Pictures
    // written for this batch live in its own folder until the batch has copied them.
    struct Batch {
        std::vector<std::filesystem::path> files;
        std::size_t next = 0;
        QTemporaryDir scratch;
    };
    auto batch = std::make_shared<Batch>();
    batch->files = files;
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, batch, weakStep = std::weak_ptr(step)] {
        if (batch->next == batch->files.size()) {
            finishMediaImport();
            return;
        }
        const std::filesystem::path file = batch->files[batch->next++];
        CustomItemMediaImport::resolveLater(
            this, file, batch->scratch.path().toStdString(),
            [this, file, step = weakStep.lock()](const MediaResolution& resolution) {
                addImportedMedia(file, resolution);
                (*step)();
            });
    };
    (*step)();
}

void PlaylistItems::finishMediaImport() {
    screen_.refresh();
    if (mediaImportError_ && view_->isVisible())
        Alerts::tell(localized("Can't Import File"), QString::fromStdString(*mediaImportError_), Alert::Style::warning,
                     view_);
    emit mediaImportFinished();
}

void PlaylistItems::addImportedMedia(const std::filesystem::path& file, const MediaResolution& resolution) {
    if (const auto* refused = std::get_if<MediaImportError>(&resolution)) {
        mediaImportError_ = refused->description().toStdString();
        return;
    }
    const ResolvedMedia& media = std::get<ResolvedMedia>(resolution);
    const auto copied = copyMedia(media.path);
    if (!copied) {
        mediaImportError_ = localized("Couldn't copy %@ into the project.", {file.filename().string()}).toStdString();
        return;
    }
    const std::string title = file.stem().string();
    std::optional<PlaylistCustomItem> added;
    if (media.itemType == PlaylistItemType::video) {
        const auto length = importedVideoLength(*copied);
        added = manager_.addVideo(title, std::nullopt, copied->string(), length.value_or(10));
    } else {
        added = manager_.addSlide(title, std::nullopt);
        // A slide that could not take its picture would stand empty in the list.
        if (added && !manager_.updateCustomItemMedia(added->id, copied->string(), std::nullopt, std::nullopt)) {
            manager_.deleteCustomItem(added->id);
            added.reset();
        }
    }
    if (!added) {
        std::error_code ignored;
        std::filesystem::remove(*copied, ignored);
        mediaImportError_ = localized("Couldn't add %@ to the playlist.", {file.filename().string()}).toStdString();
    }
}

bool PlaylistItems::applyCustomItemEdit(const PlaylistCustomItem& item, const CustomItemEdit& edit) {
    CustomItemEdit stored = edit;
    // A video's new file brings its own length, as adding a video does.
    if (const auto* replaced = std::get_if<CustomItemMediaEdit::Replaced>(&edit.media.change);
        replaced && item.itemType == PlaylistItemType::video)
        if (const auto length = importedVideoLength(replaced->path)) stored.durationSeconds = *length;
    if (!manager_.applyCustomItemEdit(stored, item.id)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist, "custom item edit not stored");
        screen_.refresh();
        return false;
    }
    for (const PlaylistCustomItem& updated : manager_.customItems.get())
        if (updated.id == item.id && manager_.selectedCustomItem.get() && manager_.selectedCustomItem.get()->id == item.id) {
            manager_.selectedCustomItem = updated;
            if (updated.itemType == PlaylistItemType::video && updated.hasMedia()) screen_.loadCustomVideo(updated, false);
        }
    screen_.refresh();
    return true;
}

bool PlaylistItems::importDroppedMedia(const QMimeData& data) {
    if (!manager_.currentPlaylist.get()) return false;
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    if (!files.empty()) {
        importMediaFiles(files);
        return true;
    }
    // A picture without a file: written as a PNG into a folder of this drop's own, copied into
    // the project at once (a written PNG needs no resolving), then gone with the folder.
    QTemporaryDir scratch;
    const auto file = scratch.isValid() ? CustomItemMediaImport::mediaFileFrom(data, scratch.path().toStdString())
                                        : std::nullopt;
    if (!file) {
        // Text, a link or anything else without a file or a picture: said, never silently dropped.
        mediaImportError_ = localized("Couldn't read what was dropped. Try dragging a file instead.").toStdString();
        finishMediaImport();
        return true;
    }
    mediaImportError_.reset();
    addImportedMedia(*file, ResolvedMedia{*file, PlaylistItemType::slide});
    finishMediaImport();
    return true;
}

} // namespace vantorel
