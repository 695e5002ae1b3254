/*
 * Builds the roster screen and keeps it in step with a roster session. Widgets write the user's
 * input into the session or call the model; the session's change signal schedules one refresh(),
 * which reads the state back into the sidebar, table and editor. Sheets are bound to members of
 * the view, so opening one means setting its member and then refreshing the sheet. The teams
 * sidebar can also live in a window of its own, whose pointer and popped-out flag are kept in the
 * session and must be reset together when it closes.
 */
#include "screens/roster/RosterManagementView.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/export/ExportManager.h"
#include "engines/export/RosterClipExport.h"
#include "engines/roster/AppTeams.h"
#include "engines/tagging/MomentStore.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/export/PlayerClipsExportSheet.h"
#include "screens/export/QuickExportProgress.h"
#include "screens/roster/RosterPanels.h"
#include "screens/roster/RosterRows.h"
#include "screens/roster/RosterScreenModel.h"
#include "screens/roster/RosterSheets.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/shell/PanelWindow.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "state/NavigationState.h"
#include "state/RosterSession.h"
#include "state/WindowState.h"
#include "teams/GlobalTeamsManager.h"
#include "ui/DismissableSheet.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The layout reparents the content to the panel, so hiding or resizing the returned panel acts on
// both. The style is keyed to the object name to keep it off the widgets inside.
QWidget* rosterPanel(QWidget* content, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("rosterPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#rosterPanel { background: %1; border-radius: 8px; }")
                             .arg(ThemeColors::current().secondaryBackground.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    return panel;
}

// The widths of the players table's cells: the row views' fixed widths, notes taking the rest.
constexpr int kRosterColumnWidths[] = {180, 62, 92, 132, 110, 0, 80, 78};

} // namespace

// The model comes first, because the sidebar, editor and sheets are built around it. Signals are
// connected and refresh() runs last, since both reach widgets made on the way. Without a session
// from the environment the view creates and owns one.
RosterManagementView::RosterManagementView(Environment environment, QWidget* parent)
    : QWidget(parent), toasts_(std::make_unique<ToastManager>()), context_(environment.context),
      navigation_(environment.navigation) {
    setObjectName(QStringLiteral("rosterManagement"));
    if (!environment.session) ownSession_ = std::make_unique<RosterSession>();
    RosterSession& session = environment.session ? *environment.session : *ownSession_;
    RosterScreenModel::Environment env;
    env.session = &session;
    env.teams = environment.teams ? environment.teams : &appTeams();
    // The model may ask for moments after the project context is gone; the guarded pointer then
    // yields null instead of a dangling store.
    QPointer<ProjectContext> ctx(environment.context);
    env.moments = [ctx]() -> const MomentStore* { return ctx ? &ctx->momentStore() : nullptr; };
    env.toasts = toasts_.get();
    env.confirmBeforeDelete = [] { return SettingsManager::shared().confirmBeforeDelete(); };
    env.alertParent = this;
    model_ = std::make_unique<RosterScreenModel>(std::move(env), this);

    const auto theme = ThemeColors::current();
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#rosterManagement { background: %1; }").arg(theme.primaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (navigation_) column->addWidget(new MainNavigationBar(*navigation_, this));
    column->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    column->addLayout(row, 1);

    buildSidebar(row);

    // Players area: header bar, then the table or an empty state.
    auto* players = new QWidget(this);
    auto* playersColumn = new QVBoxLayout(players);
    playersColumn->setContentsMargins(0, 0, 0, 0);
    playersColumn->setSpacing(0);
    playersColumn->addWidget(buildPlayersBar(players, theme));
    playersColumn->addWidget(buildPlayersContent(players, theme), 1);
    row->addWidget(rosterPanel(players, this), 1);

    // The selected player is looked up when the export is requested, not when the panel is built,
    // so the callback follows later selections.
    editor_ = new PlayerEditorPanel(*model_, [this] {
        if (const auto& player = model_->session().selectedPlayer.get()) quickExport(*player);
    }, this);
    editorFrame_ = rosterPanel(editor_, this);
    row->addWidget(editorFrame_);

    buildSheets();
    // A player-clips export runs on after its sheet closes; the pill shows it over the whole screen.
    exportProgress_ = new QuickExportProgress(ExportManager::shared(), this);
    exportProgress_->setObjectName(QStringLiteral("quickExportProgress"));
    connect(&ExportManager::shared(), &ExportManager::isExportingChanged, this, &RosterManagementView::placeExportProgress);
    connect(&ExportManager::shared(), &ExportManager::progressChanged, this, &RosterManagementView::placeExportProgress);
    placeExportProgress();
    connectSession(session);
    refresh();
}

// Centres the pill 20 pixels above the bottom edge. In a view of 1200 by 800, a pill of 300 by 40
// lands at x 450, y 740. It runs again on resize and on export signals, because the pill is in no
// layout and its size hint can change with its text.
void RosterManagementView::placeExportProgress() {
    exportProgress_->adjustSize();
    const QSize size = exportProgress_->sizeHint();
    exportProgress_->setGeometry((width() - size.width()) / 2, height() - 20 - size.height(), size.width(), size.height());
    exportProgress_->raise();
}

// Creates the frame, its resize handle and the expand button side by side in the row. refresh()
// decides which of them show, so the callbacks here change state and leave visibility alone.
void RosterManagementView::buildSidebar(QHBoxLayout* row) {
    sidebar_ = new TeamsSidebar(*model_, {[this] {
                                              // The flag has to be set before the refresh, because
                                              // the sheet reads it through its binding to learn
                                              // whether to open.
                                              showAddTeam_ = true;
                                              addTeamSheet_->refresh();
                                          },
                                          [this] { toggleSidebarWindow(); },
                                          [this] { model_->session().isLeftSidebarCollapsed = !model_->session().isLeftSidebarCollapsed; }},
                                this);
    sidebarFrame_ = rosterPanel(sidebar_, this);
    row->addWidget(sidebarFrame_);
    // Dragging stores the width in the session and does not touch the frame; refresh() applies it,
    // clamped to the same two limits.
    sidebarHandle_ = new PanelResizeHandle(
        PanelResizeHandle::Orientation::vertical,
        Binding<double>{[this] { return model_->session().leftSidebarWidth.get(); },
                        [this](double width) { model_->session().leftSidebarWidth = width; }},
        RosterScreenModel::kMinSidebarWidth, RosterScreenModel::kMaxSidebarWidth, false, nullptr, this);
    row->addWidget(sidebarHandle_);
    expandSidebar_ = new QPushButton(Symbols::icon(QStringLiteral("sidebar.left")), QString(), this);
    expandSidebar_->setObjectName(QStringLiteral("expandSidebar"));
    expandSidebar_->setToolTip(localized("Show Sidebar"));
    expandSidebar_->setFlat(true);
    connect(expandSidebar_, &QPushButton::clicked, this, [this] { model_->session().isLeftSidebarCollapsed = false; });
    row->addWidget(expandSidebar_, 0, Qt::AlignTop);
}

// Builds the title, count, search field and buttons. The title and count stay blank here, and
// refresh() fills them and enables Add Player once a team is selected.
QWidget* RosterManagementView::buildPlayersBar(QWidget* players, const ThemeColors& theme) {
    auto* bar = new QWidget(players);
    bar->setObjectName(QStringLiteral("rosterHeaderBar"));
    auto* barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("rosterTitle"));
    title_->setFont(scaledSystemFont(14, QFont::DemiBold));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    auto* dot = new QLabel(QStringLiteral("•"), bar);
    dot->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    playerCount_ = new QLabel(bar);
    playerCount_->setObjectName(QStringLiteral("playerCount"));
    playerCount_->setFont(scaledSystemFont(13));
    playerCount_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    barLine->addWidget(title_);
    barLine->addWidget(dot);
    barLine->addWidget(playerCount_);
    barLine->addStretch();
    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("rosterSearch"));
    search_->setPlaceholderText(localized("Search players..."));
    search_->addAction(Symbols::tintedIcon(QStringLiteral("magnifyingglass"), theme.tertiaryText), QLineEdit::LeadingPosition);
    search_->setMinimumWidth(80);
    search_->setMaximumWidth(200);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; padding: 6px 10px; }")
                               .arg(theme.surfaceBackground.name(), theme.primaryText.name()));
    // Typing goes to the session, and refresh() filters from there. The way back, in refresh(),
    // sets the field just when the texts differ, which ends the loop between the two.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->session().searchText = text.toStdString(); });
    barLine->addWidget(search_);
    auto* importButton = new QPushButton(Symbols::tintedIcon(QStringLiteral("doc.badge.arrow.up"), theme.primaryText),
                                         localized("Import CSV"), bar);
    importButton->setObjectName(QStringLiteral("importCsv"));
    importButton->setFont(scaledSystemFont(13, QFont::DemiBold));
    importButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; padding: 6px 12px; }")
                                    .arg(theme.primaryText.name(), theme.surfaceBackground.name()));
    connect(importButton, &QPushButton::clicked, this, &RosterManagementView::startRosterImport);
    barLine->addWidget(importButton);
    addPlayer_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("plus"), Qt::white), localized("Add Player"), bar);
    addPlayer_->setObjectName(QStringLiteral("addPlayer"));
    addPlayer_->setFont(scaledSystemFont(13, QFont::DemiBold));
    addPlayer_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px; padding: 6px 12px; }"
                                             "QPushButton:disabled { color: rgba(255,255,255,0.5); background: %2; }")
                                  .arg(theme.accent.name(), QColor(theme.accent.red(), theme.accent.green(), theme.accent.blue(), 128).name(QColor::HexArgb)));
    connect(addPlayer_, &QPushButton::clicked, this, [this] {
        showAddPlayer_ = true;
        addPlayerSheet_->refresh();
    });
    barLine->addWidget(addPlayer_);
    return bar;
}

// Stacks the empty state and the table in one widget; refresh() picks the page. The row model
// belongs to the view and is handed its players there as well.
QWidget* RosterManagementView::buildPlayersContent(QWidget* players, const ThemeColors& theme) {
    content_ = new QStackedWidget(players);
    empty_ = new EmptyStateView(content_);
    empty_->setObjectName(QStringLiteral("rosterEmptyState"));
    content_->addWidget(empty_);
    rows_ = new RosterPlayersModel(this);
    table_ = new QTableView(content_);
    table_->setObjectName(QStringLiteral("rosterPlayers"));
    table_->setModel(rows_);
    table_->setItemDelegate(new RosterPlayerDelegate(table_));
    table_->setShowGrid(false);
    // Qt's own selection is off because the selected player lives in the session, and refresh()
    // passes its id to the row model.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(40);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table_->horizontalHeader()->setFont(scaledSystemFont(11, QFont::DemiBold));
    // A column narrower than its title in the user's language widens to hold it.
    const QFontMetrics headerMetrics(table_->horizontalHeader()->font());
    for (int c = 0; c < RosterPlayersModel::columnCount_; ++c) {
        // Measured with the header font set above, so the font must be set first. The 2 * 2
        // matches the 2 pixel side padding in the header style below. A title 70 pixels wide needs
        // 82, so a column listed at 62 becomes 82, while one listed at 180 stays 180.
        const int title = headerMetrics.horizontalAdvance(rows_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 2 * 2 + 8;
        // A listed width of 0 marks the column that stretches over the space the others leave.
        if (kRosterColumnWidths[c] == 0) table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        else table_->setColumnWidth(c, std::max(kRosterColumnWidths[c], title));
    }
    table_->setStyleSheet(QStringLiteral("QTableView { background: %1; border: none; color: %2; }"
                                         "QHeaderView::section { background: %3; color: %4; border: none; padding: 8px 2px; }")
                              .arg(theme.primaryBackground.name(), theme.primaryText.name(),
                                   theme.surfaceBackground.name(), theme.tertiaryText.name()));
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The column decides what a click does. The linked column opens the clips, or does nothing at
    // a count of 0, and never selects. The export column exports when there are clips; at 0 it
    // falls through and selects the player like the remaining columns.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const auto* player = rows_->player(index.row());
        if (!player) return;
        if (index.column() == RosterPlayersModel::linked) {
            if (rows_->clipCount(index.row()) > 0) openPlayerClips(index.row());
            return;
        }
        if (index.column() == RosterPlayersModel::exportClips && rows_->clipCount(index.row()) > 0) {
            quickExport(*player);
            return;
        }
        model_->selectPlayer(*player);
    });
    connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const auto index = table_->indexAt(at);
        const auto* player = rows_->player(index.row());
        if (!player) return;
        // Copied because exec() runs an event loop, in which a pending refresh can replace the
        // rows behind the pointer before the menu closes.
        const PlayerInfo chosen = *player;
        const int clips = rows_->clipCount(index.row());
        QMenu menu(this);
        auto* item = menu.addAction(Symbols::icon(QStringLiteral("square.and.arrow.up")),
                                    localized("Quick Export Clips (%lld)", {static_cast<long long>(clips)}));
        item->setEnabled(clips > 0);
        // A table reports this position in viewport coordinates, so the viewport does the mapping;
        // mapping from the table would be off by the header's height. Dismissing the menu gives
        // null, which never equals the item.
        if (menu.exec(table_->viewport()->mapToGlobal(at)) == item) quickExport(chosen);
    });
    content_->addWidget(table_);
    return content_;
}

// Creates the sheets for adding a team, adding a player and importing. Each has a factory for its
// content and a binding to the member that says whether it is open: a flag for the first two, an
// optional request for the import.
void RosterManagementView::buildSheets() {
    new ToastContainer(this, *toasts_, ToastEdge::top, 60);
    addTeamSheet_ = new DismissableSheet(this, Binding<bool>::of(showAddTeam_), [this]() -> QWidget* {
        return new AddTeamSheet(*model_, [this] { model_->loadTeams(); }, [this] {
            showAddTeam_ = false;
            // This closure is called from the sheet's own content, so the zero timer lets that
            // call return before the sheet is refreshed. With the sheet as context, the timer is
            // dropped if the sheet is destroyed first.
            QTimer::singleShot(0, addTeamSheet_, [this] { addTeamSheet_->refresh(); });
        });
    });
    addPlayerSheet_ = new DismissableSheet(this, Binding<bool>::of(showAddPlayer_), [this]() -> QWidget* {
        const auto& team = model_->session().selectedTeam.get();
        // The factory has to return a widget even with no team selected, so it gives an empty one.
        if (!team) return new QWidget;
        return new AddPlayerSheet(*model_, team->id, model_->session().allPositions.get(),
                                  [this] {
                                      // The selection is read again at this point, so the players
                                      // reloaded are those of the team selected now, not of the
                                      // one the sheet was opened for.
                                      if (const auto& selected = model_->session().selectedTeam.get()) model_->loadPlayers(*selected);
                                  },
                                  [this] {
                                      showAddPlayer_ = false;
                                      QTimer::singleShot(0, addPlayerSheet_, [this] { addPlayerSheet_->refresh(); });
                                  });
    });
    importSheet_ = DismissableSheet::forItem<RosterImportRequest>(
        this, Binding<std::optional<RosterImportRequest>>::of(rosterImport_),
        [this](const RosterImportRequest& request) -> QWidget* {
            return new RosterImportSheet(
                model_->teams(), request,
                [this](const std::string& teamId, const RosterImporter::Outcome& outcome) { model_->rosterImported(teamId, outcome); },
                [this] {
                    rosterImport_.reset();
                    QTimer::singleShot(0, importSheet_, [this] { importSheet_->refresh(); });
                });
        });
}

// Session changes go through scheduleRefresh(), so several in a row cost one refresh. The import
// action is also published to the window, if the context has one.
void RosterManagementView::connectSession(RosterSession& session) {
    connect(&session, &SessionObject::changed, this, &RosterManagementView::scheduleRefresh);
    // A chosen player (also the same one again) refills the editor; typing in it does not.
    connect(model_.get(), &RosterScreenModel::playerChosen, editor_, &PlayerEditorPanel::reload);
    if (context_)
        if (WindowState* window = WindowState::of(context_->services())) {
            QPointer<RosterManagementView> self(this);
            window->publishRosterImport(this, [self]() -> std::function<void()> {
                // An empty function means that no import is on offer while the screen is gone or
                // hidden. The returned function checks the pointer again, because the view may be
                // destroyed between the asking and the call.
                if (!self || !self->isVisible()) return {};
                return [self] {
                    if (self) self->startRosterImport();
                };
            });
        }
}

// A floating sidebar refers to this view's model, and the session, which may belong to someone
// else, still holds the window's pointer and flag. Docking closes the window and resets both while
// the model is still alive.
RosterManagementView::~RosterManagementView() {
    if (floatingSidebar_) dockTeamsSidebar();
}

// Teams are loaded on each show event, not in the constructor; until then refresh() works with
// what the session already holds.
void RosterManagementView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->loadTeams();
}

// The editor's width is derived from the view's, so it is fixed anew on each resize. The pill is
// placed by hand and has to follow too.
void RosterManagementView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    editorFrame_->setFixedWidth(RosterScreenModel::editorPanelWidth(width()));
    placeExportProgress();
}

// Tests the panel's own hidden state; isVisible() would also be false while the view itself is not
// on screen.
bool RosterManagementView::isEditorShown() const { return !editorFrame_->isHidden(); }

// Merges changes into one refresh per event loop turn: the first sets the flag and starts the
// timer, and later ones find the flag set and return. Three changes in one handler give one
// refresh.
void RosterManagementView::scheduleRefresh() {
    if (std::exchange(refreshPending_, true)) return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so that a change made during refresh() can schedule another one
        // instead of being lost.
        refreshPending_ = false;
        refresh();
    });
}

// Writes the whole session state into the widgets, whatever changed. It may run at any time after
// construction, so it must not overwrite what the user is typing.
void RosterManagementView::refresh() {
    auto& s = model_->session();
    sidebar_->refresh();
    if (floatingSidebar_) floatingSidebar_->refresh();
    // Gives three layouts: docked and open shows the frame with its handle, docked and collapsed
    // shows just the expand button, and popped out shows none of them.
    const bool docked = !s.isLeftSidebarPoppedOut;
    sidebarFrame_->setVisible(docked && !s.isLeftSidebarCollapsed);
    sidebarHandle_->setVisible(docked && !s.isLeftSidebarCollapsed);
    expandSidebar_->setVisible(docked && s.isLeftSidebarCollapsed);
    sidebarFrame_->setFixedWidth(int(std::clamp<double>(s.leftSidebarWidth, RosterScreenModel::kMinSidebarWidth,
                                                        RosterScreenModel::kMaxSidebarWidth)));

    // These are the players left after the search, so the count in the bar is that of the matches,
    // not of the whole team.
    const auto shown = model_->filteredPlayers();
    title_->setText(s.selectedTeam.get() ? QString::fromStdString(s.selectedTeam.get()->name) : localized("Roster"));
    playerCount_->setText(localizedCount(static_cast<long long>(shown.size()), "%lld player", "%lld players"));
    addPlayer_->setEnabled(s.selectedTeam.get().has_value());
    // Setting the text moves the cursor to the end, so it is skipped when the field already holds
    // it, as it does right after typing.
    if (QString::fromStdString(s.searchText) != search_->text()) search_->setText(QString::fromStdString(s.searchText));
    // The missing team is tested first, since the list may be empty for that reason alone. After
    // that, an empty search text tells a team with no players from a search that found none.
    if (!s.selectedTeam.get()) {
        empty_->setContent(QStringLiteral("person.3"), "No Team Selected", "Select a team from the sidebar to view players");
        content_->setCurrentWidget(empty_);
    } else if (shown.empty()) {
        if (s.searchText->empty()) empty_->setContent(QStringLiteral("person.badge.plus"), "No Players", "Add players to this team");
        else empty_->setContent(QStringLiteral("person.badge.plus"), "No Matching Players", "Try a different search");
        content_->setCurrentWidget(empty_);
    } else {
        content_->setCurrentWidget(table_);
    }
    const auto selectedId = s.selectedPlayer.get() ? std::optional(s.selectedPlayer.get()->id) : std::nullopt;
    // Runs for an empty list as well, so that the hidden table does not keep the previous team's
    // rows.
    rows_->setPlayers(shown, s.playerClipCounts, selectedId);
    table_->horizontalHeader()->setSectionHidden(RosterPlayersModel::notes, false);

    editorFrame_->setVisible(selectedId.has_value());
    // Just the header is refreshed here. The fields are reloaded by the playerChosen signal, so a
    // session change does not wipe unsaved typing.
    editor_->refreshHeader();
}

void RosterManagementView::startRosterImport() {
    model_->startRosterImport([this](const RosterImportRequest& request) { openImportSheet(request); });
}

// The request must be stored first: the sheet reads it through its binding and builds its content
// from it.
void RosterManagementView::openImportSheet(const RosterImportRequest& request) {
    rosterImport_ = request;
    importSheet_->refresh(true);
}

// Needs both a project context and navigation, and does nothing without them.
void RosterManagementView::openPlayerClips(int row) {
    const auto* player = rows_->player(row);
    if (!player || !context_ || !navigation_) return;
    auto clips = context_->momentStore().getClipsForPlayer(player->id);
    // The click was let through by the count in the session, while the clips come from the store,
    // so the list can still turn out empty.
    if (clips.empty()) {
        toasts_->report(ToastText::key("No clips linked to this player"), DiagnosticSeverity::warning);
        return;
    }
    ClipPlayerManager::shared().openClipPlayer(std::move(clips), 0, *navigation_, player->id, player->name);
}

// Stops early when there is no project or no clips to export. The player is stored before the
// sheet is refreshed, since the sheet finds the player through its binding.
void RosterManagementView::quickExport(const PlayerInfo& player) {
    if (!context_ || !RosterClipExport::hasClips(player, context_->momentStore(), *toasts_)) return;
    exportingPlayer_ = player;
    // Created on first use and kept for later exports; the binding gives it the current player
    // each time.
    if (!exportSheet_) {
        QPointer<RosterManagementView> self(this);
        exportSheet_ = playerClipsExportSheet(
            this, Binding<std::optional<PlayerInfo>>::of(exportingPlayer_),
            [self](const PlayerInfo& who, const PlayerClipsExportOptions& options) {
                // Project source and id are read when the export starts, not when the sheet opens,
                // hence the new check for the context.
                if (!self || !self->context_) return;
                const ProjectSource source = self->context_->projectSource();
                const auto projectId = self->navigation_ ? self->navigation_->currentProjectId() : std::nullopt;
                RosterClipExport::start(who, options, projectId, source, *self->toasts_);
            });
    }
    exportSheet_->refresh();
}

void RosterManagementView::toggleSidebarWindow() {
    if (model_->session().isLeftSidebarPoppedOut) dockTeamsSidebar();
    else popOutTeamsSidebar();
}

// Opens a second sidebar on the same model in a window of its own; the docked one stays built and
// is hidden by refresh(). The early return keeps a second window from replacing the stored pointer
// to the first.
void RosterManagementView::popOutTeamsSidebar() {
    if (model_->session().isLeftSidebarPoppedOut) return;
    // The pop-out and collapse callbacks are left empty, because the wrapper around this sidebar
    // offers Dock In instead.
    auto* content = new TeamsSidebar(*model_, {[this] {
                                                   showAddTeam_ = true;
                                                   addTeamSheet_->refresh();
                                               },
                                               {},
                                               {}});
    floatingSidebar_ = content;
    QPointer<RosterManagementView> self(this);
    PanelWindowRequest request;
    request.title = localized("Teams & Positions");
    request.placement = PanelWindowPlacement::centered({320, 600});
    request.navigation = navigation_;
    // The title row with its Dock In above the sidebar, as every popped-out panel has.
    request.content = new PoppedOutPanelWrapper(localized("Teams & Positions"), [self] {
        if (self) self->dockTeamsSidebar();
    }, content);
    // The window can outlast the view, so its closing goes through the guarded pointer.
    request.onClose = [self] {
        if (self) self->teamsWindowWillClose();
    };
    QWidget* window = openPanelWindow(std::move(request));
    model_->session().leftSidebarWindow = window;
    model_->session().isLeftSidebarPoppedOut = true;
}

// Closing the window calls teamsWindowWillClose() through onClose. The direct call after it covers
// the case with no window; otherwise it finds the pointer already null and sets the same values
// again.
void RosterManagementView::dockTeamsSidebar() {
    // Closing runs the window's close handling, which lets the window go.
    if (QWidget* window = model_->session().leftSidebarWindow) window->close();
    teamsWindowWillClose();
}

// Reached both from the window's own closing and from docking. Deletion is deferred because the
// window may still be handling its close event. Clearing floatingSidebar_ keeps refresh() from
// using a sidebar that is about to go.
void RosterManagementView::teamsWindowWillClose() {
    auto& s = model_->session();
    // The window is kept hidden by its closing alone: each one goes with its own closing.
    if (QWidget* window = s.leftSidebarWindow) window->deleteLater();
    s.leftSidebarWindow = nullptr;
    s.isLeftSidebarPoppedOut = false;
    floatingSidebar_ = nullptr;
}

} // namespace vantorel
