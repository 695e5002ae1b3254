/*
 * Brings every import to pick: the file dialog, the clipboard and drops each first come to a file
 * path, then hand it over. pick clears the error, marks the pipeline busy and passes the file to
 * the resolver, whose answer ends the busy state with either an error text or a call to
 * onResolved. A clipboard without a usable file sets an error text and starts no pick. Changes of
 * this state are followed by changed().
 */
#include "screens/playlists/MediaImportPipeline.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "package/VideoFileTypes.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"

namespace vantorel {

MediaImportPipeline::MediaImportPipeline(Resolve resolve, QObject* parent)
    : QObject(parent), resolve_(std::move(resolve)) {
    if (!resolve_)
        resolve_ = [this](const std::filesystem::path& file, const std::filesystem::path& scratch,
                          std::function<void(const MediaResolution&)> done) {
            CustomItemMediaImport::resolveLater(this, file, scratch, std::move(done));
        };
}

void MediaImportPipeline::setErrorText(std::optional<QString> text) {
    errorText_ = std::move(text);
    emit changed();
}

void MediaImportPipeline::pick(const std::filesystem::path& file, OnResolved onResolved) {
    errorText_.reset();
    isResolving_ = true;
    const int token = ++latestPick_;
    // Sent before the resolver runs, so listeners see the busy state first even if the answer
    // comes at once.
    emit changed();
    QPointer<MediaImportPipeline> self(this);
    resolve_(file, scratch(), [self, token, onResolved = std::move(onResolved)](const MediaResolution& resolution) {
        // Two picks in a row get tokens 1 and 2. When the answer to 1 comes, latestPick_ is 2, so
        // it is dropped and isResolving_ stays true until the answer to 2. The self check comes
        // first because a resolver may answer after the pipeline is gone.
        if (!self || token != self->latestPick_) return;
        self->isResolving_ = false;
        if (const auto* refused = std::get_if<MediaImportError>(&resolution)) {
            self->errorText_ = refused->description();
        } else {
            // pick has cleared the text already, but setErrorText may have set one while the file
            // was resolving.
            self->errorText_.reset();
            // Whatever resolves becomes the media, whatever the sheet's own kind.
            if (onResolved) onResolved(std::get<ResolvedMedia>(resolution).path.string());
        }
        emit self->changed();
    });
}

void MediaImportPipeline::browse(PlaylistItemType type, QWidget* parent, OnResolved onResolved) {
    const bool video = type == PlaylistItemType::video;
    FilePanel panel;
    panel.message = localized(video ? "Select a video file" : "Select an image for this slide");
    panel.prompt = localized("Choose");
    panel.nameFilters = {video ? localized("Videos") + QStringLiteral(" (%1)").arg(QString::fromStdString(VideoFileTypes::namePatterns()))
                               : localized("Pictures and presentations") +
                                     QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.webp *.heic *.pdf"
                                                    " *.ppt *.pptx *.pps *.ppsx *.odp *.key)")};
    panel.parent = parent;
    QPointer<MediaImportPipeline> self(this);
    FilePanels::present(panel, [self, onResolved = std::move(onResolved)](std::optional<std::filesystem::path> file) {
        // Without a chosen file no pick starts, so an earlier error text and a running pick stay
        // as they are.
        if (self && file) self->pick(*file, onResolved);
    });
}

void MediaImportPipeline::pasteFromClipboard(OnResolved onResolved) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const auto file = data ? CustomItemMediaImport::mediaFileFrom(*data, scratch()) : std::nullopt;
    if (!file) {
        setErrorText(localized("Nothing usable on the clipboard. Copy a slide (Ctrl+C) in PowerPoint/Keynote first, then Paste."));
        return;
    }
    pick(*file, std::move(onResolved));
}

void MediaImportPipeline::importDroppedImage(const QImage& image, OnResolved onResolved) {
    const auto file = CustomItemMediaImport::writeTemporaryPNG(image, scratch());
    if (!file) {
        setErrorText(localized("Couldn't read that dropped image."));
        return;
    }
    pick(*file, std::move(onResolved));
}

bool MediaImportPipeline::importDrop(const QMimeData& data, OnResolved onResolved) {
    // Web addresses alone don't count as a file; a drop with neither a local file nor a picture
    // leaves the state untouched.
    const bool hasFile = std::ranges::any_of(data.urls(), [](const QUrl& url) { return url.isLocalFile(); });
    if (!hasFile && !data.hasImage()) return false;
    const auto file = CustomItemMediaImport::mediaFileFrom(data, scratch());
    if (!file) setErrorText(localized("Couldn't read that dropped image."));
    else pick(*file, std::move(onResolved));
    // A failed read also counts as handled: the error text tells of it.
    return true;
}

} // namespace vantorel
