/*
 * Builds the controls around the video and the side panels, keeps them in step with the
 * controller, and moves panes into windows of their own and back. The build methods run first;
 * after that refreshChrome rereads the session, the selection and the window pointers on each
 * change signal and pushes the result into the widgets. Pop-out and dock methods change a window
 * pointer and a session flag together, then call applyLayout. Presenting starts the external
 * display first and then gives the session's projector a renderer, which leads to
 * pushAudienceRender.
 */
#include "screens/playback/PlaybackView.h"
#include "screens/playback/PanelWindowKeys.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "platform/media/MediaPlayer.h"
#include "screens/playback/DetailsPanel.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/PlaybackControls.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/shell/PanelWindow.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "screens/video/VideoOverlayView.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "state/NavigationState.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/DockButton.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

// The object name matters beyond styling: refreshChrome finds the details panel's button through
// it.
QToolButton* dockButton(QWidget* parent, const QString& name) {
    auto* button = new DockButton(parent);
    button->setObjectName(name);
    return button;
}

// The cast lets callers keep plain QToolButton pointers; a null pointer or a button of another
// class is left untouched.
void showDockState(QToolButton* button, bool poppedOut) {
    if (auto* dock = qobject_cast<DockButton*>(button)) dock->setPoppedOut(poppedOut);
}

// The strip a collapsed sidebar leaves at the screen's edge.
QWidget* collapsedStrip(CollapseSidebarButton::Direction direction, std::function<void()> expand, QWidget* parent) {
    auto* strip = new QWidget(parent);
    // 24 pixels less the two side margins of 3 leave 18 for the button; the stretch below keeps it
    // at the top.
    strip->setFixedWidth(24);
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(3, 12, 3, 0);
    column->addWidget(new CollapseSidebarButton(direction, std::move(expand), nullptr, strip), 0, Qt::AlignHCenter);
    column->addStretch();
    return strip;
}

} // namespace

// Needs the controller and both side panels in place, since it adds buttons to their headers and
// connects to the controller's signals. Until leftStrip_ is set here, refreshChrome returns at
// once.
void PlaybackView::buildPanelChrome() {
    using Direction = CollapseSidebarButton::Direction;
    leftStrip_ = collapsedStrip(Direction::right, [this] { toggleLeftPanelCollapsed(); }, this);
    leftStrip_->setObjectName(QStringLiteral("leftPanelStrip"));
    rightStrip_ = collapsedStrip(Direction::left, [this] { toggleRightPanelCollapsed(); }, this);
    rightStrip_->setObjectName(QStringLiteral("rightPanelStrip"));
    videoPlaceholder_ = buildDockedOutVideoPlaceholder();

    // The event log's title row: pop out, then collapse towards the left edge.
    auto* logDock = dockButton(eventLogPanel_, QStringLiteral("eventLogDockButton"));
    // Set once to the docked look: this button only pops the log out, and refreshChrome updates
    // just the video's and the details panel's buttons.
    showDockState(logDock, false);
    connect(logDock, &QToolButton::clicked, this, [this] { popOutEventLog(); });
    eventLogPanel_->header()->addWidget(logDock);
    auto* logCollapse = new CollapseSidebarButton(Direction::left, [this] { toggleLeftPanelCollapsed(); }, nullptr,
                                                  eventLogPanel_);
    logCollapse->setObjectName(QStringLiteral("eventLogCollapseButton"));
    eventLogPanel_->header()->addWidget(logCollapse);

    // The details panel's header: collapse towards the right edge, then pop out or dock.
    auto* header = static_cast<QHBoxLayout*>(detailsPanel_->header()->layout());
    auto* detailsCollapse = new CollapseSidebarButton(Direction::right, [this] { toggleRightPanelCollapsed(); }, nullptr,
                                                      detailsPanel_->header());
    detailsCollapse->setObjectName(QStringLiteral("detailsCollapseButton"));
    header->addWidget(detailsCollapse);
    auto* detailsDock = dockButton(detailsPanel_->header(), QStringLiteral("detailsDockButton"));
    // One button serves both directions. The choice is made at the click from detailsWindow_, so
    // the connection stays right after the panel has moved.
    connect(detailsDock, &QToolButton::clicked, this, [this] {
        if (detailsWindow_) dockRightSidebar();
        else popOutDetailsPanel();
    });
    header->addWidget(detailsDock);
    header->addStretch();

    // All three signals run the whole refresh, so it must be harmless to repeat; that is why its
    // costlier steps first compare the wanted state with the one already shown.
    connect(&controller_->selection(), &SessionObject::changed, this, &PlaybackView::refreshChrome);
    connect(&controller_->session(), &SessionObject::changed, this, &PlaybackView::refreshChrome);
    connect(controller_.get(), &PlaybackController::dataReloaded, this, &PlaybackView::refreshChrome);
}

// Fills the video's place while the pane is in its own window. Its button leads to
// dockVideoPlayer, the same method that closing that window leads to.
QWidget* PlaybackView::buildDockedOutVideoPlaceholder() {
    const ThemeColors theme = ThemeColors::current();
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QStringLiteral("dockedOutVideo"));
    // Makes a plain QWidget paint the background that its style sheet gives it.
    placeholder->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the rounded corners to this widget; a bare rule
    // would pass on to the labels and the button inside.
    placeholder->setStyleSheet(
        QStringLiteral("#dockedOutVideo { background: %1; border-radius: 8px; }").arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(placeholder);
    column->setSpacing(12);
    column->addStretch();
    auto* icon = new QLabel(placeholder);
    QColor faint = theme.tertiaryText;
    faint.setAlphaF(0.5);
    icon->setPixmap(Symbols::tinted(QStringLiteral("play.rectangle"), 36, faint));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* text = new QLabel(localized("Video Player \u2014 Docked Out"), placeholder);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(theme.tertiaryText.name()));
    column->addWidget(text);
    auto* dockIn = new QPushButton(screenIcon(QStringLiteral("pip.exit")), localized("Dock In"), placeholder);
    dockIn->setObjectName(QStringLiteral("dockInButton"));
    // A click here must not take the keyboard focus away from the widget that has it.
    dockIn->setFocusPolicy(Qt::NoFocus);
    dockIn->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                         " padding: 6px 12px; }")
                              .arg(theme.primaryText.name(), theme.primaryBorder.name()));
    connect(dockIn, &QPushButton::clicked, this, &PlaybackView::dockVideoPlayer);
    column->addWidget(dockIn, 0, Qt::AlignHCenter);
    column->addStretch();
    return placeholder;
}

// While no clip is selected: from two games on a header row with the title and game menu, then
// the prompt (or the loading message) in the middle.
QWidget* PlaybackView::buildVideoPlaceholder(QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    // The pane, its header, the icon and the text are kept in members because refreshChrome and
    // placeTitleGroup change them later.
    placeholder_ = new QWidget(parent);
    placeholder_->setObjectName(QStringLiteral("videoPlaceholderPane"));
    auto* column = new QVBoxLayout(placeholder_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    placeholderHeader_ = new QWidget(placeholder_);
    placeholderHeader_->setObjectName(QStringLiteral("placeholderHeader"));
    auto* header = new QHBoxLayout(placeholderHeader_);
    header->setContentsMargins(12, 10, 12, 0);
    header->setSpacing(0);
    // The row holds nothing but this stretch at first. placeTitleGroup inserts the title at 0 and
    // the game menu at 1, ahead of it, which keeps both at the left.
    header->addStretch();
    // Hidden until placeTitleGroup moves the title in, so an empty row takes no height above the
    // prompt.
    placeholderHeader_->hide();
    column->addWidget(placeholderHeader_);
    column->addStretch();
    promptIcon_ = new QLabel(placeholder_);
    promptIcon_->setPixmap(Symbols::tinted(QStringLiteral("play.rectangle"), 48, theme.primaryBorder));
    promptIcon_->setAlignment(Qt::AlignCenter);
    column->addWidget(promptIcon_);
    column->addSpacing(16);
    noVideo_ = new QLabel(localized("Select a moment to play"), placeholder_);
    noVideo_->setAlignment(Qt::AlignCenter);
    QFont font = noVideo_->font();
    font.setPointSizeF(13);
    noVideo_->setFont(font);
    // The prompt sits on the black video pane in either theme: the dark palette's caption reads there.
    noVideo_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::dark().tertiaryText.name()));
    column->addWidget(noVideo_);
    column->addStretch();
    return placeholder_;
}

// True while no clip is selected and the session's moments belong to a game other than the current
// one. With "g2" current and "g1" loaded it is true; once "g2" is recorded as loaded it turns
// false. No current game, or no callback to ask for one, counts as not loading.
bool PlaybackView::isLoadingMoments() const {
    const auto& environment = controller_->environment();
    const auto gameId = environment.currentGameId ? environment.currentGameId() : std::nullopt;
    return !controller_->selection().selectedClip.get() && gameId &&
           controller_->session().momentsLoadedForGameId.get() != gameId;
}

// Moves the title and the game menu between the video toolbar and the placeholder's header. They
// go to the header only with no clip selected, no load running and at least two games in the
// project; in any other case they belong in the toolbar.
void PlaybackView::placeTitleGroup() {
    if (!videoToolbar_ || !placeholderHeader_) return;
    const bool inPlaceholder = !controller_->selection().selectedClip.get() && !isLoadingMoments() && navigation_ &&
                               navigation_->projectGames().size() >= 2;
    // refreshChrome calls this on every change, so an unchanged place ends here without taking the
    // widgets out of their row or measuring the toolbar again.
    if (inPlaceholder == titleInPlaceholder_) return;
    titleInPlaceholder_ = inPlaceholder;
    // A layout takes a widget from wherever it was; the menu stays shown only from two games on.
    const bool menuShown = !gameMenu_->isHidden();
    QHBoxLayout* row = inPlaceholder ? static_cast<QHBoxLayout*>(placeholderHeader_->layout()) : videoToolbar_->row();
    // In the toolbar the pair follows the dock button: with that at index 3, the title goes to 4
    // and the menu to 5. The index stays valid during the inserts because both widgets come from
    // the other row.
    const int at = inPlaceholder ? 0 : row->indexOf(dockVideoButton_) + 1;
    row->insertWidget(at, title_);
    row->insertWidget(at + 1, gameMenu_);
    // Changing a widget's parent hides it, so both get their visibility back after the move. The
    // menu's was read beforehand with isHidden, its own flag; isVisible would also be false
    // whenever a parent is hidden.
    title_->setVisible(true);
    gameMenu_->setVisible(menuShown);
    placeholderHeader_->setVisible(inPlaceholder);
    videoToolbar_->remeasure();
}

// ---- Forms ----

void PlaybackView::setPlaybackOptionLabels(bool expanded) {
    // Writes the long or the short form of both buttons. The short speed button keeps its value
    // and the arrow, while the short clip-end button keeps only the arrow beside its icon, so its
    // tooltip names the mode in words.
    const auto& session = controller_->session();
    const QString speed = playbackSpeedLabel(session.playbackSpeed);
    speedButton_->setText(expanded ? localized("Speed") + QStringLiteral(" ") + speed + QStringLiteral(" ▾")
                                   : speed + QStringLiteral(" ▾"));
    // Symbol, label and tooltip come from the table row whose mode matches the session's; with no
    // matching row the button keeps what it showed.
    for (const ClipEndText& mode : kClipEndModes)
        if (mode.mode == session.clipPlaybackMode.get()) {
            // Looping, the one mode that keeps the clip going, is drawn in the accent colour.
            const ThemeColors theme = ThemeColors::current();
            const QColor foreground = mode.mode == ClipPlaybackMode::loop ? theme.accent : theme.secondaryText;
            clipEndButton_->setStyleSheet(capsuleStyleSheet(foreground));
            clipEndButton_->setIcon(Symbols::tintedIcon(QString::fromUtf8(mode.symbol), foreground));
            clipEndButton_->setText(expanded ? localized(mode.shortLabel) + QStringLiteral(" ▾") : QStringLiteral("▾"));
            clipEndButton_->setToolTip(localized(mode.item));
        }
}

// The texts are set in both forms, since the icon-only style simply does not draw them.
void PlaybackView::setMomentGroupLabels(bool expanded) {
    const auto style = expanded ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    previousButton_->setToolButtonStyle(style);
    previousButton_->setText(localized("Prev"));
    nextButton_->setToolButtonStyle(style);
    nextButton_->setText(localized("Next"));
    trimControls_->setShowLabels(expanded);
    presentButton_->setShowsLabel(expanded);
}

// ---- State shown by the chrome ----

void PlaybackView::refreshChrome() {
    // A signal can arrive before the chrome is complete; the toolbar and the left strip stand for
    // the widgets used below.
    if (!videoToolbar_ || !leftStrip_) return;
    const auto& session = controller_->session();
    const bool table = layout_ == PlaybackLayout::table;

    // The speed and clip-end labels changed: both forms are measured again.
    const QString labels = playbackSpeedLabel(session.playbackSpeed) +
                           QString::number(static_cast<int>(session.clipPlaybackMode.get()));
    // The key joins the speed label and the mode's number, so a change in either one differs from
    // the stored key. Other session changes leave it equal and skip the measuring.
    if (labels != optionLabelsShown_) {
        optionLabelsShown_ = labels;
        playbackOptions_->remeasure();
    }

    // While another game's moments load and nothing is selected, the picture says so.
    const bool loading = isLoadingMoments();
    // With a clip selected, loading is false and the ordinary prompt is set. The icon goes away
    // during a load, leaving the message alone.
    noVideo_->setText(loading ? localized("Loading moments...") : localized("Select a moment to play"));
    promptIcon_->setVisible(!loading);
    placeTitleGroup();

    // The video's dock button: only in the Table layout, never in the video's own window.
    const bool dockShown = table && !videoWindow_;
    showDockState(dockVideoButton_, session.isVideoPoppedOut);
    // isHidden is the opposite of shown, so equality means the button is in the wrong state:
    // hidden (true) and wanted (true) leads to a change, visible (false) and wanted (true) does
    // not. The toolbar is measured only after a real change.
    if (dockVideoButton_->isHidden() == dockShown) {
        dockVideoButton_->setVisible(dockShown);
        videoToolbar_->remeasure();
    }

    // The overlay button is lit while the overlay shows any field.
    const bool overlayActive = !session.overlayConfig->fields.empty();
    overlayButton_->setStyleSheet(overlayActive ? QStringLiteral("QToolButton { color: white; background: %1; border-radius: 4px; }")
                                                      .arg(ThemeColors::current().accent.name())
                                                : QString());
    overlayButton_->setProperty("hasActiveFields", overlayActive);

    refreshPresentButton();
    trimControls_->refresh();

    // Looked up by name because buildPanelChrome keeps no member for it. The window pointer, not
    // the session flag, decides which state it shows.
    if (auto* dock = detailsPanel_->header()->findChild<QToolButton*>(QStringLiteral("detailsDockButton")))
        showDockState(dock, detailsWindow_ != nullptr);
    // In its own window the panel shows neither button.
    detailsPanel_->header()->setVisible(!detailsWindow_);
}

// ---- Actions ----

bool PlaybackView::isPresenting() const {
    // The question is asked for this session's owner, so a presentation started by another owner
    // does not count.
    return controller_ && ExternalDisplayController::shared().isPresenting(controller_->session().owner);
}

// Stops the presentation if this session owns it, otherwise starts one. The stop branch comes
// before the player check, so stopping works without a player too.
void PlaybackView::togglePresentation() {
    auto& display = ExternalDisplayController::shared();
    auto& session = controller_->session();
    if (isPresenting()) {
        display.stopPresenting();
        resetAudienceProjector();
        return;
    }
    MediaPlayer* player = session.player;
    if (!player) return;
    PresentationSession presentation;
    presentation.owner = session.owner;
    presentation.clipInfo = presentationClipLabel();
    // The presenter's controls reach the controller, which a screen built again takes over: they
    // keep working on whichever screen shows it.
    QPointer<PlaybackController> controller(controller_.get());
    // Next is a step of +1 paired with the direction down, and previous below is -1 with up; the
    // two arguments have to agree.
    presentation.onNext = [controller] {
        if (controller) controller->selectAdjacentMoment(1, NavigationDirection::down);
    };
    presentation.onPrevious = [controller] {
        if (controller) controller->selectAdjacentMoment(-1, NavigationDirection::up);
    };
    presentation.onTogglePlayPause = [controller] {
        if (!controller) return;
        // Posted to the event loop instead of run inside the presenter's callback. With the
        // controller as context, Qt drops the call if the controller is destroyed before its turn.
        QMetaObject::invokeMethod(
            controller.data(), [controller] { if (controller) controller->togglePlayback(); }, Qt::QueuedConnection);
    };
    presentation.clipBounds = presentationClipBounds();
    // Ends the renders however the presentation finishes, and holds the controller rather than
    // this view, which may be gone by then.
    presentation.onSessionEnded = [controller] {
        if (controller) controller->session().projector->stop();
    };
    // The display has to start before the renderer is set: pushAudienceRender returns early as
    // long as the display does not report this owner as presenting.
    display.startPresenting(ProjectedContent::player(player), presentation, navigation_);
    // These three are what a render reads: the overlay fields and the player from the session, the
    // moment and the clip from the selection, the notes and the rows from the table data.
    session.projector->observe({&session, &controller_->selection(), &controller_->tableData()});
    renderAudienceFromHere();
}

// The renderer is kept by the session's projector, not by this view, so the guarded pointer turns
// it into a no-op once the view is destroyed.
void PlaybackView::renderAudienceFromHere() {
    QPointer<PlaybackView> self(this);
    controller_->session().projector->setRenderer([self] {
        if (self) self->pushAudienceRender();
    });
}

void PlaybackView::resetAudienceProjector() {
    if (controller_) controller_->session().projector->stop();
}

// Without a player the button is disabled, since togglePresentation would have nothing to put on
// the display.
void PlaybackView::refreshPresentButton() {
    if (!presentButton_) return;
    const bool presenting = isPresenting();
    presentButton_->setEnabled(controller_->session().player != nullptr);
    presentButton_->setPresenting(presenting);
    presentButton_->setToolTip(presenting ? localized("Stop presenting to the audience display")
                                          : localized("Present this moment on the audience display"));
}

QString PlaybackView::presentationClipLabel() const {
    const auto& selected = controller_->selection().selectedMoment.get();
    // The namespace is spelled out because the member function of the same name hides the free
    // one; the bounds method below does the same.
    return vantorel::presentationClipLabel(selected ? std::optional(selected->id) : std::nullopt,
                                           controller_->tableData().tableRows);
}

// No value without a selected clip, which pushAudienceRender passes on as a missing start and end.
std::optional<std::pair<double, double>> PlaybackView::presentationClipBounds() const {
    const auto& clip = controller_->selection().selectedClip.get();
    if (!clip) return std::nullopt;
    return vantorel::presentationClipBounds(clip->startTimeMs, clip->endTimeMs);
}

// Sends the whole audience picture again from the current state: overlay, label, clip bounds and
// player. It keeps no record of what was sent last, so any observed change may call it.
void PlaybackView::pushAudienceRender() {
    auto& display = ExternalDisplayController::shared();
    auto& session = controller_->session();
    if (!display.isPresenting(session.owner)) return;
    // Without a hosting view only the overlay is skipped; the label, the bounds and the player
    // still go out.
    if (AudienceOverlayHost* host = display.momentOverlayHostingView()) {
        if (session.overlayConfig->fields.empty()) {
            host->setRoot(nullptr);
        } else {
            VideoOverlayView overlay;
            overlay.moment = controller_->selection().selectedMoment.get();
            overlay.config = session.overlayConfig;
            if (overlay.moment) {
                const auto& cache = controller_->tableData().momentNotesCache.get();
                // A moment without an entry in the cache leaves overlay.notes at its default,
                // while the moment's own notes are set either way.
                if (const auto it = cache.find(overlay.moment->id); it != cache.end()) overlay.notes = it->second;
                overlay.momentNotes = overlay.moment->notes;
            }
            // The painter runs after this block has ended, so it captures the overlay by value; a
            // reference would point to a dead local.
            host->setRoot([overlay](QPainter& painter, const QRectF& area) { overlay.paint(painter, area); });
        }
    }
    display.updateClipLabel(presentationClipLabel(), session.owner);
    // The pair is split into two optionals that are either both set or both empty: (2.0, 5.5)
    // becomes 2.0 and 5.5.
    const auto bounds = presentationClipBounds();
    display.updateClipBounds(bounds ? std::optional(bounds->first) : std::nullopt,
                             bounds ? std::optional(bounds->second) : std::nullopt, session.owner);
    // Ownership is asked again because the calls above may have changed it; the player goes only
    // to a presentation that is still this session's.
    if (session.player && display.isPresenting(session.owner)) display.show(ProjectedContent::player(session.player));
}

void PlaybackView::toggleOverlayConfig() {
    if (overlayPopup_) {
        overlayPopup_->close();
        return;
    }
    auto& session = controller_->session();
    auto* panel = new VideoOverlayConfigPanel(session.overlayConfig, controller_->tableData().cachedAvailableLayerTypes, this);
    panel->setObjectName(QStringLiteral("overlayPopover"));
    // A popup window closes on a click outside it, and the delete-on-close attribute then frees
    // the panel.
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // 324 in total: 300 for the content and a margin of 12 on each side, which has to match the
    // margins set next.
    panel->setFixedWidth(300 + 2 * 12);
    panel->setContentsMargins(12, 12, 12, 12);
    QPointer<PlaybackController> controller(controller_.get());
    panel->onChange = [controller](const OverlayConfig& config) {
        if (controller) controller->session().overlayConfig = config; // saved per project on change
    };
    QPointer<VideoOverlayConfigPanel> weak(panel);
    // The panel stores this closure itself, so it holds only a weak pointer to the panel.
    panel->onClose = [weak] {
        if (weak) weak->close();
    };
    overlayPopup_ = panel;
    panel->adjustSize();
    // Lines up the right edges, directly below the button. With a button 28 wide and the panel
    // 324, x is -296 from the button's left, and -296 + 324 is 28 again.
    panel->move(overlayButton_->mapToGlobal(QPoint(overlayButton_->width() - panel->width(), overlayButton_->height())));
    panel->show();
}

// Called from the strip's button and from the panel's own, so the one flip both collapses and
// expands. The flag is changed first and the layout applied after it.
void PlaybackView::toggleLeftPanelCollapsed() {
    auto& session = controller_->session();
    session.isLeftSidebarCollapsed = !session.isLeftSidebarCollapsed;
    applyLayout();
}

void PlaybackView::toggleRightPanelCollapsed() {
    auto& session = controller_->session();
    session.isRightSidebarCollapsed = !session.isRightSidebarCollapsed;
    applyLayout();
}

namespace {

// A pane moved into a window of its own; `dock` brings it back when that window closes.
QPointer<QWidget> openMovedPanel(PanelWindow kind, QWidget* content, NavigationState* navigation,
                                 std::function<void()> dock) {
    // With no primary screen, a 1600 by 1000 area stands in so that a window rectangle can still
    // be worked out.
    const QRectF available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRectF(0, 0, 1600, 1000);
    PanelWindowRequest request;
    request.title = panelWindowTitle(kind);
    request.placement = PanelWindowPlacement::frame(panelWindowRect(kind, available).toRect());
    request.minSize = panelWindowMinimumSize(kind).toSize();
    request.localUndo = true;
    request.navigation = navigation;
    request.content = content;
    request.onClose = std::move(dock);
    // The caller keeps a QPointer, which becomes null by itself when the window is destroyed and
    // so doubles as the "popped out" test.
    return openPanelWindow(std::move(request));
}

// The pane comes back before its window goes: the window may be closing itself.
void returnMovedPanel(QPointer<QWidget>& window, QWidget* content, QWidget* home) {
    if (QWidget* open = window.data()) {
        // Cleared before the close: if closing runs the dock callback, that second pass finds no
        // window and does nothing here.
        window = nullptr;
        // A QWidget deletes its children, so the pane must leave the window before that goes.
        // setParent also hides the pane; both callers go on to applyLayout.
        content->setParent(home);
        open->close();
        // Deletion waits for the event loop, because this may be running inside the window's own
        // close handling.
        open->deleteLater();
    }
}

} // namespace

// A second request only raises the window that is open. Otherwise the session flag is set, the
// pane moved and the layout applied to what remains.
void PlaybackView::popOutVideoPlayer() {
    if (videoWindow_) {
        videoWindow_->raise();
        return;
    }
    QPointer<PlaybackView> self(this);
    controller_->session().isVideoPoppedOut = true;
    videoWindow_ = openMovedPanel(PanelWindow::video, videoPane_, navigation_, [self] {
        if (self) self->dockVideoPlayer();
    });
    // The separate window gets its own key events, so they are routed to this view's handleKey.
    // Once the view is gone the answer is false, meaning not handled.
    routePanelWindowKeys(videoWindow_, [self](const RoutedKey& key) { return self && self->handleKey(key); });
    applyLayout();
}

// Reached from the Dock In button and from the window's close callback. With no window open the
// pane stays where it is, and the flag and the layout are still brought up to date.
void PlaybackView::dockVideoPlayer() {
    returnMovedPanel(videoWindow_, videoPane_, this);
    controller_->session().isVideoPoppedOut = false;
    applyLayout();
}

void PlaybackView::closeMovedPanelWindows() {
    // The pairs hold the members' addresses, so the exchange clears the members themselves; the
    // cast gives both pairs the same type, which the list needs.
    for (auto [window, content] : {std::pair{&videoWindow_, videoPane_}, std::pair{&detailsWindow_, static_cast<QWidget*>(detailsPanel_)}})
        if (QWidget* open = std::exchange(*window, nullptr).data()) {
            // Unlike docking, this deletes at once and leaves the session's flags alone. The pane
            // is taken out first or it would be deleted with the window, and hide sends no close
            // event.
            content->setParent(this);
            open->hide();
            delete open;
        }
}

void PlaybackView::popOutDetailsPanel() {
    if (detailsWindow_) {
        detailsWindow_->raise();
        return;
    }
    QPointer<PlaybackView> self(this);
    controller_->session().isRightSidebarPoppedOut = true;
    detailsWindow_ = openMovedPanel(PanelWindow::details, detailsPanel_, navigation_, [self] {
        if (self) self->dockRightSidebar();
    });
    routePanelWindowKeys(detailsWindow_, [self](const RoutedKey& key) { return self && self->handleKey(key); });
    applyLayout();
}

// Counterpart of popOutDetailsPanel, in the same order as for the video: pane back, flag cleared,
// layout applied.
void PlaybackView::dockRightSidebar() {
    returnMovedPanel(detailsWindow_, detailsPanel_, this);
    controller_->session().isRightSidebarPoppedOut = false;
    applyLayout();
}

} // namespace vantorel
