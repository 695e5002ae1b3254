#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "engines/annotation/cutout/PlayerCutout.h"
#include "engines/export/AnnotationExportTimeline.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "movie/MovieComposer.h"

namespace vantorel {

class PlayerCutting;

// The segments of an export laid end to end for the movie engine, and the overlay burnt over
// their frames: the drawings as they stand at each frame, then the caption bar.
struct PlaylistBurnIn {
    // Where a segment landed in the movie, in output seconds, and the pieces its drawings or its
    // voice note cut it into.
    struct Placed {
        PlaylistVideoExporter::Segment segment;
        double outputStart = 0;
        double duration = 0;
        std::optional<AnnotationExportTimeline> timeline;
    };
    struct Composed {
        MovieComposition composition; // pieces, voices and the clip sound's dips; no size, no hook
        std::vector<Placed> placed;
    };

    // The pieces a segment's drawings or its voice note cut it into; none when it plays whole.
    static std::optional<AnnotationExportTimeline> timelineOf(const PlaylistVideoExporter::Segment& segment);
    // How long a segment lasts in the movie, ms.
    static int64_t outputLengthMs(const PlaylistVideoExporter::Segment& segment);

    // Holds freeze one source frame for their length over silence; a voice note plays from its
    // delay and the clip sound dips to the chosen level under it.
    static Composed compose(const std::vector<PlaylistVideoExporter::Segment>& segments, ClipSoundUnderVoice soundUnderVoice);

    // The overlays of one export, painted on the export thread. The drawings must be the
    // export's own copies: nothing else may touch them while it runs.
    class Overlays {
    public:
        // `renderSize` lays the bar out; `frameSize` is what the movie is written at. Players that
        // moves carry are cut here, from the exact frames named (`cutter` none: the person
        // segmentation); blocking, so build it on the export thread.
        Overlays(std::vector<Placed> placed, const std::optional<OverlayConfig>& overlay, Size renderSize, Size frameSize,
                 std::shared_ptr<const PlayerCutting> cutter = nullptr);
        // A copy for another writing thread: the same cut players and bars over drawings of its
        // own, since painting a drawing may update what it has measured.
        Overlays withOwnDrawings() const;
        // Whether a segment's frames need painting at all.
        bool paints(int segment) const;
        void render(ComposedFrame& frame);
        // Drawings layers painted so far (static stretches reuse theirs). For tests.
        int drawingsRenders() const { return drawingsRenders_; }
        // The players cut for a segment's moves, by move id.
        const std::map<std::string, PlayerCutout>& cutouts(int segment) const { return items_.at(segment).cutouts; }

    private:
        struct Item {
            Placed placed;
            QImage bar;
            double barY = 0;
            std::map<std::string, PlayerCutout> cutouts;
        };
        // The drawings painted for a frame, and the part of it they cover.
        struct Layer {
            QImage image;
            QRect painted;
        };
        std::optional<Layer> drawingsLayer(const Item& item, const ComposedFrame& frame, double localMs);
        std::vector<Item> items_;
        std::string lastKey_;
        Layer lastLayer_;
        int drawingsRenders_ = 0;
    };
};

// The caption bar of a text over a picture `height` high: bold white text on black at 0.7, the
// full width, 1.3 × font × lines + 24 high, the font max(2.5 % of the height, 14).
double captionBarHeight(const std::string& text, double height);
// The bar alone, `width` wide; its band starts `offset` (0…1) pixels down the image.
QImage captionBarImage(const std::string& text, double width, double height, double offset = 0);

} // namespace vantorel
