/*
 * Turns a playlist's custom items into what an export can show. SlideRenderPlan::of sorts an item
 * by its kind and by whether its media is on disk; renderSlideMovie writes a still picture out as
 * a movie of fixed length. The pictures come from an image file or from rendered text, both
 * passing through rgbaOf into the RgbaImage the movie writer takes, while wrappedImage goes the
 * other way and lets Qt work on such pixels in place.
 */
#include "engines/export/PlaylistSlideMovie.h"

#include <cmath>

#include <QImageReader>
#include <QPainter>

#include "engines/export/ClipFootage.h"
#include "movie/MovieFrameWriter.h"
#include "records/PlaylistCustomItem.h"
#include "ui/SlideTextImage.h"
#include "services/AppLanguage.h"

namespace vantorel {

SlideRenderPlan SlideRenderPlan::of(const PlaylistCustomItem& item) {
    SlideRenderPlan plan;
    plan.kind = item.itemType == PlaylistItemType::video ? Kind::video : Kind::image;
    plan.title = item.title;
    plan.notes = item.notes;
    // No path leaves the content at its default, noMedia, which is kept apart from a path whose
    // file is gone.
    if (!item.mediaPath || item.mediaPath->empty()) return plan;
    const std::filesystem::path url = *item.mediaPath;
    std::error_code missing;
    // The error_code form does not throw: a path that cannot be examined counts as missing. The
    // url then stays empty.
    if (!std::filesystem::exists(url, missing)) {
        plan.content.kind = Content::Case::missingMedia;
        return plan;
    }
    plan.content = {plan.kind == Kind::video ? Content::Case::video : Content::Case::image, url};
    return plan;
}

std::string SlideRenderPlan::displayTitle() const {
    if (!title.empty()) return title;
    return AppLanguage::utf8(kind == Kind::video ? "Untitled Video" : "Untitled Slide");
}

// The base class is built first, so it copies `payload` before the member takes it by move.
SlideVideoRenderError::SlideVideoRenderError(bool unreadable, std::string payload)
    : LocalizedFailure(unreadable ? "Couldn't read the image for slide \"%@\"." : "Couldn’t render slide video: %@",
                       {payload}),
      unreadable_(unreadable), payload_(std::move(payload)) {}

SlideVideoRenderError SlideVideoRenderError::unreadableImage(const std::string& title) { return {true, title}; }
SlideVideoRenderError SlideVideoRenderError::writerFailed(const std::string& message) { return {false, message}; }

// The unreadable-image text is the same in every language; only the writer's failure is looked up
// for the locale.
std::string SlideVideoRenderError::message(std::string_view locale) const {
    if (unreadable_) return "Couldn't read the image for slide \"" + payload_ + "\".";
    return AppLanguage::string("Couldn’t render slide video: %@", std::string(locale), {payload_}).toStdString();
}

// 2.5 s gives 75 frames. 0.01 s rounds to 0 and is raised to 1, as is a negative length.
int64_t slideMovieFrames(double seconds) { return std::max<int64_t>(1, std::llround(seconds * 30)); }

int64_t renderSlideMovie(const RgbaImage& picture, const std::string& title, const std::filesystem::path& file,
                         double seconds, Size renderSize, TaskCancellation* cancellation) {
    // Checked before the writer is made, so an unreadable picture does not touch the output file.
    if (picture.isEmpty()) throw SlideVideoRenderError::unreadableImage(title);
    const int width = MovieFrameWriter::evenSide(std::llround(renderSize.width));
    const int height = MovieFrameWriter::evenSide(std::llround(renderSize.height));
    const int64_t frames = slideMovieFrames(seconds);
    try {
        MovieFrameWriter writer(file, width, height, true, MovieFrameWriter::Placement::fitOnBlack);
        // Written in runs of up to 30 frames, one second of movie, with the cancellation polled
        // before each: 75 frames go as 30, 30 and 15.
        std::atomic<bool> stop = false;
        // The writer checks its flag per frame; the export's cancellation is read into it here.
        for (int64_t written = 0; written < frames; written += 30) {
            if (cancellation && cancellation->isCancelled()) stop = true;
            writer.append(picture, std::min<int64_t>(30, frames - written), &stop);
        }
        writer.finish();
    } catch (const MovieWriteFailure& failure) {
        // A cancellation comes out of the writer as a failure too; it is rethrown as another type
        // so that callers do not report it as a broken slide.
        if (failure.kind() == MovieWriteFailure::Kind::cancelled) throw ExportSessionRunnerError("export was cancelled");
        throw SlideVideoRenderError::writerFailed(failure.what());
    }
    return frames;
}

RgbaImage rgbaOf(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    RgbaImage out{rgba.width(), rgba.height(), {}};
    out.pixels.resize(static_cast<size_t>(out.stride()) * out.height);
    // Copied row by row, each side giving its own row address, so padding at the end of Qt's rows
    // does no harm. A null image has no rows and gives an empty picture.
    for (int y = 0; y < out.height; ++y) std::memcpy(out.row(y), rgba.constScanLine(y), out.stride());
    return out;
}

QImage wrappedImage(RgbaImage& image) {
    // No pixels are copied: painting on the result changes `image`, and resizing its pixel buffer
    // would leave the result pointing at freed memory.
    return QImage(image.pixels.data(), image.width, image.height, image.stride(), QImage::Format_RGBA8888_Premultiplied);
}

RgbaImage rgbaOfImageFile(const std::filesystem::path& file) {
    std::error_code ignored; // a pipe named like a picture would block the reader
    if (!std::filesystem::is_regular_file(file, ignored)) return {};
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return rgbaOf(image);
}

RgbaImage slideTextImage(const std::string& title, const std::string& body, Size size) {
    return rgbaOf(renderSlideTextImage(QString::fromStdString(title), QString::fromStdString(body),
                                       QSizeF(size.width, size.height)));
}

} // namespace vantorel
