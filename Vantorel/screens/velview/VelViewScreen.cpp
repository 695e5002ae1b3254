#include "screens/velview/VelViewScreen.h"

#include <QHBoxLayout>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "project/ProjectLog.h"
#include "project/ProjectSource.h"
#include "screens/import/AddVideos.h"
#include "screens/shell/MainNavigationBar.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "support/DiagnosticEvent.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "screens/velview/VideoGridViewer.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/VelViewSession.h"
#include "state/WindowState.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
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
    column->addWidget(grid_, 1);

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
    column->addLayout(footer);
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
