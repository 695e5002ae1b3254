/*
 * Builds the live recording screen: recording settings on the left, camera preview, controls and
 * timeline in the centre, the blueprint's moment buttons on the right. The constructor creates the
 * widgets and connects the signals of the shared recorder, the session and the blueprint to a set
 * of refresh methods, which read the current state again and redraw from it. Clicks change the
 * recorder, the session or the tagging object. Sidebar widths, zoom and search text live in the
 * session. The settings panel is one widget that moves between the left column and a window of its
 * own, and the session's popped-out flag says where it is.
 */
#include "screens/livecapture/LiveCaptureView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "engines/blueprints/BlueprintImportExport.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/live/LiveRecordingManager.h"
#include "engines/live/RecordingRescue.h"
#include "engines/playback/SyncedVideoPlayerManager.h" // NavigationState reads the window's player through it
#include "engines/tagging/MomentBehaviorEngine.h"
#include "keys/KeyDispatcher.h"
#include "keys/KeyHandlers.h"
#include "platform/media/MediaPlayer.h"
#include "screens/blueprints/BlueprintButtonCanvas.h"
#include "screens/blueprints/BlueprintPickerMenu.h"
#include "screens/blueprints/ButtonEditorSheets.h"
#include "screens/livecapture/LivePreviewArea.h"
#include "screens/video/UnifiedVideoPlayer.h"
#include "screens/livecapture/LiveReviewPane.h"
#include "screens/livecapture/LiveTimelineCard.h"
#include "screens/shell/PanelWindow.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "screens/shell/MainNavigationBar.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "state/LiveCaptureSession.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/Alerts.h"
#include "ui/DismissableSheet.h"
#include "ui/FlowLayout.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/DockButton.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The colour is written through QColor::name(), which drops the alpha channel, so a translucent
// colour would come out opaque. A caller that sets its own style sheet afterwards replaces this
// one whole and has to repeat the colour.
QLabel* liveLabel(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(scaledSystemFont(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return l;
}

// NoFocus leaves the keyboard where it was when the button is clicked, so a click on a settings
// row or a pill does not take the tag hotkeys away from the screen.
QPushButton* flatButton(const QString& text, const QString& css, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(css);
    return b;
}

// Returns the box and hands back through `content` the empty layout below the header, where the
// caller puts its rows. The header row must stay the first item of the box's column:
// buildSettingsPanel fetches it from there to add the recordings count.
QWidget* card(const QString& title, const char* symbol, QVBoxLayout*& content, QWidget* parent) {
    const auto theme = ThemeColors::current();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("liveCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#liveCard { background: %1; border-radius: 12px; }").arg(theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(box);
    // The pixmap is drawn for the box's pixel ratio, so the symbol stays sharp on a high-density
    // display.
    icon->setPixmap(Symbols::tinted(QString::fromLatin1(symbol), 11, theme.accent, box->devicePixelRatioF()));
    header->addWidget(icon);
    header->addWidget(liveLabel(title, 12, QFont::DemiBold, theme.primaryText, box));
    header->addStretch(1);
    column->addLayout(header);
    content = new QVBoxLayout;
    content->setSpacing(8);
    column->addLayout(content);
    return box;
}

// The switch has no default branch, so a compiler that warns about unhandled enumerators points
// here when a new problem is added. The empty string after it covers a value outside the listed
// ones.
QString soundNoticeText(LiveSoundProblem problem) {
    switch (problem) {
    case LiveSoundProblem::noInput: return localized("This camera records picture only — no sound.");
    case LiveSoundProblem::notAllowed:
        return localized("No sound: Vantorel isn't allowed to use the microphone. Allow it in the desktop's sound settings, then choose the camera again.");
    case LiveSoundProblem::continuity:
        return localized("An iPhone camera records picture only here — adding its sound can stop it connecting.");
    case LiveSoundProblem::didNotStart:
        return localized("No sound: it didn't start with this camera, so the camera was set up without it.");
    }
    return {};
}

// Sizes use decimal units, 1 KB being 1000 bytes. 1,500 bytes give 1.5 and "1.5 KB"; 45,300,000
// give 45,300 KB and "45.3 MB"; 2,340,000,000 give "2.34 GB". Below 10 KB one decimal is kept,
// from 10 KB none. A negative size is raised to zero and reads "0.0 KB". The unit is picked before
// rounding, so 999,999 bytes read "1000 KB".
QString byteCount(int64_t bytes) {
    const double kb = static_cast<double>(bytes) / 1000.0;
    if (kb < 1000) return QStringLiteral("%1 KB").arg(std::max(kb, 0.0), 0, 'f', kb < 10 ? 1 : 0);
    if (kb < 1e6) return QStringLiteral("%1 MB").arg(kb / 1000.0, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(kb / 1e6, 0, 'f', 2);
}

struct StateLook {
    QColor dot;
    QString text;
};

// Maps a recorder state to the dot colour and text of the control bar. An error carries the
// state's own message in its text, so that label can grow as long as the message. The return after
// the switch treats an unlisted kind like idle.
StateLook lookOf(const RecordingState& state) {
    switch (state.kind) {
    case RecordingState::Kind::idle: return {QColor(142, 142, 147), localized("Ready")};
    case RecordingState::Kind::preparing: return {QColor(255, 149, 0), localized("Preparing...")};
    case RecordingState::Kind::recording: return {QColor(255, 59, 48), localized("Recording")};
    case RecordingState::Kind::paused: return {QColor(255, 204, 0), localized("Paused")};
    case RecordingState::Kind::stopping: return {QColor(255, 149, 0), localized("Stopping...")};
    case RecordingState::Kind::error: return {QColor(255, 59, 48), localized("Error: %@", {state.message})};
    }
    return {QColor(142, 142, 147), localized("Ready")};
}

} // namespace

// Gathers what the view needs from a project window. The session is taken from the window's state
// when there is one, so a view built later for the same window finds the same widths, zoom and
// search text; otherwise a new session is made for the context. The callbacks hold the context and
// the navigation through QPointer and give an empty answer once either is gone.
LiveCaptureView* LiveCaptureView::forWindow(ProjectContext& context, NavigationState& navigation, QWidget* parent) {
    LiveCaptureSession* session = nullptr;
    if (auto* window = WindowState::of(context.services())) session = &window->screens().liveCapture();
    if (!session) session = new LiveCaptureSession(&context);
    LiveTaggingEnvironment env;
    QPointer<ProjectContext> ctx(&context);
    QPointer<NavigationState> nav(&navigation);
    // Without an open project the stores come back empty, just as they do when the context or the
    // navigation no longer exists, so the caller has a single empty case to handle.
    env.stores = [ctx, nav] {
        if (!ctx || !nav || !nav->currentProject()) return LiveProjectStores{};
        return LiveProjectStores{ctx->momentStore(), ctx->gameStore(), ctx->recordingStore()};
    };
    env.projectId = [nav]() -> std::optional<std::string> {
        return nav && nav->currentProject() ? std::optional(nav->currentProject()->id) : std::nullopt;
    };
    // The game id is passed on only while a project is open; a game id left in the navigation
    // without a project is reported as none.
    env.currentGameId = [nav]() -> std::optional<std::string> {
        return nav && nav->currentProject() ? nav->currentGameId() : std::nullopt;
    };
    env.bundle = [ctx]() { return ctx ? ctx->projectBundle() : std::nullopt; };
    // The members are filled by position, so this list has to follow the order in which Parts
    // declares them. The key router is given as a lookup by window rather than as a pointer,
    // because the view's final window is known only once it is shown.
    Parts parts{*session, context.behaviorEngine(), context.projectBlueprint(), &navigation,
                [](QWidget* window) -> WindowKeyRouter* {
                    const auto registration = KeyDispatcher::registration(window);
                    return registration ? registration->router.data() : nullptr;
                },
                [nav] {
                    // The change of screen waits for the next pass of the event loop, so whatever
                    // code of this view asked for it returns before the screen changes.
                    QTimer::singleShot(0, nav, [nav] {
                        if (nav) nav->navigate(AppScreen::blueprints);
                    });
                }};
    return new LiveCaptureView(std::move(parts), std::move(env), parent);
}

// Fills in only those environment callbacks the caller left empty, then moves the environment into
// the tagging object. Building comes next, then the signal connections, then one run of the
// refresh methods that gives the widgets their first contents.
LiveCaptureView::LiveCaptureView(Parts parts, LiveTaggingEnvironment environment, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), recorder_(LiveRecordingManager::shared()) {
    setObjectName(QStringLiteral("liveCaptureView"));
    // Qt does not paint a style sheet background for a QWidget subclass by itself; this attribute
    // makes it do so.
    setAttribute(Qt::WA_StyledBackground);
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#liveCaptureView { background: %1; }").arg(theme.primaryBackground.name()));
    QPointer<LiveCaptureView> self(this);
    if (!environment.confirm)
        environment.confirm = [self](const QString& title, const QString& text, const QString& action) {
            // The buttons are the action and then Cancel, and the answer is the index of the
            // pressed one. Only index 0, the action, counts as a yes; any other result leaves
            // things as they are.
            return Alerts::present(Alert{title, text, Alert::Style::warning, {action, localized("Cancel")}, 1,
                                         self ? self->window() : nullptr}) == 0;
        };
    if (!environment.confirmBeforeDelete) environment.confirmBeforeDelete = [] { return SettingsManager::shared().confirmBeforeDelete(); };
    if (!environment.chooseImportFile)
        environment.chooseImportFile = [self] { return BlueprintImportExport::chooseImportURL(self ? self->window() : nullptr); };
    if (!environment.chooseExportFile)
        environment.chooseExportFile = [self](const Blueprint& b) {
            return BlueprintImportExport::chooseExportURL(b, self ? self->window() : nullptr);
        };
    // Must exist before the panels are built: buildMomentsPanel asks tagging_ whether this is the
    // studio while it sets up the picker. The environment is moved from here and must not be read
    // afterwards.
    tagging_ = std::make_unique<LiveTagging>(parts_.session, recorder_, parts_.engine, parts_.blueprint, std::move(environment));

    QVBoxLayout* outerColumn = nullptr;
    // With a navigation the bar is placed on top and its layout becomes the outer column. Without
    // one the view makes a plain column without margins. Both paths leave outerColumn set for the
    // sidebars below.
    if (parts_.navigation) {
        outerColumn = placeNavigationBar(this, *parts_.navigation);
    } else {
        outerColumn = new QVBoxLayout(this);
        outerColumn->setContentsMargins(0, 0, 0, 0);
    }
    // The settings panel sits inside this column instead of being the sidebar itself. The sidebar
    // layout therefore keeps the same widget on its left side while the panel moves out to a
    // window and back.
    leftColumn_ = new QWidget(this);
    auto* leftStack = new QVBoxLayout(leftColumn_);
    leftStack->setContentsMargins(0, 0, 0, 0);
    leftStack->setSpacing(0);
    settingsPanel_ = buildSettingsPanel();
    leftStack->addWidget(settingsPanel_);
    QWidget* centre = buildCentre();
    rightPanel_ = buildMomentsPanel();
    LiveCaptureSession& s = parts_.session;
    // Width and collapsed state are pairs of read and write functions on the session, so a drag or
    // a collapse is stored there and not in the widget. They capture the session by reference and
    // may run only while it lives. The left side starts hidden when the session says the panel is
    // popped out.
    ResizableSidebarLayout::Side leftSide{{[&s] { return s.leftSidebarWidth.get(); }, [&s](double w) { s.leftSidebarWidth = w; }},
                                          {[&s] { return s.isLeftSidebarCollapsed.get(); },
                                           [&s](bool v) { s.isLeftSidebarCollapsed = v; }},
                                          kMinSidebarWidth,
                                          kMaxSidebarWidth,
                                          !s.isLeftSidebarPoppedOut.get(),
                                          leftColumn_};
    ResizableSidebarLayout::Side rightSide{{[&s] { return s.rightSidebarWidth.get(); }, [&s](double w) { s.rightSidebarWidth = w; }},
                                           {[&s] { return s.isRightSidebarCollapsed.get(); },
                                            [&s](bool v) { s.isRightSidebarCollapsed = v; }},
                                           kRightSidebarMinWidth,
                                           kRightSidebarMaxWidth,
                                           true,
                                           rightPanel_};
    sidebars_ = new ResizableSidebarLayout(leftSide, centre, rightSide, {kRightSidebarMinWidth, 400, 6, 6}, nullptr, this);
    outerColumn->addWidget(sidebars_, 1);

    // Covers the whole view while a recording is finalized. It belongs to no layout of the view,
    // so resizeEvent gives it its size and refreshOverlay raises it above its siblings.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("finalizingOverlay"));
    overlay_->setAttribute(Qt::WA_StyledBackground);
    overlay_->setStyleSheet(QStringLiteral("#finalizingOverlay { background: rgba(0,0,0,153); }"));
    auto* overlayColumn = new QVBoxLayout(overlay_);
    auto* overlayCard = new QWidget(overlay_);
    overlayCard->setObjectName(QStringLiteral("finalizingCard"));
    overlayCard->setAttribute(Qt::WA_StyledBackground);
    overlayCard->setStyleSheet(QStringLiteral("#finalizingCard { background: %1; border-radius: 12px; }").arg(theme.secondaryBackground.name()));
    auto* cardColumn = new QVBoxLayout(overlayCard);
    cardColumn->setContentsMargins(32, 32, 32, 32);
    cardColumn->setSpacing(16);
    overlayBar_ = new QProgressBar(overlayCard);
    overlayBar_->setRange(0, 100);
    overlayBar_->setFixedWidth(300);
    overlayBar_->setTextVisible(false);
    cardColumn->addWidget(overlayBar_);
    overlayText_ = liveLabel(QString(), 14, QFont::Medium, theme.primaryText, overlayCard);
    cardColumn->addWidget(overlayText_, 0, Qt::AlignHCenter);
    overlayColumn->addWidget(overlayCard, 0, Qt::AlignCenter);
    overlay_->hide();

    toastContainer_ = new ToastContainer(this, parts_.session.toastManager, ToastEdge::top, 60);

    // A change of state alters the record button and also decides whether the moment buttons
    // accept presses, which is why the moments are refreshed here as well.
    connect(&recorder_, &LiveRecordingManager::stateChanged, this, [this] {
        refreshControls();
        refreshMoments();
        refreshSettings();
    });
    connect(&recorder_, &LiveRecordingManager::devicesChanged, this, [this] {
        refreshSettings();
        refreshControls(); // the record button waits for a camera
    });
    connect(&recorder_, &LiveRecordingManager::changed, this, [this] {
        refreshSettings();
        refreshRecent();
        refreshControls();
        refreshOverlay();
    });
    // Progress has a signal of its own that updates just the figures. Routing it through the full
    // refresh would rebuild the device, quality and format rows at every step of a take.
    connect(&recorder_.progress(), &RecordingProgressState::changed, this, &LiveCaptureView::refreshFigures);
    connect(&parts_.session, &SessionObject::changed, this, &LiveCaptureView::refreshMoments);
    connect(&parts_.blueprint, &ProjectBlueprint::blueprintChanged, this, &LiveCaptureView::refreshMoments);
    connect(&parts_.blueprint, &ProjectBlueprint::libraryChanged, this, &LiveCaptureView::refreshMoments);
    // editingMoment_ alone decides whether the editor is open: a value shows the sheet for that
    // button, empty means closed. A close that comes through the binding's setter empties it there
    // and then gives the keyboard back to the screen.
    momentEditor_ = DismissableSheet::forItem<MomentButton>(
        this,
        Binding<std::optional<MomentButton>>{[this] { return editingMoment_; },
                                             [this](std::optional<MomentButton> b) {
                                                 editingMoment_ = std::move(b);
                                                 if (!editingMoment_) releaseFocusSoon();
                                             }},
        [this](const MomentButton& editing) -> QWidget* {
            // The editor receives the blueprint's present moments and layers along with the
            // button. With no blueprint loaded both lists stay at their defaults and the editor
            // still opens.
            const auto& current = parts_.blueprint.blueprint();
            MomentConfigModal::Inputs in;
            in.moment = editing;
            if (current) {
                in.existingMoments = current->moments;
                in.existingLayers = current->layers;
            }
            // The editor closes after its save, whether or not the blueprint took it.
            in.onSave = [this](const MomentButton& b) { tagging_->saveToBlueprint(b); };
            in.onClose = [this] {
                // The item is emptied at once, but the sheet is refreshed on the next pass of the
                // event loop, because the editor that called onClose is still running its own
                // code. Refreshing here could remove it under that call.
                editingMoment_.reset();
                QTimer::singleShot(0, this, [this] { momentEditor_->refresh(); });
                releaseFocusSoon();
            };
            return new MomentConfigModal(std::move(in));
        });
    // The edit action of the canvas and the Create Moment button both arrive here through the
    // tagging object's signal, so there is one way to open the editor. The item has to be set
    // before the refresh, which reads it.
    connect(tagging_.get(), &LiveTagging::editMomentRequested, this, [this](const MomentButton& button) {
        editingMoment_ = button;
        momentEditor_->refresh(true);
    });
    // The first fill comes after the connections and after the panels exist, since these methods
    // use the widgets created in the build methods without testing most of them.
    refreshSettings();
    refreshRecent();
    refreshControls();
    refreshMoments();
    // The session can still say "popped out" from an earlier view whose window went with it. The
    // flag is cleared first because popOutSettings returns at once while it is set. Opening then
    // waits for the event loop, when construction is over, and the QPointer covers a view
    // destroyed before that. Without a navigation the panel simply stays docked.
    if (parts_.session.isLeftSidebarPoppedOut.get()) {
        parts_.session.isLeftSidebarPoppedOut = false;
        if (parts_.navigation) {
            QPointer<LiveCaptureView> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->popOutSettings();
            });
        }
    }
}

LiveCaptureView::~LiveCaptureView() {
    // The floating panel is this view's: it goes with it, and the next view pops out again. The
    // session may already be gone (the studio window owns it), so only the view's own pointer is read.
    if (QWidget* window = settingsWindow_.data()) {
        // The window is hidden rather than closed, so no close handling is asked for while the
        // view is being destroyed. Its deletion is left to the event loop; by then the QPointer
        // held by its callbacks is null and they do nothing.
        window->hide();
        window->deleteLater();
    }
}

// Once the editor has gone, no field keeps the keyboard (focus would pass to the search field),
// so the tag hotkeys reach the screen again.
void LiveCaptureView::releaseFocusSoon() {
    // Runs on the next pass of the event loop, after Qt has handed the focus on from the closing
    // editor; clearing it earlier would be undone by that hand-over. Focus in another window, such
    // as the popped-out settings, is left alone.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window()) focused->clearFocus();
    });
}

// Runs on every show, not just the first. The hotkeys are registered once, the camera is looked at
// each time unless the recorder is busy, and the blueprint is ensured on the first show only.
void LiveCaptureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The router is looked up here because window() gives the real top-level window only once the
    // view has been placed in it. If none is found keys_ stays empty and the next show tries
    // again.
    if (!keys_ && parts_.keyRouter) {
        if (WindowKeyRouter* router = parts_.keyRouter(window())) {
            QPointer<LiveCaptureView> self(this);
            // Above the review player's keys on the same screen: a tag hotkey wins over its shortcut.
            HandlesKeysOptions options;
            options.priority = kTagKeysPriority;
            // The handler's result says whether the key was used. For a view that is already gone
            // the guard answers false before tagging_ is touched.
            keys_ = new HandlesKeys(this, router, AppScreen::liveCapture, [self](const RoutedKey& key) {
                return self && self->tagging_->handleLiveCaptureKey(key);
            }, options);
        }
    }
    // Coming back during a take leaves the camera alone.
    if (!recorder_.state().busy()) {
        // The device list is read again before the selection is tested, so a camera plugged in
        // while the screen was hidden can count. The capture session is set up only when a camera
        // is chosen and no preview exists, which spares a running preview a restart.
        recorder_.refreshDevices();
        if (recorder_.selectedDevice() && !recorder_.hasPreview()) recorder_.setupCaptureSession();
        QPointer<LiveRecordingManager> recorder(&recorder_);
        // Looks again after half a second, for a camera or a preview that was not there at the
        // first look. It acts only when the recorder is idle or in error, so a take begun in the
        // meantime, or one being prepared or stopped, is not disturbed. The timer belongs to the
        // recorder and not to the view, so the second look still happens after the view has gone.
        QTimer::singleShot(500, &recorder_, [recorder] {
            if (!recorder) return;
            const auto& state = recorder->state();
            const bool waiting = state.is(RecordingState::Kind::idle) || state.is(RecordingState::Kind::error);
            if (waiting && recorder->selectedDevice() && !recorder->hasPreview()) recorder->setupCaptureSession();
        });
    }
    // The sport picks the blueprint to ensure; without an open project "Basketball" stands in. The
    // moments are drawn again afterwards, because the constructor's refresh ran before this
    // blueprint was ensured.
    if (firstShow_) {
        firstShow_ = false;
        std::string sport = "Basketball";
        if (parts_.navigation && parts_.navigation->currentProject()) sport = parts_.navigation->currentProject()->sport;
        parts_.blueprint.ensureBlueprintExists(sport);
        refreshMoments();
    }
}

void LiveCaptureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is in no layout of the view, so without this line it would keep its old size and
    // leave part of the screen uncovered after a resize.
    overlay_->setGeometry(rect());
}

// ---- Left: recording settings ----

double LiveCaptureView::settingsTitleInset(double width) { return 6 + 6 * std::clamp((width - 280) / 40, 0.0, 1.0); }

// The fraction of the way from 240 to 300 is clamped to 0 through 1 and spread over 8 extra
// pixels. At 270 it is 0.5, which gives 8 + 4 = 12; the clamp keeps narrower and wider panels at
// the two ends.
double LiveCaptureView::momentsHeaderInset(double width) { return 8 + 8 * std::clamp((width - 240) / 60, 0.0, 1.0); }

namespace {

// Hands a panel's width to `apply` whenever the panel is resized, and once at the start.
class LivePanelWidthFollower : public QObject {
public:
    // Made a child of the panel, so it is deleted together with it and callers need not keep the
    // pointer. `apply` already runs inside the constructor, so what it captures has to exist by
    // then.
    LivePanelWidthFollower(QWidget* panel, std::function<void(int)> apply) : QObject(panel), apply_(std::move(apply)) {
        panel->installEventFilter(this);
        apply_(panel->width());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast relies on the filter being installed on the panel alone. Returning false lets
        // the resize go on to the panel itself, whose layout needs it.
        if (event->type() == QEvent::Resize) apply_(static_cast<QWidget*>(watched)->width());
        return false;
    }

private:
    std::function<void(int)> apply_;
};

} // namespace

// Creates the frame of the panel: cards, containers and fixed buttons. The rows for devices,
// qualities and formats are put in by refreshSettings and those for recordings by refreshRecent,
// so the containers stored here must be in place before the first refresh.
QWidget* LiveCaptureView::buildSettingsPanel() {
    const auto theme = ThemeColors::current();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("liveSettings"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#liveSettings { background: %1; border-radius: 16px; }").arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = liveLabel(localized("Recording Settings"), 13, QFont::DemiBold, theme.primaryText, panel);
    title->setObjectName(QStringLiteral("liveSettingsTitle"));
    // Beside the dock and collapse buttons a long title ("Réglages d’enregistrement") takes two lines.
    title->setWordWrap(true);
    // The title's side inset grows with the column: 6 at 280 wide or less, 12 from 320 on.
    new LivePanelWidthFollower(panel, [title, base = title->styleSheet(), shown = -1.0](int width) mutable {
        // Each change starts again from `base`, the label's sheet as it was before any padding, so
        // paddings do not pile up. `shown` holds the last inset and starts at -1, which no inset
        // equals, so the first call applies. At 300 wide the inset is 6 + 3 = 9; between 320 and
        // 400 it stays 12 and the style sheet is not set again.
        const double inset = LiveCaptureView::settingsTitleInset(width);
        if (inset == shown) return;
        shown = inset;
        // A style sheet sets the label's box: its padding, not its contents margins, makes the room.
        title->setStyleSheet(base + QStringLiteral(" padding: 24px %1px 10px %1px;").arg(inset));
    });
    column->addWidget(title);
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The settings scroll up and down only; the cards take the column's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inner = new QWidget(scroll);
    inner->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* cards = new QVBoxLayout(inner);
    cards->setContentsMargins(12, 12, 12, 12);
    cards->setSpacing(16);

    QVBoxLayout* input = nullptr;
    cards->addWidget(card(localized("Input Source"), "video.fill", input, inner));
    // The device rows get a layout of their own inside the card. refreshSettings clears that
    // layout, and the sound notice and the refresh button, which share the card, must survive it.
    devices_ = new QVBoxLayout;
    devices_->setSpacing(8);
    input->addLayout(devices_);
    // Why the camera records picture only: the struck speaker, then the reason, wrapped.
    const QColor noticeOrange(255, 149, 0);
    // The symbol and the text sit in one widget, so refreshSettings hides or shows the whole
    // notice with one call and no empty row is left behind.
    soundNoticeRow_ = new QWidget(inner);
    auto* noticeRow = new QHBoxLayout(soundNoticeRow_);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(6);
    auto* noticeSymbol = new QLabel(soundNoticeRow_);
    noticeSymbol->setObjectName(QStringLiteral("soundNoticeSymbol"));
    noticeSymbol->setPixmap(Symbols::tinted(QStringLiteral("speaker.slash"), 11, noticeOrange, inner->devicePixelRatioF()));
    noticeRow->addWidget(noticeSymbol, 0, Qt::AlignTop);
    soundNotice_ = liveLabel(QString(), 11, QFont::Normal, noticeOrange, soundNoticeRow_);
    soundNotice_->setWordWrap(true);
    noticeRow->addWidget(soundNotice_, 1);
    input->addWidget(soundNoticeRow_);
    auto* refresh = flatButton(QStringLiteral("⟳  ") + localized("Refresh Devices"),
                               QStringLiteral("QPushButton { background: rgba(%1,%2,%3,26); color: %4; border: none; border-radius: 6px; padding: 8px; }")
                                   .arg(theme.accent.red()).arg(theme.accent.green()).arg(theme.accent.blue()).arg(theme.accent.name()),
                               inner);
    refresh->setFont(scaledSystemFont(12, QFont::Medium));
    connect(refresh, &QPushButton::clicked, this, [this] {
        recorder_.refreshDevices();
        // The count, none included: the card itself says "No devices found" and the record button why it waits.
        tagging_->toasts().display(localizedCount(static_cast<long long>(recorder_.availableDevices().size()), "%lld device found", "%lld devices found"),
                                   QStringLiteral("checkmark.circle.fill"), QColor(QStringLiteral("#5adc8c")));
    });
    input->addWidget(refresh);

    QVBoxLayout* quality = nullptr;
    cards->addWidget(card(localized("Video Quality"), "tv", quality, inner));
    // The quality rows go straight into the card's content layout. refreshSettings empties it
    // completely, so nothing permanent may be added to this card's content.
    qualities_ = quality;
    QVBoxLayout* format = nullptr;
    cards->addWidget(card(localized("Output Format"), "doc.badge.gearshape", format, inner));
    formats_ = new QWidget(inner);
    // The layout is reached later through formats_->layout(), both to clear it and to add the
    // format buttons, so the widget needs it from the start.
    new QHBoxLayout(formats_);
    formats_->layout()->setContentsMargins(0, 0, 0, 0);
    formats_->layout()->setSpacing(8);
    format->addWidget(formats_);
    QVBoxLayout* preview = nullptr;
    cards->addWidget(card(localized("Preview Options"), "rectangle.on.rectangle.angled", preview, inner));
    mirror_ = flatButton(QString(), QString(), inner);
    mirror_->setCheckable(true);
    // The flag is stored before the capture session is set up again, so that the setup meets the
    // new value.
    connect(mirror_, &QPushButton::clicked, this, [this](bool on) {
        recorder_.setMirrored(on);
        recorder_.setupCaptureSession();
    });
    preview->addWidget(mirror_);

    QVBoxLayout* recent = nullptr;
    auto* recentCard = card(localized("Recent Recordings"), "film.stack", recent, inner);
    recentCount_ = liveLabel(QString(), 10, QFont::Medium, theme.tertiaryText, recentCard);
    // Takes the first item of the card's column, the header row made by card(), and appends the
    // count. The header ends in a stretch, so the count lands at its right edge. The casts hold
    // only while that item is a QHBoxLayout.
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(recentCard->layout())->itemAt(0)->layout())->addWidget(recentCount_);
    recent_ = recent;
    cards->addWidget(recentCard);
    cards->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    // Over the title row's trailing corner: pop out into a window of its own or dock back
    // (project mode only), and collapse.
    auto* corner = new QHBoxLayout;
    corner->setContentsMargins(0, 6, 6, 0);
    corner->setSpacing(4);
    corner->setAlignment(Qt::AlignTop);
    // Without a navigation there is no dock button, and popOutSettings refuses for the same
    // reason. The docking methods therefore test dock_ before using it.
    if (parts_.navigation) {
        dock_ = new DockButton(panel);
        dock_->setObjectName(QStringLiteral("settingsDock"));
        connect(dock_, &QToolButton::clicked, this, [this] {
            if (parts_.session.isLeftSidebarPoppedOut.get()) dockSettings();
            else popOutSettings();
        });
        corner->addWidget(dock_);
    }
    // The button only flips the session's flag. The sidebar layout reads the same flag through its
    // binding, so nothing is moved here.
    auto* collapse = new CollapseSidebarButton(CollapseSidebarButton::Direction::left, [this] {
        parts_.session.isLeftSidebarCollapsed = !parts_.session.isLeftSidebarCollapsed.get();
    }, nullptr, panel);
    collapse->setObjectName(QStringLiteral("collapseSettings"));
    corner->addWidget(collapse);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    // The title was added to the column earlier and now moves into a row shared with the corner
    // buttons. removeWidget takes it out of the layout without deleting it, and the row goes in at
    // index 0 to stay above the scroll area.
    column->removeWidget(title);
    titleRow->addWidget(title, 1);
    titleRow->addLayout(corner);
    column->insertLayout(0, titleRow);
    return panel;
}

// Puts the panel back into the left column. Changing a widget's parent hides it, so it has to be
// shown again. The popped-out flag must be cleared before this call, because it decides here
// whether the left side becomes visible.
void LiveCaptureView::placeSettingsDocked() {
    leftColumn_->layout()->addWidget(settingsPanel_);
    settingsPanel_->show();
    if (dock_) dock_->setPoppedOut(false);
    if (sidebars_) sidebars_->setSidesShown(!parts_.session.isLeftSidebarPoppedOut.get(), true);
}

// Moves the existing panel into a window of its own, so its widgets and connections go along and
// the refresh methods keep working on them. Nothing happens without a navigation or when the panel
// is already out. The way back is dockSettings from the buttons, or settingsWindowWillClose when
// the window itself is closed.
void LiveCaptureView::popOutSettings() {
    LiveCaptureSession& session = parts_.session;
    if (!parts_.navigation || session.isLeftSidebarPoppedOut.get()) return;
    PanelWindowRequest request;
    request.title = localized("Recording Settings");
    request.placement = PanelWindowPlacement::centered({360, 700});
    request.navigation = parts_.navigation;
    QPointer<LiveCaptureView> self(this);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("poppedSettings"));
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    // The new parent takes the panel out of the left column's layout and hides it, hence the
    // explicit show() once it sits in the holder.
    settingsPanel_->setParent(holder);
    holderColumn->addWidget(settingsPanel_);
    settingsPanel_->show();
    request.content = new PoppedOutPanelWrapper(localized("Recording Settings"), [self] {
        if (self) self->dockSettings();
    }, holder);
    request.onClose = [self] {
        if (self) self->settingsWindowWillClose();
    };
    // The session is told before the window opens, so code that runs during the opening already
    // sees the panel as popped out. refreshMoments uses the same flag to hide the left side.
    session.leftSidebarHostingView = holder;
    session.isLeftSidebarPoppedOut = true;
    if (dock_) dock_->setPoppedOut(true);
    // The window is remembered twice: the view's pointer is what the destructor reads, the
    // session's is what takeSettingsBack uses.
    settingsWindow_ = openPanelWindow(std::move(request));
    session.leftSidebarWindow = settingsWindow_;
}

// The part shared by both ways home. It clears the session's fields, moves the panel back and
// returns the old window, or null if that has gone, so the caller decides how to get rid of it.
// The flag has to be cleared before placeSettingsDocked, which reads it to show the left side.
QPointer<QWidget> LiveCaptureView::takeSettingsBack() {
    LiveCaptureSession& session = parts_.session;
    QPointer<QWidget> window = session.leftSidebarWindow;
    session.leftSidebarWindow = nullptr;
    session.leftSidebarHostingView = nullptr;
    session.isLeftSidebarPoppedOut = false;
    settingsPanel_->setParent(leftColumn_);
    placeSettingsDocked();
    return window;
}

void LiveCaptureView::dockSettings() {
    // The panel comes home before its window goes.
    if (QPointer<QWidget> window = takeSettingsBack()) {
        // takeSettingsBack has already cleared the popped-out flag, so if this close runs the
        // window's onClose, settingsWindowWillClose returns at once and the panel is not moved a
        // second time.
        window->close();
        window->deleteLater();
    }
}

// Handles a close that starts at the window. The panel is rescued from it first, since it would
// otherwise be deleted along with the window. The window is already closing, so it only has to be
// scheduled for deletion. A cleared flag means dockSettings has done the work.
void LiveCaptureView::settingsWindowWillClose() {
    if (!parts_.session.isLeftSidebarPoppedOut.get()) return;
    if (QPointer<QWidget> window = takeSettingsBack()) window->deleteLater();
}

// Clears the device, quality and format rows and builds them anew from the recorder at each call,
// so no pointer to one of these rows may be kept between calls.
void LiveCaptureView::refreshSettings() {
    const auto theme = ThemeColors::current();
    clearLayout(devices_);
    for (const auto& device : recorder_.availableDevices()) {
        // The selection is compared by id, because the list holds its own device entries and may
        // have been read again since the choice was made.
        const bool selected = recorder_.selectedDevice() && recorder_.selectedDevice()->id == device.id;
        const QString kind = device.isBuiltIn ? localized("Built-in Camera") : localized("External Device");
        auto* row = flatButton(QString::fromStdString(device.name) + QStringLiteral("\n") + kind + (selected ? QStringLiteral("   ✓") : QString()),
                               QStringLiteral("QPushButton { text-align: left; padding: 10px; border-radius: 8px; color: %1; background: %2; border: 1px solid %3; }")
                                   .arg(theme.primaryText.name(),
                                        selected ? QStringLiteral("rgba(%1,%2,%3,20)").arg(theme.accent.red()).arg(theme.accent.green()).arg(theme.accent.blue())
                                                 : QStringLiteral("transparent"),
                                        selected ? theme.accent.name() : QStringLiteral("transparent")),
                               nullptr);
        row->setIcon(Symbols::tintedIcon(device.isBuiltIn ? QStringLiteral("camera.fill") : QStringLiteral("video.badge.checkmark"),
                                         selected ? theme.accent : theme.tertiaryText));
        row->setFont(scaledSystemFont(12, QFont::Medium));
        // The click handler gets its own copy of the device, since a reference into the recorder's
        // list could be stale by the time of the click.
        const CaptureDeviceInfo chosen = device;
        connect(row, &QPushButton::clicked, this, [this, chosen] { recorder_.selectDevice(chosen); });
        devices_->addWidget(row);
    }
    if (recorder_.availableDevices().empty())
        devices_->addWidget(liveLabel(QStringLiteral("⚠ ") + localized("No devices found"), 12, QFont::Normal, theme.tertiaryText, nullptr));
    // The text is set only when there is a problem; otherwise the hidden row keeps its last
    // wording, which nobody sees.
    soundNoticeRow_->setVisible(recorder_.soundProblem().has_value());
    if (recorder_.soundProblem()) soundNotice_->setText(soundNoticeText(*recorder_.soundProblem()));

    clearLayout(qualities_);
    for (const CaptureQuality q : kAllCaptureQualities) {
        const bool current = q == recorder_.quality();
        // The std::string around the title guarantees the ending zero that localized() reads up
        // to, and it lives until this statement ends. fromLatin1 also reads to a zero byte, so the
        // resolution text has to end in one as well.
        auto* row = flatButton(localized(std::string(qualityTitle(q)).c_str()) + QStringLiteral("\n") +
                                   QString::fromLatin1(resolutionText(q).data()) + (current ? QStringLiteral("   ✓") : QString()),
                               QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border-radius: 8px; color: %1; background: %2; border: none; }")
                                   .arg(theme.primaryText.name(),
                                        current ? QStringLiteral("rgba(%1,%2,%3,20)").arg(theme.accent.red()).arg(theme.accent.green()).arg(theme.accent.blue())
                                                : theme.tertiaryBackground.name()),
                               nullptr);
        row->setFont(scaledSystemFont(12, QFont::Medium));
        // The new quality is stored first and the capture session set up after it. With no camera
        // chosen there is nothing to set up and the value just waits in the recorder.
        connect(row, &QPushButton::clicked, this, [this, q] {
            recorder_.setQuality(q);
            if (recorder_.selectedDevice()) recorder_.setupCaptureSession();
        });
        qualities_->addWidget(row);
    }
    clearLayout(formats_->layout());
    for (const CaptureFormat f : kAllCaptureFormats) {
        const bool current = f == recorder_.format();
        auto* b = flatButton(localized(std::string(toString(f)).c_str()),
                             QStringLiteral("QPushButton { padding: 6px; border-radius: 6px; border: none; color: %1; background: %2; }")
                                 .arg(current ? QStringLiteral("white") : theme.primaryText.name(),
                                      current ? theme.accent.name() : theme.tertiaryBackground.name()),
                             nullptr);
        b->setFont(scaledSystemFont(11, QFont::DemiBold));
        // Choosing a format just stores it in the recorder; unlike the quality, the handler does
        // not set up the capture session again.
        connect(b, &QPushButton::clicked, this, [this, f] { recorder_.setFormat(f); });
        formats_->layout()->addWidget(b);
    }
    // setChecked() does not emit clicked, so showing the recorder's value here cannot start the
    // handler that changes it.
    mirror_->setChecked(recorder_.isMirrored());
    mirror_->setText(localized("Mirror Preview") + (recorder_.isMirrored() ? QStringLiteral("   ● ") : QStringLiteral("   ○ ")));
    mirror_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; color: %1; background: transparent; }").arg(theme.primaryText.name()));
    mirror_->setFont(scaledSystemFont(12));
}

// The number in the header counts all recent sessions, while the rows stop at five: with 12
// recordings it reads "12" above five rows. With none, a single line says so.
void LiveCaptureView::refreshRecent() {
    const auto theme = ThemeColors::current();
    clearLayout(recent_);
    const auto& sessions = recorder_.recentSessions();
    recentCount_->setText(QString::number(sessions.size()));
    if (sessions.empty())
        recent_->addWidget(liveLabel(localized("No recordings yet"), 11, QFont::Normal, theme.tertiaryText, nullptr), 0, Qt::AlignHCenter);
    for (size_t i = 0; i < std::min<size_t>(sessions.size(), 5); ++i) {
        // A copy, because the handlers below keep using it after this loop has ended and the
        // recorder's list may have changed.
        const RecordingSession s = sessions[i];
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(10);
        auto* play = flatButton(QStringLiteral("▶"), QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; min-width: 48px; min-height: 32px; border: none; }")
                                                        .arg(theme.tertiaryBackground.name(), theme.accent.name()),
                                row);
        play->setToolTip(localized("Preview video"));
        connect(play, &QPushButton::clicked, this, [this, s] {
            // The file is checked at the click, since it can be moved or deleted after the row was
            // drawn. The overload with an error code keeps exists() from throwing, and a failed
            // check is treated like a file that is not there.
            std::error_code ignored;
            if (std::filesystem::exists(s.filePath, ignored))
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(s.filePath)));
            else
                tagging_->toasts().display(localized("Recording file not found"), QStringLiteral("info.circle.fill"), QColor(QStringLiteral("#2979ff")));
        });
        line->addWidget(play);
        // The stored time is in Unix seconds, and QDateTime turns it into the computer's local
        // time, so the row shows the local date of the start.
        const QDateTime started = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(s.startTime.unixSeconds()));
        auto* text = liveLabel(QLocale().toString(started.date(), QLocale::ShortFormat) + QStringLiteral("\n") +
                                   QString::fromStdString(formatElapsed(s.duration)) + QStringLiteral(" • ") + byteCount(s.fileSize),
                               10, QFont::Normal, theme.tertiaryText, row);
        line->addWidget(text, 1);
        auto* show = flatButton(QString(), QStringLiteral("QPushButton { border: none; background: transparent; }"), row);
        show->setIcon(Symbols::tintedIcon(QStringLiteral("folder"), theme.tertiaryText));
        show->setToolTip(localized("Show in Folder"));
        connect(show, &QPushButton::clicked, this, [s] { RecordingRescue::revealFile(s.filePath); });
        line->addWidget(show);
        auto* trash = flatButton(QString(), QStringLiteral("QPushButton { border: none; background: transparent; }"), row);
        trash->setIcon(Symbols::tintedIcon(QStringLiteral("trash"), QColor(255, 59, 48, 204)));
        trash->setToolTip(localized("Delete recording"));
        // Only the id goes into the handler; confirmDelete lets the recorder find the session by
        // it, whatever position the session has by then.
        connect(trash, &QPushButton::clicked, this, [this, id = s.id] { confirmDelete(id); });
        line->addWidget(trash);
        row->setObjectName(QStringLiteral("recentRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#recentRow { background: %1; border-radius: 8px; }").arg(theme.tertiaryBackground.name()));
        recent_->addWidget(row);
    }
}

void LiveCaptureView::confirmDelete(const std::string& sessionId) {
    // With the setting off the first test fails and the question is never shown, so deletion goes
    // ahead directly. With it on, only index 0, the Delete button, continues; any other answer
    // returns before anything is touched.
    if (SettingsManager::shared().confirmBeforeDelete() &&
        Alerts::present(Alert{localized("Delete recording"), localized("Delete this recording from the computer? This cannot be undone."),
                              Alert::Style::warning, {localized("Delete"), localized("Cancel")}, 1, window()}) != 0)
        return;
    // The recorder decides what deletion means and each outcome has its own message. In the
    // listOnly case the recording leaves this list but the file is kept for the analysis that uses
    // it. The rows are not touched here; refreshRecent redraws them when the recorder reports a
    // change.
    switch (recorder_.deleteSession(sessionId)) {
    case LiveRecordingManager::DeleteOutcome::deleted:
        tagging_->toasts().display(localized("Recording deleted"), QStringLiteral("info.circle.fill"), QColor(QStringLiteral("#2979ff")));
        break;
    case LiveRecordingManager::DeleteOutcome::listOnly:
        tagging_->toasts().display(localized("The recording belongs to an analysis; it was only removed from this list"),
                                   QStringLiteral("info.circle.fill"), QColor(QStringLiteral("#2979ff")));
        break;
    case LiveRecordingManager::DeleteOutcome::failed:
        tagging_->toasts().display(localized("The recording could not be deleted"), QStringLiteral("exclamationmark.octagon.fill"),
                                   QColor(QStringLiteral("#ff5252")));
        break;
    }
}

// ---- Centre: camera, controls, timeline ----

QWidget* LiveCaptureView::buildCentre() {
    // Stacks the preview, the review pane and the control bar in one card, with the timeline below
    // it. The stretch on the preview and on the card gives spare height to the picture.
    // refreshControls needs the control bar's widgets, so this has to run before the first
    // refresh.
    const auto theme = ThemeColors::current();
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* previewCard = new QWidget(centre);
    previewCard->setObjectName(QStringLiteral("livePreviewCard"));
    previewCard->setAttribute(Qt::WA_StyledBackground);
    previewCard->setStyleSheet(QStringLiteral("#livePreviewCard { background: %1; border-radius: 24px; }").arg(theme.secondaryBackground.name()));
    auto* cardColumn = new QVBoxLayout(previewCard);
    cardColumn->setContentsMargins(11, 11, 11, 11);
    cardColumn->setSpacing(8);
    preview_ = new LivePreviewArea(recorder_, previewCard);
    cardColumn->addWidget(preview_, 1);

    reviewPane_ = new LiveReviewPane({}, previewCard);
    cardColumn->addWidget(reviewPane_);
    cardColumn->addWidget(buildControlBar());
    column->addWidget(previewCard, 1);
    // A moment picked in the timeline comes back through this callback and is opened in the review
    // pane by review().
    timeline_ = new LiveTimelineCard(parts_.session, recorder_, parts_.blueprint, [this](const Moment& m) { review(m); }, centre);
    column->addWidget(timeline_);
    return centre;
}

// Plays a moment from the recorder's current output file; without such a file the request is
// dropped. The moment's start is held in milliseconds and the pane takes seconds, so 83,500
// becomes 83.5.
void LiveCaptureView::review(const Moment& moment) {
    const auto file = recorder_.currentOutputURL();
    if (!file) return;
    reviewPane_->review(*file, static_cast<double>(moment.startTimestampMs) / 1000.0);
    // The pane may have no player to show, so the pointer is tested. Its keys go to the same
    // router as the tag hotkeys, which were registered with a priority above them.
    if (auto* player = reviewPane_->shownPlayer(); player && parts_.keyRouter) player->attachKeys(parts_.keyRouter(window()));
}

// The status on the left and the figures on the right have the same stretch, which keeps the
// record and pause buttons near the middle however long the camera name is.
QWidget* LiveCaptureView::buildControlBar() {
    const auto theme = ThemeColors::current();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("liveControlBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#liveControlBar { background: %1; border-radius: 12px; }").arg(theme.surfaceBackground.name()));
    bar->setFixedHeight(64);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    statusDot_ = new QLabel(bar);
    statusDot_->setFixedSize(10, 10);
    status->addWidget(statusDot_);
    statusText_ = liveLabel(QString(), 12, QFont::Medium, theme.primaryText, bar);
    status->addWidget(statusText_);
    cameraChip_ = liveLabel(QString(), 11, QFont::Normal, theme.tertiaryText, bar);
    cameraChip_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 5px 10px;")
                                   .arg(theme.tertiaryText.name(), theme.tertiaryBackground.name()));
    status->addWidget(cameraChip_);
    status->addStretch(1);
    row->addLayout(status, 1);
    record_ = new QPushButton(bar);
    record_->setFixedSize(48, 48);
    record_->setFocusPolicy(Qt::NoFocus);
    record_->setCursor(Qt::PointingHandCursor);
    connect(record_, &QPushButton::clicked, this, [this] { tagging_->toggleRecording(); });
    // A child widget has no window opacity: the half-transparent face is drawn through an effect.
    recordOpacity_ = new QGraphicsOpacityEffect(record_);
    // The button takes ownership of the effect. Setting another effect on it would delete this one
    // and leave recordOpacity_ pointing at nothing valid.
    record_->setGraphicsEffect(recordOpacity_);
    row->addWidget(record_);
    noCamera_ = liveLabel(localized("No camera selected"), 11, QFont::Normal, theme.tertiaryText, bar);
    row->addWidget(noCamera_);
    pause_ = new QPushButton(bar);
    pause_->setFixedSize(40, 40);
    pause_->setFocusPolicy(Qt::NoFocus);
    pause_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 20px; border: none; font-weight: 600; }")
                              .arg(theme.tertiaryBackground.name(), theme.primaryText.name()));
    connect(pause_, &QPushButton::clicked, this, [this] { recorder_.togglePause(); });
    row->addSpacing(16);
    row->addWidget(pause_);
    auto* right = new QHBoxLayout;
    right->addStretch(1);
    // The running figures and the quality and format summary share this end of the bar;
    // refreshControls shows the figures while a take is open and the summary otherwise.
    figures_ = liveLabel(QString(), 12, QFont::Medium, theme.primaryText, bar);
    right->addWidget(figures_);
    summary_ = liveLabel(QString(), 10, QFont::Medium, theme.accent, bar);
    right->addWidget(summary_);
    row->addLayout(right, 1);
    return bar;
}

// Redraws the control bar from the recorder's state. Whether a take is open decides the look of
// the record button and whether the pause button and the figures are shown.
void LiveCaptureView::refreshControls() {
    const auto& state = recorder_.state();
    const auto look = lookOf(state);
    statusDot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(look.dot.name()));
    statusText_->setText(look.text);
    const auto& device = recorder_.selectedDevice();
    cameraChip_->setVisible(device.has_value());
    if (device) cameraChip_->setText(QString::fromStdString(device->name));
    const bool open = state.takeOpen();
    record_->setAccessibleName(open ? localized("Stop Recording") : localized("Start Recording"));
    // The tooltip names the action only when a camera is chosen; otherwise it explains why the
    // button does not respond. The accessible name keeps the action in both cases.
    record_->setToolTip(device ? record_->accessibleName() : localized("No camera selected"));
    noCamera_->setVisible(!device && !open);
    record_->setStyleSheet(open ? QStringLiteral("QPushButton { background: rgba(255,59,48,38); border: 2px solid #ff3b30; border-radius: 24px; color: #ff3b30; font-size: 18px; }")
                                : QStringLiteral("QPushButton { background: #ff3b30; border: none; border-radius: 24px; color: white; font-size: 18px; }"));
    record_->setText(open ? QStringLiteral("■") : QStringLiteral("●"));
    // The button needs a camera and is blocked while the recorder is preparing or stopping, so a
    // second click cannot arrive in the middle of a change. The half opacity below depends on the
    // camera alone, so in those two states the button is disabled but not faded.
    const bool enabled = device.has_value() && !state.is(RecordingState::Kind::preparing) && !state.is(RecordingState::Kind::stopping);
    record_->setEnabled(enabled);
    recordOpacity_->setOpacity(device ? 1.0 : 0.5);
    pause_->setVisible(open);
    pause_->setText(state.is(RecordingState::Kind::paused) ? QStringLiteral("▶") : QStringLiteral("❚❚"));
    figures_->setVisible(open);
    summary_->setVisible(!open);
    summary_->setText(localized(std::string(toString(recorder_.quality())).c_str()) + QStringLiteral("   ") +
                      localized(std::string(toString(recorder_.format())).c_str()));
    // The colour of the figures depends on the state too, and the progress signal need not come
    // when the state changes, so they are refreshed from here as well.
    refreshFigures();
}

double LiveCaptureView::recordOpacity() const { return recordOpacity_->opacity(); }

// Shows more as the view gets wider: at 900 or less just the time, at 1000 also the file size, at
// 1200 also the bitrate. The widths are tested at each refresh and not on a resize, so a new width
// shows with the next update.
void LiveCaptureView::refreshFigures() {
    const auto& progress = recorder_.progress();
    const auto& state = recorder_.state();
    QString text = QString::fromStdString(formatElapsed(progress.duration()));
    if (width() > 900) text += QStringLiteral("    ") + byteCount(progress.fileSize());
    // The bitrate is a size over a duration, so it is left out while the duration is zero.
    if (width() > 1100 && progress.duration() > 0)
        text += QStringLiteral("    ") + QString::fromStdString(formatBitrate(progress.fileSize(), progress.duration()));
    figures_->setText(text);
    // Passes the recorded length on to the review pane, which plays the file of a take that may
    // still be growing.
    if (reviewPane_) reviewPane_->followRecordedLength(progress.duration());
    figures_->setStyleSheet(QStringLiteral("color: %1;").arg(state.is(RecordingState::Kind::recording)
                                                                ? QStringLiteral("#ff3b30")
                                                                : ThemeColors::current().primaryText.name()));
}

// Shows the overlay while the recorder is defragmenting and hides it otherwise. It is raised each
// time it is shown, so that it also covers the toast container, which was created after it.
void LiveCaptureView::refreshOverlay() {
    const bool show = recorder_.isDefragmenting();
    overlay_->setVisible(show);
    if (!show) return;
    overlay_->raise();
    // The fraction becomes a percentage by cutting off, not by rounding: 0.427 gives 42 and 0.999
    // gives 99, so the bar reaches 100 only when the work is complete.
    const int percent = static_cast<int>(recorder_.defragmentProgress() * 100);
    overlayBar_->setValue(percent);
    overlayText_->setText(localized("Finalizing recording... %lld%%", {static_cast<long long>(percent)}));
}

// ---- Right: the moments template ----

QWidget* LiveCaptureView::buildMomentsPanel() {
    // Creates the picker, search field, zoom bar, canvas and footer; refreshMoments fills them
    // with values. Actions on moments go to the tagging object, while search text and zoom go to
    // the session.
    const auto theme = ThemeColors::current();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("liveMoments"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#liveMoments { background: %1; border-radius: 16px; }").arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    auto* title = liveLabel(localized("MOMENTS TEMPLATE"), 10, QFont::DemiBold, theme.tertiaryText, panel);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    // The header's sides grow with the panel: 8 at 240 wide or less, 16 from 300 on.
    new LivePanelWidthFollower(panel, [header](int width) {
        // Margins are whole pixels, so the inset is rounded: at 250 wide it is 8 + 8 × 10/60 =
        // 9.33, which becomes 9.
        const int inset = static_cast<int>(std::lround(LiveCaptureView::momentsHeaderInset(width)));
        header->setContentsMargins(inset, 0, inset, 0);
    });
    header->addWidget(title, 1);
    auto* collapse = new CollapseSidebarButton(CollapseSidebarButton::Direction::right, [this] {
        parts_.session.isRightSidebarCollapsed = !parts_.session.isRightSidebarCollapsed.get();
    }, nullptr, panel);
    collapse->setObjectName(QStringLiteral("collapseMoments"));
    header->addWidget(collapse);
    column->addLayout(header);

    auto* choice = new QVBoxLayout;
    choice->setContentsMargins(16, 0, 16, 0);
    choice->setSpacing(8);
    BlueprintPickerMenu::Actions pick;
    pick.onChoose = [this](const std::string& id) {
        // The choice is stored first and the blueprint reloaded after it, so the reload meets the
        // new id.
        parts_.blueprint.choose(id);
        parts_.blueprint.reload();
    };
    pick.onSetDefault = [this](const std::string& id) { parts_.blueprint.makeDefault(id); };
    // The picker gets a way to create a blueprint only outside the studio and when the view was
    // given a way to open the editor; otherwise the action stays unset.
    if (!tagging_->isStudio() && parts_.openBlueprintEditor) pick.onCreateNew = parts_.openBlueprintEditor;
    picker_ = new BlueprintPickerMenu(false, std::move(pick), panel);
    choice->addWidget(picker_);
    // The pills wrap in a narrow panel rather than squeeze: their texts differ by language.
    auto* pills = new FlowLayout(nullptr, 8);
    const QString pillCss = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 6px 14px; }")
                                .arg(theme.primaryBorder.name(), theme.primaryText.name());
    auto* importButton = flatButton(localized("Import"), pillCss, panel);
    auto* exportButton = flatButton(localized("Export"), pillCss, panel);
    auto* clearButton = flatButton(localized("Clear All"), pillCss, panel);
    for (auto* b : {importButton, exportButton, clearButton}) {
        b->setFont(scaledSystemFont(11, QFont::Medium));
        pills->addWidget(b);
    }
    connect(importButton, &QPushButton::clicked, this, [this] { tagging_->importLiveBlueprint(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { tagging_->exportLiveBlueprint(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { tagging_->clearAllLiveTags(); });
    choice->addLayout(pills);
    column->addLayout(choice);

    search_ = new QLineEdit(panel);
    search_->setPlaceholderText(localized("Search moments, players, hotkeys..."));
    search_->setFont(scaledSystemFont(12));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; padding: 8px 12px; }")
                               .arg(theme.surfaceBackground.name(), theme.primaryText.name()));
    // textEdited fires for typing only and not for setText(). When refreshMoments writes the
    // session's text into the field, this handler does not run and there is no loop.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { parts_.session.liveCodingSearchText = t.toStdString(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);

    running_ = liveLabel(QString(), 11, QFont::DemiBold, theme.primaryText, panel);
    running_->setStyleSheet(QStringLiteral("color: %1; background: rgba(255,59,48,38); border-radius: 6px; padding: 8px 12px;").arg(theme.primaryText.name()));
    auto* runningRow = new QHBoxLayout;
    runningRow->setContentsMargins(10, 0, 10, 0);
    runningRow->addWidget(running_);
    column->addLayout(runningRow);

    zoomBar_ = new BlueprintCanvasZoomBar(panel);
    // Used by the zoom bar and the canvas for a zoom the user picked. Marking it as chosen makes
    // refreshMoments stop telling the canvas to keep its start view.
    const auto chooseZoom = [this](double zoom, double last) {
        parts_.session.canvasZoom = zoom;
        parts_.session.lastCanvasZoom = last;
        parts_.session.isCanvasZoomChosen = true;
    };
    connect(zoomBar_, &BlueprintCanvasZoomBar::zoomChanged, this, chooseZoom);
    connect(zoomBar_, &BlueprintCanvasZoomBar::zoomToolToggled, this, [this](bool on) { parts_.session.isZoomToolActive = on; });
    column->addWidget(zoomBar_);
    BlueprintButtonCanvas::Actions actions;
    // A button counts as active by its name, so two buttons with the same name light up together.
    actions.isMomentActive = [this](const MomentButton& b) { return parts_.session.activeMomentCategories->contains(b.name); };
    actions.onMoment = [this](const MomentButton& b) { tagging_->toggleLiveTag(b.name); };
    actions.onLayer = [this](const LayerButton& b) { tagging_->applyLiveLayer(b); };
    actions.onEditMoment = [this](const MomentButton& b) { emit tagging_->editMomentRequested(b); };
    actions.onDeleteMoment = [this](const MomentButton& b) { tagging_->deleteLiveMomentButton(b); };
    canvas_ = new BlueprintButtonCanvas(std::move(actions), panel);
    connect(canvas_, &BlueprintButtonCanvas::zoomChanged, this, chooseZoom);
    // The canvas reports the zoom it took for its start view. It is stored so that the zoom bar
    // can show it, but not marked as chosen, so the canvas may go on keeping its start view.
    connect(canvas_, &BlueprintButtonCanvas::startZoomTaken, this, [this](double zoom) {
        parts_.session.canvasZoom = zoom;
        parts_.session.lastCanvasZoom = zoom;
    });
    canvas_->setKeepsStartView(!parts_.session.isCanvasZoomChosen.get());
    column->addWidget(canvas_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    coded_ = liveLabel(QString(), 10, QFont::Normal, theme.tertiaryText, panel);
    // The count wraps so that the button beside it keeps its whole label.
    coded_->setWordWrap(true);
    coded_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    footer->addWidget(coded_, 1);
    auto* create = flatButton(localized("Create Moment"), QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 6px 12px; }")
                                                             .arg(theme.accent.name()),
                              panel);
    create->setFont(scaledSystemFont(11, QFont::DemiBold));
    create->setProperty(kKeepsFloatingClear, true); // the assistant's launcher sits above it, not on it
    // A new moment takes the same path as an edit: the placeholder goes through the signal to the
    // constructor's handler, which opens the editor with it.
    connect(create, &QPushButton::clicked, this, [this] { emit tagging_->editMomentRequested(LiveTagging::newMomentPlaceholder()); });
    footer->addWidget(create);
    column->addLayout(footer);
    return panel;
}

// Brings the whole moments side in line with the session, the blueprint and the recorder. It runs
// on any change signalled by the session or the blueprint and on a change of recorder state, so it
// has to give the same result when repeated and must not write to the session.
void LiveCaptureView::refreshMoments() {
    auto& s = parts_.session;
    const auto& current = parts_.blueprint.blueprint();
    picker_->setLibrary(parts_.blueprint.pickerBlueprints(), current ? std::optional(current->id) : std::nullopt);
    // The field is written only when its text differs from the session's. setText() moves the
    // cursor to the end, so writing it on every refresh would disturb someone typing in the middle
    // of a word.
    if (search_->text().toStdString() != s.liveCodingSearchText.get())
        search_->setText(QString::fromStdString(s.liveCodingSearchText.get()));
    canvas_->setKeepsStartView(!s.isCanvasZoomChosen.get());
    // The lists are already narrowed by the tagging object; the last argument tells the canvas
    // whether a search text is set.
    canvas_->setButtons(tagging_->filteredMomentButtons(), tagging_->filteredLayerButtons(), !s.liveCodingSearchText->empty());
    // Moments can be pressed during the recording state alone. When the take is paused, being
    // prepared or stopped, the buttons stay visible but do not accept presses.
    canvas_->setEnabledForPresses(recorder_.state().is(RecordingState::Kind::recording));
    canvas_->setZoom(s.canvasZoom.get(), s.lastCanvasZoom.get());
    canvas_->setZoomToolActive(s.isZoomToolActive.get());
    canvas_->refreshRunning();
    // The bar gets the same session values as the canvas, so a zoom changed in one of them shows
    // in the other.
    zoomBar_->setValues(s.canvasZoom.get(), s.isZoomToolActive.get());
    const auto& active = s.activeMomentCategories.get();
    QStringList names;
    for (const auto& name : active) names << QString::fromStdString(name);
    running_->setVisible(!active.empty());
    // With two running moments named Attack and Press the label reads "● Attack, Press", some
    // spaces, then "2 active". With none it is hidden.
    running_->setText(QStringLiteral("● ") + names.join(QStringLiteral(", ")) + QStringLiteral("    ") +
                      localizedCount(static_cast<long long>(active.size()), "%lld active [one]", "%lld active"));
    coded_->setText(localizedCount(static_cast<long long>(s.allLiveMoments->size()), "%lld instance coded", "%lld instances coded"));
    // The popped-out flag decides whether the left side is shown, while the right side is always
    // kept. The refresh lets the layout read the widths and collapsed flags from the session
    // again.
    if (sidebars_) {
        sidebars_->setSidesShown(!s.isLeftSidebarPoppedOut.get(), true);
        sidebars_->refresh();
    }
}

} // namespace vantorel
