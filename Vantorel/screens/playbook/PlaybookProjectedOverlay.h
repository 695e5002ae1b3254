#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QRectF>
#include <QWidget>

#include "engines/export/PlaylistSlideMovie.h"
#include "engines/playbook/PlaybookManager.h"
#include "records/OverlayConfig.h"
#include "screens/presentation/PresentationSession.h"

class QPainter;

namespace vantorel {

class AnnotationHoldPill;
class AnnotationHoldRuntime;
class MediaPlayer;

// How a playbook custom item shows: kind by its type, its media file in the playlist's "media"
// folder, and whether that file is there now.
SlideRenderPlan playbookSlidePlan(const PlaylistFileManifest::CustomItemInfo& item, const PlaybookManager& manager);

// What the audience sees over the video window while a playbook presents: the item's drawings,
// its clip facts or notes, and a title bar. Takes no mouse input.
class PlaybookProjectedOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAudienceWidth = 1920;
    static constexpr double kAudienceHeight = 1080;
    static constexpr const char* kImageUnavailable = "Image unavailable — the file couldn't be found.";
    static constexpr const char* kVideoUnavailable = "Video unavailable — the file couldn't be found.";

    // The window's drawing surface for the item; the overlay places what it makes under its text,
    // and the pill of the window's freeze-frame hold over it.
    struct Drawings {
        std::function<QWidget*(QWidget* parent)> makeCanvas;
        std::string angleId;
        AnnotationHoldRuntime* hold = nullptr;
    };
    // Which layers show for an item.
    struct Layers {
        enum class Info { none, clipOverlay, notes };
        bool drawings = false;
        Info info = Info::none;
        bool titleBar = false;
        std::string title;
        std::optional<std::string> gameName;
        bool operator==(const Layers&) const = default;
    };
    using PlanOf = std::function<SlideRenderPlan(size_t index, const PlaylistFileManifest::CustomItemInfo&)>;

    PlaybookProjectedOverlay(std::optional<PlaybookItemKind> item, OverlayConfig config, std::optional<Drawings> drawings,
                             QWidget* parent = nullptr);

    static Layers layers(const std::optional<PlaybookItemKind>& item, const OverlayConfig& config, bool hasDrawings);
    // What the audience video window shows: the player for clips and videos, else a picture; a
    // picture or video that cannot be shown says so. None without an item.
    static std::optional<ProjectedContent> audienceContent(const std::optional<PlaybookItemKind>& item,
                                                           MediaPlayer* player, const PlanOf& plan);
    // What the audience's overlay host paints for `item`: this overlay over the window's drawings
    // (painted beneath it by the caller), with the title bar and the hold pill they bring; nothing
    // without an item.
    static std::function<void(QPainter&, const QRectF&)> audiencePainter(std::optional<PlaybookItemKind> item,
                                                                       OverlayConfig config,
                                                                       std::optional<Drawings> drawings);
    AnnotationHoldPill* holdPill() const { return pill_; } // for tests
    const Layers& shownLayers() const { return layers_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<PlaybookItemKind> item_;
    OverlayConfig config_;
    Layers layers_;
    QWidget* canvas_ = nullptr;
    QWidget* info_ = nullptr;
    AnnotationHoldPill* pill_ = nullptr;
};

} // namespace vantorel
