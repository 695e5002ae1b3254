#include "screens/velview/VelViewScreen.h"

#include <QSettings>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "screens/shell/MainNavigationBar.h"
#include "support/DiagnosticEvent.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "screens/velview/VideoGridViewer.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/VelViewSession.h"
#include "state/WindowState.h"

namespace vantorel {

namespace {

// The window's VelView session, or one of the screen's own where the window has none.
VelViewSession& sessionFor(ProjectContext& context, QObject* owner) {
    if (WindowState* state = WindowState::of(context.services())) return state->screens().velView();
    return *new VelViewSession(owner);
}

} // namespace

VelViewScreen::VelViewScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), navigation_(navigation) {
    // The window's navigation bar across the top edge, the grid below it.
    QVBoxLayout* column = placeNavigationBar(this, navigation_);
    VelViewSession& session = sessionFor(context, this);
    grid_ = new VideoGridViewer(context, navigation, session, this);
    // Adopting another analysis replaces the session before this screen is rebuilt.
    connect(&session, &QObject::destroyed, this, [this] { navigation_.disconnect(this); });
    column->addWidget(grid_);
    grid_->onOverlayConfigChanged = [this](const OverlayConfig& config) {
        if (const auto game = navigation_.currentGameId()) storeOverlay(*game, config);
    };
    connect(&navigation_, &NavigationState::currentGameChanged, this, &VelViewScreen::loadOverlay);
    loadOverlay();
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
