/*
 * Builds the content of one analysis window: a table of slots, each holding at most one screen
 * view, with an opening overlay, a refresh cue, toasts and a floating chat above them. Navigation
 * drives it: a screen change records the screen and re-evaluates the slots, which builds, shows,
 * hides or deletes views. A project change first binds the window's context to the analysis and
 * then re-evaluates. Views borrow the context, its database and the window state, so they are
 * deleted before any of these change or go.
 */
#include "app/ContentView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QFrame>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppDelegate.h"
#include "app/MomentNoteSheet.h"
#include "screens/roster/RosterManagementView.h"
#include "screens/livecapture/LiveCaptureView.h"
#include "screens/notes/NotesView.h"
#include "screens/sorter/SorterView.h"
#include "screens/annotation/AnnotationScreen.h"
#include "screens/wizard/CreateAnalysisWizardView.h"
#include "screens/wizard/VideoImportProgress.h"
#include "app/ShellLog.h"
#include "window/AnnotationWindowServices.h"
#include "engines/assistant/AIChatManager.h"
#include "window/PlaylistWindowServices.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "screens/assistant/FloatingChatLayer.h"
#include "screens/blueprints/BlueprintEditorView.h"
#include "screens/home/HomeScreenView.h"
#include "screens/playback/PlaybackView.h"
#include "engines/playbook/PlaybookManager.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playlists/PlaylistView.h"
#include "ui/Alerts.h"
#include "screens/tagging/CodeWindowView.h"
#include "screens/tagging/MomentsView.h"
#include "screens/velview/VelViewScreen.h"
#include "services/AppLanguage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/MomentsSession.h"
#include "state/NavigationState.h"
#include "state/PlaybackSession.h"
#include "services/SettingsManager.h"
#include "state/ScreenStates.h"
#include "state/WindowState.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/ScreenPresence.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"
#include "ui/ToastContainer.h"
#include "support/FileExtension.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// A value containing a colon is not taken for an analysis id: "abc" passes, while "abc:1", an
// empty string and no value do not.
bool namesAnalysis(const std::optional<std::string>& value) {
    return value && !value->empty() && value->find(':') == std::string::npos;
}

// A busy indicator over a message: the opening overlay's and the refresh cue's.
QLabel* busyColumn(QVBoxLayout* column, QWidget* parent, int barWidth, int textPoints) {
    auto* busy = new QProgressBar(parent);
    // A range from 0 to 0 makes Qt draw a moving bar with no percentage, as the length of the wait
    // is unknown.
    busy->setRange(0, 0);
    busy->setFixedWidth(barWidth);
    busy->setTextVisible(false);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    auto* text = new QLabel(parent);
    text->setFont(scaledSystemFont(textPoints, QFont::Medium));
    column->addWidget(text, 0, Qt::AlignHCenter);
    return text;
}

} // namespace

ContentView::ContentView(std::optional<std::string> windowProjectId, QWidget* parent)
    : QWidget(parent), windowProjectId_(std::move(windowProjectId)), windowValue_(windowProjectId_) {
    // New playback sessions start from the user's sound and loop settings.
    PlaybackSession::settings = [] {
        // Read at each call, so a session started after a settings change gets the new values. The
        // hook is static and captures no window, so it stays valid after this one closes, and a
        // further window merely sets it again.
        const SettingsManager& settings = SettingsManager::shared();
        return PlaybackSessionSettings{static_cast<float>(settings.audioVolume()), settings.audioEnabled(),
                                       settings.loopPlayback()};
    };
    // And so does the window's player, which also follows the clip sound chosen under voice notes.
    PlaybackSettings::current = [] {
        SettingsManager& settings = SettingsManager::shared();
        PlaybackSettings read;
        read.audioVolume = settings.audioVolume();
        read.audioEnabled = settings.audioEnabled();
        read.clipSoundUnderVoice = [] {
            // A stored text that names no known choice falls back to silent.
            return clipSoundUnderVoiceFromString(SettingsManager::shared().clipSoundUnderVoice().toStdString())
                .value_or(ClipSoundUnderVoice::silent);
        };
        read.followClipSoundUnderVoice = [](QObject* receiver, std::function<void()> changed) {
            // The receiver is the connection's context object, so the callback ends with it. The
            // signal fires for other settings too, hence the test of the key.
            QObject::connect(&SettingsManager::shared(), &SettingsManager::changed, receiver,
                             [changed = std::move(changed)](const QString& key) {
                                 if (key == QLatin1String("clipSoundUnderVoice")) changed();
                             });
        };
        return read;
    };
    // The raw pointers to the navigation and the window state are taken before ownership moves
    // into the context. They are valid only as long as the context lives, and the window state's
    // screen callback relies on the same navigation object.
    auto navigation = std::make_unique<NavigationState>();
    navigation_ = navigation.get();
    NavigationState* screenSource = navigation_;
    auto state = std::make_unique<WindowState>(
        std::make_unique<AnnotationWindowServices>(std::make_unique<PlaylistWindowServices>()), [screenSource]() -> std::optional<AppScreen> { return screenSource->currentScreen(); });
    windowState_ = state.get();
    context_ = std::make_unique<ProjectContext>(ProjectContext::lobbyId, std::string(), std::move(navigation),
                                                std::move(state));
    builtForContext_ = context_->id();

    using S = AppScreen;
    // The playlist screen stays built: its presentation and the video its audience watches outlive
    // a visit to another screen.
    slots_ = {{{S::home}, false},          {{S::createAnalysisWizard}, true}, {{S::velView}, false},
              {{S::tagging, S::moments}, false}, {{S::playback}, true},   {{S::notes}, false},
              {{S::playlist}, true},       {{S::annotation}, true},          {{S::sorter}, false},
              {{S::codeWindow}, false},    {{S::blueprints, S::templates}, false},
              {{S::rosterManagement}, false}, {{S::liveCapture}, false}};

    // With no visited screens evaluateSlots builds nothing, so a window opened for an analysis
    // shows only the overlay until navigation reports a screen. For any other value the window's
    // current value is emptied, while the id given at construction is kept as it was.
    if (namesAnalysis(windowProjectId_)) {
        visitedScreens_.clear();
        isOpeningBoundProject_ = true;
    } else {
        windowValue_.reset();
    }

    setObjectName(QStringLiteral("contentView"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The overlay and the cue are not put in the layout: resizeEvent sizes and places them by
    // hand, so that they can lie over the screens.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("openingOverlay"));
    overlay_->setAttribute(Qt::WA_StyledBackground);
    auto* overlayColumn = new QVBoxLayout(overlay_);
    overlayColumn->addStretch();
    overlayText_ = busyColumn(overlayColumn, overlay_, 160, 14);
    overlayColumn->addStretch();

    refreshCue_ = new QFrame(this);
    refreshCue_->setObjectName(QStringLiteral("refreshCue"));
    auto* cueColumn = new QVBoxLayout(refreshCue_);
    cueColumn->setContentsMargins(28, 28, 28, 28);
    cueColumn->setSpacing(12);
    refreshText_ = busyColumn(cueColumn, refreshCue_, 120, 13);
    refreshText_->setText(AppLanguage::string("Refreshing…"));
    refreshCue_->setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshCue_->hide();
    applyTheme();

    connect(navigation_, &NavigationState::screenDidChange, this, &ContentView::handleScreenChange);
    connect(navigation_, &NavigationState::currentProjectChanged, this, &ContentView::currentProjectChanged);
    connect(navigation_, &NavigationState::refreshRequested, this, &ContentView::flashRefreshCue);
    connect(navigation_, &NavigationState::currentGameChanged, this, [this] {
        emit titleChanged(title());
        updateFloatingChat();
    });
    connect(navigation_, &NavigationState::projectGamesChanged, this, &ContentView::updateFloatingChat);
    connect(context_.get(), &ProjectContext::changed, this, &ContentView::askOpenChoice);
    // Screens read the window's screen states: they go before the states do, so none is left
    // holding the old analysis's session while the next one is loaded.
    connect(context_.get(), &ProjectContext::screenStatesEnding, this, [this] {
        // Deleting through the pointer is harmless when there is no chat. Each slot is set to null
        // before its view is deleted, so code that runs during the deletion cannot find a
        // half-destroyed view there.
        delete floatingChat_.data();
        for (auto& slot : slots_) delete std::exchange(slot.view, nullptr);
    });

    toasts_ = new ToastContainer(this, context_->toasts(), ToastEdge::top, 12);
    chatManager_ = std::make_unique<AIChatManager>();
    // The chat and its layer were given the closing database: both let go of it before it goes.
    connect(context_.get(), &ProjectContext::databaseReleasing, this, [this] {
        delete floatingChat_.data();
        chatManager_->leaveAnalysis();
    });
    noteSheet_ = new MomentNoteSheet(*navigation_, *this, [this] { return &context_->database(); },
                                     &windowState_->undoStack(), this);
    new VideoImportProgress(ProjectManager::shared(), [navigation = navigation_]() -> std::optional<std::string> {
        if (const auto& project = navigation->currentProject()) return project->id;
        return std::nullopt;
    }, this);

    // This has to come after the overlay, the cue and the toasts are made, because evaluateSlots
    // raises all three.
    updateOverlay();
    evaluateSlots();
    // The screens draw with the colours they were built with: a new theme builds them again, from
    // the window's screen states, which keep what they show. A rebuild is no departure: the
    // video plays on and the new screens take over its pictures.
    connect(&ThemeManager::shared(), &ThemeManager::changed, this, [this] {
        // Lives to the end of the lambda, so it covers both the deletion of the old views and the
        // building of the new ones.
        const ScreenRebuild rebuild;
        applyTheme();
        delete floatingChat_.data();
        for (auto& slot : slots_) delete std::exchange(slot.view, nullptr);
        evaluateSlots();
    });
    QPointer<ContentView> self(this);
    // Waits for the event loop, by when the constructor has returned and the creator has had the
    // chance to connect to the signals. Files waiting from outside are opened first, and only then
    // the window's own analysis.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->windowDidAppear();
        self->openBoundProject();
    });
}

// Qt would delete these child widgets too, but only in the base class destructor, after members
// such as the context and the chat manager are gone. Deleting them here lets them still reach what
// they read.
ContentView::~ContentView() {
    delete floatingChat_.data(); // its panel reads the chat manager and the database
    delete std::exchange(noteSheet_, nullptr); // its editor reads the context's database
    // Screens go before the context whose state they show.
    for (auto& slot : slots_) delete std::exchange(slot.view, nullptr);
}

void ContentView::applyTheme() {
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#contentView { background: %1; }").arg(theme.primaryBackground.name()));
    overlay_->setStyleSheet(QStringLiteral("#openingOverlay { background: %1; }").arg(theme.primaryBackground.name()));
    overlayText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    refreshCue_->setStyleSheet(QStringLiteral("#refreshCue { background: %1; border-radius: 16px; }")
                                   .arg(theme.surfaceBackground.name()));
    refreshText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
}

// Null when the screen's slot is empty at the moment. Screens that share a slot, such as tagging
// and moments, give the same view.
QWidget* ContentView::builtView(AppScreen screen) const {
    for (const auto& slot : slots_)
        if (std::ranges::find(slot.screens, screen) != slot.screens.end()) return slot.view;
    return nullptr;
}

QString ContentView::title() const {
    const auto& project = navigation_->currentProject();
    return project ? QString::fromStdString(project->name) : QStringLiteral("Vantorel");
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
    refreshCue_->adjustSize();
    refreshCue_->move((width() - refreshCue_->width()) / 2, (height() - refreshCue_->height()) / 2);
    // Views kept alive but hidden are resized too, so they have the right size when shown again.
    for (auto& slot : slots_)
        if (slot.view) slot.view->setGeometry(rect());
}

// The visited set and the active screen are updated before evaluateSlots reads them. The signal
// goes out last, so listeners find the new screen already in place.
void ContentView::handleScreenChange(AppScreen screen) {
    visitedScreens_.insert(screen);
    activeScreen_ = screen;
    // Reaching any screen other than home ends the opening. A report of home leaves the overlay
    // up, so the home screen does not flash by while an analysis is loading.
    if (screen != AppScreen::home && isOpeningBoundProject_) isOpeningBoundProject_ = false;
    updateOverlay();
    evaluateSlots();
    emit activeScreenChanged(screen);
}

// Brings each slot in line with the visited screens, the active screen and the bound analysis. A
// visited slot that is not active survives, hidden, only if it is marked to be kept alive. Going
// from playback to notes and on to the sorter within one bound analysis, for example, hides
// playback, then builds and later deletes the notes view. Calling it again with nothing changed
// leaves the views as they are.
void ContentView::evaluateSlots() {
    // A context that adopted another analysis starts every screen afresh.
    if (builtForContext_ != context_->id()) {
        for (auto& slot : slots_) delete std::exchange(slot.view, nullptr);
        builtForContext_ = context_->id();
    }
    const auto& project = navigation_->currentProject();
    // The navigation can show a new project before the context has adopted it, or after binding
    // failed. The ids then differ and no project screen is built, so none opens on the wrong
    // database.
    const bool boundToShownProject = project && project->id == context_->id();
    for (auto& slot : slots_) {
        const bool visited =
            std::ranges::any_of(slot.screens, [&](AppScreen s) { return visitedScreens_.contains(s); });
        // Only the first screen of the slot is asked, so screens sharing a slot must agree on
        // whether they need a project.
        const bool projectBound = isProjectScreen(slot.screens.front());
        const bool isActive = std::ranges::find(slot.screens, activeScreen_) != slot.screens.end();
        bool build = visited && (!projectBound || boundToShownProject);
        bool visible = false;
        if (build) {
            // While the opening overlay is up even the active slot counts as not shown, so it is
            // built only if it is kept alive.
            if (isActive && !isOpeningBoundProject_)
                visible = true;
            else
                build = slot.keepsAlive;
        }
        if (!build) {
            delete std::exchange(slot.view, nullptr);
            continue;
        }
        if (!slot.view) {
            slot.view = buildView(slot);
            slot.view->setGeometry(rect());
        }
        // Set before setVisible, so code that runs on show or hide already reads the new value.
        slot.view->setProperty(kIsOnScreenProperty, visible);
        slot.view->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
        slot.view->setVisible(visible);
    }
    // The chat raises itself above the screens, then the overlay, the cue and the toasts go above
    // it in turn. Newly built views start on top of their siblings, so the order has to be
    // restored each time.
    updateFloatingChat();
    overlay_->raise();
    refreshCue_->raise();
    toasts_->capsule()->raise();
}

FloatingChatLayer* ContentView::floatingChat() const { return floatingChat_.data(); }

// The chat needs a current game and a screen other than home and the wizard; otherwise it is
// deleted. An existing layer is reused, so moving between analysis screens does not rebuild it.
void ContentView::updateFloatingChat() {
    const bool wanted = activeScreen_ != AppScreen::home && activeScreen_ != AppScreen::createAnalysisWizard &&
                        navigation_->currentGameId().has_value();
    if (!wanted) {
        delete floatingChat_.data();
        return;
    }
    if (!floatingChat_)
        floatingChat_ = new FloatingChatLayer(*navigation_, *chatManager_, context_->services().playlistManager(),
                                              context_->insightsStore(), this);
    floatingChat_->show();
    floatingChat_->raise();
    // Once the screen shown now has laid out its bottom controls.
    QTimer::singleShot(0, floatingChat_, [chat = floatingChat_] {
        if (chat) chat->place();
    });
}

QWidget* ContentView::buildView(const Slot& slot) {
    // For a slot with two screens the active one decides which view is built. When neither is
    // active, as when a kept slot is built in the background, the first one stands for the slot.
    const bool active = std::ranges::find(slot.screens, activeScreen_) != slot.screens.end();
    const AppScreen screen = active ? activeScreen_ : slot.screens.front();
    if (screen == AppScreen::home) {
        HomeScreenView::Actions actions;
        QPointer<ContentView> self(this);
        actions.openInThisWindow = [self](const std::string& id) {
            if (self) ProjectOpenRouter::open(id, *self->context_);
        };
        // Navigating to the wizard makes evaluateSlots delete the home view, which is not kept
        // alive. Waiting for the next turn of the event loop lets the home view's own handler
        // finish before that happens.
        actions.onNewAnalysis = [self] {
            if (self) QTimer::singleShot(0, self->navigation_, [self] {
                if (self) self->navigation_->navigate(AppScreen::createAnalysisWizard);
            });
        };
        return new HomeScreenView(std::move(actions), navigation_, this);
    }
    if (screen == AppScreen::createAnalysisWizard) return new CreateAnalysisWizardView(navigation_, nullptr, this);
    if (screen == AppScreen::tagging || screen == AppScreen::moments) {
        return new MomentsView(*context_, *navigation_, this);
    }
    if (screen == AppScreen::codeWindow) return new CodeWindowView(*navigation_, this);
    if (screen == AppScreen::playback) return PlaybackView::forWindow(*context_, *navigation_, this);
    if (screen == AppScreen::velView) return new VelViewScreen(*context_, *navigation_, this);
    if (screen == AppScreen::annotation) return new AnnotationScreen(*context_, *navigation_, this);
    if (screen == AppScreen::playlist) {
        auto* view = new PlaylistView(*context_, *navigation_, this);
        view->playbooks = []() -> PlaybookManager& { return PlaybookController::shared().sharedManager(); };
        view->showPlaybookWindow = [] { PlaybookController::shared().showPrimaryWindow(); };
        view->createPlaybook = [](std::function<void(PlaybookManager&)> onCreated) {
            PlaybookController::shared().createNewPlaybook(std::move(onCreated));
        };
        view->openPlaybook = [](const std::filesystem::path& url) {
            return PlaybookController::shared().openedPlaybook(url);
        };
        return view;
    }
    if (screen == AppScreen::blueprints || screen == AppScreen::templates)
        return new BlueprintEditorView(*context_, *navigation_, this);
    if (screen == AppScreen::rosterManagement) {
        RosterManagementView::Environment roster;
        // Without a window state behind the services the roster session keeps its default value.
        if (WindowState* window = WindowState::of(context_->services())) roster.session = &window->screens().roster();
        roster.context = context_.get();
        roster.navigation = navigation_;
        return new RosterManagementView(roster, this);
    }
    if (screen == AppScreen::liveCapture) return LiveCaptureView::forWindow(*context_, *navigation_, this);
    if (screen == AppScreen::notes) return new NotesView(*context_, *navigation_, this);
    if (screen == AppScreen::sorter) return new SorterView(*context_, *navigation_, this);
    // Every screen has its view above; an empty page keeps the navigation usable for one added later.
    return new QWidget(this);
}

// Opens the analysis the window was created for. Nothing is done if it is already current, for
// instance because a waiting file has just opened it.
void ContentView::openBoundProject() {
    if (!namesAnalysis(windowProjectId_)) return;
    const auto& project = navigation_->currentProject();
    if (project && project->id == *windowProjectId_) return;
    if (isOpeningBoundProject_) {
        // The name serves only the overlay text: a bundle called "Finals.vantorel" shows as
        // "Finals". With no bundle found the general text is used, and the opening is still tried.
        const auto location = ProjectManager::shared().findProjectBundlePath(*windowProjectId_);
        openingProjectName_ = location ? std::optional(location->stem().string()) : std::nullopt;
        updateOverlay();
    }
    navigation_->openProject(*windowProjectId_);
    // Success is judged by the current project right after the call. If it matches, nothing more
    // is done here, since handleScreenChange lifts the overlay once a screen other than home is
    // reported.
    const auto& opened = navigation_->currentProject();
    if (!opened || opened->id != *windowProjectId_) {
        // The navigation state has told the user; the window stays, empty, on the home screen.
        isOpeningBoundProject_ = false;
        // The visited set was emptied in the constructor, so home must be added by hand or its
        // slot would stay unbuilt.
        visitedScreens_.insert(AppScreen::home);
        activeScreen_ = AppScreen::home;
        ProjectOpenRouter::syncWindowProjectValue(std::nullopt, &windowValue_);
        updateOverlay();
        evaluateSlots();
    }
}

// A change that keeps the same project id, such as a new name, only refreshes the title and the
// slots. A different id binds the window first, so that evaluateSlots compares against the adopted
// context.
void ContentView::currentProjectChanged() {
    const auto& project = navigation_->currentProject();
    const std::optional<std::string> id = project ? std::optional(project->id) : std::nullopt;
    emit titleChanged(title());
    if (id == boundId_) {
        evaluateSlots();
        return;
    }
    // Recorded before binding, so another signal for the same project does not bind again, whether
    // it comes during the binding or after one that failed.
    boundId_ = id;
    bindWindowToProject(id);
    evaluateSlots();
}

// Points the context at the project's database. With no project only the window's value is cleared
// and the context keeps its analysis; evaluateSlots then removes the project screens because no
// project is shown. If the bundle is not found or cannot be read, the context is likewise left
// alone, and the id mismatch keeps the project screens from being built.
void ContentView::bindWindowToProject(const std::optional<std::string>& projectId) {
    if (!projectId) {
        ProjectOpenRouter::syncWindowProjectValue(std::nullopt, &windowValue_);
        return;
    }
    auto& manager = ProjectManager::shared();
    const auto location = manager.findProjectBundlePath(*projectId);
    if (!location) {
        ShellLog::log(DiagnosticSeverity::error, "adopt: no registry path for project " + *projectId + " \u2014 window not bound",
                      DiagnosticSubsystem::project);
        return;
    }
    const auto bundle = ProjectManager::readBundle(*location);
    if (!bundle) {
        ShellLog::log(DiagnosticSeverity::error, "adopt: readBundle failed for project " + *projectId,
                      DiagnosticSubsystem::project);
        postGlobalToast(ToastText::key("Couldn't open this analysis \u2014 its project file is missing or unreadable."),
                        DiagnosticSeverity::error);
        return;
    }
    context_->adopt(*projectId, (*location / ProjectBundle::databaseFileName).string(), *bundle);
    context_->window = window();
    context_->windowTitle = title();
    ProjectOpenRouter::syncWindowProjectValue(projectId, &windowValue_);
    // Sent last, when the context, the window title and the window's value all agree on the new
    // analysis.
    emit boundToProject();
}

void ContentView::windowDidAppear() {
    AppDelegate::isViewReady = true;
    // Takes the whole list and leaves an empty one behind, so a second window that appears later
    // does not open the same files again.
    auto urls = std::exchange(AppDelegate::pendingURLs(), {});
    if (!urls.empty())
        ShellLog::log(DiagnosticSeverity::info,
                      "contentView.onAppear: draining " + std::to_string(urls.size()) + " pending url(s)");
    for (const auto& url : urls) {
        // Lower case makes "Game.PROJ" count as ".proj". Files with an extension not named below
        // are skipped.
        const std::string extension = lowercasedExtension(url);
        if (extension == ".vantorel-playlist" || extension == ".vantorel-playbook")
            ProjectOpenRouter::openPlaylistOrPlaybookFile(url);
        else if (extension == ".vantorel" || extension == ".proj")
            ProjectOpenRouter::openDocument(url, navigation_, false);
    }
    QPointer<ContentView> self(this);
    // Whether there were files is noted now, as the list is gone when the timer fires.
    QTimer::singleShot(kSettleAfterDrainMs, this, [self, hadPending = !urls.empty()] {
        if (self) self->settleWindowsAfterDrain(hadPending);
    });
}

// Without waiting files the window order is left alone, so an ordinary new window does not pull
// itself forward again.
void ContentView::settleWindowsAfterDrain(bool hadPending) {
    if (!hadPending) return;
    // Files opened from outside bring the application forward: the window an opening brought
    // forward stays in front, else this one, else the first window shown.
    const auto ours = [](QWidget* w) { return w && w->isVisible() && w->windowType() == Qt::Window; };
    QWidget* front = QApplication::activeWindow();
    if (!ours(front)) front = window();
    if (!ours(front)) {
        front = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (ours(w)) {
                front = w;
                break;
            }
    }
    if (!front) return;
    front->raise();
    front->activateWindow();
}

void ContentView::flashRefreshCue() {
    refreshCue_->adjustSize();
    refreshCue_->move((width() - refreshCue_->width()) / 2, (height() - refreshCue_->height()) / 2);
    refreshCue_->show();
    refreshCue_->raise();
    QPointer<QFrame> cue(refreshCue_);
    QTimer::singleShot(700, refreshCue_, [cue] {
        if (cue) cue->hide();
    });
}

// The question can stay open while the context announces further changes; the flag drops those, so
// only one alert shows at a time. Answer 0 opens in this window and 1 in a new one, while Cancel
// opens nothing. The pending choice is cleared in every case, or the next change would ask again.
void ContentView::askOpenChoice() {
    // The context announces before it changes: look once the change is made.
    QPointer<ContentView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->askingOpenChoice_) return;
        const auto projectId = self->context_->pendingOpenChoice();
        if (!projectId) return;
        self->askingOpenChoice_ = true;
        const std::string id = *projectId;
        const int answer = Alerts::present(Alert{AppLanguage::string("Open in this window or a new window?"), QString(),
                                                 Alert::Style::informational,
                                                 {AppLanguage::string("This Window"), AppLanguage::string("New Window"),
                                                  AppLanguage::string("Cancel")},
                                                 0, self->window()});
        if (answer == 0 || answer == 1) ProjectOpenRouter::answerOpenChoice(answer == 0, id, *self->context_);
        self->askingOpenChoice_ = false;
        self->context_->setPendingOpenChoice(std::nullopt);
    });
}

// The name is known only once openBoundProject has found the bundle, so until then the overlay
// shows the general text.
void ContentView::updateOverlay() {
    overlayText_->setText(openingProjectName_
                              ? AppLanguage::string("Opening “%@”…", std::nullopt, {*openingProjectName_})
                              : AppLanguage::string("Opening project…"));
    overlay_->setVisible(isOpeningBoundProject_);
    overlay_->raise();
}

} // namespace vantorel
