/*
 * Connects drawing to the item selected in the playbook and to the footage on the stage. The key
 * from drawingKey names the drawings of that item, and the canvas, deletion, hold runtime and
 * audience picture rely on it. Starting to annotate stamps item ids, rests the player on the start
 * of its bounds and lines up the hold runtime; ending saves pending work and returns to the select
 * tool. The audience closure reads the same annotation manager and hold runtime, so both pictures
 * follow one clock.
 */
#include "screens/playbook/PlaybookContent.h"

#include <cmath>

#include <QPainter>

#include "engines/annotation/AnnotationHoldTransport.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingFrame.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/PlaylistDrawingBurnIn.h"
#include "records/AnnotationKeys.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "state/AnnotationHoldRuntime.h"

namespace vantorel {

// Resolves the selection to a row and then to the item's stored id, giving nothing if the row is
// gone or has no id yet.
std::optional<std::string> PlaybookContent::drawingKey() const {
    const auto key = currentItemKey();
    if (!key) return std::nullopt;
    const auto row = key->rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
    if (!row) return std::nullopt;
    std::optional<std::string> id;
    if (key->kind == PlaybookItemID::Kind::clip) {
        const auto& clips = manager_.currentClips.get();
        if (*row < static_cast<int64_t>(clips.size())) id = clips[static_cast<size_t>(*row)].id;
    } else {
        const auto& items = manager_.currentCustomItems.get();
        if (*row < static_cast<int64_t>(items.size())) id = items[static_cast<size_t>(*row)].id;
    }
    // An empty id counts as none; otherwise items without an id would share one key and each
    // other's drawings.
    if (!id || id->empty()) return std::nullopt;
    return AnnotationSharedFields::playbookItemKey(*id);
}

AnnotationSurface PlaybookContent::drawingSurface() const { return {drawingKey().value_or(std::string()), std::nullopt}; }

bool PlaybookContent::canvasTakesInput() const {
    if (!isAnnotating_) return false;
    const auto key = currentItemKey();
    if (!key) return false;
    // Input is taken while the selected item is loading or shown. When the stage holds some other
    // item, a stroke would be drawn over the wrong picture.
    return stage_.loadingKey() == key || (stage_.shown() && stage_.shown()->key == *key);
}

void PlaybookContent::toggleAnnotating() {
    if (isAnnotating_) endAnnotating();
    else startAnnotating();
}

void PlaybookContent::startAnnotating() {
    const auto row = selectedClipRow();
    const bool clip = row && *row < static_cast<int64_t>(manager_.currentClips->size());
    if (!clip && !selectedVideoItem()) return;
    if (MediaPlayer* player = stage_.currentPlayer()) return beginAnnotating(player);
    // With neither a player nor a load under way there is nothing to wait for, so annotating
    // begins without footage.
    if (!stage_.loadingKey()) return beginAnnotating(nullptr);
    // The footage on its way is the one to draw on, not the player it replaces.
    QPointer<PlaybookContent> self(this);
    stage_.arrival = [self](MediaPlayer* player) {
        if (self) self->beginAnnotating(player);
    };
}

void PlaybookContent::beginAnnotating(MediaPlayer* player) {
    // Drawings are stored by item id; the manager reports a failure itself.
    if (!manager_.drawings().stampItemIds(true)) return;
    const double start = stageBounds().first;
    if (player) {
        player->pause();
        player->seek(start, MediaPlayer::SeekMode::exact);
    }
    currentTime_ = start;
    isAtEnd_ = false;
    AnnotationManager& drawings = manager_.annotationManager();
    drawings.setSelectedAnnotationId(std::nullopt);
    if (drawings.currentTool() == AnnotationToolType::select) drawings.chooseTool(AnnotationToolType::arrow, false);
    // A clip given its id just now holds its drawings under that id from here on.
    if (const auto& shown = stage_.shown(); shown && drawingSurface() != holdRuntime_->surface()) armHold(*shown);
    // Back at the start every drawing stops again, one on the first frame too, however soon
    // playback resumes.
    if (!holdRuntime_->alreadyStopped->empty()) holdRuntime_->alreadyStopped = {};
    // The runtime's last clock follows the jump to the start, in whole milliseconds: 12.3456
    // seconds becomes 12346.
    holdRuntime_->previousClockMs = std::llround(start * 1000.0);
    isAnnotating_ = true;
    publish();
}

void PlaybookContent::endAnnotating() {
    AnnotationManager& drawings = manager_.annotationManager();
    // Pending saves are written out before the selection and tool are reset. Playback is not
    // resumed here.
    drawings.flushPendingSaves();
    drawings.setSelectedAnnotationId(std::nullopt);
    drawings.cancelPendingClicks(DrawingHost::playbook);
    drawings.chooseTool(AnnotationToolType::select, false);
    isAnnotating_ = false;
    publish();
}

// Seeks to a whole millisecond, so 1234.6 becomes 1.235 seconds. Infinite and NaN times are
// ignored.
void PlaybookContent::seekStageToMs(double ms) {
    MediaPlayer* player = stage_.currentPlayer();
    if (!player || !std::isfinite(ms)) return;
    player->seek(std::round(ms) / 1000.0, MediaPlayer::SeekMode::exact);
}

bool PlaybookContent::deleteSelectedDrawing() {
    if (!isAnnotating_) return false;
    AnnotationManager& drawings = manager_.annotationManager();
    const auto selected = drawings.selectedAnnotation();
    // The selected drawing must belong to the item now selected, so a selection left over from
    // another item is not deleted.
    if (!selected || selected->angleId != drawingKey()) return false;
    drawings.deleteAnnotation(*selected);
    return true;
}

std::function<void(QPainter&, const QRectF&)> PlaybookContent::audienceDrawings() const {
    // The key is fixed when the closure is made, so a different item needs a new closure. Without
    // a key or a player the result is null, not an empty painter.
    const auto key = drawingKey();
    if (!key || !stage_.currentPlayer()) return nullptr;
    // The audience sees the stage's drawings as the canvas draws them, at the clock and holds of
    // the stage's runtime, scaled from the drawing space onto its picture.
    QPointer<AnnotationManager> drawings(&manager_.annotationManager());
    QPointer<AnnotationHoldRuntime> hold(holdRuntime_);
    return [drawings, hold, angle = *key](QPainter& painter, const QRectF& picture) {
        if (!drawings || picture.isEmpty()) return;
        DrawingFrame frame;
        frame.clockMs = drawings->currentTimeMs();
        frame.date = Date::now();
        frame.animateKeyframes = drawings->animateKeyframes;
        std::optional<HoldCutoutSource> cutouts;
        if (hold) {
            cutouts.emplace(*hold);
            // One reading of the hold clock serves the whole frame, so its drawings are timed at
            // the same instant.
            const double clock = static_cast<double>(frame.clockMs), at = hold->now();
            frame.drawTime = [hold, clock, at](const Annotation& a) { return hold ? hold->drawTime(a, clock, at) : clock; };
        }
        constexpr double kWidth = 1920, kHeight = 1080;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(picture.topLeft());
        // Drawings use a 1920 by 1080 space. A picture of 960 by 540 gives a scale of 0.5 both
        // ways, putting the point (1920, 1080) on its bottom right corner.
        painter.scale(picture.width() / kWidth, picture.height() / kHeight);
        for (const auto& drawing : drawings->visibleAnnotations(angle, std::nullopt, frame.clockMs)) {
            // Saved and restored around each drawing so that one drawing's painter changes do not
            // carry over to the next.
            painter.save();
            PlaylistDrawingBurnIn::draw(*drawing, painter, frame, cutouts ? &*cutouts : nullptr, nullptr,
                                        QSizeF(kWidth, kHeight));
            painter.restore();
        }
        painter.restore();
    };
}

void PlaybookContent::repaintAudienceDrawings() {
    if (AudienceOverlayHost* host = ExternalDisplayController::shared().momentOverlayHostingView(); host && host->hasRoot())
        host->update();
}

// Ties the hold runtime to the shown player and the current drawing surface, or resets it when the
// item has no player.
void PlaybookContent::armHold(const Stage::Shown& shown) {
    if (!shown.player) {
        holdRuntime_->reset();
        return;
    }
    // A clip's drawings are timed on its own file, which the stage plays from its start.
    QPointer<PlaybookContent> self(this);
    holdRuntime_->configure(manager_.annotationManager(), AnnotationHoldTransport::overPlayer(*shown.player, 0),
                            drawingSurface(), [self] {
                                if (!self) return false;
                                const auto& on = self->stage_.shown();
                                // Holding is allowed only while the shown item is still the
                                // selected one and no other load is under way.
                                return on && on->key == self->currentItemKey() && !self->stage_.loadingKey();
                            });
    // The item starts at its in marker, so a drawing on that first frame holds as well.
    holdRuntime_->previousClockMs = std::llround(shown.window.start * 1000.0);
}

} // namespace vantorel
