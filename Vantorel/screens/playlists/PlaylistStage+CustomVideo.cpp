// Drawing on an imported video: the canvas over its picture, the holds its drawings make on its own
// player, and the card under its transport with Annotate and Edit.
#include "screens/playlists/PlaylistStage.h"

#include <cmath>

#include <QGridLayout>

#include "engines/annotation/AnnotationHoldTransport.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/playlist/PlaylistManager.h"
#include "records/AnnotationKeys.h"
#include "records/TimeFormat.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/CustomItemStage.h"
#include "screens/playlists/CustomVideoPlayerView.h"
#include "screens/playlists/PlaylistRowRules.h"
#include "services/AppLanguage.h"
#include "state/AnnotationHoldRuntime.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// Both the drawing input and the card ask this, so a slide, a video without a path, one with an
// empty path and no selection at all are turned down alike.
bool isLinkedVideo(const std::optional<PlaylistCustomItem>& item) {
    return item && item->itemType == PlaylistItemType::video && item->mediaPath && !item->mediaPath->empty();
}

} // namespace

// Picture, drawing layer and pill host share grid cell 0,0 and so fill the same area. The toolbar
// stays out of the grid: placeCustomVideoToolbar sets its geometry by hand.
QWidget* PlaylistStage::buildCustomVideoArea(QWidget* parent) {
    // Later children lie above earlier ones: picture, drawings, hold pill, toolbar.
    customVideoArea_ = new QWidget(parent);
    customVideoArea_->setObjectName(QStringLiteral("playlistCustomVideoArea"));
    auto* layers = new QGridLayout(customVideoArea_);
    layers->setContentsMargins(0, 0, 0, 0);
    customPicture_ = new CustomVideoPlayerView(customVideoArea_);
    customPicture_->setObjectName(QStringLiteral("playlistCustomVideoPicture"));
    layers->addWidget(customPicture_, 0, 0);
    AnnotationManager& drawings = windowAnnotationManager(context_);
    customDrawingLayer_ = new DrawingLayerPlacement(customVideoArea_);
    // Layer and canvas both start deaf to the pointer; refreshCustomVideo later switches the two
    // together, so neither should be changed alone.
    customDrawingLayer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    customCanvas_ = new AnnotationCanvas(drawings, DrawingHost::playlist);
    customCanvas_->setObjectName(QStringLiteral("playlistCustomVideoCanvas"));
    customCanvas_->setInteractive(false);
    // The callbacks below hold a QPointer, which turns null when the stage is destroyed, so a late
    // call does nothing instead of reaching a dead object.
    QPointer<PlaylistStage> self(this);
    customCanvas_->onSeekToTimeMs = [self](double ms) {
        if (self) self->seekCustomVideo(ms);
    };
    customSampler_ = new MagnifierFrameSampler(customCanvas_);
    customCanvas_->setMagnifierSampler(customSampler_);
    customHold_ = new AnnotationHoldRuntime(this);
    customHold_->setObjectName(QStringLiteral("playlistCustomVideoHold"));
    customCanvas_->setHold(customHold_);
    customDrawingLayer_->setContent(customCanvas_);
    layers->addWidget(customDrawingLayer_, 0, 0);
    auto* pillHost = new QWidget(customVideoArea_);
    // The host covers the whole picture, so without this it would take the clicks meant for the
    // canvas beneath it.
    pillHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    new AnnotationHoldPill(*customHold_, nullptr, pillHost);
    layers->addWidget(pillHost, 0, 0);
    // No full Annotation screen for an imported video: its drawings are edited here.
    customToolbar_ = new AnnotationToolbarPanel(
        drawings, DrawingHost::playlist, AnnotationToolbarPanel::Density::compact,
        [self] {
            if (self) self->stopAnnotating();
        },
        {}, customVideoArea_);
    customToolbar_->setObjectName(QStringLiteral("playlistCustomVideoToolbar"));
    customToolbar_->hide();
    customVideoArea_->installEventFilter(this);
    // A change in the footage goes through the one refresh, which reads the current state again,
    // so nothing has to be passed along with the signal.
    connect(&importedVideo_, &Stage::changed, this, [this] { refreshCustomVideo(); });
    return customVideoArea_;
}

// Both buttons look up the selected item when they are clicked instead of keeping one from build
// time, so the same card serves each item that is selected later.
ClipDetailsCard* PlaylistStage::buildCustomVideoCard(QWidget* parent) {
    videoCard_ = new ClipDetailsCard({}, parent);
    videoCard_->setObjectName(QStringLiteral("playlistCustomVideoInfo"));
    videoAnnotate_ = new AnnotateToggleButton(videoCard_);
    videoAnnotate_->setObjectName(QStringLiteral("customVideoAnnotate"));
    connect(videoAnnotate_, &QAbstractButton::clicked, this, [this] {
        if (const auto& item = manager_.selectedCustomItem.get()) toggleCustomVideoAnnotation(*item);
    });
    videoCard_->addTrailing(videoAnnotate_);
    videoEdit_ = new CardOutlineButton(QStringLiteral("pencil"), localized("Edit"),
                                       [this] {
                                           if (const auto& item = manager_.selectedCustomItem.get(); item && screen_.editCustomItem)
                                               screen_.editCustomItem(*item);
                                       },
                                       videoCard_);
    videoEdit_->setObjectName(QStringLiteral("customVideoEdit"));
    videoCard_->addTrailing(videoEdit_);
    // Hidden until refreshCustomVideoCard finds a linked video on show.
    videoCard_->hide();
    return videoCard_;
}

// Picture, drawing layer and magnifier sampler must be given the same player, or the drawings and
// the magnified frame would belong to other footage than the picture.
void PlaylistStage::setCustomVideoPlayer(MediaPlayer* player) {
    customPicture_->setPlayer(player);
    customDrawingLayer_->setPlayer(player);
    customSampler_->attach(player);
}

AnnotationSurface PlaylistStage::customVideoSurface() const {
    // The footage on show names the surface; with nothing on show, the item that will be once it
    // loads, or nothing yet while a load is under way.
    std::string id;
    if (const auto& shown = importedVideo_.shown()) id = shown->key;
    else if (const auto& item = manager_.selectedCustomItem.get(); item && !importedVideo_.loadingKey()) id = item->id;
    // armCustomVideoHold builds its surface in the same way, from the item key and no second
    // value. The two must stay alike for the canvas and the hold to work on the same drawings.
    return {AnnotationSharedFields::playlistItemKey(id), std::nullopt};
}

void PlaylistStage::seekCustomVideo(double ms) {
    MediaPlayer* player = importedVideo_.currentPlayer();
    // The finite test has to come before the rounding, because llround has no defined result for
    // NaN or infinity.
    if (!player || !std::isfinite(ms)) return;
    // Rounds to a whole millisecond and then turns it into seconds: 1234.6 becomes 1235, and the
    // player is sent to 1.235.
    player->seek(static_cast<double>(std::llround(ms)) / 1000.0, MediaPlayer::SeekMode::exact);
}

// A press while drawing ends it. Otherwise drawing begins at once if there is a player, or is left
// as the arrival callback while a load is under way; with neither, the press does nothing.
void PlaylistStage::toggleCustomVideoAnnotation(const PlaylistCustomItem& item) {
    if (annotatingClip_) return stopAnnotating();
    QPointer<PlaylistStage> self(this);
    // Keeps the item's id, not the reference, because the step may run long after this call has
    // returned, when the selection may have changed.
    const auto begin = [self, id = item.id](MediaPlayer* player) {
        if (!self || !player) return;
        const auto& selected = self->manager_.selectedCustomItem.get();
        if (!selected || selected->id != id) return; // another row meanwhile
        player->pause();
        // Drawing starts on the window's first frame, where every drawing stops again.
        const auto& shown = self->importedVideo_.shown();
        // The window's start counts only if the footage on show is this item's; otherwise drawing
        // starts at 0.
        const double start = shown && shown->key == id ? shown->window.start : 0;
        player->seek(start, MediaPlayer::SeekMode::exact);
        if (!self->customHold_->alreadyStopped->empty()) self->customHold_->alreadyStopped = {};
        // The hold's clock is set to the frame just sought, in milliseconds: a start of 2.5 s
        // gives 2500. Left at the old position, it would disagree with the player.
        self->customHold_->previousClockMs = std::llround(start * 1000.0);
        self->startAnnotating();
    };
    if (MediaPlayer* player = importedVideo_.currentPlayer()) return begin(player);
    // A second press during the same load replaces the waiting callback, so the presses don't add
    // up.
    if (importedVideo_.loadingKey()) importedVideo_.arrival = begin;
}

// Ties the hold to the footage on show, and resets it when there is no player. The player is
// dereferenced below, so that check must stay first.
void PlaylistStage::armCustomVideoHold(const Stage::Shown& shown) {
    if (!shown.player) {
        customHold_->reset();
        return;
    }
    // The item's drawings are timed on its own file, which plays within the item's window.
    QPointer<PlaylistStage> self(this);
    customHold_->configure(windowAnnotationManager(context_), AnnotationHoldTransport::overPlayer(*shown.player, 0),
                           {AnnotationSharedFields::playlistItemKey(shown.key), std::nullopt}, [self, id = shown.key] {
                               // Holds apply only while the area is visible and the same item is
                               // both on show and selected, with no load under way. The id is
                               // captured by value, so a condition left from an earlier item
                               // answers false once another is shown.
                               if (!self || !self->customVideoArea_->isVisible()) return false;
                               const auto& on = self->importedVideo_.shown();
                               const auto& selected = self->manager_.selectedCustomItem.get();
                               return on && on->key == id && selected && selected->id == id &&
                                      !self->importedVideo_.loadingKey();
                           });
    // Limits the schedule to the item's window, turned from seconds into milliseconds: 2.5 to 8 s
    // becomes 2500 to 8000.
    customHold_->setScheduleSpan(std::pair{std::llround(shown.window.start * 1000.0), std::llround(shown.window.end * 1000.0)});
    // The window starts at its in point, so a drawing on that first frame holds as well.
    customHold_->previousClockMs = std::llround(shown.window.start * 1000.0);
}

// Brings the canvas, input, toolbar, laser and card in line with the present state.
// refreshDrawingMode calls it too, so it returns early as long as the canvas has not been built.
void PlaylistStage::refreshCustomVideo() {
    if (!customCanvas_) return;
    // The surface is set only when it differs, so repeated refreshes leave the canvas on its
    // present one.
    if (const AnnotationSurface surface = customVideoSurface(); customCanvas_->surface() != surface)
        customCanvas_->setSurface(surface);
    // Drawing takes the pointer only on footage that has landed; out of drawing the laser has it.
    const bool linked = isLinkedVideo(manager_.selectedCustomItem.get());
    // Unlike the toolbar's condition below, this one also waits for the load: while footage is
    // loading the toolbar may stay up, but strokes are not taken.
    const bool takesInput = annotatingClip_ && linked && !importedVideo_.loadingKey();
    customDrawingLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, !takesInput);
    customCanvas_->setInteractive(takesInput);
    const bool toolbar = annotatingClip_ && linked;
    if (customToolbar_->isVisible() != toolbar) {
        customToolbar_->setVisible(toolbar);
        if (toolbar) {
            customToolbar_->raise();
            // Placing must follow showing, because placeToolbarOnTrailingEdge returns at once for
            // a toolbar that isn't visible.
            placeCustomVideoToolbar();
        }
    }
    // The laser counts as paused only when the video stands still and nobody is drawing. A custom
    // stage of another kind is left alone.
    if (customStage_ && customStage_->kind() == PlaylistItemType::video)
        customStage_->setLaserPaused(!importedVideo_.isPlaying() && !annotatingClip_);
    refreshCustomVideoCard();
}

void PlaylistStage::refreshCustomVideoCard() {
    const auto& item = manager_.selectedCustomItem.get();
    // A true result also proves that an item is selected, which is why the code after the early
    // return can dereference it unchecked.
    const bool shown = isLinkedVideo(item) && stageShown() == PlaylistScreenRules::Stage::customVideo;
    videoCard_->setVisible(shown);
    if (!shown) return;
    ClipDetailsCard::Fields card;
    card.title = item->title.empty() ? localized("Untitled Video").toStdString() : item->title;
    card.badges.push_back({"video.fill", localized("VIDEO").toStdString(), std::string("ff5722")});
    // The trimmed window's length, not the file's.
    const auto [startMs, endMs] = MediaPlaybackWindow::clampedRange(item->trimStartMs, item->trimEndMs, item->durationSeconds);
    // With a clamped range of 12000 to 47000 ms, the badge is made from 35000 ms.
    card.badges.push_back({"timer", PlaylistScreenRules::clockText(endMs - startMs), std::nullopt});
    card.details = PlaylistRowRules::detailLines({}, {}, item->notes.value_or(std::string()));
    videoCard_->setFields(std::move(card));
    videoAnnotate_->setVisible(importedVideo_.isBusy());
    videoAnnotate_->setAnnotating(annotatingClip_);
}

void PlaylistStage::placeCustomVideoToolbar() { placeToolbarOnTrailingEdge(customToolbar_, customVideoArea_); }

} // namespace vantorel
