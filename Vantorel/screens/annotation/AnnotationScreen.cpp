#include "screens/annotation/AnnotationScreen.h"

#include <cmath>

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyHandlers.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationHoldDriving.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/AnnotationTimelineStrip.h"
#include "screens/annotation/KeyframeInspector.h"
#include "screens/annotation/MultiAngleViewerGrid.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "screens/annotation/toolbars/LayersPanel.h"
#include "screens/annotation/toolbars/QuickActionsPanel.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/timeline/PlaybackControls.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "services/AppLanguage.h"
#include "state/AnnotationSession.h"
#include "state/KeyBundles.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

AnnotationManager& windowAnnotationManager(ProjectContext& context) {
    if (auto* services = AnnotationWindowServices::of(context.services())) return services->manager();
    // A window built without annotation services still gets a surface; it saves nowhere.
    static AnnotationManager* loose = new AnnotationManager(nullptr);
    return *loose;
}

AnnotationToolType annotationKeyTool(const std::string& action) {
    if (action == "toolArrow") return AnnotationToolType::arrow;
    if (action == "toolPen") return AnnotationToolType::pen;
    if (action == "toolCircle") return AnnotationToolType::circle;
    if (action == "toolRectangle") return AnnotationToolType::rectangle;
    return AnnotationToolType::select;
}

} // namespace

AnnotationScreen::AnnotationScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), manager_(windowAnnotationManager(context)) {
    setObjectName(QStringLiteral("annotationScreen"));
    const ThemeColors theme = ThemeColors::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MainNavigationBar(navigation, this));
    outer->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    // Video column.
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    focusHeader_ = new QLabel(this);
    focusHeader_->setFont(scaledSystemFont(12, QFont::DemiBold));
    focusHeader_->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 6px 12px;")
                                    .arg(theme.primaryText.name(), theme.secondaryBackground.name()));
    left->addWidget(focusHeader_);
    grid_ = new MultiAngleViewerGrid(context, navigation, this);
    placement_ = new DrawingLayerPlacement;
    placement_->setObjectName(QStringLiteral("annotationDrawingLayer"));
    canvas_ = new AnnotationCanvas(manager_, DrawingHost::annotationTab);
    canvas_->setObjectName(QStringLiteral("annotationCanvas"));
    placement_->setContent(canvas_);
    grid_->setOverlay(placement_);
    left->addWidget(grid_, 1);
    controls_ = new PlaybackControls(context.playerManager(), &navigation, true, this);
    left->addWidget(controls_);
    toolbar_ = new AnnotationToolbar(manager_, DrawingHost::annotationTab, this);
    left->addWidget(toolbar_);
    timeline_ = new AnnotationTimelineStrip(manager_, this);
    timeline_->setMinimumHeight(96);
    left->addWidget(timeline_);
    body->addLayout(left, 1);

    // Side panel: tools or clips.
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("annotationSidePanel"));
    side->setAttribute(Qt::WA_StyledBackground);
    side->setStyleSheet(QStringLiteral("#annotationSidePanel { background: %1; border-left: 1px solid %2; }")
                            .arg(theme.secondaryBackground.name(), theme.secondaryBorder.name()));
    auto& session = WindowState::of(context.services()) ? WindowState::of(context.services())->screens().annotation()
                                                       : *new AnnotationSession(this);
    side->setFixedWidth(static_cast<int>(session.rightSidebarWidth.get()));
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(12, 12, 12, 12);
    sideColumn->setSpacing(12);
    auto* tabs = new QHBoxLayout;
    auto* group = new QButtonGroup(side);
    auto* stack = new QStackedWidget(side);
    for (auto [tab, key] : {std::pair{AnnotationRightTab::tools, "Tools"}, std::pair{AnnotationRightTab::clips, "Clips"}}) {
        auto* b = new QPushButton(AppLanguage::string(key), side);
        b->setCheckable(true);
        b->setChecked(session.rightTab.get() == tab);
        group->addButton(b, static_cast<int>(tab));
        tabs->addWidget(b);
    }
    connect(group, &QButtonGroup::idClicked, this, [stack, &session](int id) {
        session.rightTab = static_cast<AnnotationRightTab>(id);
        stack->setCurrentIndex(id);
    });
    sideColumn->addLayout(tabs);
    auto* toolsScroll = new QScrollArea(side);
    toolsScroll->setWidgetResizable(true);
    toolsScroll->setFrameShape(QFrame::NoFrame);
    auto* tools = new QWidget;
    auto* toolsColumn = new QVBoxLayout(tools);
    toolsColumn->setContentsMargins(0, 0, 0, 0);
    toolsColumn->setSpacing(12);
    layers_ = new LayersPanel(manager_, tools);
    keyframes_ = new KeyframeInspector(manager_, tools);
    quickActions_ = new QuickActionsPanel(manager_, tools);
    toolsColumn->addWidget(layers_);
    toolsColumn->addWidget(keyframes_);
    toolsColumn->addWidget(quickActions_);
    toolsColumn->addStretch();
    toolsScroll->setWidget(tools);
    stack->addWidget(toolsScroll);
    auto* clips = new QLabel(AppLanguage::string("Choose a clip or moment from the playback screen to annotate it here."), side);
    clips->setWordWrap(true);
    clips->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    clips->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    stack->addWidget(clips);
    stack->setCurrentIndex(static_cast<int>(session.rightTab.get()));
    // ---- Freeze-frame holds: the session's runtime drives the engine while the screen shows ----
    new AnnotationHoldDriving(session.holdRuntime, manager_, context.playerManager(), this);
    canvas_->setHold(&session.holdRuntime);
    new AnnotationHoldPill(session.holdRuntime, nullptr, grid_);
    // ---- end of holds ----
    // Magnifier lenses show the shown angle's picture.
    auto* sampler = new MagnifierFrameSampler(canvas_);
    canvas_->setMagnifierSampler(sampler);
    connect(grid_, &MultiAngleViewerGrid::shownChanged, sampler, [this, sampler] { sampler->attach(grid_->shownMedia()); });
    sampler->attach(grid_->shownMedia());
    sideColumn->addWidget(stack, 1);
    body->addWidget(side);

    // Wiring.
    const auto seek = [this](double ms) { seekMs(ms); };
    canvas_->onSeekToTimeMs = seek;
    timeline_->onSeek = seek;
    keyframes_->onSeek = seek;
    layers_->onSeekToTime = [this](int64_t ms) { seekMs(static_cast<double>(ms)); };
    timeline_->onArmRecording = [this] {
        if (manager_.selectedAnnotation()) context_.playerManager().play();
    };
    auto& players = context.playerManager();
    connect(&players, &SyncedVideoPlayerManager::timeChanged, this, &AnnotationScreen::syncTime);
    connect(&players, &SyncedVideoPlayerManager::durationChanged, this, [this] { syncSurface(); });
    connect(&players, &SyncedVideoPlayerManager::stateChanged, this, [this] { syncSurface(); });
    connect(grid_, &MultiAngleViewerGrid::shownChanged, this, [this] {
        placement_->setPlayer(grid_->shownMedia());
        syncSurface();
    });
    connect(&navigation, &NavigationState::annotationClipChanged, this, [this] { syncSurface(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible()) manager_.flushPendingSaves();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { saveNow(); });
    syncSurface();
}

AnnotationScreen::~AnnotationScreen() = default;

std::optional<std::string> AnnotationScreen::projectId() const {
    if (const auto& p = navigation_.currentProject()) return p->id;
    return std::nullopt;
}

std::optional<std::string> AnnotationScreen::shownGameId() const {
    if (const auto& focus = navigation_.annotationClip()) return focus->gameId;
    return navigation_.currentGameId();
}

AnnotationSurface AnnotationScreen::currentSurface() const {
    const int index = std::max(0, context_.playerManager().activePlayerIndex());
    return {"angle_" + std::to_string(index), shownGameId()};
}

void AnnotationScreen::syncSurface() {
    const AnnotationSurface surface = currentSurface();
    canvas_->setSurface(surface);
    timeline_->setSurface(surface);
    const auto& players = context_.playerManager();
    const auto& focus = navigation_.annotationClip();
    const double duration = players.duration() > 0 ? players.duration() * 1000 : 0;
    const double fps = players.detectedFrameRate();
    timeline_->setClip(duration, 1000.0 / std::max(1.0, fps > 0 ? fps : 30.0));
    const auto& games = navigation_.projectGames();
    layers_->setGame(surface.gameId, static_cast<int>(games.size()));
    // Drawings land only once the shown game's video is loaded under the surface.
    const bool loaded = grid_->shownMedia() != nullptr && players.loadedGameId() == surface.gameId;
    canvas_->setInteractive(loaded || !surface.gameId);
    QString header;
    if (focus) {
        header = QString::fromStdString(focus->title);
        if (focus->playlist)
            header += QStringLiteral("  ·  ") + QString::fromStdString(focus->playlist->name) +
                      QStringLiteral(" %1/%2").arg(focus->playlist->position).arg(focus->playlist->count);
    } else if (const auto& game = navigation_.currentGame()) {
        header = AppLanguage::string("Drawing on %@", std::nullopt, {game->name.value_or(std::string())});
    }
    focusHeader_->setText(header);
    focusHeader_->setVisible(!header.isEmpty());
}

void AnnotationScreen::syncTime(double seconds) {
    const double ms = std::isfinite(seconds) ? seconds * 1000 : 0;
    manager_.setCurrentTimeMs(static_cast<int64_t>(std::llround(ms)));
    timeline_->setNowMs(ms);
}

void AnnotationScreen::seekMs(double ms) {
    auto& players = context_.playerManager();
    players.pause();
    players.seek(std::max(0.0, ms) / 1000.0, true);
    syncTime(ms);
}

void AnnotationScreen::saveNow() {
    if (const auto id = projectId()) manager_.forceSaveAnnotationsSync(*id);
}

void AnnotationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (const auto id = projectId()) manager_.setCurrentProjectId(*id);
    syncSurface();
    if (!keys_) {
        QPointer<AnnotationScreen> self(this);
        WindowKeyRouter* router = nullptr;
        if (WindowState* state = WindowState::of(context_.services())) router = &state->keyRouter();
        if (router)
            keys_ = new HandlesKeys(this, router, AppScreen::annotation, [self](const RoutedKey& key) {
                if (!self) return false;
                AnnotationKeys keys;
                auto& players = self->context_.playerManager();
                keys.transport.isPlaying = [&players] { return players.isPlaying(); };
                keys.transport.togglePlayPause = [&players] { players.togglePlayPause(); };
                keys.transport.seekBy = [&players](double s) { players.skip(s); };
                keys.transport.stepByTime = [&players](double s) { players.skip(s); };
                keys.transport.toggleMute = [&players] { players.toggleMute(); };
                keys.tool = [self](const std::string& action) {
                    if (self) self->manager_.chooseTool(annotationKeyTool(action), false);
                };
                keys.stepKeyframe = [self](bool forward) {
                    if (!self) return false;
                    const auto to = self->manager_.neighbourKeyframeTime(forward);
                    if (!to) return false;
                    self->seekMs(*to);
                    return true;
                };
                keys.inProgress = [self](bool isReturn) {
                    if (!self) return false;
                    if (!self->manager_.hasPendingClicks(DrawingHost::annotationTab)) return false;
                    return self->manager_.finishPendingClicks(isReturn, DrawingHost::annotationTab);
                };
                return keys.handle(bundleKey(key));
            });
    }
}

void AnnotationScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    saveNow();
}

} // namespace vantorel
