#include "screens/playlists/PlaylistView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "playlist/PlaylistRows.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/VideoPlayerView.h"
#include "screens/voice/VoiceNoteButton.h"
#include "keys/MenuShortcut.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "services/AppLanguage.h"
#include "state/AppScreen.h"
#include "state/NavigationState.h"
#include "state/PlaylistSession.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ValueSlider.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The stage pages, in the order the stack holds them.
enum PlaylistStagePage { playlistMessagePage = 0, playlistClipPage, playlistSlidePage, playlistVideoPage };

constexpr double kPlaylistSkipSeconds = 5;
std::string playlistScreenRateKey() { return std::string(toString(AppScreen::playlist)); }

QLabel* playlistStageText(const QString& text, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(size));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

QPushButton* playlistTransportButton(const char* symbol, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), ThemeColors::current().primaryText));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(36);
    return button;
}

bool mediaFileExists(const std::optional<std::string>& path) {
    std::error_code ec;
    return path && !path->empty() && std::filesystem::is_regular_file(*path, ec);
}

} // namespace

QWidget* PlaylistView::buildStage() {
    const ThemeColors theme = ThemeColors::current();
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("playlistStage"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#playlistStage { background: %1; border-radius: 8px; }")
                             .arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    headerTitle_ = new QLabel(panel);
    headerTitle_->setFont(scaledSystemFont(18, QFont::DemiBold));
    headerTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    headerDetail_ = new QLabel(panel);
    headerDetail_->setFont(scaledSystemFont(11));
    headerDetail_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(headerTitle_, 1);
    // The add menu stands in the header too, so that an empty playlist can take its first item.
    headerAdd_ = addItemButton(panel);
    titleRow->addWidget(headerAdd_);
    headerExport_ = new QToolButton(panel);
    headerExport_->setObjectName(QStringLiteral("exportPlaylistButton"));
    headerExport_->setText(localized("Export..."));
    connect(headerExport_, &QToolButton::clicked, this, &PlaylistView::showExportSheet);
    titleRow->addWidget(headerExport_);
    titleRow->addWidget(presentButton(panel));
    column->addLayout(titleRow);
    column->addWidget(headerDetail_);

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
    clipColumn->addWidget(gamePicture_, 1);
    clipInfo_ = new QLabel(clipBox);
    clipInfo_->setObjectName(QStringLiteral("playlistClipInfo"));
    clipInfo_->setWordWrap(true);
    clipInfo_->setFont(scaledSystemFont(11));
    clipInfo_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px 12px;")
                                 .arg(theme.primaryText.name(), theme.cardBackground.name()));
    clipColumn->addWidget(clipInfo_);
    stages_->addWidget(clipBox);

    auto* slideBox = new QWidget;
    auto* slideColumn = new QVBoxLayout(slideBox);
    auto* bar = new QHBoxLayout;
    slideBadge_ = new QLabel(slideBox);
    slideBadge_->setFont(scaledSystemFont(9, QFont::Bold));
    slideTitle_ = new QLabel(slideBox);
    slideTitle_->setObjectName(QStringLiteral("playlistSlideTitle"));
    slideTitle_->setFont(scaledSystemFont(14, QFont::DemiBold));
    slideTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    bar->addWidget(slideBadge_);
    bar->addWidget(slideTitle_, 1);
    slideColumn->addLayout(bar);
    slidePicture_ = new QLabel(slideBox);
    slidePicture_->setObjectName(QStringLiteral("playlistSlidePicture"));
    slidePicture_->setAlignment(Qt::AlignCenter);
    slidePicture_->setMinimumSize(160, 90);
    slidePicture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    slidePicture_->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; color: %2;")
                                     .arg(theme.primaryBackground.name(), theme.tertiaryText.name()));
    slideColumn->addWidget(slidePicture_, 1);
    stages_->addWidget(slideBox);

    auto* videoPage = new QWidget;
    auto* videoColumn = new QVBoxLayout(videoPage);
    videoColumn->setContentsMargins(0, 0, 0, 0);
    customPicture_ = new VideoPlayerView(videoPage);
    customPicture_->setObjectName(QStringLiteral("playlistCustomVideoPicture"));
    videoColumn->addWidget(customPicture_, 1);
    stages_->addWidget(videoPage);

    column->addWidget(stages_, 1);
    // The played part of the staged clip or video; it reads its player ten times a second while shown.
    timeBar_ = new CustomVideoTimeBar({}, 0, 0, panel);
    timeBar_->setObjectName(QStringLiteral("playlistTimeBar"));
    column->addWidget(timeBar_);
    column->addWidget(buildTransport());
    return panel;
}

QWidget* PlaylistView::buildTransport() {
    const ThemeColors theme = ThemeColors::current();
    transport_ = new QWidget;
    transport_->setObjectName(QStringLiteral("playlistTransport"));
    auto* row = new QHBoxLayout(transport_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    previousButton_ = playlistTransportButton("backward.end.fill", localized("Previous item"), transport_);
    auto* back = playlistTransportButton("gobackward.5", localized("Back 5 seconds"), transport_);
    playButton_ = playlistTransportButton("play.fill", localized("Play"), transport_);
    playButton_->setObjectName(QStringLiteral("playlistPlayButton"));
    auto* forward = playlistTransportButton("goforward.5", localized("Forward 5 seconds"), transport_);
    nextButton_ = playlistTransportButton("forward.end.fill", localized("Next item"), transport_);
    auto* stepBack = playlistTransportButton("backward.frame.fill", localized("Previous frame"), transport_);
    auto* stepForward = playlistTransportButton("forward.frame.fill", localized("Next frame"), transport_);
    speedButton_ = new QPushButton(QStringLiteral("1×"), transport_);
    speedButton_->setToolTip(localized("Playback speed"));
    muteButton_ = playlistTransportButton("speaker.wave.3.fill", localized("Mute"), transport_);
    volumeSlider_ = new CustomVolumeSlider(transport_);
    volumeSlider_->setFixedSize(80, 20);
    volumeSlider_->setToolTip(localized("Volume"));
    auto* trimIn = playlistTransportButton("go-first", QString::fromStdString(MenuShortcuts::title(TrimShortcut::trimIn)), transport_);
    auto* trimOut = playlistTransportButton("go-last", QString::fromStdString(MenuShortcuts::title(TrimShortcut::trimOut)), transport_);
    voiceButton_ = new VoiceNoteButton({}, transport_);
    for (QWidget* w : std::initializer_list<QWidget*>{previousButton_, back, playButton_, forward, nextButton_, stepBack,
                                                      stepForward, speedButton_, muteButton_, volumeSlider_, trimIn,
                                                      trimOut, voiceButton_})
        row->addWidget(w);
    row->addStretch();
    connect(muteButton_, &QPushButton::clicked, this, [this] {
        context_.playerManager().toggleMute();
        if (MediaPlayer* player = importedVideo_.currentPlayer()) player->setMuted(context_.playerManager().isMuted());
        refreshTransport();
    });
    connect(volumeSlider_, &ValueSlider::valueChanged, this, [this](double volume) {
        auto& players = context_.playerManager();
        players.setVolume(volume);
        if (MediaPlayer* player = importedVideo_.currentPlayer()) player->setVolume(players.volume() * 100);
        refreshTransport();
    });
    const auto trim = [this](TrimShortcut shortcut) {
        TrimTarget target;
        target.subject = [this] { return menuTrimSubject(); };
        target.announce = [this](const TrimMessage& message) { announceTrim(message); };
        target.run(shortcut);
    };
    connect(trimIn, &QPushButton::clicked, this, [trim] { trim(TrimShortcut::trimIn); });
    connect(trimOut, &QPushButton::clicked, this, [trim] { trim(TrimShortcut::trimOut); });
    timeLabel_ = new QLabel(transport_);
    timeLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    counter_ = new QLabel(transport_);
    counter_->setObjectName(QStringLiteral("playlistClipCounter"));
    counter_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                .arg(theme.primaryText.name(), theme.cardBackground.name()));
    row->addWidget(timeLabel_);
    row->addWidget(counter_);
    connect(previousButton_, &QPushButton::clicked, this, &PlaylistView::previousItem);
    connect(nextButton_, &QPushButton::clicked, this, &PlaylistView::nextItem);
    connect(back, &QPushButton::clicked, this, [this] { skip(-kPlaylistSkipSeconds); });
    connect(forward, &QPushButton::clicked, this, [this] { skip(kPlaylistSkipSeconds); });
    connect(playButton_, &QPushButton::clicked, this, &PlaylistView::togglePlayPause);
    connect(stepBack, &QPushButton::clicked, this, [this] { stepFrames(-1); });
    connect(stepForward, &QPushButton::clicked, this, [this] { stepFrames(1); });
    connect(speedButton_, &QPushButton::clicked, this, [this] {
        static const double rates[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
        const double now = context_.playerManager().playbackRate();
        double next = rates[0];
        for (const double r : rates)
            if (r > now + 1e-6) {
                next = r;
                break;
            }
        setPlaybackSpeed(next);
    });
    return transport_;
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
    const ThemeColors theme = ThemeColors::current();
    const auto& current = manager_.currentPlaylist.get();
    headerTitle_->setText(current ? QString::fromStdString(current->name) : QString());
    headerTitle_->setVisible(current.has_value());
    if (current) {
        const auto& rows = currentRows();
        QString detail = QString::fromStdString(localizedName(current->purpose) + " · " + localizedName(current->playlistType)) +
                         QStringLiteral(" · ") + localized("%lld items", {static_cast<long long>(rows.size())}) +
                         QStringLiteral(" · ") + QString::fromStdString(formattedTotalDuration(manager_.enrichedClips.get()));
        if (current->description && !current->description->empty())
            detail += QStringLiteral("\n") + QString::fromStdString(*current->description);
        headerDetail_->setText(detail);
    }
    headerDetail_->setVisible(current.has_value());
    headerAdd_->setVisible(current.has_value());
    headerExport_->setVisible(current.has_value());
    stageAction_->hide();
    const auto stage = stageShown();
    switch (stage) {
    case PlaylistScreenRules::Stage::noPlaylist:
        stageMessage_->setText(localized("Create or select a playlist"));
        stages_->setCurrentIndex(playlistMessagePage);
        break;
    case PlaylistScreenRules::Stage::emptyPlaylist:
        stageMessage_->setText(localized("This playlist is empty. Add moments from the playback screen, or a slide or video from the list's menu."));
        stages_->setCurrentIndex(playlistMessagePage);
        break;
    case PlaylistScreenRules::Stage::customVideo:
        if (!mediaFileExists(manager_.selectedCustomItem.get()->mediaPath)) {
            stageMessage_->setText(localized("No video file linked"));
            stageAction_->setText(localized("Add Video File"));
            stageAction_->show();
            stages_->setCurrentIndex(playlistMessagePage);
        } else {
            stages_->setCurrentIndex(playlistVideoPage);
        }
        break;
    case PlaylistScreenRules::Stage::presentingCustom:
    case PlaylistScreenRules::Stage::customItem: {
        const PlaylistCustomItem& item = *manager_.selectedCustomItem.get();
        const bool video = item.itemType == PlaylistItemType::video;
        if (video) {
            stageMessage_->setText(localized("No video file linked"));
            stageAction_->setText(localized("Add Video File"));
            stageAction_->show();
            stages_->setCurrentIndex(playlistMessagePage);
            break;
        }
        const QColor badge(0x9c, 0x27, 0xb0);
        slideBadge_->setText(localized("SLIDE"));
        slideBadge_->setStyleSheet(QStringLiteral("color: %1; background: rgba(156,39,176,0.15); border-radius: 4px; padding: 4px 8px;")
                                       .arg(badge.name()));
        slideTitle_->setText(item.title.empty() ? localized("Untitled Slide") : QString::fromStdString(item.title));
        QPixmap picture;
        if (mediaFileExists(item.mediaPath)) picture.load(QString::fromStdString(*item.mediaPath));
        if (picture.isNull()) {
            slidePicture_->setPixmap({});
            slidePicture_->setText(item.notes ? QString::fromStdString(*item.notes) : localized("No picture"));
        } else {
            slidePicture_->setText({});
            const QSize room = slidePicture_->size().expandedTo(QSize(320, 180));
            slidePicture_->setPixmap(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        stages_->setCurrentIndex(playlistSlidePage);
        break;
    }
    case PlaylistScreenRules::Stage::clip: {
        stages_->setCurrentIndex(playlistClipPage);
        // The picture attaches once its page shows; another screen may have held the player.
        attachGamePicture();
        const PlaylistClipWithMetadata* clip = stagedClip();
        if (!clip) break;
        QStringList lines;
        lines << QStringLiteral("<b>%1</b>").arg(QString::fromStdString(clip->displayTitle()).toHtmlEscaped());
        QStringList facts;
        facts << QString::fromStdString(clip->quarterLabel());
        if (clip->outcome) facts << QString::fromStdString(*clip->outcome);
        facts << QString::fromStdString(PlaylistScreenRules::clockText(clip->effectiveDurationMs()));
        if (!clip->players.empty()) facts << QString::fromStdString(clip->playersLabel());
        lines << facts.join(QStringLiteral(" · ")).toHtmlEscaped();
        if (const std::string notes = clip->resolvedNotes(); !notes.empty())
            lines << QString::fromStdString(notes).toHtmlEscaped();
        clipInfo_->setText(lines.join(QStringLiteral("<br>")));
        break;
    }
    }
}

void PlaylistView::refreshTimeBar(PlaylistScreenRules::Stage stage) {
    if (stage == PlaylistScreenRules::Stage::clip) {
        if (const auto* clip = stagedClip()) {
            SyncedVideoPlayerManager* players = &context_.playerManager();
            timeBar_->setPlayer({players, [players] { return players->currentTime(); },
                                 [players](double seconds) { players->seek(seconds); }});
            timeBar_->setRange(static_cast<double>(clip->effectiveStartMs()) / 1000.0,
                               std::max(clip->effectiveStartMs(), clip->effectiveEndMs()) / 1000.0);
            timeBar_->show();
            return;
        }
    } else if (stage == PlaylistScreenRules::Stage::customVideo && importedVideo_.shown()) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            timeBar_->setPlayer({player, [player] { return player->currentTime(); },
                                 [player](double seconds) { player->seek(seconds, MediaPlayer::SeekMode::keyframe); }});
            timeBar_->setRange(importedVideo_.shown()->window.start, importedVideo_.shown()->window.end);
            timeBar_->show();
            return;
        }
    }
    timeBar_->setPlayer({});
    timeBar_->hide();
}

void PlaylistView::refreshTransport() {
    ++rowsScope_;
    refreshVoiceNoteButton();
    const auto& rows = currentRows();
    const auto selected = selectedRowIndex(rows, manager_.selectedCustomItem.get(), manager_.selectedClipIndex.get());
    const auto count = static_cast<int64_t>(rows.size());
    const auto stage = stageShown();
    transport_->setVisible(stage == PlaylistScreenRules::Stage::clip || stage == PlaylistScreenRules::Stage::customVideo ||
                           stage == PlaylistScreenRules::Stage::customItem);
    previousButton_->setEnabled(selected && *selected > 0);
    nextButton_->setEnabled(selected.value_or(0) < count - 1);
    auto& players = context_.playerManager();
    bool playing = players.isPlaying() || players.stoppedBySwitch();
    if (stage == PlaylistScreenRules::Stage::customVideo) playing = importedVideo_.isPlaying();
    const QString playSymbol = playing             ? QStringLiteral("pause.fill")
                               : players.isAtEnd() ? QStringLiteral("arrow.counterclockwise")
                                                   : QStringLiteral("play.fill");
    playButton_->setIcon(Symbols::tintedIcon(playSymbol, ThemeColors::current().primaryText));
    playButton_->setToolTip(playing ? localized("Pause") : localized("Play"));
    speedButton_->setText(QStringLiteral("%1×").arg(players.playbackRate()));
    volumeSlider_->setValue(players.volume());
    refreshTimeBar(stage);
    const QString speaker = players.isMuted() ? QStringLiteral("speaker.slash.fill")
                                              : QString::fromLatin1(PlaylistScreenRules::speakerIcon(players.volume()));
    muteButton_->setIcon(Symbols::tintedIcon(speaker, ThemeColors::current().primaryText));
    muteButton_->setToolTip(players.isMuted() ? localized("Unmute") : localized("Mute"));
    if (stage == PlaylistScreenRules::Stage::clip) {
        counter_->setText(localized("Clip %lld of %lld",
                                    {static_cast<long long>(PlaylistScreenRules::clipCounterPosition(
                                         rows, manager_.enrichedClips.get(), manager_.selectedClipIndex.get())),
                                     static_cast<long long>(manager_.enrichedClips->size())}));
        if (const auto* clip = stagedClip()) {
            const auto now = static_cast<int64_t>(players.currentTime() * 1000);
            const int64_t into = std::clamp<int64_t>(now - clip->effectiveStartMs(), 0, clip->effectiveDurationMs());
            timeLabel_->setText(QString::fromStdString(PlaylistScreenRules::clockText(into) + " / " +
                                                       PlaylistScreenRules::clockText(clip->effectiveDurationMs())));
        }
    } else {
        counter_->setText(localized("Item %lld of %lld", {static_cast<long long>(selected.value_or(0) + 1),
                                                          static_cast<long long>(count)}));
        timeLabel_->clear();
    }
    if (--rowsScope_ == 0) rowsCache_.reset();
}

std::optional<PlaylistItemKind> PlaylistView::orderedItem(int64_t row) const {
    const auto rows = manager_.orderedItems();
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
        clipEndSeconds_.reset();
        importedVideo_.unload();
        customPicture_->setPlayer(nullptr);
        manager_.selectedClipIndex = std::nullopt;
        manager_.selectedCustomItem = custom;
    }
    refresh();
}

void PlaylistView::loadCustomVideo(const PlaylistCustomItem& item, bool autoplay) {
    context_.playerManager().pause();
    clipEndSeconds_.reset();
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
    hooks.shown = [self](const Stage::Shown&) {
        if (self) self->refreshTransport();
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
    const auto index = PlaylistScreenRules::stagedClipIndex(manager_.orderedItems(), manager_.enrichedClips.get(),
                                                            manager_.selectedClipIndex.get());
    if (index) loadClip(*index, false);
}

void PlaylistView::attachGamePicture() {
    auto& players = context_.playerManager();
    const int index = std::max(0, players.activePlayerIndex());
    auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(index));
    gamePicture_->setPlayer(angle ? &angle->media() : nullptr);
}

void PlaylistView::previousItem() {
    const int64_t row = manager_.selectedRowIndex().value_or(0) - 1;
    if (row >= 0) showRow(row, true);
}

void PlaylistView::nextItem() {
    const int64_t row = manager_.selectedRowIndex().value_or(-1) + 1;
    if (row < static_cast<int64_t>(manager_.orderedItems().size())) showRow(row, true);
}

void PlaylistView::stepToNextItem() {
    const bool playing = stageShown() == PlaylistScreenRules::Stage::customVideo ? importedVideo_.isPlaying()
                                                                                 : context_.playerManager().isPlaying();
    const int64_t next = manager_.selectedRowIndex().value_or(-1) + 1;
    if (next < static_cast<int64_t>(manager_.orderedItems().size())) showRow(next, playing);
}

void PlaylistView::stepToPreviousItem() {
    const auto row = manager_.selectedRowIndex();
    if (!row) return;
    const auto goBack = [&] {
        if (*row - 1 >= 0) showRow(*row - 1, false);
    };
    if (stageShown() == PlaylistScreenRules::Stage::customVideo) {
        MediaPlayer* player = importedVideo_.currentPlayer();
        if (!player || !importedVideo_.shown()) return goBack();
        const double start = importedVideo_.shown()->window.start;
        if (PlaylistScreenRules::stepBackRestarts(player->currentTime() - start, !player->isPaused()))
            player->seek(start);
        else
            goBack();
        return;
    }
    const PlaylistClipWithMetadata* clip = stagedClip();
    if (!clip) return goBack();
    auto& players = context_.playerManager();
    const double start = static_cast<double>(clip->effectiveStartMs()) / 1000.0;
    if (PlaylistScreenRules::stepBackRestarts(players.currentTime() - start,
                                              players.isPlaying() || players.stoppedBySwitch()))
        players.seek(start, true);
    else
        goBack();
}

void PlaylistView::togglePlayPause() {
    if (stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) player->isPaused() ? player->play() : player->pause();
        refreshTransport();
        return;
    }
    if (manager_.presentationMode->isEnabled) {
        togglePresentedPlayback();
    } else if (const PlaylistClipWithMetadata* clip = stagedClip()) {
        toggleClipPlayback(*clip);
    }
    refreshTransport();
}

void PlaylistView::skip(double seconds) {
    if (stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            const auto& window = importedVideo_.shown()->window;
            player->seek(std::clamp(player->currentTime() + seconds, window.start, window.end));
        }
        return;
    }
    const PlaylistClipWithMetadata* clip = stagedClip();
    if (!clip) return;
    auto& players = context_.playerManager();
    players.seek(PlaylistScreenRules::skipTarget(players.currentTime(), seconds, clip->effectiveStartMs(),
                                                 clip->effectiveEndMs()));
}

void PlaylistView::stepFrames(int frames) {
    if (stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            player->pause();
            player->stepFrames(frames);
        }
        return;
    }
    auto& players = context_.playerManager();
    players.pause();
    players.step(frames);
}

void PlaylistView::setPlaybackSpeed(double rate) {
    auto& players = context_.playerManager();
    players.setPlaybackRate(rate);
    players.playbackRateByScreen[playlistScreenRateKey()] = rate;
    if (MediaPlayer* player = importedVideo_.currentPlayer()) player->setRate(std::clamp(rate, 0.25, 8.0));
    refreshTransport();
}

} // namespace vantorel
