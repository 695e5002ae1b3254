#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QSize>
#include <QString>

#include "engines/assistant/GameLabelIndex.h"
#include "project/ProjectBundle.h"

namespace vantorel {

class AIChatManager;
class AIEnginePackInstaller;
class AnalysisReportModel;
class CourtHeatmapModel;
class GameStore;
class InsightsStore;
class NavigationState;
class PlaylistManager;
class PossessionAnalysisModel;

// What the insights sheet shows and does: its destination, the games chosen for a report, the
// hub's cards with their states and actions, and the report flow. It observes the long-lived job
// models the assistant button owns; the sheet widget only draws it. Main thread only.
class AIInsightsSheetModel : public QObject {
    Q_OBJECT
public:
    enum class Destination { hub, reportGames, report, chat, heatmaps };

    // One card of the hub: symbol, title, state line and its trailing control.
    struct Card {
        enum class Control { button, progress, progressAndCancel };
        std::string name; // "report", "chat", "possessions", "heatmaps", "engineUpdate", "engineInstall"
        QString symbol;
        QString title;
        QString subtitle;
        Control control = Control::button;
        QString buttonTitle;
        bool enabled = true;
        std::function<void()> action; // the button, or "Cancel" beside the progress
    };

    struct Models {
        PossessionAnalysisModel& possession;
        AnalysisReportModel& report;
        AIChatManager& chat;
        CourtHeatmapModel& heatmap;
        AIEnginePackInstaller& installer;
    };

    static constexpr const char* kNoVideo = "Add a game video before running possession analysis";

    AIInsightsSheetModel(NavigationState& navigation, const GameStore& games, const InsightsStore& insights, Models models,
                         PlaylistManager* playlistManager, std::function<std::optional<ProjectBundle>()> projectBundle,
                         std::function<void()> onClose, QObject* parent = nullptr);

    // Where an installed engine lives; the installed engine by default.
    std::function<std::optional<std::filesystem::path>()> engineDirectory;

    Destination destination() const { return destination_; }
    void setDestination(Destination destination);
    const std::set<std::string>& reportSelection() const { return reportSelection_; }
    void setReportSelection(std::set<std::string> selection);

    GameLabelIndex labelIndex() const;
    std::map<std::string, int64_t> taggedCounts() const;
    std::vector<std::string> selectedGameIds() const;
    std::optional<std::string> cachedReport(const std::vector<std::string>& gameIds) const;
    // Two games or more.
    bool isMultiGame() const;
    std::vector<Card> cards() const;
    // The labels of the games the shown report covers, in its order.
    std::vector<std::string> coveredLabels() const;
    // The current game, else the analysis's first.
    std::optional<std::string> currentGameId() const;
    std::optional<std::filesystem::path> currentGameVideo(const ProjectBundle& bundle) const;

    void preselectTaggedGames();
    void generateReport();
    void openOrGenerateReport();
    void runPossessions();
    // Where no engine pack is made for this computer: the user points at an engine of their own.
    void chooseEngineFolder();
    void close();

    // Minimum and ideal size of each destination.
    static QSize minimumSize(Destination destination);
    static QSize idealSize(Destination destination);
    QString heatmapStatusText() const;
    QString engineUpdateStatusText() const;

    NavigationState& navigation() const { return navigation_; }
    const InsightsStore& insights() const { return insights_; }
    const Models& models() const { return models_; }
    PlaylistManager* playlistManager() const { return playlistManager_; }
    std::optional<ProjectBundle> projectBundle() const { return projectBundle_ ? projectBundle_() : std::nullopt; }

signals:
    // The destination changed: the sheet builds its page again.
    void destinationChanged();
    // A model or the selection changed: the hub redraws its cards.
    void changed();

private:
    Card reportCard() const;
    Card chatCard() const;
    Card possessionsCard() const;
    Card heatmapsCard() const;
    Card engineUpdateCard() const;
    Card engineInstallCard() const;

    NavigationState& navigation_;
    const GameStore& games_;
    const InsightsStore& insights_;
    Models models_;
    PlaylistManager* playlistManager_;
    std::function<std::optional<ProjectBundle>()> projectBundle_;
    std::function<void()> onClose_;
    Destination destination_ = Destination::hub;
    std::set<std::string> reportSelection_;
};

} // namespace vantorel
