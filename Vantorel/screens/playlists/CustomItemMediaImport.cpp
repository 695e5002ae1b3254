#include "screens/playlists/CustomItemMediaImport.h"

#include <algorithm>
#include <array>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "package/VideoFileTypes.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

constexpr std::array kSlideImageExtensions = {"png", "jpg", "jpeg", "gif", "tiff", "bmp", "heic", "webp", "pdf"};
constexpr std::array kPresentationExtensions = {"ppt", "pptx", "pps", "ppsx", "odp", "key"};

std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool loadsAsPicture(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && !reader.read().isNull();
}

} // namespace

QString MediaImportError::description() const {
    switch (kind) {
    case Kind::unreadableDocument: {
        QString text = ext.empty() ? localized("Couldn't render a preview of that file.")
                                   : localized("Couldn't render a preview of that .%@ file.", {ext});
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

bool isSlideImageExtension(const std::string& lowerExt) {
    return std::ranges::find(kSlideImageExtensions, lowerExt) != kSlideImageExtensions.end();
}

bool isPresentationExtension(const std::string& lowerExt) {
    return std::ranges::find(kPresentationExtensions, lowerExt) != kPresentationExtensions.end();
}

PresentationRenderer officeRenderer(std::chrono::milliseconds limit) {
    return [limit](const std::filesystem::path& document,
                   const std::filesystem::path& scratch) -> std::variant<std::filesystem::path, std::string> {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (program.isEmpty()) return std::string("LibreOffice is not installed");
        // A folder of its own: the converter names its output after the document.
        const std::filesystem::path out = scratch / newUuidString();
        std::error_code ignored;
        std::filesystem::create_directories(out, ignored);
        QProcess process;
        process.setProgram(program);
        process.setArguments({QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                              QStringLiteral("--outdir"), QString::fromStdString(out.string()),
                              QString::fromStdString(document.string())});
        process.start();
        if (!process.waitForFinished(static_cast<int>(limit.count()))) {
            process.kill();
            process.waitForFinished(1000);
            return std::string("the preview took too long");
        }
        const auto rendered = out / (document.stem().string() + ".png");
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
            !std::filesystem::exists(rendered))
            return std::string("the converter could not read the document");
        const auto named = scratch / (newUuidString() + ".png");
        std::filesystem::rename(rendered, named, ignored);
        std::filesystem::remove_all(out, ignored);
        if (ignored) return std::string("couldn't keep the rendered preview");
        return named;
    };
}

PresentationRenderer& presentationRenderer() {
    static PresentationRenderer renderer = officeRenderer();
    return renderer;
}

MediaResolution resolve(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    const std::string ext = lowerExtension(file);
    if (isSlideImageExtension(ext)) {
        if (loadsAsPicture(file)) return ResolvedMedia{file, PlaylistItemType::slide};
        return MediaImportError{MediaImportError::Kind::unreadableImage, ext, std::nullopt};
    }
    if (VideoFileTypes::isKnownVideoExtension(ext)) return ResolvedMedia{file, PlaylistItemType::video};
    if (isPresentationExtension(ext)) {
        const auto rendered = presentationRenderer() ? presentationRenderer()(file, scratch)
                                                     : std::variant<std::filesystem::path, std::string>(
                                                           std::string("no converter"));
        if (const auto* png = std::get_if<std::filesystem::path>(&rendered))
            return ResolvedMedia{*png, PlaylistItemType::slide};
        return MediaImportError{MediaImportError::Kind::unreadableDocument, ext, std::get<std::string>(rendered)};
    }
    return MediaImportError{MediaImportError::Kind::unsupportedType, ext, std::nullopt};
}

std::optional<std::filesystem::path> writeTemporaryPNG(const QImage& image, const std::filesystem::path& scratch) {
    if (image.isNull()) return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(scratch, ignored);
    const auto target = scratch / (newUuidString() + ".png");
    if (!image.save(QString::fromStdString(target.string()), "PNG")) return std::nullopt;
    return target;
}

std::optional<std::filesystem::path> mediaFileFrom(const QMimeData& data, const std::filesystem::path& scratch) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) return std::filesystem::path(url.toLocalFile().toStdString());
    if (data.hasImage()) return writeTemporaryPNG(qvariant_cast<QImage>(data.imageData()), scratch);
    return std::nullopt;
}

} // namespace CustomItemMediaImport

} // namespace vantorel
