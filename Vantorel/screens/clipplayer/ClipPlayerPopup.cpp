/*
 * Lays out the clip popup and runs its playback. Two positions matter: the index selected in the
 * navigation state and the index whose footage is on screen, which can lag behind while a clip
 * loads. A selection leads through loadFootage() to the footage object, whose shownChanged signal
 * makes rebuildPlayer() replace the player; reaching a clip's end selects the next and starts the
 * round again. The overlay and quick note are plain widgets painted through eventFilter(), stacked
 * above the player by layoutPlayerArea().
 */
#include "screens/clipplayer/ClipPlayerPopup.h"

#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/tagging/MomentStore.h"
#include "keys/KeymapText.h"
#include "records/ClipNavigation.h"
#include "records/ClipSelection.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/clipplayer/ClipPlayerClipList.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/UnifiedVideoPlayer.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "screens/video/VideoOverlayView.h"
#include "screens/video/VideoPlayerState.h"
#include "services/SettingsManager.h"
#include "state/NavigationState.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"
#include "ui/ToastContainer.h"

namespace vantorel {

namespace {
constexpr double kPositionToastSeconds = 0.8;
QString css(const QColor& c) { return c.name(QColor::HexArgb); }
} // namespace

// The default shows nothing and reports itself closed at once. A handler in its place has to call
// closed as well, or showAddToPlaylistModal_ stays set and blocks the next opening until
// closeAddToPlaylist() runs.
ClipPlayerPopup::AddToPlaylist ClipPlayerPopup::addToPlaylist =
    [](QWidget*, const std::vector<Clip>&, const std::string&, const std::optional<std::string>&, PlaylistAdded,
       std::function<void()> closed) {
        if (closed) closed();
    };

// playerState, navigation and footage are dereferenced unchecked, so the caller has to supply
// them. navigationState and keyRouter may be null; gameFootage(), currentProjectId() and
// installKeys() test for that.
ClipPlayerPopup::ClipPlayerPopup(Inputs inputs, QWidget* parent)
    : QWidget(parent), clips_(std::move(inputs.clips)), initialClipIndex_(inputs.initialClipIndex),
      onClose_(std::move(inputs.onClose)), filterPlayerId_(std::move(inputs.filterPlayerId)),
      playerState_(*inputs.playerState), clipNav_(*inputs.navigation), footage_(*inputs.footage),
      moments_(inputs.moments), notes_(inputs.notes), games_(inputs.games), projectBundle_(std::move(inputs.projectBundle)),
      navigationState_(inputs.navigationState), keyRouter_(inputs.keyRouter), onFullscreen_(std::move(inputs.onFullscreen)) {
    // Assigned directly rather than through setOverlayConfig(), which would save the defaults and
    // touch widgets not built yet. buildLayout() reads these fields when it styles the overlay
    // button.
    clipOverlayConfigStore_.fields = {"moment", "notes"};
    clipOverlayConfigStore_.position = OverlayConfig::OverlayPosition::top;
    clipOverlayConfigStore_.showCategories = false;
    buildLayout();
    installKeys();
    seenIndex_ = clipNav_.currentIndex();
    // Only a new index counts: selecting the current clip again reloads nothing.
    connect(&clipNav_, &ClipNavigationState::currentIndexChanged, this, [this](int index) {
        if (index == seenIndex_) return;
        seenIndex_ = index;
        handleClipNavigationChanged();
    });
    connect(&clipNav_, &ClipNavigationState::lastAutoPlayChanged, this, [this] { rebuildPlayerArrival(); });
    connect(&footage_, &ClipPlayerFootage::shownChanged, this, [this] {
        rebuildPlayer();
        const auto& shown = footage_.shown();
        const std::optional<int> index = shown ? std::optional(shown->index) : std::nullopt;
        // New footage for the same clip needs a new player but not another read of the stores.
        if (index != overlayIndex_) loadOverlayData();
    });
    connect(&footage_, &ClipPlayerFootage::loadingChanged, this, [this] { rebuildPlayerArrival(); });
}

ClipPlayerPopup::~ClipPlayerPopup() = default;

// ---- Layout ----

void ClipPlayerPopup::buildLayout() {
    const auto& colors = ThemeManager::shared().colors();
    const bool several = clips_.size() > 1;
    setMinimumSize(several ? 850 : 640, 500);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colors.primaryBackground);
    setPalette(p);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A single clip has no list, so clipList_ stays null and later uses test it.
    if (several) {
        clipList_ = new ClipPlayerClipList(clips_, clipNav_, isPlayerMode(), this);
        clipList_->onSelect = [this](int index) { clipNav_.selectClip(index, true, ClipNavigationEvent::jump()); };
        clipList_->onToggleStar = [this](const Clip& clip) { toggleStar(clip); };
        clipList_->onTickedChanged = [this](const std::set<std::string>& ticked) {
            tickedIds_ = ticked;
            refreshBottomBar();
        };
        row->addWidget(clipList_);
        auto* divider = new QFrame(this);
        divider->setFixedWidth(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(colors.primaryBorder)));
        row->addWidget(divider);
    }
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    playerArea_ = new QWidget(this);
    playerArea_->installEventFilter(this);
    playerArea_->setAutoFillBackground(true);
    QPalette black = playerArea_->palette();
    black.setColor(QPalette::Window, Qt::black);
    playerArea_->setPalette(black);

    loadingView_ = new QWidget(playerArea_);
    auto* loading = new QVBoxLayout(loadingView_);
    loading->setSpacing(16);
    loading->addStretch();
    auto* spinner = new QProgressBar(loadingView_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(AppLanguage::string("Loading clip..."), loadingView_);
    loadingText->setFont(scaledSystemFont(14));
    loadingText->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.primaryText)));
    loading->addWidget(loadingText, 0, Qt::AlignHCenter);
    loading->addStretch();

    overlay_ = new QWidget(playerArea_);
    // Clicks pass through to the player beneath, which the overlay covers completely.
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_->installEventFilter(this);
    overlay_->hide();

    // Has to exist before the first resize, since layoutPlayerArea() uses quickNote_ without a
    // check.
    buildQuickNote();
    column->addWidget(playerArea_, 1);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(colors.primaryBorder)));
    column->addWidget(divider);
    column->addWidget(buildBottomBar());
    row->addLayout(column, 1);
    // Its bottom bar's buttons and key hints are whole in every language: the least width yields.
    setMinimumWidth(std::max(minimumWidth(), row->minimumSize().width()));
    toastContainer_ = std::make_unique<ToastContainer>(this, toastManager_, ToastEdge::top, 12);
}

QWidget* ClipPlayerPopup::buildBottomBar() {
    const auto& colors = ThemeManager::shared().colors();
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, colors.surfaceBackground);
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    addButton_ = new QPushButton(bar);
    addButton_->setFont(scaledSystemFont(11, QFont::Medium));
    addButton_->setCursor(Qt::PointingHandCursor);
    connect(addButton_, &QPushButton::clicked, this, &ClipPlayerPopup::openAddToPlaylist);
    row->addWidget(addButton_);
    // Player mode has a fixed overlay, so it gets no button; overlayButton_ stays null and
    // refreshBottomBar() tests for it.
    if (!isPlayerMode()) {
        overlayButton_ = new QPushButton(AppLanguage::string("Overlay"), bar);
        overlayButton_->setFont(scaledSystemFont(11, QFont::Medium));
        overlayButton_->setCursor(Qt::PointingHandCursor);
        connect(overlayButton_, &QPushButton::clicked, this, &ClipPlayerPopup::toggleOverlayConfig);
        row->addWidget(overlayButton_);
    }
    row->addStretch();
    row->addWidget(new ClipPlayerKeyHints(clips_.size() < 2, nullptr, bar));
    refreshBottomBar();
    // The window carries the bar's colours over to a new theme; its icons are drawn again in it.
    connect(&ThemeManager::shared(), &ThemeManager::changed, this, &ClipPlayerPopup::refreshBottomBar);
    return bar;
}

void ClipPlayerPopup::refreshBottomBar() {
    const auto& colors = ThemeManager::shared().colors();
    // Three ticked clips give "Add 3 to Playlist"; none gives the plain label.
    const int ticked = selectedClipCount(tickedIds_, clipNav_.clips());
    addButton_->setText(ticked >= 1 ? ToastText::key("Add %lld to Playlist", {static_cast<long long>(ticked)}).displayText()
                                    : AppLanguage::string("Add to Playlist"));
    const QString pill = QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 11px;"
                                        " padding: 5px 12px; }");
    addButton_->setStyleSheet(pill.arg(QStringLiteral("white"), css(colors.accent)));
    addButton_->setIcon(Symbols::tintedIcon(QStringLiteral("plus.rectangle.on.folder"), colors.primaryText));
    if (overlayButton_) {
        const bool on = !clipOverlayConfigStore_.fields.empty();
        overlayButton_->setStyleSheet(
            pill.arg(on ? QStringLiteral("white") : css(colors.tertiaryText), css(on ? colors.accent : colors.cardBackground)));
        overlayButton_->setIcon(Symbols::tintedIcon(QStringLiteral("square.text.square"), colors.primaryText));
    }
}

void ClipPlayerPopup::layoutPlayerArea() {
    const QRect area = playerArea_->rect();
    loadingView_->setGeometry(area);
    if (player_) player_->setGeometry(area);
    overlay_->setGeometry(area);
    quickNote_->setGeometry(area);
    // A new player is created as the topmost child, so the order is restored after each rebuild:
    // player, overlay, then note.
    overlay_->raise();
    quickNote_->raise();
}

void ClipPlayerPopup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPlayerArea();
}

bool ClipPlayerPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == playerArea_ && event->type() == QEvent::Resize) layoutPlayerArea();
    if (watched == overlay_ && event->type() == QEvent::Paint) {
        // overlay_ is a bare widget, so its whole picture is drawn here from the members
        // loadOverlayData() filled, and returning true ends the event.
        QPainter painter(overlay_);
        VideoOverlayView view;
        view.moment = clipMoment_;
        // Player mode ignores the stored settings and shows notes at the top; otherwise the user's
        // settings apply and the moment's own notes are passed too.
        if (isPlayerMode()) {
            view.config.fields = {"notes"};
            view.config.position = OverlayConfig::OverlayPosition::top;
            view.config.showCategories = false;
            view.playerScoped = true;
        } else {
            view.config = clipOverlayConfigStore_;
            view.momentNotes = clipMoment_ ? clipMoment_->notes : std::nullopt;
        }
        view.notes = clipNotes_;
        view.paint(painter, QRectF(overlay_->rect()));
        return true;
    }
    if (watched == quickNote_) return quickNoteEvent(event);
    return QWidget::eventFilter(watched, event);
}

void ClipPlayerPopup::refreshOverlay() {
    // Stays hidden while nothing is shown, so it cannot cover the loading view.
    overlay_->setVisible(footage_.shown().has_value());
    overlay_->update();
}

// ---- Life cycle ----

void ClipPlayerPopup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A popup hidden and shown again keeps its clip and stars instead of loading them afresh.
    if (appeared_) return;
    appeared_ = true;
    handleAppear();
}

void ClipPlayerPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when minimising, and leaves playback
    // alone; a hide by the program itself stops it.
    if (!event->spontaneous()) stopPlayback();
}

void ClipPlayerPopup::handleAppear() {
    starredIds_.clear();
    for (const Clip& clip : clips_)
        if (clip.isStarred) starredIds_.insert(clip.id);
    if (clipList_) clipList_->setStarredIds(starredIds_);
    // Footage comes first because loadOverlayData() asks shownClip(), which depends on what the
    // footage shows.
    loadFootage();
    loadOverlayData();
    loadOverlayConfig();
}

void ClipPlayerPopup::stopPlayback() {
    playerState_.setPlaying(false);
    playerState_.setRequestStop(true);
}

BuiltGameFootage& ClipPlayerPopup::gameFootage() {
    // Footage held by the navigation state's player manager is shared. Without a manager the popup
    // makes its own on first need and keeps it for later clips.
    if (navigationState_)
        if (SyncedVideoPlayerManager* manager = navigationState_->playerManager()) return manager->builtFootage();
    if (!ownFootage_) ownFootage_ = std::make_unique<BuiltGameFootage>();
    return *ownFootage_;
}

void ClipPlayerPopup::loadFootage() {
    // Pausing first keeps the outgoing clip from running on while the next one loads; whether the
    // new one plays is decided in playerConfiguration().
    playerState_.setPlaying(false);
    footage_.show(clipNav_.currentClip(), clipNav_.currentIndex(), gameFootage(), games_, projectBundle_);
}

// Edits and notes have to hit the clip the user sees, so the shown index wins over the selected
// one. An index outside the list, or nothing shown, falls back to the current clip. The result
// refers into the list, so a caller that changes the list must copy it first.
const Clip& ClipPlayerPopup::shownClip() const {
    const auto& shown = footage_.shown();
    if (shown && shown->index >= 0 && shown->index < static_cast<int>(clipNav_.clips().size()))
        return clipNav_.clips()[static_cast<size_t>(shown->index)];
    return clipNav_.currentClip();
}

VideoPlayerConfiguration ClipPlayerPopup::playerConfiguration(const Clip& clip) const {
    VideoPlayerConfiguration config = VideoPlayerConfiguration::clipPlayer();
    config.clipStartMs = clip.startTimeMs;
    config.clipEndMs = clip.endTimeMs;
    config.respectClipBoundaries = true;
    // With several clips the end must lead to the next one, so looping is off, and autoPlay is set
    // only when the shown clip is the selected one and the last selection asked for it. A single
    // clip follows the loop setting and keeps the preset's autoPlay.
    if (clips_.size() >= 2) {
        config.loopPlayback = false;
        config.autoPlay = footage_.isShowing(clipNav_.currentIndex()) && clipNav_.lastAutoPlay();
    } else {
        config.loopPlayback = SettingsManager::shared().loopPlayback();
    }
    return config;
}

void ClipPlayerPopup::rebuildPlayer() {
    if (player_) {
        // The player may be calling us: it goes once its call has returned.
        player_->hide();
        player_->deleteLater();
        player_ = nullptr;
    }
    const auto& shown = footage_.shown();
    loadingView_->setVisible(!shown);
    if (!shown) return refreshOverlay();
    const Clip& clip = clipNav_.clips()[static_cast<size_t>(shown->index)];
    UnifiedVideoPlayer::Callbacks callbacks;
    callbacks.onClipBoundaryReached = [this] { handleClipEnd(); };
    callbacks.onClipAdjusted = [this](int64_t startMs, int64_t endMs) { handleClipAdjusted(startMs, endMs); };
    callbacks.onFullscreen = [this] {
        if (onFullscreen_) onFullscreen_();
    };
    player_ = new UnifiedVideoPlayer(std::nullopt, playerConfiguration(clip), playerState_, shown->player.data(),
                                     std::move(callbacks), playerArea_);
    // Captured by the handler below, so a late attach reopens this clip and not whatever the
    // footage shows by then.
    const AngleAssetPtr asset = shown->asset;
    // Dividing as a double keeps the milliseconds: 12500 becomes 12.5 seconds.
    const double start = static_cast<double>(clip.startTimeMs) / 1000.0;
    // mpv sets up its picture when a file opens: a prepared player opens its clip again once shown.
    connect(&player_->view()->picture(), &PlayerPicture::attachedLate, player_, [asset, start](MediaPlayer* media) {
        if (asset && media) ClipPlayerFootage::open(*media, *asset, start);
    });
    rebuildPlayerArrival();
    player_->setGeometry(playerArea_->rect());
    player_->show();
    layoutPlayerArea();
    refreshOverlay();
}

void ClipPlayerPopup::rebuildPlayerArrival() {
    if (!player_) return;
    // Once the selected clip is on screen, empty functions take the redirection away. Until then
    // the player on screen belongs to another clip, so it is given lastAutoPlay to read and write
    // instead, which playerConfiguration() uses when the selected clip arrives.
    if (footage_.isShowing(clipNav_.currentIndex())) {
        player_->setArrivalPlay({}, {});
        return;
    }
    QPointer<ClipNavigationState> nav(&clipNav_);
    player_->setArrivalPlay([nav] { return nav && nav->lastAutoPlay(); },
                            [nav](bool value) {
                                if (nav) nav->setLastAutoPlay(value);
                            });
}

// ---- Moving through the list ----

void ClipPlayerPopup::handleClipEnd() {
    // One clip has nowhere to go; its repeat is left to loopPlayback in the configuration.
    if (clips_.size() < 2) return;
    // The end of a clip that is already being replaced must not count: with clip 2 on screen and
    // clip 5 loading, it would otherwise step on from 5 and skip it.
    if (!footage_.isShowing(clipNav_.currentIndex())) return;
    const ClipStep step = clipStep(clipNav_.currentIndex(), static_cast<int>(clipNav_.clips().size()), false);
    clipNav_.selectClip(step.index, true, step.event);
}

void ClipPlayerPopup::handleClipNavigationChanged() {
    loadFootage();
    const auto toast =
        clipPositionToast(clipNav_.lastEvent(), clipNav_.currentIndex(), static_cast<int>(clips_.size()));
    if (!toast) return;
    const ToastText text = ToastText::key("Clip %1$lld/%2$lld", {static_cast<long long>(toast->position),
                                                                  static_cast<long long>(toast->count)});
    CoreDiagnostics::report(DiagnosticSeverity::info, DiagnosticSubsystem::app, text.logText());
    toastManager_.display(text.displayText(), QString::fromStdString(toast->symbol), HexColor::color("2979ff"),
                          kPositionToastSeconds);
}

void ClipPlayerPopup::toggleStar(const Clip& clip) {
    const bool wasStarred = starredIds_.contains(clip.id);
    // The moment's write decides: when it returns nothing, starredIds_ and the list keep the old
    // star. The clip's own flag is written as well and its result is dropped.
    const auto moment = moments_.setMomentStarred(clip.id, !wasStarred);
    (void)moments_.setClipStarred(clip.id, !wasStarred);
    if (!moment) return;
    if (wasStarred) starredIds_.erase(clip.id);
    else starredIds_.insert(clip.id);
    if (clipList_) clipList_->setStarredIds(starredIds_);
}

void ClipPlayerPopup::clipToast(const ToastText& text, DiagnosticSeverity severity, std::optional<std::string> log) {
    // No log argument records the toast's own text, an empty string records nothing, which suits
    // callers that report for themselves, and other text replaces the toast's in the log.
    const std::string line = log ? *log : text.logText();
    if (!line.empty()) CoreDiagnostics::report(severity, DiagnosticSubsystem::app, line);
    const ToastStyle style = ToastStyle::of(severity);
    toastManager_.display(text.displayText(), QString::fromLatin1(style.icon), HexColor::color(style.tint));
}

std::optional<std::string> ClipPlayerPopup::currentProjectId() const {
    // Callers treat an absent project differently: overlay settings are neither read nor saved,
    // while the playlist step gets an empty id.
    if (!navigationState_ || !navigationState_->currentProject()) return std::nullopt;
    return navigationState_->currentProject()->id;
}

void ClipPlayerPopup::setTickedIds(std::set<std::string> ids) {
    tickedIds_ = std::move(ids);
    // Changes made by the popup itself, such as clearing ticks after a playlist add, have to be
    // pushed to the list and to the button's count.
    if (clipList_) clipList_->setTicked(tickedIds_);
    refreshBottomBar();
}

} // namespace vantorel
