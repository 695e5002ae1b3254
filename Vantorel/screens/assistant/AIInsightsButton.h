#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "project/ProjectBundle.h"

class QLabel;
class QToolButton;

namespace vantorel {

class AIChatManager;
class AIEnginePackInstaller;
class AIInsightsSheetModel;
class AnalysisReportModel;
class CourtHeatmapModel;
class DismissableSheet;
class GameStore;
class InsightsStore;
class NavigationState;
class PlaylistManager;
class PossessionAnalysisModel;

// The toolbar's assistant button. It owns the window's long-running assistant jobs (possession
// analysis, the report, the heatmaps, the engine installer), keeps them on the game the window
// shows, shows the running job's progress in place of its icon and opens the insights sheet
// over `sheetHost`. It reads through the window's stores, which follow the analysis the window opens.
// Main thread only.
class AIInsightsButton final : public QWidget {
    Q_OBJECT
public:
    AIInsightsButton(NavigationState& navigation, AIChatManager& chatManager, PlaylistManager* playlistManager,
                     std::function<std::optional<ProjectBundle>()> projectBundle,
                     const GameStore& games, const InsightsStore& insights, QWidget* sheetHost,
                     QWidget* parent = nullptr);
    ~AIInsightsButton() override;

    // The running job's progress line: possessions first, then heatmaps, then the report.
    static std::optional<QString> busyLabel(const PossessionAnalysisModel& possession, const CourtHeatmapModel& heatmap,
                                            const AnalysisReportModel& report);
    std::optional<QString> busyLabel() const;
    // Loads the stored all-games report and the heatmap state for `gameId`.
    void refreshModels(const std::optional<std::string>& gameId);
    void press();
    // The window's database is closing: jobs under way finish without writing into it.
    void releaseDatabase();

    PossessionAnalysisModel& possessionModel() const { return *possession_; } // for tests
    AnalysisReportModel& reportModel() const { return *report_; } // for tests
    CourtHeatmapModel& heatmapModel() const { return *heatmap_; } // for tests
    AIEnginePackInstaller& installer() const { return *installer_; }
    bool isSheetShown() const { return showSheet_; } // for tests
    AIInsightsSheetModel* sheetModel() const; // for tests
    void closeSheet();

private:
    void refreshLabel();
    void followGame();

    NavigationState& navigation_;
    AIChatManager& chatManager_;
    PlaylistManager* playlistManager_;
    std::function<std::optional<ProjectBundle>()> projectBundle_;
    const GameStore& games_;
    const InsightsStore& insights_;
    std::unique_ptr<PossessionAnalysisModel> possession_;
    std::unique_ptr<AnalysisReportModel> report_;
    std::unique_ptr<CourtHeatmapModel> heatmap_;
    std::unique_ptr<AIEnginePackInstaller> installer_;
    bool showSheet_ = false;
    std::optional<std::string> shownGameId_;
    QToolButton* icon_ = nullptr;
    QToolButton* busy_ = nullptr;
    QPointer<DismissableSheet> sheet_;
};

} // namespace vantorel
