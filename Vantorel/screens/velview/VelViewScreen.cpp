#include "screens/velview/VelViewScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationClipFocus.h"
#include "project/ProjectLog.h"
#include "project/ProjectSource.h"
#include "records/TimeFormat.h"
#include "screens/annotation/AnnotationWindow.h"
#include "screens/annotation/VelViewDrawing.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/import/AddVideos.h"
#include "screens/shell/MainNavigationBar.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "support/DiagnosticEvent.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "screens/velview/VideoGridViewer.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/VelViewSession.h"
#include "state/WindowState.h"
#include "ui/GlobalToast.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// The window's VelView session, or one of the screen's own where the window has none.
VelViewSession& sessionFor(ProjectContext& context, QObject* owner) {
    if (WindowState* state = WindowState::of(context.services())) return state->screens().velView();
    return *new VelViewSession(owner);
}

} // namespace

VelViewScreen::VelViewScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation) {
    // The window's navigation bar across the top edge, the grid below it.
    QVBoxLayout* column = placeNavigationBar(this, navigation_);
    VelViewSession& session = sessionFor(context, this);
    grid_ = new VideoGridViewer(context, navigation, session, this);
    // Adopting another analysis replaces the session before this screen is rebuilt.
    connect(&session, &QObject::destroyed, this, [this] { navigation_.disconnect(this); });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The grid with the button that adds videos below it.
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(grid_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 6, 16, 8);
    footer->addStretch();
    const QColor accent = ThemeManager::shared().colors().accent;
    addVideo_ = new QToolButton(this);
    addVideo_->setAutoRaise(true);
    addVideo_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addVideo_->setIcon(Symbols::tintedIcon(QStringLiteral("plus.circle.fill"), accent));
    addVideo_->setIconSize(QSize(13, 13));
    addVideo_->setText(AppLanguage::string("Add Video"));
    addVideo_->setFont(scaledSystemFont(11, QFont::Medium));
    addVideo_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }").arg(accent.name()));
    addVideo_->setCursor(Qt::PointingHandCursor);
    addVideo_->setToolTip(AppLanguage::string("Import additional video files"));
    connect(addVideo_, &QToolButton::clicked, this, &VelViewScreen::importVideosToProject);
    footer->addWidget(addVideo_);
    gridColumn->addLayout(footer);
    row->addLayout(gridColumn, 1);
    // The right column: drawing on the grid, and the quick clips to draw on in a window.
    auto* side = new QWidget(this);
    side->setFixedWidth(280);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 13, 11, 13);
    sideColumn->setSpacing(10);
    tools_ = new VelViewAnnotationToolsPanel(grid_->drawing().manager(), session, grid_->drawing(), context.playerManager(),
                                             side->width() - 11, side);
    tools_->onFullView = [this] {
        QPointer<NavigationState> navigation(&navigation_);
        QTimer::singleShot(0, this, [navigation] {
            if (navigation) navigation->navigate(AppScreen::annotation);
        });
    };
    sideColumn->addWidget(tools_);
    const ThemeColors theme = ThemeColors::current();
    auto* clipsTitle = new QLabel(AppLanguage::string("Quick Clips"), side);
    clipsTitle->setFont(scaledSystemFont(12, QFont::DemiBold));
    clipsTitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    sideColumn->addWidget(clipsTitle);
    quickClips_ = new QListWidget(side);
    quickClips_->setObjectName(QStringLiteral("velViewQuickClips"));
    quickClips_->setToolTip(AppLanguage::string("Double-click a clip to draw on it in the annotation window"));
    quickClips_->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; border-radius: 10px; color: %2; }")
                                   .arg(theme.tertiaryBackground.name(), theme.primaryText.name()));
    connect(quickClips_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int i = quickClips_->row(item);
        if (i >= 0 && i < static_cast<int>(clips_.size())) annotateQuickClip(clips_[static_cast<size_t>(i)]);
    });
    sideColumn->addWidget(quickClips_, 1);
    row->addWidget(side);
    column->addLayout(row, 1);
    connect(&navigation_, &NavigationState::currentGameChanged, this, &VelViewScreen::loadQuickClips);
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name, const QVariantMap&) {
        if (name == QLatin1String("ClipCreated")) loadQuickClips();
    });
    loadQuickClips();
    grid_->onOverlayConfigChanged = [this](const OverlayConfig& config) {
        if (const auto game = navigation_.currentGameId()) storeOverlay(*game, config);
    };
    connect(&navigation_, &NavigationState::currentGameChanged, this, &VelViewScreen::loadOverlay);
    loadOverlay();
}

void VelViewScreen::importVideosToProject() {
    const auto& project = navigation_.currentProject();
    const auto& game = navigation_.currentGame();
    if (!project || !game) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                        std::string("importVideosToProject: project=") + (project ? "true" : "false") +
                            " game=" + (game ? game->id : "nil"));
        postGlobalToast(ToastText::key("Couldn't add a video \u2014 open an analysis and select a game first."),
                        DiagnosticSeverity::error);
        return;
    }
    const auto bundle = requireProjectBundle([this] { return context_.projectBundle(); }, BundleAction::addVideo);
    if (!bundle) return;
    // The grid reloads the game's videos on this notification.
    chooseAndAdd(game->id, AppLanguage::string("Select video files to add to your analysis"), *bundle,
                 context_.database(), true, [] { NotificationCenter::shared().post("RefreshVideoGrid"); });
}

void VelViewScreen::loadQuickClips() {
    clips_.clear();
    quickClips_->clear();
    const auto game = navigation_.currentGameId();
    if (!navigation_.currentProject() || !game) return;
    for (Clip& clip : context_.database().getClips(*game))
        if (std::ranges::find(clip.tags, "I/O Clip") != clip.tags.end()) clips_.push_back(std::move(clip));
    for (const Clip& clip : clips_)
        quickClips_->addItem(QString::fromStdString(clip.title + "  ·  " + TimeFormat::clock(clip.startTimeMs) + "–" +
                                                    TimeFormat::clock(clip.endTimeMs)));
}

void VelViewScreen::annotateQuickClip(const Clip& clip) {
    const auto& project = navigation_.currentProject();
    const AnnotationClipFocus focus =
        project ? AnnotationClipFocus::quickEditFocus(clip, project->id, context_.database()) : AnnotationClipFocus::bare(clip);
    QPointer<NavigationState> navigation(&navigation_);
    AnnotationWindowController::shared().openWindow(context_, navigation_, clip.startTimeMs, focus, [navigation, focus] {
        if (navigation) navigation->navigate(AppScreen::annotation, focus);
    });
}

void VelViewScreen::loadOverlay() {
    const auto game = navigation_.currentGameId();
    grid_->setOverlay(game ? storedOverlay(*game) : OverlayConfig{}, std::nullopt, {});
}

OverlayConfig VelViewScreen::storedOverlay(const std::string& gameId) {
    const QString text = QSettings().value(QString::fromLatin1(kOverlayKeyPrefix) + QString::fromStdString(gameId)).toString();
    if (text.isEmpty()) return {};
    try {
        return nlohmann::json::parse(text.toStdString()).get<OverlayConfig>();
    } catch (const std::exception& error) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                std::string("VelView: unreadable overlay settings, using the defaults: ") + error.what());
        return {};
    }
}

void VelViewScreen::storeOverlay(const std::string& gameId, const OverlayConfig& config) {
    QSettings().setValue(QString::fromLatin1(kOverlayKeyPrefix) + QString::fromStdString(gameId),
                         QString::fromStdString(nlohmann::json(config).dump()));
}

} // namespace vantorel
