/*
 * Draws the page for the model's current destination and replaces it when the destination changes.
 * A page's buttons call back into the model, the model emits destinationChanged, and
 * showDestination swaps the widget and adapts the size. While the hub is up, the model's changed
 * signal rebuilds its cards from scratch. The sheet owns the model and the action executor, which
 * is handed to the chat page. The conversation itself is started from here, both when the chat
 * page is built and when the project changes under it.
 */
#include "screens/assistant/AIInsightsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/assistant/AIActionExecutor.h"
#include "engines/assistant/AIChatManager.h"
#include "engines/assistant/AIEnginePackInstaller.h"
#include "engines/assistant/AnalysisReportModel.h"
#include "engines/court/CourtHeatmapModel.h"
#include "engines/court/InsightsStore.h"
#include "engines/playback/SyncedVideoPlayerManager.h" // completes NavigationState's player pointer
#include "screens/assistant/AIChatSheet.h"
#include "screens/assistant/AnalysisGamePicker.h"
#include "screens/assistant/AnalysisReportSheet.h"
#include "ui/InsightsParts.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/court/CourtHeatmapView.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

using Destination = AIInsightsSheetModel::Destination;

namespace {

// Builds one hub row: symbol, texts, then the trailing control. The object name doubles as the
// style selector, so a card named "report" becomes "reportCard" and is styled by "#reportCard".
// The card is read only during this call; the click handler keeps its own copy of the action.
QWidget* cardRow(const AIInsightsSheetModel::Card& card, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromStdString(card.name) + QStringLiteral("Card"));
    // A plain QWidget does not paint a style sheet background without this attribute.
    row->setAttribute(Qt::WA_StyledBackground);
    // Selecting by name keeps the background and the rounded corners off the labels and the button
    // inside the row.
    row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                           .arg(row->objectName(), theme.secondaryBackground.name()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setFixedWidth(24);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Symbols::tinted(card.symbol, 16, theme.secondaryText, row->devicePixelRatioF()));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new QLabel(card.title, row);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    texts->addWidget(title);
    auto* subtitle = InsightsParts::cappedLines(card.subtitle, 2, row);
    subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    subtitle->setFont(scaledSystemFont(11));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    line->addSpacing(12);
    using Control = AIInsightsSheetModel::Card::Control;
    // A running install shows its indicator and "Cancel" close together.
    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(6);
    line->addLayout(trailing);
    // The two conditions cover three cases: button gives just the button, progress just the
    // indicator, and progressAndCancel fails neither test and gives both.
    if (card.control != Control::button) trailing->addWidget(InsightsParts::smallProgress(row));
    if (card.control != Control::progress) {
        auto* button = new QPushButton(card.buttonTitle, row);
        button->setObjectName(QStringLiteral("cardButton"));
        button->setEnabled(card.enabled);
        // The queued call is tied to the window rather than to the button, so it still runs if the
        // button is deleted in between, and is dropped if the window goes away first.
        QObject::connect(button, &QPushButton::clicked, row, [action = card.action, button] {
            // The action may redraw the cards, this button with them: run it once the click is done.
            QMetaObject::invokeMethod(button->window(), [action] {
                if (action) action();
            }, Qt::QueuedConnection);
        });
        trailing->addWidget(button);
    }
    return row;
}

} // namespace

// The executor is made before the first page, because the chat page receives it. Without a
// playlist manager it stays null. The handler it is given for opening clips captures the
// navigation state by reference, so that state has to outlive the executor.
AIInsightsSheet::AIInsightsSheet(std::unique_ptr<AIInsightsSheetModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("aiInsightsSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#aiInsightsSheet { background: %1; }").arg(ThemeColors::current().primaryBackground.name()));
    if (auto* playlists = model_->playlistManager())
        executor_ = model_->insights().actionExecutor(
            model_->navigation(), *playlists,
            [&navigation = model_->navigation()](const std::vector<std::string>& ids, const std::string& startingAt) {
                ClipPlayerManager::shared().openClipsForMoments(ids, startingAt, navigation);
            });
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    connect(model_.get(), &AIInsightsSheetModel::destinationChanged, this, &AIInsightsSheet::showDestination);
    connect(model_.get(), &AIInsightsSheetModel::changed, this, &AIInsightsSheet::refreshCards);
    // A conversation belongs to a project, so an open chat page starts one for the new project. On
    // other pages nothing happens here; building the chat page later starts it.
    connect(&model_->navigation(), &NavigationState::currentProjectChanged, this, [this] {
        if (model_->destination() == Destination::chat) startChat();
    });
    // Runs before the first page is built, so the game picker finds its selection ready. The
    // changed signal this emits has no effect on the cards yet: cards_ is still null and
    // refreshCards returns.
    model_->preselectTaggedGames();
    showDestination();
}

AIInsightsSheet::~AIInsightsSheet() = default;

// Follows the destination, so showDestination has to call updateGeometry for a surrounding layout
// to ask again.
QSize AIInsightsSheet::sizeHint() const { return AIInsightsSheetModel::idealSize(model_->destination()); }

// Removes the old page, builds the new one and then fits the size, in that order.
void AIInsightsSheet::showDestination() {
    if (page_) {
        column_->removeWidget(page_);
        // The call often comes from a button inside this very page, such as its way back to the
        // hub. Deleting it at once would destroy the sender during its own click.
        page_->deleteLater();
    }
    page_ = buildPage();
    if (!page_) page_ = new QWidget(this); // a page that has nothing to show
    column_->addWidget(page_, 1);
    // The minimum is set before the resize, since a resize is held to the current minimum. Going
    // from the heatmaps (960 by 640) to the hub, the wanted 600 by 470 would otherwise be raised
    // to 960 by 640.
    setMinimumSize(AIInsightsSheetModel::minimumSize(model_->destination()));
    resize(sizeHint());
    updateGeometry();
}

// The callbacks capture the model by reference, which works because the sheet holds the model
// while its pages are in use. A null result means that the page has nothing to show, and
// showDestination puts an empty widget in its place.
QWidget* AIInsightsSheet::buildPage() {
    AIInsightsSheetModel& m = *model_;
    const auto toHub = [&m] { m.setDestination(Destination::hub); };
    const auto close = [&m] { m.close(); };
    switch (m.destination()) {
    case Destination::hub: return buildHub();
    case Destination::reportGames:
        // The picker gets functions instead of values for the cached report and the selection, so
        // it can ask again after the user has ticked other games.
        return new AnalysisGamePicker(
            m.labelIndex().entries(), m.taggedCounts(), [&m] { return m.cachedReport(m.selectedGameIds()).has_value(); },
            Binding<AnalysisGamePicker::Selection>{[&m] { return m.reportSelection(); },
                                                   [&m](AnalysisGamePicker::Selection s) { m.setReportSelection(std::move(s)); }},
            [&m] { m.openOrGenerateReport(); }, toHub, close, this);
    case Destination::report: {
        // The labels are read once, when the page is built.
        QStringList labels;
        for (const auto& label : m.coveredLabels()) labels << QString::fromStdString(label);
        // Stays empty for an analysis with fewer than two games, where there is nothing to pick
        // from.
        std::function<void()> pick;
        if (m.isMultiGame()) pick = [&m] { m.setDestination(Destination::reportGames); };
        return new AnalysisReportSheet(m.models().report, [&m] { m.generateReport(); }, close, toHub, pick, labels, this);
    }
    case Destination::chat: {
        auto* chat = new AIChatSheet(m.models().chat, close, toHub, executor_, this);
        startChat();
        return chat;
    }
    case Destination::heatmaps: {
        const auto gameId = m.currentGameId();
        const auto bundle = m.projectBundle();
        // The heatmap view takes the game id and the bundle by value of these optionals, so both
        // must be present before they are dereferenced. The video, in contrast, may be missing and
        // is passed on as an optional.
        if (!gameId || !bundle) return nullptr;
        return new CourtHeatmapView(m.models().heatmap, *gameId, m.currentGameVideo(*bundle), *bundle, close, toHub, this);
    }
    }
    return nullptr;
}

// Does nothing without a project; the chat page is then shown with whatever the chat manager
// holds.
void AIInsightsSheet::startChat() {
    if (const auto& project = model_->navigation().currentProject())
        model_->insights().startChat(model_->models().chat, *project);
}

QWidget* AIInsightsSheet::buildHub() {
    auto* hub = new QWidget(this);
    hub->setObjectName(QStringLiteral("insightsHub"));
    auto* column = new QVBoxLayout(hub);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(hub);
    auto* row = InsightsParts::headerRow(header);
    row->addWidget(InsightsParts::title(QStringLiteral("sparkles"), AppLanguage::string("Vel AI"), header));
    row->addStretch(1);
    row->addWidget(InsightsParts::closeButton([this] { model_->close(); }, header));
    column->addWidget(header);
    column->addWidget(InsightsParts::divider(hub));
    auto* list = new QWidget(hub);
    list->setObjectName(QStringLiteral("insightsCards"));
    // Set before refreshCards, which fills this layout and would return early on a null one.
    cards_ = new QVBoxLayout(list);
    cards_->setContentsMargins(16, 16, 16, 16);
    cards_->setSpacing(10);
    column->addWidget(list);
    column->addStretch(1);
    refreshCards();
    // Each showing of the hub asks whether a newer engine pack exists.
    model_->models().installer.checkForUpdate();
    return hub;
}

void AIInsightsSheet::refreshCards() {
    // The destination is checked as well as the pointer: after leaving the hub its page waits for
    // deleteLater, so cards_ can still point to the old layout for a moment.
    if (!cards_ || model_->destination() != Destination::hub) return;
    QWidget* list = cards_->parentWidget();
    // takeAt returns null once the layout is empty, which ends the loop. The layout item does not
    // own its widget, so both are deleted. The widgets go immediately, which is why cardRow
    // postpones a card's action until the click is over.
    while (QLayoutItem* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& card : model_->cards()) cards_->addWidget(cardRow(card, list));
}

} // namespace vantorel
