/*
 * Shows one camera angle of the focused game, with labels above it, or a notice when there are no
 * videos. Navigation changes and refresh requests lead to loadFocusedGame, which lists the first
 * video of each angle, has the shared player manager load the game, and then settles the playhead
 * on an arriving clip. Changes in the manager lead to refresh, which attaches the active player to
 * the picture and rewrites the labels. An index into videos_ is also used as a player index in the
 * manager, so the two orders must agree.
 */
#include "screens/annotation/MultiAngleViewerGrid.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engines/playback/GameAngle.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "records/TimeMath.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/ScreenPresence.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "records/CameraAngle.h"

namespace vantorel {

MultiAngleViewerGrid::MultiAngleViewerGrid(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation) {
    const auto theme = ThemeColors::current();
    picture_ = new VideoPlayerView(this);
    label_ = new QLabel(this);
    label_->setFont(scaledSystemFont(11, QFont::DemiBold));
    label_->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 6px 10px;")
                              .arg(theme.overlayDark.name(QColor::HexArgb)));
    // Clicks go through the labels to whatever lies under them, such as the overlay.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("angleInfo"));
    info_->setFont(scaledSystemFont(10, QFont::Medium));
    info_->setAlignment(Qt::AlignRight);
    // Over the picture, on a dark veil in either theme: the dark palette's caption colour reads there.
    info_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 6px 8px;")
                             .arg(ThemeColors::dark().secondaryText.name(), theme.overlayDark.name(QColor::HexArgb)));
    info_->setAttribute(Qt::WA_TransparentForMouseEvents);
    empty_ = new QWidget(this);
    auto* column = new QVBoxLayout(empty_);
    column->setSpacing(16);
    column->addStretch();
    auto* symbol = new QLabel(empty_);
    symbol->setObjectName(QStringLiteral("noVideosSymbol"));
    symbol->setPixmap(Symbols::tinted(QStringLiteral("video.slash"), 48, theme.quaternaryText, devicePixelRatioF()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    const struct {
        const char* text;
        int size;
        QFont::Weight weight;
        QColor colour;
    } lines[] = {{"No videos imported", 16, QFont::Medium, theme.tertiaryText},
                 {"Import videos from the top menu", 13, QFont::Normal, theme.quaternaryText}};
    for (const auto& line : lines) {
        auto* l = new QLabel(AppLanguage::string(line.text), empty_);
        l->setFont(scaledSystemFont(line.size, line.weight));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(line.colour.name()));
        column->addWidget(l, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    auto& players = context_.playerManager();
    connect(&players, &SyncedVideoPlayerManager::playersChanged, this, &MultiAngleViewerGrid::refresh);
    connect(&players, &SyncedVideoPlayerManager::stateChanged, this, &MultiAngleViewerGrid::refresh);
    connect(&picture_->picture(), &PlayerPicture::attachedLate, this, [this](MediaPlayer* media) {
        // The work waits for the next turn of the event loop, and a player may be gone by then. So
        // the pointer is only compared with the manager's present players and never followed: a
        // vanished one simply matches nothing. The player that matches gets its own asset again at
        // the manager's current time.
        QTimer::singleShot(0, this, [this, media] {
            auto& manager = context_.playerManager();
            for (int i = 0; i < manager.playerCount(); ++i)
                if (auto* angle = qobject_cast<MpvAnglePlayer*>(manager.player(i)); angle && &angle->media() == media)
                    angle->setAsset(angle->asset(), manager.currentTime());
        });
    });
    connect(&navigation_, &NavigationState::screenDidChange, this, [this](AppScreen screen) {
        // Leaving for another screen loads nothing.
        if (screen == AppScreen::annotation) loadVideos();
    });
    connect(&navigation_, &NavigationState::clipArrivalsChanged, this, &MultiAngleViewerGrid::loadVideos);
    connect(&navigation_, &NavigationState::annotationClipChanged, this, &MultiAngleViewerGrid::loadVideos);
    // Forgetting comes first, so the load that follows does not start from the footage built
    // before.
    const auto refreshAll = [this] {
        context_.playerManager().forgetBuiltFootage();
        loadVideos();
    };
    connect(&navigation_, &NavigationState::refreshRequested, this, refreshAll);
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
            [refreshAll](const QString& name, const QVariantMap&) {
                if (name == QLatin1String("RefreshVideoGrid")) refreshAll();
            });
    // Built again on the shown screen (a new theme): no arrival will list the videos.
    if (ScreenRebuild::isUnderWay()) loadVideos();
    // Gives the widgets a valid state from the start: until a load fills videos_, this shows the
    // empty notice.
    refresh();
}

// Both limits are inclusive. For a clip from 5000 to 8000 ms, a playhead from 4960 to 8040 stays
// where it is, while 4959 or 8041 calls for a seek.
bool MultiAngleViewerGrid::needsArrivalSeek(int64_t playheadMs, int64_t startMs, int64_t endMs) {
    return playheadMs < startMs - kArrivalMarginMs || playheadMs > endMs + kArrivalMarginMs;
}

void MultiAngleViewerGrid::loadVideos() { loadFocusedGame({}); }

// Works in two stages: the list and labels change at once, and the rest happens in the callback
// when the manager reports the game loaded. If a condition at the top fails, nothing is changed
// and `loaded` is never called.
void MultiAngleViewerGrid::loadFocusedGame(std::function<void()> loaded) {
    if (navigation_.currentScreen() != AppScreen::annotation) return;
    const auto& bundle = context_.projectBundle();
    if (!navigation_.currentProject() || !bundle) return;
    const std::optional<std::string> game = focusedGameId();
    if (!game) return;
    const GameVideoSource source = projectVideoSource(context_.gameStore());
    std::vector<FootageVideo> firsts;
    // One entry per angle, taken from its first video. front() requires that each angle has at
    // least one.
    for (const GameAngle& angle : GameAngle::angles(source(*game))) firsts.push_back(angle.videos.front());
    videos_ = std::move(firsts);
    // Set only after the checks have passed, so a visit that could not load yet leaves showEvent
    // free to try again.
    loadedOnce_ = true;
    refresh();
    // The callback may run after this widget is destroyed. The guarded pointer then turns it into
    // a no-op, and `loaded` is skipped too.
    QPointer<MultiAngleViewerGrid> self(this);
    const std::string gameId = *game;
    context_.playerManager().ensureGameLoaded(gameId, source, bundle->bundlePath, 0, [self, gameId, loaded] {
        if (!self) return;
        if (!self->videos_.empty()) self->context_.playerManager().setSingleAngleMode(true);
        // The game id is the one this load was started for, so arrive can tell if the focus has
        // moved elsewhere meanwhile. `loaded` runs after it, so the seek to 0 of a reload has the
        // last word over an arrival.
        self->arrive(gameId);
        if (loaded) loaded();
        self->refresh();
    });
}

std::optional<std::string> MultiAngleViewerGrid::focusedGameId() const {
    const auto& focus = navigation_.annotationClip();
    // A clip in focus decides the game, even if navigation names another one as current.
    return focus ? std::optional(focus->gameId) : navigation_.currentGameId();
}

void MultiAngleViewerGrid::reloadFootage() {
    auto& players = context_.playerManager();
    // Pausing comes before the checks, so playback stops even when there is nothing to reload.
    players.pause();
    const auto& bundle = context_.projectBundle();
    const std::optional<std::string> game = focusedGameId();
    if (!navigation_.currentProject() || !bundle || !game) return;
    const auto videos = context_.gameStore().getVideosForGame(*game);
    // Up to here the built footage is untouched. It is forgotten only once there are videos to
    // load in its place.
    if (!videos || videos->empty()) return;
    players.forgetBuiltFootage();
    // A load still under way is waited for by the manager, so a second Ctrl+R chains onto it.
    loadFocusedGame([&players] { players.seek(0, true); });
}

void MultiAngleViewerGrid::arrive(const std::string& gameId) {
    const auto& focus = navigation_.annotationClip();
    // An arrival for another game stays pending, so that game's own load can still use it.
    if (!navigation_.arrivalPending() || !focus || focus->gameId != gameId) return;
    // Cleared before the position is checked, so an arrival is used up even when the playhead
    // already stands well. Otherwise a later reload would pull the playhead back to the clip.
    navigation_.setArrivalPending(false);
    auto& players = context_.playerManager();
    const int64_t now = roundedMilliseconds(players.currentTime());
    if (!needsArrivalSeek(now, focus->startMs, focus->endMs)) return;
    players.pause();
    // The clip is stored in milliseconds and the player seeks in seconds: 12500 becomes 12.5.
    players.seek(static_cast<double>(focus->startMs) / 1000.0, true);
}

// The active index is limited to the last video: with two videos and active index 3 the result is
// 1. The value -1 means nothing is shown, and the other methods test for it.
int MultiAngleViewerGrid::shownIndex() const {
    if (videos_.empty()) return -1;
    return std::min(static_cast<int>(videos_.size()) - 1, context_.playerManager().activePlayerIndex());
}

QString MultiAngleViewerGrid::angleLabel() const {
    const int i = shownIndex();
    return i < 0 ? QString() : QString::fromStdString(angleDisplayName(videos_[static_cast<size_t>(i)].cameraAngle));
}

QString MultiAngleViewerGrid::infoText() const {
    const int i = shownIndex();
    if (i < 0) return {};
    const FootageVideo& video = videos_[static_cast<size_t>(i)];
    // The movie's own size once its player knows it: a stored size may be the one asked of a
    // camera that gave less.
    int width = video.width, height = video.height;
    if (const MediaPlayer* media = shownMedia(); media && media->displaySize().isValid() && !media->displaySize().isEmpty()) {
        width = media->displaySize().width();
        height = media->displaySize().height();
    }
    // The rate is rounded to one decimal, so 29.97 reads as 30.0 fps.
    return QString::fromStdString(fmt::format("{}x{}\n{:.1f} fps", width, height, video.frameRate));
}

MediaPlayer* MultiAngleViewerGrid::shownMedia() const {
    const int i = shownIndex();
    if (i < 0) return nullptr;
    auto* angle = qobject_cast<MpvAnglePlayer*>(context_.playerManager().player(i));
    // Null also when the manager's player at this index is not an MpvAnglePlayer, so callers must
    // check even if a video is listed.
    return angle ? &angle->media() : nullptr;
}

// The overlay must not be null. Qt hides a widget when its parent changes, so it stays hidden
// until refresh or the caller shows it. The null event asks for the layout alone.
void MultiAngleViewerGrid::setOverlay(QWidget* overlay) {
    overlay_ = overlay;
    overlay->setParent(this);
    resizeEvent(nullptr);
}

// Asks for the explicit hidden flag, since isVisible would be false as long as the window itself
// is not on screen.
bool MultiAngleViewerGrid::isEmptyStateShown() const { return !empty_->isHidden(); }

void MultiAngleViewerGrid::refresh() {
    const int i = shownIndex();
    empty_->setVisible(i < 0);
    picture_->setVisible(i >= 0);
    label_->setVisible(i >= 0);
    info_->setVisible(i >= 0);
    if (overlay_) overlay_->setVisible(i >= 0);
    if (i < 0) {
        // Sent in the empty case as well, so listeners learn that the shown video is gone.
        emit shownChanged();
        return;
    }
    auto* angle = qobject_cast<MpvAnglePlayer*>(context_.playerManager().player(i));
    picture_->setPlayer(angle ? &angle->media() : nullptr);
    // The old connection is dropped on each refresh. Otherwise connections would pile up, and an
    // angle no longer shown could still trigger the label update.
    disconnect(infoSize_);
    if (angle)
        infoSize_ = connect(&angle->media(), &MediaPlayer::displaySizeChanged, this, [this] {
            info_->setText(infoText());
            info_->adjustSize();
            resizeEvent(nullptr);
        });
    label_->setText(angleLabel());
    info_->setText(infoText());
    // The labels take their new size before the layout runs, because the info box is placed from
    // the bottom edge by its height.
    label_->adjustSize();
    info_->adjustSize();
    resizeEvent(nullptr);
    emit shownChanged();
}

void MultiAngleViewerGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first visit loads too: no trigger has fired for it yet.
    if (!loadedOnce_) QTimer::singleShot(0, this, &MultiAngleViewerGrid::loadVideos);
}

void MultiAngleViewerGrid::resizeEvent(QResizeEvent* event) {
    // Null means a direct call from this class, with no Qt event to pass on.
    if (event) QWidget::resizeEvent(event);
    picture_->setGeometry(rect());
    empty_->setGeometry(rect());
    if (overlay_) {
        overlay_->setGeometry(rect());
        // The order of the raises sets the stacking: the overlay goes above the picture first,
        // then the labels go above the overlay.
        overlay_->raise();
    }
    label_->move(12, 12);
    info_->move(10, height() - info_->height() - 10);
    label_->raise();
    info_->raise();
}

} // namespace vantorel
