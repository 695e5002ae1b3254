/*
 * Classification goes by the file's extension first: slide pictures, then videos, then
 * presentations, and what is left is an error. resolve decodes or renders on the calling thread
 * and answers with a path and item type or a MediaImportError; resolveLater runs the same function
 * on a worker and delivers the answer through a future watcher. Files that need converting, and
 * pictures without a file, go through writeTemporaryPNG or the presentation renderer, which put
 * PNGs with fresh UUID names into the caller's scratch folder. The renderer is a shared,
 * replaceable function object, so it must not be reassigned while a resolve is running.
 */
#include "screens/playlists/CustomItemMediaImport.h"

#include <algorithm>
#include <array>
#include <csignal>

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <libheif/heif.h>
#include <poppler-qt6.h>

#include "package/VideoFileTypes.h"
#include "services/AppLanguage.h"
#include "support/ProcessGroup.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Entries are lower case without a dot, to match what lowerExtension returns. A PDF counts as a
// slide picture here, so it never reaches the presentation renderer.
constexpr std::array kSlideImageExtensions = {"png", "jpg", "jpeg", "gif", "tiff", "bmp", "heic", "webp", "pdf"};
constexpr std::array kPresentationExtensions = {"ppt", "pptx", "pps", "ppsx", "odp", "key"};

// "Talk.PPTX" gives "pptx", and a name without an extension gives an empty string. The unsigned
// char parameter matters because tolower is undefined for negative values, which bytes above 127
// would be where char is signed.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool loadsAsPicture(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    // The content picks the decoder, so a JPEG named "photo.png" still loads.
    reader.setDecideFormatFromContent(true);
    // canRead only checks that the start looks like a known format; the full read also refuses a
    // file whose pixel data does not decode.
    return reader.canRead() && !reader.read().isNull();
}

// The primary picture of a HEIF file, turned and mirrored as the file says; null when unreadable.
QImage readHeic(const std::filesystem::path& file) {
    // The static runs heif_init once, even when several workers arrive together, and a failed
    // start is remembered until the process ends.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    if (!initialised) return {};
    // Context, handle and image each get an owner as soon as they exist, so every early return
    // frees them, in reverse order of creation.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), &heif_context_free);
    if (!context || heif_context_read_from_file(context.get(), file.c_str(), nullptr).code != heif_error_Ok) return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, &heif_image_handle_release);
    heif_image* rawImage = nullptr;
    // Without options the decoder applies the file's rotation and mirroring.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, &heif_image_release);
    // The decoder may pad its rows, so the stride it reports is passed on instead of assuming four
    // bytes times the width.
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0) return {};
    // This QImage only wraps the decoder's memory, which is freed when the function returns;
    // copy() gives the result pixels of its own.
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}

// A document's first page, fitted into the preview size (1200 by 900 points at twice the scale).
QImage renderFirstPdfPage(const std::filesystem::path& file) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(QString::fromStdString(file.string()));
    if (!document || document->isLocked() || document->numPages() < 1) return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) return {};
    const QSizeF points = page->pageSizeF();
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones, before the divisions below.
    if (!(points.width() > 0) || !(points.height() > 0)) return {};
    // The tighter side decides. A 720 by 540 point page gives min(3.33, 3.33), so it renders at 72
    // * 3.33 = 240 dpi to 2400 by 1800 pixels; a 612 by 792 page is bound by its height at about
    // 2.27.
    const double scale = std::min(2400.0 / points.width(), 1800.0 / points.height());
    return page->renderToImage(72.0 * scale, 72.0 * scale);
}

// HEIC pictures and PDF pages reach the rest of the system as PNG files: every place that shows
// or exports a slide reads pictures through Qt, which reads neither.
std::optional<QImage> convertedPicture(const std::string& ext, const std::filesystem::path& file) {
    if (ext == "heic") return readHeic(file);
    if (ext == "pdf") return renderFirstPdfPage(file);
    // No value means the file needs no conversion, while a null image from the lines above means a
    // conversion failed. resolve relies on telling the two apart.
    return std::nullopt;
}

} // namespace

QString MediaImportError::description() const {
    switch (kind) {
    case Kind::unreadableDocument: {
        QString text = ext.empty() ? localized("Couldn't render a preview of that file.")
                                   : localized("Couldn't render a preview of that .%@ file.", {ext});
        // The technical reason follows in brackets and is not translated, for example "
        // (LibreOffice is not installed)".
        if (underlying && !underlying->empty()) text += QStringLiteral(" (%1)").arg(QString::fromStdString(*underlying));
        return text;
    }
    case Kind::unsupportedType:
        if (ext.empty()) return localized("That file type isn't supported.");
        return localized("\".%@\" files aren't supported. Use an image, video, or a PowerPoint/Keynote presentation.", {ext});
    case Kind::unreadableImage: return localized("That image couldn't be read. Try a different file.");
    }
    return {};
}

namespace CustomItemMediaImport {

// Compares exactly: "PNG" or ".png" is not found, so callers lower the case and drop the dot
// first.
bool isSlideImageExtension(const std::string& lowerExt) {
    return std::ranges::find(kSlideImageExtensions, lowerExt) != kSlideImageExtensions.end();
}

bool isPresentationExtension(const std::string& lowerExt) {
    return std::ranges::find(kPresentationExtensions, lowerExt) != kPresentationExtensions.end();
}

PresentationRenderer officeRenderer(std::chrono::milliseconds limit) {
    // The limit is captured by value because the returned function outlives this call. It blocks
    // its caller until the converter ends or time runs out.
    return [limit](const std::filesystem::path& document,
                   const std::filesystem::path& scratch) -> std::variant<std::filesystem::path, std::string> {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (program.isEmpty()) return std::string("LibreOffice is not installed");
        // A folder of its own: the converter names its output after the document.
        const std::filesystem::path out = scratch / newUuidString();
        std::error_code ignored;
        // A failure here is not reported at once; it shows up later as a missing output file.
        std::filesystem::create_directories(out, ignored);
        QProcess process;
        process.setProgram(program);
        process.setArguments({QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                              QStringLiteral("--outdir"), QString::fromStdString(out.string()),
                              QString::fromStdString(document.string())});
        // A group of its own: the converter starts helpers that must end with it.
        process.setChildProcessModifier([] { leadOwnProcessGroup(); });
        process.start();
        // The id is read while the process runs, since QProcess reports 0 after it has ended and
        // the group must still be signalled then.
        const long long pid = process.waitForStarted(static_cast<int>(limit.count())) ? process.processId() : 0;
        const bool finished = process.waitForFinished(static_cast<int>(limit.count()));
        if (!finished) {
            // The whole group is killed first so that helpers go too; the short wait afterwards
            // lets QProcess collect the ended child.
            signalProcessGroup(pid, SIGKILL);
            process.kill();
            process.waitForFinished(1000);
            return std::string("the preview took too long");
        }
        signalProcessGroup(pid, SIGKILL); // helpers it left running
        // "Talk.pptx" comes out as "Talk.png" in the private folder.
        const auto rendered = out / (document.stem().string() + ".png");
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
            !std::filesystem::exists(rendered))
            return std::string("the converter could not read the document");
        // The picture moves up into scratch under a unique name, because the private folder is
        // deleted right after. Both places lie in scratch, so two documents called "Talk" do not
        // collide.
        const auto named = scratch / (newUuidString() + ".png");
        std::filesystem::rename(rendered, named, ignored);
        std::filesystem::remove_all(out, ignored);
        if (ignored) return std::string("couldn't keep the rendered preview");
        return named;
    };
}

PresentationRenderer& presentationRenderer() {
    // Built on first use and returned by reference, so assigning to the result changes what later
    // resolve calls use.
    static PresentationRenderer renderer = officeRenderer();
    return renderer;
}

MediaResolution resolve(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    const std::string ext = lowerExtension(file);
    // A pipe named like a picture or a document would block its reader for ever.
    std::error_code ignored;
    // Links are followed, and an error such as a missing file counts as not regular.
    const bool regular = std::filesystem::is_regular_file(file, ignored);
    if (isSlideImageExtension(ext)) {
        const MediaImportError unreadable{MediaImportError::Kind::unreadableImage, ext, std::nullopt};
        if (!regular) return unreadable;
        if (const auto converted = convertedPicture(ext, file)) {
            if (converted->isNull()) return unreadable;
            if (const auto png = writeTemporaryPNG(*converted, scratch)) return ResolvedMedia{*png, PlaylistItemType::slide};
            return unreadable;
        }
        // A picture Qt can read stays where it is: the result names the original path and nothing
        // is written to scratch.
        if (loadsAsPicture(file)) return ResolvedMedia{file, PlaylistItemType::slide};
        return unreadable;
    }
    // Only the extension is looked at; the video is neither opened nor checked for existence here.
    if (VideoFileTypes::isKnownVideoExtension(ext)) return ResolvedMedia{file, PlaylistItemType::video};
    if (isPresentationExtension(ext)) {
        if (!regular) return MediaImportError{MediaImportError::Kind::unreadableDocument, ext, "not a regular file"};
        // Calling an empty std::function would throw, so an unset renderer is turned into an
        // ordinary failure reason.
        const auto rendered = presentationRenderer() ? presentationRenderer()(file, scratch)
                                                     : std::variant<std::filesystem::path, std::string>(
                                                           std::string("no converter"));
        if (const auto* png = std::get_if<std::filesystem::path>(&rendered))
            return ResolvedMedia{*png, PlaylistItemType::slide};
        return MediaImportError{MediaImportError::Kind::unreadableDocument, ext, std::get<std::string>(rendered)};
    }
    return MediaImportError{MediaImportError::Kind::unsupportedType, ext, std::nullopt};
}

void resolveLater(QObject* context, const std::filesystem::path& file, const std::filesystem::path& scratch,
                  std::function<void(const MediaResolution&)> done) {
    // As a child of the context the watcher dies with it; the worker then still finishes, but its
    // result reaches nobody.
    auto* watcher = new QFutureWatcher<MediaResolution>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        // Deletion waits for the event loop, so the watcher is still valid when its result is
        // fetched on the next line.
        watcher->deleteLater();
        done(watcher->result());
    });
    // The signal is connected before the future is set, so that a quick result is not missed. The
    // paths are captured by value because the worker may run after the caller's own have gone.
    watcher->setFuture(QtConcurrent::run([file, scratch] { return resolve(file, scratch); }));
}

std::optional<std::filesystem::path> writeTemporaryPNG(const QImage& image, const std::filesystem::path& scratch) {
    if (image.isNull()) return std::nullopt;
    std::error_code ignored;
    // An error is left to the save below, which fails when the folder is not there.
    std::filesystem::create_directories(scratch, ignored);
    const auto target = scratch / (newUuidString() + ".png");
    if (!image.save(QString::fromStdString(target.string()), "PNG")) return std::nullopt;
    return target;
}

std::optional<std::filesystem::path> mediaFileFrom(const QMimeData& data, const std::filesystem::path& scratch) {
    // Files win over picture data, so a copied file that also carries a picture keeps its original
    // path. Web links are passed over.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) return std::filesystem::path(url.toLocalFile().toStdString());
    if (data.hasImage()) return writeTemporaryPNG(qvariant_cast<QImage>(data.imageData()), scratch);
    return std::nullopt;
}

} // namespace CustomItemMediaImport

} // namespace vantorel
