#include "screens/annotation/AnnotationWindow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "platform/media/MediaPlayer.h"
#include "records/TimeMath.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/shell/PanelWindow.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace AnnotationWindowRules {

QSize windowSize(QSize visible) {
    return {static_cast<int>(std::min(1400.0, 0.8 * visible.width())),
            static_cast<int>(std::min(900.0, 0.85 * visible.height()))};
}

bool loopsBack(int64_t startMs, int64_t endMs, double currentMs, std::optional<double> itemLengthMs) {
    const bool known = itemLengthMs && *itemLengthMs > 0;
    if (known && static_cast<double>(startMs) >= *itemLengthMs) return false;
    const bool endAtFootageEnd = known && static_cast<double>(endMs) >= *itemLengthMs - 100;
    if (!endAtFootageEnd && currentMs > static_cast<double>(endMs)) return true;
    return currentMs < static_cast<double>(startMs);
}

bool restartsAtItemEnd(int64_t startMs, int64_t endMs, std::optional<double> itemLengthMs) {
    return itemLengthMs && *itemLengthMs > 0 && static_cast<double>(startMs) < *itemLengthMs &&
           static_cast<double>(endMs) >= *itemLengthMs - 100;
}

// Window titles are not looked up in the catalogues: they read the same in every language.
QString title(const std::optional<AnnotationClipFocus>& focus) {
    return focus ? QLatin1String("Annotating ") + QString::fromStdString(focus->title) : QLatin1String("Annotation Window");
}

} // namespace AnnotationWindowRules

namespace {

AnnotationManager& annotationWindowManager(ProjectContext& context) {
    if (auto* services = AnnotationWindowServices::of(context.services())) return services->manager();
    static AnnotationManager* loose = new AnnotationManager(nullptr);
    return *loose;
}

MediaPlayer* activeMedia(SyncedVideoPlayerManager& players) {
    auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(players.activePlayerIndex()));
    return angle ? &angle->media() : nullptr;
}

QString windowClock(double ms) {
    const auto s = static_cast<long long>(std::max(0.0, ms) / 1000);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

AnnotationWindowContent::AnnotationWindowContent(ProjectContext& context, NavigationState& navigation,
                                                 std::optional<AnnotationClipFocus> focus, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), manager_(annotationWindowManager(context)),
      focus_(std::move(focus)) {
    setObjectName(QStringLiteral("annotationWindowContent"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#annotationWindowContent { background: black; }"));
    setMinimumSize(800, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QLabel(this);
    header_->setFont(scaledSystemFont(12, QFont::DemiBold));
    header_->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,150); padding: 6px 12px;"));
    column->addWidget(header_);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    auto* stage = new QWidget(this);
    picture_ = new VideoPlayerView(stage);
    placement_ = new DrawingLayerPlacement(stage);
    canvas_ = new AnnotationCanvas(manager_, DrawingHost::floatingWindow);
    placement_->setContent(canvas_);
    middle->addWidget(stage, 1);
    auto* bar = new AnnotationToolbarPanel(manager_, DrawingHost::floatingWindow, this);
    middle->addWidget(bar);
    column->addLayout(middle, 1);
    controls_ = new QWidget(this);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(24, 8, 24, 12);
    auto& players = context_.playerManager();
    const auto control = [&](const QString& text, const char* tip) {
        auto* b = new QToolButton(controls_);
        b->setText(text);
        b->setToolTip(AppLanguage::string(tip));
        b->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 16px; }"));
        row->addWidget(b);
        return b;
    };
    auto* back = control(QStringLiteral("⟲5"), "Back 5 seconds");
    playPause_ = control(QStringLiteral("▶"), "Play or pause");
    auto* forward = control(QStringLiteral("5⟳"), "Forward 5 seconds");
    time_ = new QLabel(controls_);
    time_->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(time_);
    row->addStretch();
    column->addWidget(controls_);
    connect(back, &QToolButton::clicked, this, [&players] { players.skip(-5); });
    connect(forward, &QToolButton::clicked, this, [&players] { players.skip(5); });
    connect(playPause_, &QToolButton::clicked, this, [&players] { players.togglePlayPause(); });
    connect(&players, &SyncedVideoPlayerManager::timeChanged, this, [this](double s) {
        manager_.setCurrentTimeMs(static_cast<int64_t>(std::llround(std::isfinite(s) ? s * 1000 : 0)));
        sync();
    });
    connect(&players, &SyncedVideoPlayerManager::stateChanged, this, &AnnotationWindowContent::sync);
    connect(&players, &SyncedVideoPlayerManager::playersChanged, this, &AnnotationWindowContent::sync);
    canvas_->onSeekToTimeMs = [&players](double ms) {
        players.pause();
        players.seek(std::max(0.0, ms) / 1000.0, true);
    };
    loop_.setInterval(250);
    connect(&loop_, &QTimer::timeout, this, &AnnotationWindowContent::loopTick);
    loop_.start();
    if (MediaPlayer* media = activeMedia(players))
        connect(media, &MediaPlayer::endReached, this, [this, &players] {
            if (!focus_) return;
            MediaPlayer* now = activeMedia(players);
            const std::optional<double> length = now && now->duration() > 0 ? std::optional(now->duration() * 1000) : std::nullopt;
            if (AnnotationWindowRules::restartsAtItemEnd(focus_->startMs, focus_->endMs, length))
                players.seek(static_cast<double>(focus_->startMs) / 1000.0, false, [&players](bool) { players.play(); });
        });
    sync();
    // Picture and layer fill the stage.
    QTimer::singleShot(0, this, [this, stage] {
        picture_->setGeometry(stage->rect());
        placement_->setGeometry(stage->rect());
    });
}

AnnotationSurface AnnotationWindowContent::surface() const {
    // The game shown is the focus's; without one, the game loaded in the player.
    const auto& players = context_.playerManager();
    const std::optional<std::string> game = focus_ ? std::optional(focus_->gameId) : players.loadedGameId();
    return {"angle_" + std::to_string(std::max(0, players.activePlayerIndex())), game};
}

void AnnotationWindowContent::sync() {
    auto& players = context_.playerManager();
    MediaPlayer* media = activeMedia(players);
    if (picture_->player() != media) picture_->setPlayer(media);
    placement_->setPlayer(media);
    const AnnotationSurface s = surface();
    canvas_->setSurface(s);
    // Until the shown game is the one loaded, drawings would land on the wrong game.
    canvas_->setInteractive(media != nullptr && s.gameId == players.loadedGameId());
    header_->setText(focus_ ? QString::fromStdString(focus_->title)
                            : AppLanguage::string("Drawing on the whole game"));
    playPause_->setText(players.isPlaying() ? QStringLiteral("⏸") : QStringLiteral("▶"));
    const double now = players.currentTime() * 1000;
    if (focus_)
        time_->setText(windowClock(now - static_cast<double>(focus_->startMs)) + QStringLiteral(" / ") +
                       windowClock(static_cast<double>(focus_->endMs - focus_->startMs)));
    else
        time_->setText(windowClock(now) + QStringLiteral(" / ") + windowClock(players.duration() * 1000));
    if (auto* stage = picture_->parentWidget()) {
        picture_->setGeometry(stage->rect());
        placement_->setGeometry(stage->rect());
    }
}

void AnnotationWindowContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (auto* stage = picture_->parentWidget()) {
        picture_->setGeometry(stage->rect());
        placement_->setGeometry(stage->rect());
    }
}

void AnnotationWindowContent::loopTick() {
    if (!focus_) return;
    auto& players = context_.playerManager();
    MediaPlayer* media = activeMedia(players);
    const std::optional<double> length =
        media && media->duration() > 0 ? std::optional(media->duration() * 1000) : std::nullopt;
    if (AnnotationWindowRules::loopsBack(focus_->startMs, focus_->endMs, players.currentTime() * 1000, length))
        players.seek(static_cast<double>(focus_->startMs) / 1000.0, false);
}

// ---- Controller ----

AnnotationWindowController& AnnotationWindowController::shared() {
    static auto* controller = new AnnotationWindowController;
    return *controller;
}

QWidget* AnnotationWindowController::openWindow(ProjectContext& context, NavigationState& navigation,
                                                int64_t timestampMs, std::optional<AnnotationClipFocus> focus) {
    if (window_ && context_ == &context && focus_ == focus) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return window_;
    }
    closeWindow();
    auto& players = context.playerManager();
    players.pause();
    const int64_t at = focus ? focus->startMs : timestampMs;
    if (!focus || focus->gameId == players.loadedGameId()) players.seek(static_cast<double>(at) / 1000.0, true);
    auto* content = new AnnotationWindowContent(context, navigation, focus);
    QSize visible(1920, 1080);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) visible = screen->availableGeometry().size();
    PanelWindowRequest request;
    request.title = AnnotationWindowRules::title(focus);
    request.placement = PanelWindowPlacement::centered(AnnotationWindowRules::windowSize(visible));
    request.minSize = QSize(800, 600);
    request.localUndo = true;
    request.navigation = &navigation;
    request.content = content;
    QPointer<AnnotationWindowController> self(this);
    request.onClose = [self] {
        if (self) self->closed();
    };
    context_ = &context;
    focus_ = focus;
    window_ = openPanelWindow(std::move(request));
    return window_;
}

void AnnotationWindowController::closed() {
    // The window's drawings are saved and its unfinished clicks dropped.
    if (context_) {
        context_->playerManager().pause();
        if (auto* services = AnnotationWindowServices::of(context_->services())) {
            AnnotationManager& manager = services->manager();
            if (context_->id() != ProjectContext::lobbyId) manager.saveAnnotations(context_->id());
            manager.cancelPendingClicks(DrawingHost::floatingWindow);
        }
    }
    if (window_) window_->deleteLater();
    window_ = nullptr;
    context_ = nullptr;
    focus_.reset();
}

void AnnotationWindowController::closeWindow() {
    if (!window_) return;
    window_->close();
    if (window_) closed();
}

} // namespace vantorel
