/*
 * Builds a project window around one ContentView and ties the toolbar, menus, settings, export
 * sheet and key routing to that view's context. The constructor makes the content first, since the
 * rest is connected to it. Title and screen changes come back as signals and end in
 * updateToolbar(); the menus pull their state through focusedValues() and are told by change
 * signals when to look again. Activation makes the window's context the active one, and closing
 * asks its questions before the context is deregistered.
 */
#include "app/ProjectWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "app/AppDelegate.h"
#include "app/commands/MenuBar.h"
#include "app/ContentView.h"
#include "app/ShellMenuActions.h"
#include "keys/KeyDispatcher.h"
#include "state/WindowState.h"
#include "ui/ModalGate.h"
#include "ui/ThemeManager.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"
#include "window/ProjectImportExport.h"
#include "ui/Alerts.h"
#include "ui/CleanButton.h"
#include "services/AppLanguage.h"
#include "engines/export/ExportManager.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/assistant/AIInsightsButton.h"
#include "screens/export/ExportSheet.h"
#include "screens/export/ExportSheetModel.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "state/NavigationState.h"
#include "state/PlaybackSelection.h"
#include "state/ScreenStates.h"
#include "ui/DismissableSheet.h"
#include "app/settings/SettingsPresentation.h"
#include "window/ClearAllData.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "services/Tips.h"

namespace vantorel {

namespace {

// The analysis's picture filling a small square with softly rounded corners.
QPixmap roundedThumbnail(const QImage& image) {
    constexpr int side = ProjectWindow::kThumbnailSide;
    const qreal ratio = qApp->devicePixelRatio();
    // The pixmap is sized in device pixels while the painter works in logical units, so the
    // picture stays sharp on a scaled screen.
    QPixmap out(QSize(side, side) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 2, 2);
    painter.setClipPath(clip);
    // The picture is scaled until it covers the square, and the middle is cut out of it. With a
    // side of 20 and a ratio of 2, a 160 by 90 image becomes 71 by 40, and 15.5 pixels are dropped
    // at the left and the right.
    const QImage filled = image.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRectF source((filled.width() - side * ratio) / 2, (filled.height() - side * ratio) / 2, side * ratio, side * ratio);
    painter.drawImage(QRectF(0, 0, side, side), filled, source);
    return out;
}

// Windows without an analysis carry the lobby's id or an empty one; they are neither activated nor
// deregistered.
bool isValidProjectId(const std::string& id) { return !id.empty() && id != ProjectContext::lobbyId; }

constexpr int kToolbarLabelSide = 20;

// A toolbar label: the symbol at its point size centred in the 20-point frame, over a filled
// circle of `circleSide` points when one is given.
QIcon toolbarLabel(const QString& symbol, int points, const QColor& colour, const QColor& circle = {},
                   int circleSide = kToolbarLabelSide, bool semibold = false) {
    // Drawn at twice the size: 40 by 40 pixels with a pixel ratio of 2, so the coordinates below
    // are points in a 20-point frame.
    QPixmap frame(kToolbarLabelSide * 2, kToolbarLabelSide * 2);
    frame.setDevicePixelRatio(2);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    if (circle.isValid()) {
        // Centres the circle in the frame: a circle of 14 points starts 3 points in from each
        // edge.
        const double inset = (kToolbarLabelSide - circleSide) / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(QRectF(inset, inset, circleSide, circleSide));
    }
    const QPixmap glyph = Symbols::tinted(symbol, points, colour, 2);
    // The glyph is centred by its nominal size, so a 10-point symbol starts at (5, 5).
    const double offset = (kToolbarLabelSide - points) / 2.0;
    painter.drawPixmap(QPointF(offset, offset), glyph);
    // The icon theme has one weight: a semibold symbol is its strokes widened by half a point
    // each way, which keeps a thin arrow solid on its disc.
    if (semibold)
        for (const QPointF shift : {QPointF(0.5, 0), QPointF(-0.5, 0), QPointF(0, 0.5), QPointF(0, -0.5)})
            painter.drawPixmap(QPointF(offset, offset) + shift, glyph);
    return QIcon(frame);
}

// The import button's white arrow on an accent disc; the export button's filled circle with
// its arrow cut out (the theme icons have no filled circle of their own).
enum class ToolbarLabel { symbol, onAccentCircle, filledCircle };

CleanButton* toolButton(const char* symbol, int points, const char* tip, QWidget* parent,
                        ToolbarLabel look = ToolbarLabel::symbol) {
    auto* button = new CleanButton(parent);
    button->setIconSize(QSize(kToolbarLabelSide, kToolbarLabelSide));
    button->setToolTip(AppLanguage::string(tip));
    button->setAccessibleDescription(AppLanguage::string(tip));
    // The colours are painted into the pixmap, so a style sheet can't change them later; the icon
    // is drawn anew in the theme callback. The symbol's name is copied into a QString that the
    // callback keeps.
    followTheme(button, ThemeManager::shared(), [button, name = QString::fromLatin1(symbol), points, look] {
        const ThemeColors colors = ThemeColors::current();
        switch (look) {
        case ToolbarLabel::symbol: button->setIcon(toolbarLabel(name, points, colors.secondaryText)); break;
        case ToolbarLabel::onAccentCircle:
            button->setIcon(toolbarLabel(name, points, Qt::white, colors.accent, kToolbarLabelSide, true));
            break;
        case ToolbarLabel::filledCircle:
            // Here the point size is that of the circle, and the arrow gets three fifths of it in
            // whole numbers: 14 gives an arrow of 8. The arrow looks cut out because it has the
            // same colour as the toolbar's background.
            button->setIcon(toolbarLabel(name, points * 3 / 5, colors.primaryBackground, colors.secondaryText, points));
            break;
        }
    });
    return button;
}

} // namespace

// One id for the whole application, made on first use, so a presentation started from one window's
// menu is recognised and ended by the same command in another window.
const QUuid& ProjectWindow::menuPresentationOwner() {
    static const QUuid owner = QUuid::createUuid();
    return owner;
}

void ProjectWindow::presentFromMenu(ContentView& content) {
    // A raised cover (compare, a voice take) presents in its own way, or not at all.
    if (content.windowState().covers().presentTopmost([] { QApplication::beep(); })) return;
    auto& display = ExternalDisplayController::shared();
    // The command is a toggle, and a running presentation is looked for before the players, so it
    // can be ended from a window that has no player.
    if (display.isPresenting(menuPresentationOwner())) {
        display.stopPresenting();
        return;
    }
    SyncedVideoPlayerManager& players = content.context().playerManager();
    // The first angle is the one presented. With no player there, or one of another class, the
    // cast gives null and the command does nothing.
    auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(0));
    if (!angle) return;
    PresentationSession session;
    session.owner = menuPresentationOwner();
    display.startPresenting(ProjectedContent::player(&angle->media()), session, nullptr, nullptr, &players);
}

// The application installs the settings window and the configuration sheet at start.
std::function<void(QWidget*)> ProjectWindow::showSettings = [](QWidget*) {};
// Both defaults do nothing, so a command used before they are replaced has no effect; calling an
// empty std::function would throw.
std::function<void(ContentView&)> ProjectWindow::showConfiguration = [](ContentView&) {};

ProjectWindow::ProjectWindow(std::optional<std::string> projectId, QWidget* parent) : QMainWindow(parent) {
    // An accepted close deletes the window, which is why callbacks that can outlive it hold a
    // QPointer instead of a bare pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("projectWindow"));
    setWindowTitle(QStringLiteral("Vantorel"));
    setMinimumSize(kMinimumSize);
    content_ = new ContentView(std::move(projectId), this);
    setCentralWidget(content_);
    // The window's sheets and popovers register with its router's gate, which holds the keys.
    OpenDialogs::attach(this, &content_->windowState().keyRouter().openDialogs);
    QMenuBar* bar = MenuBar::attach(this);
    buildToolbar();
    // The context keeps its own copy of the title, updated here together with the window's. The
    // toolbar follows as well, because its badge and its buttons depend on the analysis shown.
    connect(content_, &ContentView::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title);
        content_->context().windowTitle = title;
        updateToolbar();
    });
    connect(content_, &ContentView::activeScreenChanged, this, [this] { updateToolbar(); });
    content_->context().window = this;
    settings_ = new SettingsPresentation(this, /*offersClearAllData=*/true, this);
    // The database and the navigation are read when the user confirms: adopting an analysis
    // replaces the context's database.
    settings_->clearAllData = [this] {
        return ClearAllData::run(content_->context().database(), content_->navigationState());
    };
    settings_->afterClearing = [this] { content_->navigationState().navigate(AppScreen::home); };
    // Asked at every key the Shortcuts tab records, so it always sees the blueprint in force.
    QPointer<ProjectBlueprint> blueprint(&content_->context().projectBlueprint());
    settings_->blueprintHotkeys = [blueprint] {
        return blueprint ? blueprint->hotkeyBindings() : std::vector<ProjectBlueprint::HotkeyBinding>{};
    };
    // The flag showExportSheet_ decides whether the sheet is up. Code that changes it has to call
    // refresh() afterwards, as the export button and onClose do.
    exportSheet_ = new DismissableSheet(content_, Binding<bool>::of(showExportSheet_), [this]() -> QWidget* {
        ProjectContext& context = content_->context();
        auto* model = new ExportSheetModel(
            context.momentStore(), context.projectSource(),
            [&context] { return context.projectBlueprint().blueprint(); }, content_->navigationState(),
            ExportManager::shared());
        // "Selected Clips" are the moments picked in the review screen's table, else its current clip.
        PlaybackSelection* picked = &content_->windowState().screens().playbackSelection();
        // Picked table rows win. Only when they yield no clip does the current clip count, and
        // then only if its moment belongs to the game being exported. The clips follow the order
        // of gameMoments and not the order of picking: if m2 comes before m5 there, picking m5 and
        // then m2 still gives m2 first.
        model->selection = [picked](const std::vector<Moment>& gameMoments) {
            std::vector<Clip> clips;
            for (const Moment& moment : gameMoments)
                if (picked->selectedMomentIds->contains(moment.id))
                    if (auto clip = clipForMoment(moment, moment.gameId)) clips.push_back(std::move(*clip));
            if (clips.empty() && picked->selectedClip.get())
                for (const Moment& moment : gameMoments)
                    if (moment.id == picked->selectedClip.get()->id) clips.push_back(*picked->selectedClip.get());
            return clips;
        };
        auto* sheet = new ExportSheet(*model);
        // As a child the model is deleted with the sheet, after the sheet's own destructor has
        // run, so the sheet can refer to it for its whole life.
        model->setParent(sheet);
        model->onClose = [this] {
            showExportSheet_ = false;
            // Closing comes from the sheet's own buttons: take it down once they have returned.
            QMetaObject::invokeMethod(this, [this] { exportSheet_->refresh(); }, Qt::QueuedConnection);
        };
        return sheet;
    });
    // Keys typed here, and in the panels opened from here, go through the window's router.
    KeyDispatcher::registerWindow(this, &content_->windowState().keyRouter());
    publishToMenus();
    followInMenus(bar);
    // A new window takes most of the free area of its screen, once.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(fittedWindowFrame(screen->availableGeometry(), kMinimumSize));
    else
        resize(kDefaultSize);
    // Signals sent while the content was being built came before the connections above, so the
    // starting state is applied by hand.
    updateToolbar();
}

// The QPointer in the published function turns null only in the base class destructors, so the
// window withdraws first, while its members still exist.
ProjectWindow::~ProjectWindow() { MenuFocus::withdraw(this); }

void ProjectWindow::followInMenus(QMenuBar* bar) {
    WindowState& state = content_->windowState();
    // The bar is the receiver in the connections that use this, so they end with the bar and the
    // pointer is not used after it.
    const auto refresh = [bar] { MenuBar::refreshSoon(bar); };
    connect(&state.undoStack(), &WindowUndoStack::changed, bar, refresh);
    connect(&state.menuNotice(), &MenuNotice::raised, bar, refresh);
    // The services can be absent, in which case the drawing history has nothing to connect to.
    if (auto* annotation = AnnotationWindowServices::of(content_->context().services())) {
        connect(&annotation->manager(), &AnnotationManager::historyChanged, bar, refresh);
        connect(&annotation->manager(), &AnnotationManager::pendingClicksChanged, bar, refresh);
    }
    // Another screen, analysis or game changes what every menu offers.
    NavigationState& navigation = content_->navigationState();
    // These changes raise the notice instead of refreshing the bar directly. The bar is already
    // connected to the notice, and whatever else listens to it hears of the change too.
    MenuNotice* notice = &state.menuNotice();
    connect(&navigation, &NavigationState::screenDidChange, notice, &MenuNotice::raise);
    connect(&navigation, &NavigationState::currentProjectChanged, notice, &MenuNotice::raise);
    connect(&navigation, &NavigationState::currentGameChanged, notice, &MenuNotice::raise);
}

void ProjectWindow::publishToMenus() {
    QPointer<ProjectWindow> self(this);
    // A function is published and not a set of values, so the menus read the window's state at the
    // time they ask. A window already gone answers with empty values, which offer no commands.
    MenuFocus::publish(this, [self] { return self ? self->focusedValues() : FocusedValues(); });
}

// Collects what the menus may show and do for this window. Names and flags are a snapshot taken
// now, while the commands are closures that may run later, even after the window has closed; the
// navigation and the content are therefore held weakly and tested when a command runs.
FocusedValues ProjectWindow::focusedValues() const {
    FocusedValues values;
    NavigationState& navigation = content_->navigationState();
    QPointer<NavigationState> weakNavigation(&navigation);
    MenuNavigation menu;
    const auto& project = navigation.currentProject();
    menu.hasProject = project.has_value();
    if (project) {
        menu.projectName = project->name;
        menu.databasePath = content_->context().dbPath();
    }
    menu.currentScreen = std::string(toString(navigation.currentScreen()));
    menu.navigate = [weakNavigation](const std::string& name) {
        // Screens travel as text between the menus and the window; a name that matches no screen
        // leads nowhere.
        const auto screen = appScreenFromString(name);
        if (weakNavigation && screen) weakNavigation->navigate(*screen);
    };
    menu.refresh = [weakNavigation] {
        if (weakNavigation) weakNavigation->requestRefresh();
    };
    menu.hasPlayer = content_->context().playerManager().player(0) != nullptr;
    const PlaylistManager* playlists = content_->context().services().playlistManager();
    menu.hasCurrentPlaylist = playlists && playlists->currentPlaylist.get().has_value();
    QPointer<ContentView> content(content_);
    menu.present = [content] {
        if (content) presentFromMenu(*content);
    };
    values.navigation = std::move(menu);

    WindowState& state = content_->windowState();
    values.moments = state.currentMomentMenu();
    // Without an active target the trim value stays empty. With one, the closure keeps its own
    // copy, so the command acts on the target that was active when the menus asked, even if
    // another has become active since.
    if (const auto target = state.activeTrimTarget()) {
        TrimFocus trim;
        trim.canTrim = target->canTrim();
        trim.run = [target = *target](TrimShortcut shortcut) { target.run(shortcut); };
        values.trim = std::move(trim);
    }
    values.playlist = state.currentPlaylistMenu();
    // The count and the two actions belong to the same selection, so they are handed over
    // together; with no row selection the value stays unset.
    if (auto rows = state.currentRowSelection())
        values.tracks = TrackSelectionFocus{rows->count, std::move(rows->mergeSelected), std::move(rows->deleteSelected)};

    values.windowUndo = MenuFocus::undoActions(state.undoStack());
    // Drawings keep their own history: the screen being drawn on offers it to Undo and Redo.
    values.annotationUndo = publishedAnnotationUndo(this);
    values.rosterImport = state.currentRosterImport();
    values.settings = settings_;

    values.projectConfiguration = [content] {
        // The static function is read when the command runs, so one installed after the values
        // were published is still used.
        if (content && showConfiguration) showConfiguration(*content);
    };
    return values;
}

void ProjectWindow::buildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("window"));
    toolbar_->setObjectName(QStringLiteral("projectToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    followTheme(toolbar_, ThemeManager::shared(), [toolbar = toolbar_] {
        const auto colors = ThemeColors::current();
        // The rule for QLabel reaches the logo and the badge; the badge overrides it with a style
        // sheet of its own, set below.
        toolbar->setStyleSheet(QStringLiteral("QToolBar { background: %1; border: none; spacing: 12px; padding: 2px 16px; }"
                                              "QToolButton, QLabel { color: %2; }")
                                   .arg(colors.primaryBackground.name(), colors.secondaryText.name()));
    });
    auto* logo = new QLabel(QStringLiteral("Vantorel"), toolbar_);
    logo->setFont(scaledSystemFont(12, QFont::Bold));
    toolbar_->addWidget(logo);
    toolbar_->addSeparator();
    auto* home = toolButton("house.fill", 13, "Home", toolbar_);
    home->setObjectName(QStringLiteral("homeButton"));
    connect(home, &QToolButton::clicked, this, [this] { content_->navigationState().navigate(AppScreen::home); });
    toolbar_->addWidget(home);
    toolbar_->addSeparator();
    projectThumbnail_ = new QLabel(toolbar_);
    projectThumbnail_->setFixedSize(kThumbnailSide, kThumbnailSide);
    // The toolbar wraps the label in an action, and showing or hiding it has to go through that
    // action: setVisible() on the label itself has no lasting effect inside a toolbar.
    // updateToolbar() uses it for that.
    projectThumbnailAction_ = toolbar_->addWidget(projectThumbnail_);
    projectBadge_ = new QLabel(toolbar_);
    projectBadge_->setFont(scaledSystemFont(11, QFont::Medium));
    followTheme(projectBadge_, ThemeManager::shared(), [badge = projectBadge_] {
        badge->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().primaryText.name()));
    });
    toolbar_->addWidget(projectBadge_);
    auto* spacer = new QWidget(toolbar_);
    // The empty widget takes up the free width, which pushes the buttons added after it to the
    // right edge.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);

    importButton_ = toolButton("arrow.down", 10, "Import Analysis", toolbar_, ToolbarLabel::onAccentCircle);
    importButton_->setObjectName(QStringLiteral("importAnalysisButton"));
    connect(importButton_, &QToolButton::clicked, this, [this] {
        content_->context().importExport().beginImport(ProjectImportExport::ImportRequest::analysisFile());
    });
    toolbar_->addWidget(importButton_);
    ProjectContext& context = content_->context();
    QPointer<ProjectContext> weakContext(&context);
    // The button gets a function for the bundle instead of the bundle itself, because the analysis
    // may be opened or changed after the toolbar is built.
    insightsButton_ = new AIInsightsButton(
        content_->navigationState(), content_->chatManager(), context.services().playlistManager(),
        [weakContext]() -> std::optional<ProjectBundle> {
            return weakContext ? weakContext->projectBundle() : std::nullopt;
        },
        context.gameStore(), context.insightsStore(), content_, toolbar_);
    toolbar_->addWidget(insightsButton_);
    // The button was given stores of this context, so it has to let go of the database when the
    // context announces that it is releasing it.
    connect(&content_->context(), &ProjectContext::databaseReleasing, insightsButton_,
            &AIInsightsButton::releaseDatabase);
    exportButton_ = toolButton("arrow.up", 14, "Export", toolbar_, ToolbarLabel::filledCircle);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton_, &QToolButton::clicked, this, [this] {
        // The flag has to be set before refresh(), which brings the sheet in line with it.
        showExportSheet_ = true;
        exportSheet_->refresh();
    });
    toolbar_->addWidget(exportButton_);
    settingsButton_ = toolButton("gearshape.fill", 14, "Settings", toolbar_);
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    connect(settingsButton_, &QToolButton::clicked, this, [this] { settings_->present(SettingsTab::general); });
    toolbar_->addWidget(settingsButton_);
}

void ProjectWindow::offerToolbarTips() {
    // Once the window has settled, so the hint stands under its button.
    QTimer::singleShot(Tips::kSettleMs, this, [this] {
        // The screen may have changed during the wait, for example back to home, where the toolbar
        // is hidden and a hint would have no button to stand under.
        if (!toolbar_->isVisible()) return;
        // One tip at a time: the shortcuts tip gets its turn only when the insights tip is not
        // shown.
        if (!Tips::showIfEligible(Tip::aiInsights, insightsButton_)) Tips::showIfEligible(Tip::shortcuts, settingsButton_);
    });
}

// Brings the toolbar in line with the screen, the analysis and the game. It reads all of them
// afresh, so it can be called at each change and in no special order.
void ProjectWindow::updateToolbar() {
    const AppScreen screen = content_->activeScreen();
    const bool shown = screen != AppScreen::home && screen != AppScreen::createAnalysisWizard;
    // Read before setVisible() changes it, so the tips are offered when the toolbar goes from
    // hidden to shown and not at each change of title. isHidden() tells the toolbar's own state,
    // whether or not the window itself is on screen yet.
    const bool appearing = shown && toolbar_->isHidden();
    toolbar_->setVisible(shown);
    if (appearing) offerToolbarTips();
    const auto& navigation = content_->navigationState();
    const auto& project = navigation.currentProject();
    QString badge;
    if (project) {
        badge = QString::fromStdString(project->name);
        // A named season is appended: "Falcons" with season "2025" reads "Falcons - 2025". A
        // missing or empty one adds no dash.
        if (project->season && !project->season->empty()) badge += QStringLiteral(" - ") + QString::fromStdString(*project->season);
    }
    projectBadge_->setText(badge);
    const bool hasThumbnail = project && !project->thumbnail.isNull();
    projectThumbnailAction_->setVisible(hasThumbnail);
    if (hasThumbnail) projectThumbnail_->setPixmap(roundedThumbnail(project->thumbnail));
    // Importing and exporting both work on a game, so an open analysis without one leaves the two
    // buttons disabled.
    const bool hasGame = project && navigation.currentGame();
    importButton_->setEnabled(hasGame);
    exportButton_->setEnabled(hasGame);
}

void ProjectWindow::activateContext() {
    ProjectContext& context = content_->context();
    // Set before the id is checked, so that the context of a window without an analysis knows its
    // window too.
    context.window = this;
    const std::string id = context.id();
    if (!isValidProjectId(id)) return;
    // Activation comes back each time the user returns to the window; a context that is already
    // the active one is not activated again.
    if (const auto& active = ProjectContext::activeId(); active && *active == id) return;
    ProjectContext::activate(id);
}

void ProjectWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The same event arrives when the window loses activation, so only the gain is acted on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) activateContext();
}

void ProjectWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The constructor may have made the toolbar visible before the window was on screen, when no
    // hint could be placed, so the tips are offered again here.
    offerToolbarTips();
}

void ProjectWindow::closeEvent(QCloseEvent* event) {
    ProjectContext& context = content_->context();
    // The recording question comes first. Ignoring the event keeps the window open and so also
    // keeps it from being deleted; nothing has been deregistered by then.
    if (!context.confirmCloseDuringRecording(this)) {
        event->ignore();
        return;
    }
    // Closing the last window quits, so the quit questions come first.
    const auto windows = QApplication::topLevelWidgets();
    // Only other visible top-level widgets of the plain window type count. Dialogs, tool windows
    // and popups have other types, so one of them left open does not keep this from being the last
    // window.
    const bool last = std::none_of(windows.begin(), windows.end(), [this](QWidget* w) {
        return w != this && w->isVisible() && w->windowType() == Qt::Window;
    });
    // The quit questions are put only when this close would really end the application; a refusal
    // leaves the window and its context as they were.
    if (last && QApplication::quitOnLastWindowClosed() && !AppDelegate::shouldTerminate()) {
        event->ignore();
        return;
    }
    const std::string id = context.id();
    // Reached only after both questions were agreed to, so a refused close never leaves an open
    // window without its registration.
    if (isValidProjectId(id)) ProjectContext::deregister(id, this);
    QMainWindow::closeEvent(event);
}

} // namespace vantorel
