#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/Blueprint.h"
#include "records/CaptureModel.h"
#include "records/Moment.h"

namespace vantorel {

class StandaloneSessionDatabase;

// Turns a finished studio take's bundle folder into an analysis: its project database (project,
// one game, the video, the moments with their layers) in one transaction, "metadata.json",
// "coding.xml", the chosen blueprint and the registry entry. A failure leaves no project behind,
// so trying again makes one analysis, not two.
struct StudioBundleFinalizer {
    struct Request {
        std::filesystem::path bundle;   // the recorder's studio bundle folder
        std::filesystem::path videoURL; // the take's movie
        std::vector<Moment> moments;    // as read from the session database, in start order
        std::vector<MomentButton> tagButtons;
        std::optional<std::string> blueprintId;
        CaptureQuality quality = CaptureQuality::medium;
    };

    // Reads the movie off the main thread, then writes on it; `done` gets the bundle folder, or
    // none when finalising failed (logged).
    static void finalize(Request request, StandaloneSessionDatabase* session,
                         std::function<void(std::optional<std::filesystem::path>)> done);
    // The same once the movie's duration and frame rate are known (main thread). The video row
    // takes the movie's own size, which a source smaller than the quality keeps; the quality's
    // size only when the movie's could not be read.
    static std::optional<std::filesystem::path> write(const Request& request, StandaloneSessionDatabase* session,
                                                      int64_t durationMs, double frameRate,
                                                      std::optional<CaptureSize> movieSize = std::nullopt);

    // "videos/<name>" when the movie lies directly in the bundle's "videos" folder.
    static std::optional<std::string> relativeVideoPath(const std::filesystem::path& movie,
                                                        const std::filesystem::path& bundle);
};

} // namespace vantorel
