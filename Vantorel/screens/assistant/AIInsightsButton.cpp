/*
 * Keeps the assistant's jobs alive independently of the sheet that displays them, and switches the
 * toolbar between an icon and a progress text. The navigation signals lead to followGame, which
 * reloads the report and heatmap state when the game differs from the last one; the job signals
 * lead to refreshLabel. A press reloads that state, sets showSheet_ and asks the sheet to refresh,
 * which builds an AIInsightsSheet around references to the jobs held here. showSheet_ and
 * sheet_->refresh() belong together: the flag is bound into the sheet, so a change to it is
 * followed by a refresh.
 */
#include "screens/assistant/AIInsightsButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>

#include "engines/assistant/AIChatManager.h"
#include "engines/assistant/AIEnginePackInstaller.h"
#include "engines/assistant/AnalysisReportModel.h"
#include "engines/assistant/GameLabelIndex.h"
#include "engines/court/CourtHeatmapModel.h"
#include "engines/court/InsightsStore.h"
#include "engines/court/PossessionAnalysisModel.h"
#include "engines/playback/SyncedVideoPlayerManager.h" // completes NavigationState's player pointer
#include "engines/videoimport/GameStore.h"
#include "screens/assistant/AIInsightsSheet.h"
#include "services/Tips.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/CleanButton.h"
#include "ui/DismissableSheet.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// The width in pixels at which refreshLabel cuts the progress text, so a long message cannot
// stretch the toolbar.
constexpr int kBusyTextWidth = 190;

} // namespace

AIInsightsButton::AIInsightsButton(NavigationState& navigation, AIChatManager& chatManager,
                                   PlaylistManager* playlistManager,
                                   std::function<std::optional<ProjectBundle>()> projectBundle,
                                   const GameStore& games, const InsightsStore& insights, QWidget* sheetHost,
                                   QWidget* parent)
    : QWidget(parent), navigation_(navigation), chatManager_(chatManager), playlistManager_(playlistManager),
      projectBundle_(std::move(projectBundle)), games_(games), insights_(insights),
      possession_(std::make_unique<PossessionAnalysisModel>()), report_(std::make_unique<AnalysisReportModel>()),
      heatmap_(std::make_unique<CourtHeatmapModel>()), installer_(std::make_unique<AIEnginePackInstaller>()) {
    // Both buttons exist before followTheme is called, because its callback dereferences icon_ and
    // busy_.
    setObjectName(QStringLiteral("aiInsightsButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const QString tip = AppLanguage::string("Vel AI");
    icon_ = new CleanButton(this);
    icon_->setObjectName(QStringLiteral("aiInsightsIcon"));
    icon_->setIconSize(QSize(14, 14));
    icon_->setFixedSize(20, 20);
    busy_ = new CleanButton(this);
    busy_->setObjectName(QStringLiteral("aiInsightsBusy"));
    busy_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    busy_->setIconSize(QSize(14, 14));
    busy_->setFont(scaledSystemFont(10));
    // Tinted again with every theme change, as the toolbar's other symbols are.
    followTheme(this, ThemeManager::shared(), [this] {
        const ThemeColors theme = ThemeColors::current();
        icon_->setIcon(Symbols::tintedIcon(QStringLiteral("sparkles"), theme.secondaryText));
        busy_->setIcon(Symbols::tintedIcon(QStringLiteral("arrow.triangle.2.circlepath"), theme.tertiaryText));
        busy_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    });
    // Both faces of the button lead to press, so the sheet can also be opened while a job is
    // running.
    for (QToolButton* button : {icon_, busy_}) {
        button->setToolTip(tip);
        button->setAccessibleDescription(tip);
        connect(button, &QToolButton::clicked, this, &AIInsightsButton::press);
        row->addWidget(button);
    }

    // The sheet's content comes from this factory. When either store tests false there is nothing
    // to read, and an empty widget stands in; sheetModel then returns null.
    sheet_ = new DismissableSheet(sheetHost, Binding<bool>::of(showSheet_), [this]() -> QWidget* {
        if (!games_ || !insights_) return new QWidget;
        // The models go in by reference and stay owned by the button. Closing the sheet therefore
        // destroys its own model but leaves a running job untouched.
        AIInsightsSheetModel::Models models{*possession_, *report_, chatManager_, *heatmap_, *installer_};
        auto model = std::make_unique<AIInsightsSheetModel>(navigation_, games_, insights_, models, playlistManager_,
                                                             projectBundle_, [this] {
                                                                 // The sheet's own buttons close it: take it down once they have returned.
                                                                 QMetaObject::invokeMethod(this, [this] { closeSheet(); },
                                                                                           Qt::QueuedConnection);
                                                             });
        return new AIInsightsSheet(std::move(model));
    });

    connect(possession_.get(), &PossessionAnalysisModel::changed, this, &AIInsightsButton::refreshLabel);
    connect(report_.get(), &AnalysisReportModel::changed, this, &AIInsightsButton::refreshLabel);
    connect(heatmap_.get(), &CourtHeatmapModel::changed, this, &AIInsightsButton::refreshLabel);
    connect(&navigation_, &NavigationState::currentGameChanged, this, &AIInsightsButton::followGame);
    connect(&navigation_, &NavigationState::currentProjectChanged, this, &AIInsightsButton::followGame);
    connect(&navigation_, &NavigationState::projectGamesChanged, this, &AIInsightsButton::followGame);

    // Remembered before the first load, so that a later navigation signal for this same game makes
    // followGame skip a second load.
    shownGameId_ = navigation_.currentGameId();
    refreshModels(shownGameId_);
    refreshLabel();
}

// The sheet's content refers to the jobs owned here. Deleting it in the destructor body takes it
// down before the members are destroyed. The QPointer reads null if the sheet is already gone.
AIInsightsButton::~AIInsightsButton() {
    if (sheet_) delete sheet_.data();
}

// The first match wins: with possessions and heatmaps both running, the possession progress is
// returned, and the heatmap line appears once the possession run has ended. With nothing running
// the result is empty, which brings the icon back.
std::optional<QString> AIInsightsButton::busyLabel(const PossessionAnalysisModel& possession,
                                                   const CourtHeatmapModel& heatmap, const AnalysisReportModel& report) {
    if (possession.phase() == PossessionAnalysisModel::Phase::running) return possession.progress();
    // Tests for a running game of whatever id, not for the shown one, so a heatmap job started for
    // another game still shows here.
    if (heatmap.runningGameId()) return heatmap.progress();
    if (report.phase() == AnalysisReportModel::Phase::running) return AppLanguage::string("Writing report\u2026");
    return std::nullopt;
}

// The two jobs let go of the database first, then the sheet is closed. The possession and report
// models themselves stay alive.
void AIInsightsButton::releaseDatabase() {
    possession_->forgetDatabase();
    report_->forgetDatabase();
    // An open sheet was built on the closing database.
    closeSheet();
}

std::optional<QString> AIInsightsButton::busyLabel() const { return busyLabel(*possession_, *heatmap_, *report_); }

// Without a game, or with a store that tests false, the report and the heatmaps are both reset, so
// nothing of the previous game stays visible.
void AIInsightsButton::refreshModels(const std::optional<std::string>& gameId) {
    if (!gameId || !games_ || !insights_) {
        report_->setReport(std::nullopt);
        heatmap_->refresh(std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    if (const auto& project = navigation_.currentProject()) {
        // The report is looked up for the ids of the project's whole game list, not for gameId
        // alone. A failed read of the games counts as an empty list.
        const GameLabelIndex index(games_.getGames(project->id).value_or(std::vector<Game>{}));
        insights_.loadStoredReport(*report_, project->id, index.gameIds());
    }
    // The callback may be unset, and calling an empty std::function would throw.
    const auto bundle = projectBundle_ ? projectBundle_() : std::nullopt;
    std::optional<std::filesystem::path> video;
    if (bundle)
        video = CourtHeatmapModel::gameVideoFile(
            *bundle, games_.getVideosForGame(*gameId).value_or(std::vector<GameStore::VideoInfo>{}));
    // Without a video the heatmaps are unavailable, whatever the bundle holds.
    heatmap_->refresh(gameId, video, video ? bundle : std::nullopt);
}

// Three navigation signals arrive here. If the game is still "g1" after one of them, the models
// are left alone; the label is refreshed either way, because the enabled state also depends on the
// project.
void AIInsightsButton::followGame() {
    const auto gameId = navigation_.currentGameId();
    if (gameId != shownGameId_) {
        shownGameId_ = gameId;
        refreshModels(gameId);
    }
    refreshLabel();
}

void AIInsightsButton::press() {
    // press is public and can be called without a click, so the disabled state is checked here as
    // well.
    if (!isEnabled()) return;
    // The game's videos and calibration may have changed since it was chosen.
    refreshModels(navigation_.currentGameId());
    // The flag comes first: refresh works from the bound value, and in the other order the sheet
    // would still find false.
    showSheet_ = true;
    sheet_->refresh();
    Tips::invalidate(Tip::aiInsights);
}

// Also called by releaseDatabase and, through a queued call, by the sheet's own close action. The
// null check covers a sheet that was already deleted.
void AIInsightsButton::closeSheet() {
    showSheet_ = false;
    if (sheet_) sheet_->refresh();
}

// Null while no card is up, and also when the content is the factory's empty widget, since the
// cast to AIInsightsSheet then fails.
AIInsightsSheetModel* AIInsightsButton::sheetModel() const {
    if (!sheet_ || !sheet_->card()) return nullptr;
    auto* sheet = qobject_cast<AIInsightsSheet*>(sheet_->card()->content());
    return sheet ? &sheet->model() : nullptr;
}

// One of the two buttons is visible at a time, depending on whether busyLabel returns a text.
void AIInsightsButton::refreshLabel() {
    const auto busy = busyLabel();
    icon_->setVisible(!busy);
    busy_->setVisible(busy.has_value());
    // A text wider than the limit loses its end and gets an ellipsis; a shorter one is shown
    // whole.
    if (busy) busy_->setText(QFontMetrics(busy_->font()).elidedText(*busy, Qt::ElideRight, kBusyTextWidth));
    // Needs a project and a game, whether or not a job runs: progress can be showing on a button
    // that is disabled. press relies on this state.
    setEnabled(navigation_.currentProject().has_value() && navigation_.currentGameId().has_value());
}

} // namespace vantorel
