#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <QString>

#include "records/PlaylistCustomItem.h"

class QImage;
class QMimeData;
class QObject;

namespace vantorel {

// Why a picked, dropped or pasted file cannot become the media of a slide or video.
struct MediaImportError {
    enum class Kind { unreadableDocument, unsupportedType, unreadableImage };
    Kind kind = Kind::unsupportedType;
    std::string ext; // lower-cased, without the dot (as given for a document)
    std::optional<std::string> underlying;

    QString description() const;
    bool operator==(const MediaImportError&) const = default;
};

struct ResolvedMedia {
    std::filesystem::path path;
    PlaylistItemType itemType = PlaylistItemType::slide;
    bool operator==(const ResolvedMedia&) const = default;
};
using MediaResolution = std::variant<ResolvedMedia, MediaImportError>;

// Turns what the user picks, drops or pastes into the media of a custom item: pictures and PDF
// files are slides as they are, videos are taken by extension, presentations become a slide of a
// rendered first page. Pictures that arrive without a file and rendered pages are written as PNG
// files into the `scratch` folder the caller gives and later removes.
namespace CustomItemMediaImport {

bool isSlideImageExtension(const std::string& lowerExt);
bool isPresentationExtension(const std::string& lowerExt);

// Renders the first page of a presentation into a PNG inside `scratch`: its path, or the reason.
using PresentationRenderer =
    std::function<std::variant<std::filesystem::path, std::string>(const std::filesystem::path& document,
                                                                   const std::filesystem::path& scratch)>;
// LibreOffice headless through a process with a time limit; fails with a reason when it is absent.
PresentationRenderer officeRenderer(std::chrono::milliseconds limit = std::chrono::seconds(60));
// The renderer `resolve` uses; tests point it at a stand-in.
PresentationRenderer& presentationRenderer();

// Classifies a file. Does blocking work (decoding, rendering): call it off the UI thread.
MediaResolution resolve(const std::filesystem::path& file, const std::filesystem::path& scratch);

// `resolve` on a worker thread; `done` runs on `context`'s thread, and not at all once it is gone.
void resolveLater(QObject* context, const std::filesystem::path& file, const std::filesystem::path& scratch,
                  std::function<void(const MediaResolution&)> done);

// A picture written as "<new UUID>.png" in `scratch`; none when it cannot be encoded or written.
std::optional<std::filesystem::path> writeTemporaryPNG(const QImage& image, const std::filesystem::path& scratch);
// The first local file of a drop or the clipboard, else its picture written as a PNG.
std::optional<std::filesystem::path> mediaFileFrom(const QMimeData& data, const std::filesystem::path& scratch);

} // namespace CustomItemMediaImport

} // namespace vantorel
