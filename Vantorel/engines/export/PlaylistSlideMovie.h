#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QImage>

#include "movie/AffineTransform.h"
#include "movie/RgbaImage.h"
#include "records/LocalizedFailure.h"

namespace vantorel {

class TaskCancellation;
struct PlaylistCustomItem;

// How a custom item shows: its media, whether that media is there, its kind and titles.
struct SlideRenderPlan {
    enum class Kind { image, video };
    struct Content {
        enum class Case { image, video, noMedia, missingMedia };
        Case kind = Case::noMedia;
        std::filesystem::path url; // image and video
        bool operator==(const Content&) const = default;
    };
    Content content;
    Kind kind = Kind::image;
    std::string title;
    std::optional<std::string> notes;

    static SlideRenderPlan of(const PlaylistCustomItem& item);
    // The title, else "Untitled Video" or "Untitled Slide" in the chosen language.
    std::string displayTitle() const;
    bool operator==(const SlideRenderPlan&) const = default;
};

// A slide movie that could not be rendered.
class SlideVideoRenderError : public LocalizedFailure {
public:
    static SlideVideoRenderError unreadableImage(const std::string& title);
    static SlideVideoRenderError writerFailed(const std::string& message);
    using LocalizedFailure::message;
    std::string message(std::string_view locale) const override;

private:
    SlideVideoRenderError(bool unreadable, std::string payload);
    bool unreadable_;
    std::string payload_;
};

// A still as a QuickTime movie of `seconds` (at least one frame) at the render size made even,
// fitted on black; the frames written. Throws SlideVideoRenderError, or the cancellation's
// ExportSessionRunnerError.
// The frames a slide of `seconds` is rendered to: 30 a second, at least one.
int64_t slideMovieFrames(double seconds);
int64_t renderSlideMovie(const RgbaImage& picture, const std::string& title, const std::filesystem::path& file,
                         double seconds, Size renderSize, TaskCancellation* cancellation = nullptr);

// The picture of a text slide: its title over its text, of exactly `size`.
RgbaImage slideTextImage(const std::string& title, const std::string& body, Size size);
// A picture file turned upright by its orientation; empty when it does not read.
RgbaImage rgbaOfImageFile(const std::filesystem::path& file);
RgbaImage rgbaOf(const QImage& image);
// Shares the pixels: valid while `image` lives.
QImage wrappedImage(RgbaImage& image);

} // namespace vantorel
