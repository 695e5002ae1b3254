#include "screens/playlists/PlaylistStage.h"

#include <algorithm>
#include <filesystem>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/annotation/DrawingPlace.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "records/OverlayLines.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationHoldDriving.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/CustomItemStage.h"
#include "screens/playlists/CustomVideoPlayerView.h"
#include "screens/playlists/PlaylistAudienceOverlay.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistItems.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/playlists/PlaylistPresentation.h"
#include "screens/playlists/PlaylistRowRules.h"
#include "screens/playlists/PlaylistTransport.h"
#include "screens/playlists/TransportCard.h"
#include "screens/voice/VoiceNoteButton.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/StageReader.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/AppScreen.h"
#include "state/NavigationState.h"
#include "state/PlaylistSession.h"
#include "ui/ScaledFont.h"
#include "ui/ScreenPresence.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The stage pages, in the order the stack holds them.
enum PlaylistStagePage { playlistMessagePage = 0, playlistClipPage, playlistCustomPage, playlistEmptyPage };

std::string playlistScreenRateKey() { return std::string(toString(AppScreen::playlist)); }

QLabel* playlistStageText(const QString& text, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(size));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

bool mediaFileExists(const std::optional<std::string>& path) {
    std::error_code ec;
    return path && !path->empty() && std::filesystem::is_regular_file(*path, ec);
}

} // namespace

PlaylistStage::PlaylistStage(ProjectContext& context, NavigationState& navigation, PlaylistManager& manager,
                             PlaylistSession& session, Stage& importedVideo, PlaylistItems& items,
                             PlaylistPresentation& presentation, PlaylistTransport& transport, Screen screen,
                             QWidget* view)
    : QObject(view), context_(context), navigation_(navigation), manager_(manager), session_(session),
      importedVideo_(importedVideo), items_(items), presentation_(presentation), transport_(transport),
      screen_(std::move(screen)), view_(view) {}

PlaylistPanel* PlaylistStage::build() {
    auto* panel = new PlaylistPanel(&ThemeColors::secondaryBackground, PlaylistPanel::kRegionRadius);
    panel->setObjectName(QStringLiteral("playlistStage"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    buildHeader(panel, column);

    stages_ = new QStackedWidget(panel);
    stages_->addWidget(buildMessagePage());
    stages_->addWidget(buildClipPage());
    stages_->addWidget(buildCustomPage());
    stages_->addWidget(buildEmptyPage());
    column->addWidget(stages_, 1);
    // The played part of the staged clip or video; it reads its player ten times a second while shown.
    column->addWidget(transport_.buildTimeBar(panel));
    auto* card = new TransportCard(panel);
    card->add(transport_.build());
    // The clip's own actions: its voice note, then the laser and the annotate toggle.
    if (VoiceNoteButton* voice = transport_.voiceButton()) {
        const bool shown = !voice->isHidden(); // the voice notes show it for a staged clip
        clipCard_->insertTrailing(voice);
        voice->setVisible(shown);
    }
    transportCard_ = card;
    column->addWidget(card);
    column->addWidget(buildCustomVideoCard(panel));
    return panel;
}

QWidget* PlaylistStage::buildMessagePage() {
    // Message page: no playlist, an empty playlist, a video item without its file.
    auto* message = new QWidget;
    auto* messageColumn = new QVBoxLayout(message);
    messageColumn->addStretch();
    stageSymbol_ = new QLabel(message);
    stageSymbol_->setObjectName(QStringLiteral("playlistStageSymbol"));
    stageSymbol_->setAlignment(Qt::AlignCenter);
    messageColumn->addWidget(stageSymbol_);
    messageColumn->addSpacing(4);
    stageMessage_ = playlistStageText({}, 14, ThemeColors::current().tertiaryText, message);
    stageMessage_->setObjectName(QStringLiteral("playlistStageMessage"));
    messageColumn->addWidget(stageMessage_);
    stageAction_ = new QPushButton(message);
    stageAction_->setObjectName(QStringLiteral("playlistStageAction"));
    messageColumn->addWidget(stageAction_, 0, Qt::AlignHCenter);
    messageColumn->addStretch();
    // The item's editor is where a video file is linked.
    connect(stageAction_, &QPushButton::clicked, this, [this] {
        if (const auto& item = manager_.selectedCustomItem.get(); item && screen_.editCustomItem)
            screen_.editCustomItem(*item);
    });
    return message;
}

QWidget* PlaylistStage::buildClipPage() {
    auto* clipBox = new QWidget;
    auto* clipColumn = new QVBoxLayout(clipBox);
    clipColumn->setContentsMargins(0, 0, 0, 0);
    gamePicture_ = new VideoPlayerView(clipBox);
    gamePicture_->setObjectName(QStringLiteral("playlistClipPicture"));
    // A player whose file opened before this picture took it draws nothing until it opens the
    // file again (at the same time).
    connect(&gamePicture_->picture(), &PlayerPicture::attachedLate, this, [this](MediaPlayer* media) {
        QTimer::singleShot(0, this, [this, media] {
            auto& players = context_.playerManager();
            double at = players.currentTime();
            // The reopened file starts inside the staged clip, where its load was taking it.
            if (const PlaylistClipWithMetadata* clip = stagedClip()) {
                const double start = static_cast<double>(clip->effectiveStartMs()) / 1000.0;
                const double end = static_cast<double>(clip->effectiveEndMs()) / 1000.0;
                if (at < start || at > end) at = start;
            }
            for (int i = 0; i < players.playerCount(); ++i)
                if (auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(i)); angle && &angle->media() == media)
                    angle->setAsset(angle->asset(), at);
        });
    });
    // The clip's drawings over its picture; clicks go through to the laser below except while
    // drawing in place.
    pictureHost_ = new QWidget(clipBox);
    pictureHost_->setObjectName(QStringLiteral("playlistClipVideoArea"));
    auto* overlay = new QGridLayout(pictureHost_);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(gamePicture_, 0, 0);
    // The presenter's laser over the paused clip, shared with the audience display.
    clipLaser_ = new LaserPointerOverlayView(pictureHost_);
    clipLaser_->setObjectName(QStringLiteral("playlistClipLaser"));
    clipLaser_->setSharedState(&session_.laserState);
    clipLaser_->setYieldsToTheScreen(false);
    overlay->addWidget(clipLaser_, 0, 0);
    drawingLayer_ = new DrawingLayerPlacement(pictureHost_);
    drawingLayer_->setObjectName(QStringLiteral("playlistDrawingLayer"));
    drawingLayer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    drawingCanvas_ = new AnnotationCanvas(windowAnnotationManager(context_), DrawingHost::playlist);
    drawingCanvas_->setObjectName(QStringLiteral("playlistCanvas"));
    drawingCanvas_->setInteractive(false);
    QPointer<PlaylistStage> self(this);
    drawingCanvas_->onSeekToTimeMs = [self](double ms) {
        if (self) self->seekFromCanvas(ms);
    };
    drawingLayer_->setContent(drawingCanvas_);
    // Magnifier lenses show the staged clip's picture.
    stageSampler_ = new MagnifierFrameSampler(drawingCanvas_);
    drawingCanvas_->setMagnifierSampler(stageSampler_);
    overlay->addWidget(drawingLayer_, 0, 0);
    // A drawing that pauses the video holds the clip there, with its pill in the corner.
    hold_ = new AnnotationHoldRuntime(this);
    drawingCanvas_->setHold(hold_);
    new AnnotationHoldDriving(*hold_, windowAnnotationManager(context_), context_.playerManager(), gamePicture_,
                              [this] { return stageShown() == PlaylistScreenRules::Stage::clip; });
    // The clip's moment overlay, as the audience sees it, over the picture.
    clipOverlay_ = new AudienceOverlayHost(pictureHost_);
    clipOverlay_->setObjectName(QStringLiteral("playlistClipOverlay"));
    overlay->addWidget(clipOverlay_, 0, 0);
    auto* pillHost = new QWidget(pictureHost_);
    pillHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    new AnnotationHoldPill(*hold_, nullptr, pillHost);
    overlay->addWidget(pillHost, 0, 0);
    clipColumn->addWidget(pictureHost_, 1);
    clipCard_ = new ClipDetailsCard({}, clipBox);
    clipCard_->setObjectName(QStringLiteral("playlistClipInfo"));
    clipCard_->addTrailing(new LaserSettingsButton(clipCard_));
    clipColumn->addWidget(clipCard_);
    buildDrawingControls();
    return clipBox;
}

QWidget* PlaylistStage::buildCustomPage() {
    // The slide or video stage is rebuilt into this page; the imported video's picture outlives it.
    customStageHost_ = new QWidget;
    customStageHost_->setObjectName(QStringLiteral("playlistCustomStage"));
    (new QVBoxLayout(customStageHost_))->setContentsMargins(0, 0, 0, 0);
    buildCustomVideoArea(customStageHost_)->hide();
    return customStageHost_;
}

QWidget* PlaylistStage::buildEmptyPage() {
    // A playlist without clips: under a divider, where clips come from.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("playlistEmptyStage"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(empty);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ThemeColors::current().primaryBorder.name()));
    emptyColumn->addWidget(divider);
    emptyColumn->addStretch(1);
    auto* placeholder = new EmptyPlaylistPlaceholder(
        [this] {
            // A copy: the sheet may change the current playlist while it opens.
            if (const std::optional<Playlist> current = manager_.currentPlaylist.get()) items_.showRemovedClips(*current);
        },
        empty);
    placeholder->setObjectName(QStringLiteral("emptyPlaylistPlaceholder"));
    emptyColumn->addWidget(placeholder, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    return empty;
}

PlaylistScreenRules::Stage PlaylistStage::stageShown() const {
    return PlaylistScreenRules::stage(manager_.currentPlaylist.get().has_value(), manager_.selectedCustomItem.get(),
                                      manager_.presentationMode->isEnabled, !manager_.enrichedClips->empty());
}

const PlaylistClipWithMetadata* PlaylistStage::stagedClip() const {
    if (stageShown() != PlaylistScreenRules::Stage::clip) return nullptr;
    const auto index = PlaylistScreenRules::stagedClipIndex(screen_.rows(), manager_.enrichedClips.get(),
                                                            manager_.selectedClipIndex.get());
    if (!index) return nullptr;
    return &manager_.enrichedClips.get()[static_cast<size_t>(*index)];
}

void PlaylistStage::refresh() {
    const auto stage = stageShown();
    refreshHeader(stage);
    stageAction_->hide();
    switch (stage) {
    case PlaylistScreenRules::Stage::noPlaylist:
        showStageMessage("list.clipboard", 48, localized("Create or select a playlist"), 14);
        break;
    case PlaylistScreenRules::Stage::emptyPlaylist:
        stages_->setCurrentIndex(playlistEmptyPage);
        break;
    case PlaylistScreenRules::Stage::customVideo:
        if (!mediaFileExists(manager_.selectedCustomItem.get()->mediaPath)) {
            // Its file has gone: the item's editor is where another is linked.
            showStageMessage("video.slash", 40, localized("No video file linked"), 13);
            stageAction_->setText(localized("Add Video File"));
            stageAction_->show();
        } else {
            showCustomItemStage(*manager_.selectedCustomItem.get());
        }
        break;
    case PlaylistScreenRules::Stage::presentingCustom:
    case PlaylistScreenRules::Stage::customItem:
        // A slide, or a video never given a file: its card with the item bar, whose edit button
        // leads to the editor where a file is linked.
        showCustomItemStage(*manager_.selectedCustomItem.get());
        break;
    case PlaylistScreenRules::Stage::clip: {
        stages_->setCurrentIndex(playlistClipPage);
        // The picture attaches once its page shows; another screen may have held the player.
        attachGamePicture();
        const PlaylistClipWithMetadata* clip = stagedClip();
        refreshClipOverlay(clip);
        if (!clip) break;
        ClipDetailsCard::Fields card;
        card.title = clip->displayTitle();
        card.badges.push_back({"clock", clip->quarterLabel(), std::nullopt});
        if (const auto outcome = PlaylistRowRules::outcomeBadge(clip->outcome)) card.badges.push_back(*outcome);
        card.badges.push_back({"timer", PlaylistScreenRules::clockText(clip->effectiveDurationMs()), std::nullopt});
        card.details = PlaylistRowRules::detailLines(OverlayLines::singleLine(clip->layers), clip->playersLabel(),
                                                     clip->resolvedNotes());
        clipCard_->setFields(std::move(card));
        break;
    }
    }
    if (stages_->currentIndex() != playlistCustomPage) dropCustomItemStage();
    refreshCustomVideo();
}

void PlaylistStage::showStageMessage(const char* symbol, int symbolSize, const QString& text, int textSize) {
    const ThemeColors theme = ThemeColors::current();
    const int side = QFontMetrics(scaledSystemFont(symbolSize)).height();
    stageSymbol_->setPixmap(Symbols::tintedIcon(QString::fromLatin1(symbol), theme.primaryBorder).pixmap(side, side));
    stageMessage_->setFont(scaledSystemFont(textSize));
    stageMessage_->setText(text);
    stages_->setCurrentIndex(playlistMessagePage);
}

void PlaylistStage::dropCustomItemStage() {
    if (!customStage_) return;
    // The video's picture stays with the screen; only the stage around it goes.
    customVideoArea_->hide();
    customVideoArea_->setParent(customStageHost_);
    delete customStage_;
    customStageKey_.clear();
}

void PlaylistStage::showCustomItemStage(const PlaylistCustomItem& item) {
    const bool notes = CustomItemNotesOverlay::shows(item.notes, session_.overlayConfig.get());
    const std::string key = item.id + '\n' + toString(item.itemType) + '\n' + item.title + '\n' +
                            item.notes.value_or("") + '\n' + item.mediaPath.value_or("") + '\n' +
                            std::to_string(item.durationSeconds) + (notes ? "n" : "-") +
                            (mediaFileExists(item.mediaPath) ? "m" : "-") +
                            ThemeColors::current().primaryText.name().toStdString();
    if (!customStage_ || key != customStageKey_) {
        dropCustomItemStage();
        customStage_ = customItemStage(item);
        static_cast<QVBoxLayout*>(customStageHost_->layout())->insertWidget(0, customStage_);
        customStageKey_ = key;
    }
    stages_->setCurrentIndex(playlistCustomPage);
}

CustomItemStage* PlaylistStage::customItemStage(const PlaylistCustomItem& item) {
    QPointer<PlaylistStage> self(this);
    auto video = [self](const std::filesystem::path&, QWidget* parent) -> QWidget* {
        return self ? self->stageVideo(parent) : nullptr;
    };
    const bool slide = item.itemType == PlaylistItemType::slide;
    // The laser counts a video as paused unless its stage plays, following the stage itself.
    auto laser = [self, slide](LaserPointerOverlayView* view, QWidget* parent) -> QWidget* {
        if (!self) return view;
        return new video::StageReader<std::string>(
            self->importedVideo_,
            [self, view, slide](Stage& stage, QWidget* reader) -> QWidget* {
                // While drawing on the video the canvas has the pointer: the laser waits, and
                // clicks go through its layer too.
                const bool paused = slide || (!stage.isPlaying() && !(self && self->annotatingClip_));
                view->setVideoPaused(paused);
                reader->setAttribute(Qt::WA_TransparentForMouseEvents, !paused);
                return view;
            },
            parent);
    };
    auto* stage = new CustomItemStage(item, session_.overlayConfig.get(), video, &session_.laserState, laser, customStageHost_);
    // A linked video names itself on its card under the transport, where its Edit and the
    // transport's projection button stand; a slide or a video without its file has the item bar.
    if (!slide && mediaFileExists(item.mediaPath)) {
        stage->setItemBarShown(false);
        return stage;
    }
    stage->setOnEdit([self, item] {
        if (self && self->screen_.editCustomItem) self->screen_.editCustomItem(item);
    });
    return stage;
}

QWidget* PlaylistStage::stageVideo(QWidget* parent) {
    // The picture follows the imported-video stage through its loads and landings; the screen's
    // own stage is rebuilt only when the item or its overlay changes.
    QPointer<PlaylistStage> self(this);
    return new video::StageReader<std::string>(
        importedVideo_,
        [self](Stage& stage, QWidget*) -> QWidget* {
            if (!self) return nullptr;
            // Loading footage is on the picture already: it took its player before the file opened.
            if (!stage.loadingKey()) self->setCustomVideoPlayer(stage.currentPlayer());
            return self->customVideoArea_;
        },
        parent);
}

void PlaylistStage::refreshClipOverlay(const PlaylistClipWithMetadata* clip) {
    if (!clip) return clipOverlay_->setRoot(nullptr);
    // Laid on the picture as the drawings are, wherever the letterbox puts it.
    QPointer<DrawingLayerPlacement> picture(drawingLayer_);
    auto paint = PlaylistAudienceOverlay::clipPainter(presentation_.clipOverlay(*clip));
    clipOverlay_->setRoot([picture, paint](QPainter& painter, const QRectF& area) {
        const QRectF shown = picture ? picture->contentRect() : QRectF();
        paint(painter, shown.isEmpty() ? area : shown);
    });
}

std::optional<PlaylistItemKind> PlaylistStage::orderedItem(int64_t row) const {
    const auto& rows = manager_.orderedItems();
    if (row < 0 || row >= static_cast<int64_t>(rows.size())) return std::nullopt;
    return rows[static_cast<size_t>(row)];
}

void PlaylistStage::leaveCustomItem() {
    if (!manager_.selectedCustomItem.get()) return;
    presentation_.endCustomVideoProjection();
    customHold_->reset();
    importedVideo_.unload();
    setCustomVideoPlayer(nullptr);
    manager_.selectedCustomItem = std::nullopt;
}

void PlaylistStage::showRow(int64_t row, bool autoplay) {
    const auto item = orderedItem(row);
    if (!item) return;
    endDrawingEdits();
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = row; });
    if (manager_.presentationMode->isEnabled) {
        // The audience follows: the presentation stages the row, projects it and times a slide.
        manager_.syncSelectionToCurrentItem();
        presentation_.loadItem(row, autoplay, std::nullopt);
        return;
    }
    stageRow(row, autoplay);
}

void PlaylistStage::stageRow(int64_t row, bool autoplay) {
    const auto item = orderedItem(row);
    if (!item) return;
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = row; });
    if (item->isClip()) {
        const auto index = PlaylistScreenRules::clipIndexForRow(manager_.orderedItems(), manager_.enrichedClips.get(), row);
        if (!index) return;
        leaveCustomItem();
        manager_.selectedClipIndex = row;
        screen_.loadClip(*index, autoplay);
        screen_.refresh();
        return;
    }
    const PlaylistCustomItem& custom = *item->customItem();
    if (custom.itemType == PlaylistItemType::video && custom.mediaPath && !custom.mediaPath->empty()) {
        // A video whose file has gone leaves the stage and the selection as they were.
        if (!mediaFileExists(custom.mediaPath)) return;
        loadCustomVideo(custom, autoplay);
    } else {
        // A slide, or a video without media: selected, and the stage says what it lacks.
        presentation_.endCustomVideoProjection();
        context_.playerManager().pause();
        screen_.forgetClipEnd();
        customHold_->reset();
        importedVideo_.unload();
        setCustomVideoPlayer(nullptr);
        manager_.selectedClipIndex = std::nullopt;
        manager_.selectedCustomItem = custom;
    }
    screen_.refresh();
}

void PlaylistStage::loadCustomVideo(const PlaylistCustomItem& item, bool autoplay) {
    // The audience of one video's projection never sees another in its place.
    if (const auto& shown = importedVideo_.shown(); shown && shown->key != item.id) presentation_.endCustomVideoProjection();
    context_.playerManager().pause();
    screen_.forgetClipEnd();
    manager_.selectedClipIndex = std::nullopt;
    manager_.selectedCustomItem = item;
    PlaybackCut cut;
    cut.trim = PlaybackCut::Trim{item.trimStartMs, item.trimEndMs, item.durationSeconds};
    Stage::Hooks hooks;
    QPointer<PlaylistStage> self(this);
    hooks.prepare = [self](MediaPlayer* player) {
        if (self) self->setCustomVideoPlayer(player);
    };
    hooks.dress = [self](MediaPlayer* player) {
        if (!self || !player) return;
        auto& players = self->context_.playerManager();
        player->setMuted(players.isMuted());
        player->setVolume(players.volume() * 100);
        const auto rate = players.playbackRateByScreen.find(playlistScreenRateKey());
        player->setRate(rate == players.playbackRateByScreen.end() ? 1.0 : std::clamp(rate->second, 0.25, 8.0));
    };
    hooks.shown = [self, item](const Stage::Shown& shown) {
        if (!self) return;
        self->armCustomVideoHold(shown);
        self->presentation_.customVideoShown(shown, item);
    };
    hooks.remeasured = [self](const Stage::Shown& shown) {
        if (self) self->presentation_.updateAudienceClipBounds(shown);
    };
    hooks.end = [self, id = item.id] {
        if (self) self->presentation_.customVideoEnded(id);
    };
    importedVideo_.show({item.id, *item.mediaPath, cut}, autoplay, std::move(hooks));
}

void PlaylistStage::stageOnArrival() {
    // Coming back to the screen: the staged clip takes the window's players again, which another
    // screen may have moved meanwhile.
    if (stageShown() != PlaylistScreenRules::Stage::clip) return;
    // Built again in place (a new theme): the players play on where they are.
    if (ScreenRebuild::isUnderWay()) return;
    const auto index = PlaylistScreenRules::stagedClipIndex(manager_.orderedItems(), manager_.enrichedClips.get(),
                                                            manager_.selectedClipIndex.get());
    if (index) screen_.loadClip(*index, false);
}

void PlaylistStage::attachGamePicture() {
    auto& players = context_.playerManager();
    const int index = std::max(0, players.activePlayerIndex());
    auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(index));
    gamePicture_->setPlayer(angle ? &angle->media() : nullptr);
    drawingLayer_->setPlayer(angle ? &angle->media() : nullptr);
    stageSampler_->attach(angle ? &angle->media() : nullptr);
    clipLaser_->setPlayer(angle ? &angle->media() : nullptr);
    // The drawings of the staged clip's game on the angle shown. The window's game is read from
    // the database, so it is asked for only without a staged clip: a pick would wait for it.
    const PlaylistClipWithMetadata* clip = stagedClip();
    const std::optional<std::string> gameId = clip ? std::optional(clip->clip.gameId) : navigation_.currentGameId();
    drawingCanvas_->setSurface({"angle_" + std::to_string(index), gameId});
}

void PlaylistStage::takeIncomingGamePlayer(AnglePlayer* player) {
    if (auto* angle = qobject_cast<MpvAnglePlayer*>(player)) gamePicture_->setPlayer(&angle->media());
}

CustomItemStage* PlaylistStage::shownCustomStage() const { return customStage_; }

void PlaylistStage::detachCustomPicture() { setCustomVideoPlayer(nullptr); }

void PlaylistStage::holdSpan(std::pair<int64_t, int64_t> span) {
    if (hold_) hold_->setScheduleSpan(span);
}

void PlaylistStage::showTransportCard(bool shown) { transportCard_->setVisible(shown); }

void PlaylistStage::setLaserPaused(bool paused) {
    playersPaused_ = paused;
    // While drawing in place the canvas has the pointer: the laser waits.
    clipLaser_->setVideoPaused(paused && !annotatingClip_);
}

} // namespace vantorel
