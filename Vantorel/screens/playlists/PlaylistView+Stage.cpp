#include "screens/playlists/PlaylistView.h"

#include <algorithm>
#include <set>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/annotation/DrawingPlace.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "playlist/PlaylistRows.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/StageReader.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playlists/CustomItemStage.h"
#include "screens/playlists/PlaylistAudienceOverlay.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/playlists/CustomVideoPlayerView.h"
#include "screens/video/VideoPlayerView.h"
#include "screens/voice/VoiceNoteButton.h"
#include "keys/MenuShortcut.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "records/MomentPreview.h"
#include "records/PlayerTimes.h"
#include "records/OverlayLines.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationHoldDriving.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "state/AnnotationHoldRuntime.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/TransportCard.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "services/AppLanguage.h"
#include "state/AppScreen.h"
#include "state/NavigationState.h"
#include "state/PlaylistSession.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"
#include "ui/ScreenPresence.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ValueSlider.h"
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

// The empty playlist's two ways to add clips: filled for the first choice, outlined for the other.
QPushButton* emptyHeaderButton(const char* symbol, const QString& text, bool primary, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    const QColor ink = primary ? QColor(Qt::white) : theme.primaryText;
    auto* button = new QPushButton(Symbols::tintedIcon(QString::fromLatin1(symbol), ink), text, parent);
    button->setFont(scaledSystemFont(11, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3; border-radius: 6px;"
                                         " padding: 6px 10px; }")
                              .arg(ink.name(), primary ? theme.accent.name() : theme.surfaceBackground.name(),
                                   primary ? QStringLiteral("none") : "1px solid " + theme.primaryBorder.name()));
    return button;
}

bool mediaFileExists(const std::optional<std::string>& path) {
    std::error_code ec;
    return path && !path->empty() && std::filesystem::is_regular_file(*path, ec);
}

} // namespace

PlaylistPanel* PlaylistView::buildStage() {
    const ThemeColors theme = ThemeColors::current();
    auto* panel = new PlaylistPanel(&ThemeColors::secondaryBackground, PlaylistPanel::kRegionRadius);
    panel->setObjectName(QStringLiteral("playlistStage"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    // The header row: the open playlist's title block, then the toolbar.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    headerTitleSlot_ = new QWidget(panel);
    headerTitleSlot_->setObjectName(QStringLiteral("playlistHeaderTitle"));
    (new QHBoxLayout(headerTitleSlot_))->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(headerTitleSlot_, 1, Qt::AlignTop);
    headerTools_ = new QWidget(panel);
    auto* tools = new QHBoxLayout(headerTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(12);
    auto* browse = new ToolbarActionButton(QStringLiteral("film.stack"), localized("Browse Clips"), true,
                                           [this] { showClipBrowser(); }, headerTools_);
    browse->setObjectName(QStringLiteral("browseClipsButton"));
    tools->addWidget(browse);
    auto* emptyBrowse = emptyHeaderButton("film.stack", localized("Browse Clips"), true, headerTools_);
    emptyBrowse->setObjectName(QStringLiteral("emptyHeaderBrowse"));
    connect(emptyBrowse, &QPushButton::clicked, this, [this] { showClipBrowser(); });
    tools->addWidget(emptyBrowse);
    auto* emptyCopy = emptyHeaderButton("arrow.triangle.branch", localized("Copy from Playlist"), false, headerTools_);
    emptyCopy->setObjectName(QStringLiteral("emptyHeaderCopy"));
    connect(emptyCopy, &QPushButton::clicked, this, [this] { showClipPicker(); });
    tools->addWidget(emptyCopy);
    auto* copy = new ToolbarActionButton(QStringLiteral("arrow.triangle.branch"), localized("Copy from Playlist"), true,
                                         [this] { showClipPicker(); }, headerTools_);
    headerCopy_ = copy;
    tools->addWidget(headerCopy_);
    // The add menu stands in the header too, so that an empty playlist can take its first item.
    headerAdd_ = addItemButton(headerTools_);
    tools->addWidget(headerAdd_);
    auto* exporting = new ToolbarActionButton(QStringLiteral("square.and.arrow.up"), localized("Export"), true,
                                              [this] { showExportSheet(); }, headerTools_);
    labelledTools_ = {browse, copy, exporting};
    headerExport_ = exporting;
    headerExport_->setObjectName(QStringLiteral("exportPlaylistButton"));
    tools->addWidget(headerExport_);
    headerOverlay_ = new ToolbarActionButton(QStringLiteral("slider.horizontal.3"), localized("Configure Video Overlay"), false,
                                             [this] { toggleOverlayConfig(); }, headerTools_);
    headerOverlay_->setObjectName(QStringLiteral("overlayConfigButton"));
    tools->addWidget(headerOverlay_);
    tools->addWidget(presentButton(headerTools_));
    column->addLayout(titleRow);
    // The toolbar under the title keeps a long name from being squeezed.
    auto* toolRow = new QHBoxLayout;
    toolRow->addStretch(1);
    toolRow->addWidget(headerTools_);
    column->addLayout(toolRow);
    QPointer<PlaylistView> self(this);
    presentationBanner_ = new PresentationStatusBanner(ExternalDisplayController::shared(), [self](int index) {
        if (self) self->jumpToPresentedItem(index);
    }, panel);
    presentationBanner_->hide();
    column->addWidget(presentationBanner_);
    // The toolbar drops its buttons' texts when the labelled row would not fit the stage.
    panel->installEventFilter(this);

    stages_ = new QStackedWidget(panel);
    // Message page: no playlist, an empty playlist, a video item without its file.
    auto* message = new QWidget;
    auto* messageColumn = new QVBoxLayout(message);
    messageColumn->addStretch();
    stageMessage_ = playlistStageText({}, 14, theme.tertiaryText, message);
    stageMessage_->setObjectName(QStringLiteral("playlistStageMessage"));
    messageColumn->addWidget(stageMessage_);
    stageAction_ = new QPushButton(message);
    stageAction_->setObjectName(QStringLiteral("playlistStageAction"));
    messageColumn->addWidget(stageAction_, 0, Qt::AlignHCenter);
    messageColumn->addStretch();
    connect(stageAction_, &QPushButton::clicked, this, [this] {
        FilePanel panel;
        panel.message = localized("Choose the video file for this item");
        panel.prompt = localized("Choose");
        panel.nameFilters = {localized("Videos") + QStringLiteral(" (*.mp4 *.mov *.m4v *.mkv *.avi *.webm)")};
        panel.parent = this;
        QPointer<PlaylistView> self(this);
        FilePanels::present(panel, [self](std::optional<std::filesystem::path> file) {
            if (self && file) self->linkVideoFile(*file);
        });
    });
    stages_->addWidget(message);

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
    // The clip's drawings over its picture, read only: clicks go through to the picture.
    auto* pictureHost = new QWidget(clipBox);
    pictureHost->setObjectName(QStringLiteral("playlistClipVideoArea"));
    auto* overlay = new QGridLayout(pictureHost);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(gamePicture_, 0, 0);
    // The presenter's laser over the paused clip, shared with the audience display.
    clipLaser_ = new LaserPointerOverlayView(pictureHost);
    clipLaser_->setObjectName(QStringLiteral("playlistClipLaser"));
    clipLaser_->setSharedState(&session_.laserState);
    clipLaser_->setYieldsToTheScreen(false);
    overlay->addWidget(clipLaser_, 0, 0);
    drawingLayer_ = new DrawingLayerPlacement(pictureHost);
    drawingLayer_->setObjectName(QStringLiteral("playlistDrawingLayer"));
    drawingLayer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    drawingCanvas_ = new AnnotationCanvas(windowAnnotationManager(context_), DrawingHost::playlist);
    drawingCanvas_->setObjectName(QStringLiteral("playlistCanvas"));
    drawingCanvas_->setInteractive(false);
    drawingLayer_->setContent(drawingCanvas_);
    // Magnifier lenses show the staged clip's picture.
    stageSampler_ = new MagnifierFrameSampler(drawingCanvas_);
    drawingCanvas_->setMagnifierSampler(stageSampler_);
    overlay->addWidget(drawingLayer_, 0, 0);
    // A drawing that pauses the video holds the clip there, with its pill in the corner.
    auto* hold = new AnnotationHoldRuntime(this);
    drawingCanvas_->setHold(hold);
    new AnnotationHoldDriving(*hold, windowAnnotationManager(context_), context_.playerManager(), gamePicture_,
                              [this] { return stageShown() == PlaylistScreenRules::Stage::clip; });
    // The clip's moment overlay, as the audience sees it, over the picture.
    clipOverlay_ = new AudienceOverlayHost(pictureHost);
    clipOverlay_->setObjectName(QStringLiteral("playlistClipOverlay"));
    overlay->addWidget(clipOverlay_, 0, 0);
    auto* pillHost = new QWidget(pictureHost);
    pillHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    new AnnotationHoldPill(*hold, nullptr, pillHost);
    overlay->addWidget(pillHost, 0, 0);
    clipColumn->addWidget(pictureHost, 1);
    clipCard_ = new ClipDetailsCard({}, clipBox);
    clipCard_->setObjectName(QStringLiteral("playlistClipInfo"));
    clipCard_->addTrailing(new LaserSettingsButton(clipCard_));
    clipColumn->addWidget(clipCard_);
    stages_->addWidget(clipBox);

    // The slide or video stage is rebuilt into this page; the imported video's picture outlives it.
    customStageHost_ = new QWidget;
    customStageHost_->setObjectName(QStringLiteral("playlistCustomStage"));
    (new QVBoxLayout(customStageHost_))->setContentsMargins(0, 0, 0, 0);
    customPicture_ = new CustomVideoPlayerView(customStageHost_);
    customPicture_->setObjectName(QStringLiteral("playlistCustomVideoPicture"));
    customPicture_->hide();
    stages_->addWidget(customStageHost_);

    // A playlist without clips: under a divider, where clips come from.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("playlistEmptyStage"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(empty);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.primaryBorder.name()));
    emptyColumn->addWidget(divider);
    emptyColumn->addStretch(1);
    auto* placeholder = new EmptyPlaylistPlaceholder([this] { restoreRemovedFromPlaceholder(); }, empty);
    placeholder->setObjectName(QStringLiteral("emptyPlaylistPlaceholder"));
    emptyColumn->addWidget(placeholder, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    stages_->addWidget(empty);

    column->addWidget(stages_, 1);
    // The played part of the staged clip or video; it reads its player ten times a second while shown.
    column->addWidget(playlistTransport_->buildTimeBar(panel));
    auto* card = new TransportCard(panel);
    card->add(playlistTransport_->build());
    transportCard_ = card;
    column->addWidget(card);
    return panel;
}

PlaylistScreenRules::Stage PlaylistView::stageShown() const {
    return PlaylistScreenRules::stage(manager_.currentPlaylist.get().has_value(), manager_.selectedCustomItem.get(),
                                      manager_.presentationMode->isEnabled, !manager_.enrichedClips->empty());
}

const PlaylistClipWithMetadata* PlaylistView::stagedClip() const {
    if (stageShown() != PlaylistScreenRules::Stage::clip) return nullptr;
    const auto index = PlaylistScreenRules::stagedClipIndex(currentRows(), manager_.enrichedClips.get(),
                                                            manager_.selectedClipIndex.get());
    if (!index) return nullptr;
    return &manager_.enrichedClips.get()[static_cast<size_t>(*index)];
}

void PlaylistView::refreshStage() {
    const auto& current = manager_.currentPlaylist.get();
    refreshHeaderTitle();
    headerAdd_->setVisible(current.has_value());
    headerTools_->setVisible(current.has_value());
    const auto stage = stageShown();
    // An empty playlist's header offers only ways to add: a copy needs another playlist to copy from.
    const bool empty = stage == PlaylistScreenRules::Stage::emptyPlaylist;
    const bool others = manager_.playlists->size() >= 2;
    headerCopy_->setEnabled(others);
    const auto showIn = [this](const char* name, bool shown) {
        if (auto* w = headerTools_->findChild<QWidget*>(QString::fromLatin1(name))) w->setVisible(shown);
    };
    showIn("emptyHeaderBrowse", empty);
    showIn("emptyHeaderCopy", empty && others);
    showIn("browseClipsButton", !empty);
    headerCopy_->setVisible(!empty);
    headerExport_->setVisible(!empty);
    headerOverlay_->setVisible(!empty);
    showIn("presentPlaylistButton", !empty);
    refreshPresentationBanner();
    fitHeaderToolbar();
    stageAction_->hide();
    switch (stage) {
    case PlaylistScreenRules::Stage::noPlaylist:
        stageMessage_->setText(localized("Create or select a playlist"));
        stages_->setCurrentIndex(playlistMessagePage);
        break;
    case PlaylistScreenRules::Stage::emptyPlaylist:
        stages_->setCurrentIndex(playlistEmptyPage);
        break;
    case PlaylistScreenRules::Stage::customVideo:
        if (!mediaFileExists(manager_.selectedCustomItem.get()->mediaPath)) {
            stageMessage_->setText(localized("No video file linked"));
            stageAction_->setText(localized("Add Video File"));
            stageAction_->show();
            stages_->setCurrentIndex(playlistMessagePage);
        } else {
            showCustomItemStage(*manager_.selectedCustomItem.get());
        }
        break;
    case PlaylistScreenRules::Stage::presentingCustom:
    case PlaylistScreenRules::Stage::customItem: {
        const PlaylistCustomItem& item = *manager_.selectedCustomItem.get();
        // A video without its file offers to link one, unless the audience is watching: then the
        // stage shows its card as the audience does.
        if (stage == PlaylistScreenRules::Stage::customItem && item.itemType == PlaylistItemType::video) {
            stageMessage_->setText(localized("No video file linked"));
            stageAction_->setText(localized("Add Video File"));
            stageAction_->show();
            stages_->setCurrentIndex(playlistMessagePage);
            break;
        }
        showCustomItemStage(item);
        break;
    }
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
}

void PlaylistView::restoreRemovedFromPlaceholder() {
    // A copy: the sheet may change the current playlist while it opens.
    if (const std::optional<Playlist> current = manager_.currentPlaylist.get()) items_->showRemovedClips(*current);
}

CustomItemStage* PlaylistView::shownCustomStage() const { return customStage_; }

void PlaylistView::dropCustomItemStage() {
    if (!customStage_) return;
    // The video's picture stays with the screen; only the stage around it goes.
    customPicture_->hide();
    customPicture_->setParent(customStageHost_);
    delete customStage_;
    customStageKey_.clear();
}

void PlaylistView::showCustomItemStage(const PlaylistCustomItem& item) {
    const bool notes = CustomItemNotesOverlay::shows(item.notes, session_.overlayConfig.get());
    const std::string key = item.id + '\n' + toString(item.itemType) + '\n' + item.title + '\n' +
                            item.notes.value_or("") + '\n' + item.mediaPath.value_or("") + '\n' +
                            std::to_string(item.durationSeconds) + (notes ? "n" : "-") +
                            (mediaFileExists(item.mediaPath) ? "m" : "-") +
                            ThemeColors::current().primaryText.name().toStdString();
    if (!customStage_ || key != customStageKey_) {
        dropCustomItemStage();
        customStage_ = customItemStage(item);
        customStageHost_->layout()->addWidget(customStage_);
        customStageKey_ = key;
    }
    stages_->setCurrentIndex(playlistCustomPage);
}

CustomItemStage* PlaylistView::customItemStage(const PlaylistCustomItem& item) {
    QPointer<PlaylistView> self(this);
    auto video = [self](const std::filesystem::path&, QWidget* parent) -> QWidget* {
        return self ? self->stageVideo(parent) : nullptr;
    };
    const bool slide = item.itemType == PlaylistItemType::slide;
    // The laser counts a video as paused unless its stage plays, following the stage itself.
    auto laser = [self, slide](LaserPointerOverlayView* view, QWidget* parent) -> QWidget* {
        if (!self) return view;
        return new video::StageReader<std::string>(
            self->importedVideo_,
            [view, slide](Stage& stage, QWidget*) -> QWidget* {
                view->setVideoPaused(slide || !stage.isPlaying());
                return view;
            },
            parent);
    };
    return new CustomItemStage(item, session_.overlayConfig.get(), video, &session_.laserState, laser, customStageHost_);
}

QWidget* PlaylistView::stageVideo(QWidget* parent) {
    // The picture follows the imported-video stage through its loads and landings; the screen's
    // own stage is rebuilt only when the item or its overlay changes.
    QPointer<PlaylistView> self(this);
    return new video::StageReader<std::string>(
        importedVideo_,
        [self](Stage& stage, QWidget*) -> QWidget* {
            if (!self) return nullptr;
            // Loading footage is on the picture already: it took its player before the file opened.
            if (!stage.loadingKey()) self->customPicture_->setPlayer(stage.currentPlayer());
            return self->customPicture_;
        },
        parent);
}

void PlaylistView::refreshClipOverlay(const PlaylistClipWithMetadata* clip) {
    if (!clip) return clipOverlay_->setRoot(nullptr);
    // Laid on the picture as the drawings are, wherever the letterbox puts it.
    QPointer<DrawingLayerPlacement> picture(drawingLayer_);
    auto paint = PlaylistAudienceOverlay::clipPainter(clipOverlay(*clip));
    clipOverlay_->setRoot([picture, paint](QPainter& painter, const QRectF& area) {
        const QRectF shown = picture ? picture->contentRect() : QRectF();
        paint(painter, shown.isEmpty() ? area : shown);
    });
}

void PlaylistView::refreshHeaderTitle() {
    const auto& current = manager_.currentPlaylist.get();
    std::string key;
    if (current) {
        const bool standalone = current->playlistType == PlaylistType::standalone;
        const QString total = QString::fromStdString(formattedTotalDuration(manager_.enrichedClips.get()));
        const auto clips = static_cast<int64_t>(manager_.enrichedClips->size());
        std::optional<QString> description;
        if (current->description && !current->description->empty()) description = QString::fromStdString(*current->description);
        // An empty playlist has no figures worth showing.
        const bool empty = stageShown() == PlaylistScreenRules::Stage::emptyPlaylist;
        // The title block is rebuilt only when something it shows changed.
        key = current->id + "\n" + current->name + "\n" + description.value_or(QString()).toStdString() + "\n" +
              (standalone ? "s" : "r") + (empty ? "e" : std::to_string(clips) + total.toStdString());
        if (key == headerTitleKey_) return;
        auto* title = new PlaylistHeaderTitle(
            QString::fromStdString(current->name),
            PlaylistHeaderTitle::TypeBadge{standalone ? QStringLiteral("tray.full.fill") : QStringLiteral("link"),
                                           QString::fromStdString(localizedName(current->playlistType)), standalone},
            description, empty ? std::nullopt : std::optional(PlaylistHeaderTitle::Stats{clips, total}), nullptr,
            headerTitleSlot_);
        replaceHeaderTitle(title);
    } else if (!headerTitleKey_.empty()) {
        replaceHeaderTitle(nullptr);
    }
    headerTitleKey_ = key;
}

void PlaylistView::replaceHeaderTitle(PlaylistHeaderTitle* title) {
    auto* slot = headerTitleSlot_->layout();
    while (QLayoutItem* old = slot->takeAt(0)) {
        if (QWidget* widget = old->widget()) widget->deleteLater();
        delete old;
    }
    headerTitle_ = title;
    if (title) slot->addWidget(title);
}

void PlaylistView::refreshTransport() {
    // Rows read outside a pass are not this pass's rows.
    if (rowsScope_++ == 0) rowsCache_.reset();
    playlistTransport_->refresh();
    if (--rowsScope_ == 0) rowsCache_.reset();
}

std::optional<PlaylistItemKind> PlaylistView::orderedItem(int64_t row) const {
    const auto& rows = manager_.orderedItems();
    if (row < 0 || row >= static_cast<int64_t>(rows.size())) return std::nullopt;
    return rows[static_cast<size_t>(row)];
}

void PlaylistView::leaveCustomItem() {
    if (!manager_.selectedCustomItem.get()) return;
    importedVideo_.unload();
    customPicture_->setPlayer(nullptr);
    manager_.selectedCustomItem = std::nullopt;
}

void PlaylistView::showRow(int64_t row, bool autoplay) {
    const auto item = orderedItem(row);
    if (!item) return;
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = row; });
    if (item->isClip()) {
        const auto index = PlaylistScreenRules::clipIndexForRow(manager_.orderedItems(), manager_.enrichedClips.get(), row);
        if (!index) return;
        leaveCustomItem();
        manager_.selectedClipIndex = row;
        loadClip(*index, autoplay);
        refresh();
        return;
    }
    const PlaylistCustomItem& custom = *item->customItem();
    if (custom.itemType == PlaylistItemType::video && mediaFileExists(custom.mediaPath)) {
        loadCustomVideo(custom, autoplay);
    } else {
        // A slide, or a video whose file is not there: selected, and the stage says what it lacks.
        context_.playerManager().pause();
        clipPlayback_->forgetClipEnd();
        importedVideo_.unload();
        customPicture_->setPlayer(nullptr);
        manager_.selectedClipIndex = std::nullopt;
        manager_.selectedCustomItem = custom;
    }
    refresh();
}

void PlaylistView::loadCustomVideo(const PlaylistCustomItem& item, bool autoplay) {
    context_.playerManager().pause();
    clipPlayback_->forgetClipEnd();
    manager_.selectedClipIndex = std::nullopt;
    manager_.selectedCustomItem = item;
    PlaybackCut cut;
    cut.trim = PlaybackCut::Trim{item.trimStartMs, item.trimEndMs, item.durationSeconds};
    Stage::Hooks hooks;
    QPointer<PlaylistView> self(this);
    hooks.prepare = [self](MediaPlayer* player) {
        if (self) self->customPicture_->setPlayer(player);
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
        if (self) self->customVideoShown(shown, item);
    };
    hooks.remeasured = [self](const Stage::Shown& shown) {
        if (self) self->updateAudienceClipBounds(shown);
    };
    hooks.end = [self, id = item.id] {
        if (self) self->customVideoEnded(id);
    };
    importedVideo_.show({item.id, *item.mediaPath, cut}, autoplay, std::move(hooks));
}

void PlaylistView::stageOnArrival() {
    // Coming back to the screen: the staged clip takes the window's players again, which another
    // screen may have moved meanwhile.
    if (stageShown() != PlaylistScreenRules::Stage::clip) return;
    // Built again in place (a new theme): the players play on where they are.
    if (ScreenRebuild::isUnderWay()) return;
    const auto index = PlaylistScreenRules::stagedClipIndex(manager_.orderedItems(), manager_.enrichedClips.get(),
                                                            manager_.selectedClipIndex.get());
    if (index) loadClip(*index, false);
}

void PlaylistView::attachGamePicture() {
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

void PlaylistView::takeIncomingGamePlayer(AnglePlayer* player) {
    if (auto* angle = qobject_cast<MpvAnglePlayer*>(player)) gamePicture_->setPlayer(&angle->media());
}

PlaylistTransport::Screen PlaylistView::transportScreen() {
    PlaylistTransport::Screen screen;
    screen.stageShown = [this] { return stageShown(); };
    screen.stagedClip = [this] { return stagedClip(); };
    screen.showRow = [this](int64_t row, bool autoplay) { showRow(row, autoplay); };
    screen.togglePresentedPlayback = [this] { togglePresentedPlayback(); };
    screen.toggleClipPlayback = [this](const PlaylistClipWithMetadata& clip) { clipPlayback_->toggleClipPlayback(clip); };
    screen.refreshTransport = [this] { refreshTransport(); };
    screen.rows = [this]() -> const std::vector<PlaylistItemKind>& { return currentRows(); };
    screen.refreshVoiceButton = [this] { voiceNotes_->refreshButton(); };
    screen.takeVoiceButton = [this](VoiceNoteButton* button) { voiceNotes_->setButton(button); };
    screen.showTransportCard = [this](bool shown) { transportCard_->setVisible(shown); };
    screen.laserPaused = [this](bool paused) { clipLaser_->setVideoPaused(paused); };
    screen.trimSubject = [this] { return menuTrimSubject(); };
    screen.announceTrim = [this](const TrimMessage& message) { announceTrim(message); };
    return screen;
}

PlaylistClipPlayback::Screen PlaylistView::clipPlaybackScreen() {
    PlaylistClipPlayback::Screen screen;
    screen.attachPicture = [this] { attachGamePicture(); };
    screen.takeIncomingPlayer = [this](AnglePlayer* player) { takeIncomingGamePlayer(player); };
    screen.holdSpan = [this](std::pair<int64_t, int64_t> span) {
        if (auto* hold = findChild<AnnotationHoldRuntime*>()) hold->setScheduleSpan(span);
    };
    screen.showOnAudience = [this](AnglePlayer* active) {
        if (auto* angle = qobject_cast<MpvAnglePlayer*>(active); angle && isProjecting())
            ExternalDisplayController::shared().show(ProjectedContent::player(&angle->media()));
    };
    screen.refreshTransport = [this] { refreshTransport(); };
    screen.advancePresentation = [this](double delay, int64_t fromRow) { advancePresentation(delay, fromRow); };
    screen.loadItem = [this](int64_t row, bool autoplay, std::optional<PresentationStep> step) {
        loadItem(row, autoplay, step);
    };
    return screen;
}

} // namespace vantorel

namespace vantorel {

void PlaylistView::toggleOverlayConfig() {
    if (overlayPopup_) {
        overlayPopup_->close();
        return;
    }
    // The groups the playlist's clips carry, once each, in plain code-point order.
    std::set<std::string> groups;
    for (const PlaylistClipWithMetadata& clip : manager_.enrichedClips.get())
        for (const Layer& layer : clip.layers) groups.insert(layerGroupName(layer.layerType, layer.value));
    auto* panel = new VideoOverlayConfigPanel(session_.overlayConfig.get(), {groups.begin(), groups.end()}, this);
    panel->setObjectName(QStringLiteral("overlayPopover"));
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFixedWidth(300 + 2 * 12);
    panel->setContentsMargins(12, 12, 12, 12);
    QPointer<PlaylistView> self(this);
    panel->onChange = [self](const OverlayConfig& config) {
        if (self) self->session_.overlayConfig = config; // the session's change stores it for the playlist
    };
    QPointer<VideoOverlayConfigPanel> weak(panel);
    panel->onClose = [weak] {
        if (weak) weak->close();
    };
    overlayPopup_ = panel;
    panel->adjustSize();
    panel->move(headerOverlay_->mapToGlobal(QPoint(headerOverlay_->width() - panel->width(), headerOverlay_->height())));
    panel->show();
}

} // namespace vantorel

namespace vantorel {

void PlaylistView::fitHeaderToolbar() {
    QWidget* stage = headerTools_->parentWidget();
    const auto* tools = static_cast<QBoxLayout*>(headerTools_->layout());
    const QMargins margins = stage->layout()->contentsMargins();
    const int available = stage->width() - margins.left() - margins.right();
    int labelled = 0, shown = 0;
    for (int i = 0; i < tools->count(); ++i) {
        QWidget* w = tools->itemAt(i)->widget();
        if (!w || w->isHidden()) continue;
        const auto* button = qobject_cast<ToolbarActionButton*>(w);
        const bool drops = button && std::find(labelledTools_.begin(), labelledTools_.end(), button) != labelledTools_.end();
        labelled += drops ? ToolbarActionLabel::size(button->text(), true).width() : w->sizeHint().width();
        ++shown;
    }
    labelled += std::max(0, shown - 1) * tools->spacing();
    const bool fits = labelled <= available;
    for (ToolbarActionButton* button : labelledTools_) button->setShowLabel(fits);
}

} // namespace vantorel
