/*
 * Decides what the assistant sheet shows and carries out what its cards ask for, without drawing
 * anything. The jobs it starts belong to the caller; their change signals are passed on as one
 * changed signal, after which the view asks cards() again. Cards are computed afresh from the
 * jobs' phases, the project's games and the presence of an engine, and their actions lead back
 * into this model or the installer. Page changes go through setDestination, which announces them
 * separately. Game lists and stored reports are read from the stores on demand, so little besides
 * the destination and the report selection is kept here.
 */
#include "screens/assistant/AIInsightsSheetModel.h"

#include <QPointer>

#include "engines/videoimport/GameStore.h"
#include "log/DiagnosticLog.h"
#include "engines/assistant/AIChatManager.h"
#include "engines/assistant/AIEnginePackInstaller.h"
#include "engines/assistant/AnalysisReportModel.h"
#include "engines/court/CourtHeatmapModel.h"
#include "engines/court/InsightsStore.h"
#include "engines/court/PossessionAnalysisModel.h"
#include "engines/playback/SyncedVideoPlayerManager.h" // completes NavigationState's player pointer
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {


} // namespace

// engineDirectory is a replaceable function that asks PossessionAnalysisModel by default. The jobs
// in models are references, so the caller has to keep them alive for as long as this model exists.
AIInsightsSheetModel::AIInsightsSheetModel(NavigationState& navigation, const GameStore& games,
                                           const InsightsStore& insights, Models models,
                                           PlaylistManager* playlistManager,
                                           std::function<std::optional<ProjectBundle>()> projectBundle,
                                           std::function<void()> onClose, QObject* parent)
    : QObject(parent), engineDirectory([] { return PossessionAnalysisModel::engineDirectory(); }),
      navigation_(navigation), games_(games), insights_(insights), models_(models), playlistManager_(playlistManager),
      projectBundle_(std::move(projectBundle)), onClose_(std::move(onClose)) {
    // The signals are chained directly, so a change in one of the four jobs reaches the view as
    // changed. Qt drops the connections when this model is destroyed, while the jobs live on.
    connect(&models_.possession, &PossessionAnalysisModel::changed, this, &AIInsightsSheetModel::changed);
    connect(&models_.report, &AnalysisReportModel::changed, this, &AIInsightsSheetModel::changed);
    connect(&models_.heatmap, &CourtHeatmapModel::changed, this, &AIInsightsSheetModel::changed);
    connect(&models_.installer, &AIEnginePackInstaller::changed, this, &AIInsightsSheetModel::changed);
}

// Asking for the page already shown emits nothing, so that page is not rebuilt. A report
// regenerated from its own page ends here with no effect. The value is stored before the signal,
// because the sheet reads it back while handling it.
void AIInsightsSheetModel::setDestination(Destination destination) {
    if (destination == destination_) return;
    destination_ = destination;
    emit destinationChanged();
}

void AIInsightsSheetModel::setReportSelection(std::set<std::string> selection) {
    reportSelection_ = std::move(selection);
    emit changed();
}

// Builds a new index from the store with each call. No project, or a failed read, gives an empty
// index, so callers need no error path of their own.
GameLabelIndex AIInsightsSheetModel::labelIndex() const {
    const auto& project = navigation_.currentProject();
    if (!project) return GameLabelIndex({});
    return GameLabelIndex(games_.getGames(project->id).value_or(std::vector<Game>{}));
}

// Contains an entry for each game of the index, also for those with a count of 0.
std::map<std::string, int64_t> AIInsightsSheetModel::taggedCounts() const {
    std::map<std::string, int64_t> counts;
    const GameLabelIndex index = labelIndex(); // kept: the loop reads entries it owns
    for (const auto& entry : index.entries())
        counts[entry.game.id] = insights_.completedMomentCount(entry.game.id);
    return counts;
}

// Goes through the index and not through the set, which has two effects: the ids come out in index
// order, and selected ids that are no longer in the project drop out. With the index order z, b, a
// and the selection {a, z} the result is z, a.
std::vector<std::string> AIInsightsSheetModel::selectedGameIds() const {
    std::vector<std::string> ids;
    const GameLabelIndex index = labelIndex();
    for (const auto& entry : index.entries())
        if (reportSelection_.contains(entry.game.id)) ids.push_back(entry.game.id);
    return ids;
}

// Empty when there is no project, when no games are given or when the store has no report for this
// list of games. The lookup takes the list itself, so a report stored for other games is not a
// substitute.
std::optional<std::string> AIInsightsSheetModel::cachedReport(const std::vector<std::string>& gameIds) const {
    const auto& project = navigation_.currentProject();
    if (!project || gameIds.empty()) return std::nullopt;
    const auto stored = games_.getAnalysisReport(project->id, gameIds);
    if (!stored) return std::nullopt;
    return stored->markdown;
}

// Two games are the threshold at which the report card changes its title and offers a choice of
// games.
bool AIInsightsSheetModel::isMultiGame() const { return labelIndex().entries().size() >= 2; }

// Keeps the order of the report's own game ids. An id the index has no label for is left out, so
// the result can be shorter than the list of covered games.
std::vector<std::string> AIInsightsSheetModel::coveredLabels() const {
    const GameLabelIndex index = labelIndex();
    std::vector<std::string> labels;
    for (const auto& id : models_.report.coveredGameIds())
        if (auto label = index.label(id)) labels.push_back(std::move(*label));
    return labels;
}

std::optional<std::string> AIInsightsSheetModel::currentGameId() const { return navigation_.currentGameId(); }

// Empty without a current game. A failed read of its videos is treated like a game that has none.
std::optional<std::filesystem::path> AIInsightsSheetModel::currentGameVideo(const ProjectBundle& bundle) const {
    const auto gameId = currentGameId();
    if (!gameId) return std::nullopt;
    return CourtHeatmapModel::gameVideoFile(bundle, games_.getVideosForGame(*gameId).value_or(std::vector<VideoInfo>{}));
}

// Leaves an existing selection alone. Otherwise games with at least one completed moment are
// chosen: counts of a = 3 and b = 0 select just a. If no game has any, the selection stays empty
// and changed is still emitted.
void AIInsightsSheetModel::preselectTaggedGames() {
    if (!reportSelection_.empty()) return;
    const auto counts = taggedCounts();
    std::set<std::string> tagged;
    for (const auto& [id, count] : counts)
        if (count >= 1) tagged.insert(id);
    setReportSelection(std::move(tagged));
}

// Writes a report on the selected games, or on the whole project when nothing is selected: with
// five games and an empty selection, five ids are passed on. Without a project, or with no games
// at all, it returns silently. The message is chosen by the number of ids, so one selected game
// out of five is announced as a game report.
void AIInsightsSheetModel::generateReport() {
    const auto& project = navigation_.currentProject();
    if (!project) return;
    std::vector<std::string> ids = selectedGameIds();
    if (ids.empty()) ids = labelIndex().gameIds();
    if (ids.empty()) return;
    const ToastText start = ToastText::key(ids.size() == 1 ? "Writing the game report\u2026"
                                                           : "Writing the analysis report\u2026");
    DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, start.logText());
    postGlobalToast(start, DiagnosticSeverity::success);
    // The report outlives the sheet; only a sheet still showing moves to it.
    QPointer<AIInsightsSheetModel> self(this);
    // The sheet may be closed before the callback arrives; the guarded pointer is then null and
    // nothing happens. The page changes only if the callback reports true, so otherwise the user
    // stays where they are.
    insights_.generateReport(models_.report, project->id, project->name, ids, [self](bool taken) {
        if (self && taken) self->setDestination(Destination::report);
    });
}

// Called by the game picker. Unlike generateReport, an empty selection ends it here and does not
// widen to the whole project.
void AIInsightsSheetModel::openOrGenerateReport() {
    const auto& project = navigation_.currentProject();
    if (!project) return;
    const auto ids = selectedGameIds();
    if (ids.empty()) return;
    if (cachedReport(ids)) {
        // Loaded before the page changes, because the report page reads the covered games from the
        // model while it is being built.
        insights_.loadStoredReport(models_.report, project->id, ids);
        return setDestination(Destination::report);
    }
    generateReport();
}

// Each step needs the one before: the game, then the bundle, then the video file inside it.
// Without a game or a bundle nothing happens; a missing video is the one case the user is told
// about, in the log and as a toast.
void AIInsightsSheetModel::runPossessions() {
    const auto gameId = currentGameId();
    if (!gameId) return;
    const auto bundle = projectBundle();
    if (!bundle) return;
    const auto video = currentGameVideo(*bundle);
    if (!video) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, kNoVideo);
        postGlobalToast(ToastText::key(kNoVideo), DiagnosticSeverity::error);
        return;
    }
    // Returns no result here. Progress and completion come through the possession model's changed
    // signal, which redraws the card.
    insights_.analyzePossessions(models_.possession, *video, *gameId);
}

// The button's handler queues the actual closing, so this model still exists when the call returns
// to the page that made it.
void AIInsightsSheetModel::close() {
    if (onClose_) onClose_();
}

// The lower limit for the sheet on each page. A value outside the enumeration falls through to an
// invalid QSize.
QSize AIInsightsSheetModel::minimumSize(Destination destination) {
    switch (destination) {
    case Destination::hub: return {560, 420};
    case Destination::reportGames: return {560, 420};
    case Destination::report: return {640, 560};
    case Destination::chat: return {640, 620};
    case Destination::heatmaps: return {960, 640};
    }
    return {};
}

// The size the sheet takes when it moves to a page. Each is at least as large as the page's
// minimum in both directions, for example 860 by 800 against 640 by 620 for the chat; keep it so
// when changing either table, or the resize would be raised to the minimum.
QSize AIInsightsSheetModel::idealSize(Destination destination) {
    switch (destination) {
    case Destination::hub: return {600, 470};
    case Destination::reportGames: return {600, 520};
    case Destination::report: return {720, 640};
    case Destination::chat: return {860, 800};
    case Destination::heatmaps: return {1120, 780};
    }
    return {};
}

// The order here is the order on screen. Without an engine there are three cards: report, chat and
// install. With one there are four, and a fifth while an update is available. The engine is looked
// for on each call, so an install finished with the hub open shows at the next changed signal.
std::vector<AIInsightsSheetModel::Card> AIInsightsSheetModel::cards() const {
    std::vector<Card> list{reportCard(), chatCard()};
    if (engineDirectory && engineDirectory()) {
        list.push_back(possessionsCard());
        list.push_back(heatmapsCard());
        if (models_.installer.availableUpdate()) list.push_back(engineUpdateCard());
    } else {
        list.push_back(engineInstallCard());
    }
    return list;
}

// The states are tested in order of precedence: a running job hides an earlier report, and a
// finished report hides the choice between generating at once and picking games first.
AIInsightsSheetModel::Card AIInsightsSheetModel::reportCard() const {
    Card card;
    card.name = "report";
    card.symbol = QStringLiteral("doc.text.magnifyingglass");
    const bool multi = isMultiGame();
    card.title = localized(multi ? "Analysis Report" : "Game Report");
    // The method is const but the actions change the model. They hold a plain pointer, so a card's
    // action must not be run after the model is gone.
    auto* self = const_cast<AIInsightsSheetModel*>(this);
    if (models_.report.phase() == AnalysisReportModel::Phase::running) {
        card.subtitle = localized("Writing the report\u2026");
        card.control = Card::Control::progress;
    } else if (models_.report.report()) {
        card.subtitle = localized("Report ready \u2014 regenerate or re-pick games from inside it");
        card.buttonTitle = localized("Open");
        // Opens what the report model holds at the moment, without starting a new one.
        card.action = [self] { self->setDestination(Destination::report); };
    } else if (!multi) {
        card.subtitle = localized("A written summary of this game's tag data");
        card.buttonTitle = localized("Generate");
        // With fewer than two games there is nothing to pick, so this skips the picker and starts
        // at once.
        card.action = [self] { self->generateReport(); };
    } else {
        card.subtitle = localized("A written summary over the games you choose");
        card.buttonTitle = localized("Choose\u2026");
        // Leads to the picker, which calls openOrGenerateReport once the games are chosen.
        card.action = [self] { self->setDestination(Destination::reportGames); };
    }
    return card;
}

AIInsightsSheetModel::Card AIInsightsSheetModel::chatCard() const {
    Card card;
    card.name = "chat";
    card.symbol = QStringLiteral("bubble.left.and.bubble.right");
    card.title = localized("Vel AI Chat");
    const auto games = static_cast<long long>(labelIndex().entries().size());
    // With 3 games the text names the number 3. One game and no game at all share the other
    // wording.
    card.subtitle = games >= 2 ? localized("Ask across all %lld games in this analysis \u2014 grounded in their data", {games})
                               : localized("Ask questions about this game \u2014 grounded in its data");
    card.buttonTitle = localized("Open");
    auto* self = const_cast<AIInsightsSheetModel*>(this);
    card.action = [self] { self->setDestination(Destination::chat); };
    return card;
}

// While a run is under way the card offers no button, so a second run cannot be started from it.
AIInsightsSheetModel::Card AIInsightsSheetModel::possessionsCard() const {
    Card card;
    card.name = "possessions";
    card.symbol = QStringLiteral("timeline.selection");
    card.title = localized("Analyze Possessions");
    if (models_.possession.phase() == PossessionAnalysisModel::Phase::running) {
        // The progress text is read when the card is built; it moves on because each changed
        // signal rebuilds the cards.
        card.subtitle = models_.possession.progress();
        card.control = Card::Control::progress;
    } else {
        card.subtitle = localized("Drafts Offense/Defense possessions onto the timeline \u2014 first run on a video "
                                  "takes a few minutes");
        card.buttonTitle = localized("Run");
        auto* self = const_cast<AIInsightsSheetModel*>(this);
        card.action = [self] { self->runPossessions(); };
    }
    return card;
}

// Turns the heatmap phase into the card's second line. The phase supplies the numbers: an
// anchorCount of 12 is shown as 12 reference frames, a coveragePct of 87 as 87 percent of the
// game.
QString AIInsightsSheetModel::heatmapStatusText() const {
    using Kind = CourtHeatmapModel::Phase::Kind;
    const auto& phase = models_.heatmap.phase();
    switch (phase.kind) {
    case Kind::readyToGenerate:
        return localized("Court calibrated \u2014 %lld reference frames, ready to generate",
                         {static_cast<long long>(phase.anchorCount)});
    case Kind::ready: {
        // The result is optional even in this phase, and without one the coverage is shown as 0.
        const long long coverage = phase.result ? phase.result->coveragePct : 0;
        // Heatmaps made with an older calibration are still offered as ready; the text just adds
        // that regenerating would update them.
        if (phase.result && phase.result->calibrationStale)
            return localized("Ready \u2014 court tracked for %lld%% of the game \u00b7 calibration changed, regenerate "
                             "to update",
                             {coverage});
        return localized("Ready \u2014 court tracked for %lld%% of the game", {coverage});
    }
    case Kind::unavailable: return localized("Add a game video first");
    case Kind::needsCalibration:
        return localized("Where each team spent time on the court \u2014 set up takes about a minute");
    case Kind::generating: return models_.heatmap.progress();
    }
    return {};
}

AIInsightsSheetModel::Card AIInsightsSheetModel::heatmapsCard() const {
    using Kind = CourtHeatmapModel::Phase::Kind;
    Card card;
    card.name = "heatmaps";
    card.symbol = QStringLiteral("sportscourt");
    card.title = localized("Court Heatmaps");
    card.subtitle = heatmapStatusText();
    // Title and enabled state both depend on this one phase. The unavailable phase also gets
    // "Open", but on a disabled button.
    const Kind kind = models_.heatmap.phase().kind;
    card.buttonTitle = localized(kind == Kind::needsCalibration ? "Set up" : kind == Kind::generating ? "View" : "Open");
    // Generating does not disable the card: the page can be opened under "View" while the job goes
    // on.
    card.enabled = kind != Kind::unavailable;
    auto* self = const_cast<AIInsightsSheetModel*>(this);
    card.action = [self] { self->setDestination(Destination::heatmaps); };
    return card;
}

// The version is named only while the installer is idle. As soon as it downloads, installs or
// fails, its own status text takes over. The fallback to an empty version covers a call made with
// no update available.
QString AIInsightsSheetModel::engineUpdateStatusText() const {
    const auto& installer = models_.installer;
    if (installer.phase().kind == AIEnginePackInstaller::Phase::Kind::idle)
        return localized("Version %@ of the video-analysis engine is available",
                         {installer.availableUpdate().value_or("")});
    return installer.statusText();
}

namespace {

// The trailing control of an engine card for the installer's phase.
void engineControl(AIInsightsSheetModel::Card& card, AIEnginePackInstaller& installer, const char* idleTitle) {
    using Kind = AIEnginePackInstaller::Phase::Kind;
    // Idle and failed both lead to install and differ in the title: a failed attempt shows "Retry"
    // in place of the title passed in. Downloading and installing show the indicator along with a
    // button that cancels. The actions capture the installer and not the sheet's model.
    switch (installer.phase().kind) {
    case Kind::idle:
    case Kind::failed:
        card.buttonTitle = localized(installer.phase().kind == Kind::idle ? idleTitle : "Retry");
        card.action = [&installer] { installer.install(); };
        break;
    case Kind::downloading:
    case Kind::installing:
        card.control = AIInsightsSheetModel::Card::Control::progressAndCancel;
        card.buttonTitle = localized("Cancel");
        card.action = [&installer] { installer.cancel(); };
        break;
    }
}

} // namespace

// cards() adds this one only when an engine is present and the installer knows of an update; the
// control is shared with the install card.
AIInsightsSheetModel::Card AIInsightsSheetModel::engineUpdateCard() const {
    Card card;
    card.name = "engineUpdate";
    card.symbol = QStringLiteral("arrow.triangle.2.circlepath");
    card.title = localized("Engine Update");
    card.subtitle = engineUpdateStatusText();
    engineControl(card, models_.installer, "Update");
    return card;
}

AIInsightsSheetModel::Card AIInsightsSheetModel::engineInstallCard() const {
    Card card;
    card.name = "engineInstall";
    card.symbol = QStringLiteral("arrow.down.circle");
    card.title = localized("Vel AI Video Analysis");
    // Returns before engineControl, so where no pack runs the card has neither a download nor a
    // cancel button.
    if (!models_.installer.packRunsHere()) {
        // No pack is made for this platform: an engine installed by hand is the way in.
        card.subtitle = localized("The video-analysis engine isn't made for Linux. Choose the folder of one you installed yourself.");
        card.buttonTitle = localized("Choose Folder…");
        auto* self = const_cast<AIInsightsSheetModel*>(this);
        card.action = [self] { self->chooseEngineFolder(); };
        return card;
    }
    // The installer's text serves all its phases here, including idle, where the update card would
    // name a version.
    card.subtitle = models_.installer.statusText();
    engineControl(card, models_.installer, "Install");
    return card;
}

// The panel is limited to directories, and its answer arrives in a callback.
void AIInsightsSheetModel::chooseEngineFolder() {
    FilePanel panel;
    panel.message = localized("Choose the folder of the video-analysis engine");
    panel.prompt = localized("Choose");
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    // The sheet may be closed while the panel is open. The guard then reads null and the answer is
    // dropped, as it is when no folder was chosen.
    QPointer<AIInsightsSheetModel> self(this);
    FilePanels::present(panel, [self](std::optional<std::filesystem::path> folder) {
        if (!self || !folder) return;
        // The returned list names what the folder lacks. An empty list means that it was accepted,
        // and changed makes the view call cards() again, which asks for the engine directory anew
        // and can then offer possessions and heatmaps.
        const auto missing = PossessionAnalysisModel::useEngineFolder(*folder);
        if (missing.empty()) return emit self->changed();
        std::string names;
        // Joins the names with commas and none in front: two missing items x and y become "x, y".
        for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
        Alerts::tell(localized("This folder holds no video-analysis engine"), localized("It lacks %@.", {names}));
    });
}

} // namespace vantorel
