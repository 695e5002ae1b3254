/*
 * Puts together the screen where moments are tagged: a panel of blueprint buttons, the video
 * viewer and the timeline. Widgets write what the user does into the shared session or pass it to
 * the tagging session. The session's change signal then leads to one deferred refresh, which reads
 * the session back into the widgets. The constructor must make the tagging session first, then the
 * widgets, then the connections that use both. The video picture has its own path through
 * refreshVideo, since it exists only while the view is visible. Panel and timeline can move into
 * floating windows and back.
 */
#include "screens/tagging/MomentsView.h"

#include <cmath>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/shell/MainNavigationBar.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "engines/blueprints/BlueprintImportExport.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/playback/GameAngle.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyDispatcher.h"
#include "keys/KeyHandlers.h"
#include "platform/media/MediaVideoWidget.h"
#include "window/ProjectContext.h"
#include "state/TimelineStateManager.h"
#include "state/WindowState.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "project/ProjectLog.h"
#include "screens/blueprints/BlueprintButtonCanvas.h"
#include "screens/blueprints/BlueprintPickerMenu.h"
#include "screens/blueprints/ButtonEditorSheets.h"
#include "ui/Alerts.h"
#include "ui/Binding.h"
#include "ui/DismissableSheet.h"
#include "screens/tagging/ActiveMomentsStrip.h"
#include "screens/tagging/TaggingPanelWindow.h"
#include "screens/video/PausedFrameLaser.h"
#include "screens/tagging/TaggingSession.h"
#include "screens/tagging/TaggingWindowParts.h"
#include "screens/timeline/PlaybackControls.h"
#include "screens/timeline/TimelineViewer.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "state/MomentsSession.h"
#include "state/NavigationState.h"
#include "services/WindowUndoStack.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/DockButton.h"
#include "ui/FlowLayout.h"
#include "ui/HoverProbe.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

// Limits the row of numbered buttons that refresh builds: with six angles, buttons 1 to 4 appear.
constexpr int kMaxAngleButtons = 4;
// Of the timeline region's height, what its header takes; the timeline body gets the rest.
constexpr double kTaggingTimelineHeader = 44;

// A region of 300 leaves 256 for the body. A region of 30 would give -14, which the max turns into
// 0, so setFixedHeight gets no negative height. A fraction of a pixel is cut off.
int timelineBodyHeight(double regionHeight) {
    return static_cast<int>(std::max(0.0, regionHeight - kTaggingTimelineHeader));
}

QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(scaledSystemFont(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return l;
}

// Only the top and left of the padding are read; the style sheet uses them for bottom and right
// too, so a pill is symmetrical. With no focus policy, a click leaves the keyboard focus where it
// was.
QPushButton* pill(const QString& text, const ThemeColors& theme, QWidget* parent, double size = 11,
                  QMargins padding = {14, 6, 14, 6}) {
    auto* b = new QPushButton(text, parent);
    b->setFont(scaledSystemFont(size, QFont::Medium));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                    " padding: %3px %4px; }")
                         .arg(theme.primaryBorder.name(), theme.primaryText.name())
                         .arg(padding.top())
                         .arg(padding.left()));
    return b;
}

// A search field on its rounded box, typing into the screen's button search.
QLineEdit* searchField(QWidget* box, const char* placeholder, double size, QMargins padding, int spacing,
                       const ThemeColors& theme) {
    // The box needs its object name before this call: the style rule below selects by that name,
    // so the colour stays on the box and off its children.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 6px; }")
                           .arg(box->objectName(), theme.surfaceBackground.name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(padding);
    row->setSpacing(spacing);
    auto* glass = new QLabel(box);
    glass->setPixmap(Symbols::tinted(QStringLiteral("magnifyingglass"), static_cast<int>(size), theme.tertiaryText,
                                     box->devicePixelRatioF()));
    row->addWidget(glass);
    auto* field = new QLineEdit(box);
    field->setFrame(false);
    field->setPlaceholderText(AppLanguage::string(placeholder));
    field->setFont(scaledSystemFont(size));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(theme.primaryText.name()));
    row->addWidget(field, 1);
    return field;
}

// An icon button in the given colour; where the icon theme lacks the symbol, its text stands in.
QToolButton* iconButton(const char* symbol, const char* fallback, const QString& tip, const QColor& color,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    // A null icon switches both the text and the button style, so the button shows its fallback
    // text instead of an empty square.
    const QIcon icon = Symbols::tintedIcon(QString::fromLatin1(symbol), color);
    b->setIcon(icon);
    b->setText(icon.isNull() ? QString::fromUtf8(fallback) : QString());
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    b->setIconSize({14, 14});
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The button canvas with the strip of running moments laid over its top edge; only the strip's
// rows cover the canvas, the rest of it stays pressable.
class CanvasWithStrip : public QWidget {
public:
    using QWidget::QWidget;
    // Call this once both widgets exist as children of the holder. From then on the filter tells
    // the holder when the strip shows, hides or changes size; the canvas needs no watching, as it
    // follows the holder's own size.
    void set(QWidget* canvas, QWidget* strip) {
        canvas_ = canvas;
        strip_ = strip;
        strip_->installEventFilter(this);
        place();
    }
    // The strip lies over the canvas's top; the canvas never moves, so a button stays where the
    // pointer is while a moment starts or ends.
    void place() {
        // A resize can arrive before set has been called, and then there is nothing to lay out.
        if (!canvas_ || !strip_) return;
        // isVisibleTo asks whether the strip would show if the holder did, so the height is right
        // even while the whole panel is hidden. A visible strip with a hint of 40 covers the top
        // 40 pixels; a hidden one gets height 0. The canvas gets the full rectangle in both cases.
        const int strip = strip_->isVisibleTo(this) ? strip_->sizeHint().height() : 0;
        canvas_->setGeometry(rect());
        strip_->setGeometry(0, 0, width(), strip);
        strip_->raise();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }
    // Setting the strip's geometry in place can itself send a Resize and lead back here. The
    // second pass sets the same geometry, which sends no new event, so it ends there. The event is
    // passed on, not consumed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (watched == strip_ && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize))
            place();
        return QWidget::eventFilter(watched, event);
    }

private:
    // Guarded pointers, because the children can be destroyed while the holder still gets events;
    // place then does nothing.
    QPointer<QWidget> canvas_;
    QPointer<QWidget> strip_;
};

} // namespace

MomentsView::MomentsView(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation),
      parts_(TaggingWindowParts::of(context, navigation)), players_(context.playerManager()),
      toasts_(std::make_unique<ToastManager>()) {
    setObjectName(QStringLiteral("momentsView"));
    setAttribute(Qt::WA_StyledBackground);
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#momentsView { background: %1; }").arg(theme.primaryBackground.name()));

    // The order matters. The later steps connect to the tagging session, and followChanges and the
    // first refresh use widgets that buildLayout creates.
    startTagging();
    buildLayout();
    followChanges();
    buildButtonEditors();

    // Put on screen: angles, moments, blueprint, in that order.
    loadVideos();
    tagging_->loadTags();
    tagging_->loadBlueprint();
    // The first drawing is done directly rather than scheduled, so the widgets hold real values
    // before the view is first shown.
    refresh();
}

// The tagging session, with what it reads of this screen: the analysis, the players, the dialogs.
void MomentsView::startTagging() {
    TaggingEnvironment env;
    // The callbacks that need the view reach it through this guarded pointer. Once the view is
    // gone they give an empty answer or do nothing, and the dialogs open without a parent window.
    QPointer<MomentsView> self(this);
    // The store is handed out only while a project is open; otherwise the session sees null.
    env.moments = [self]() -> const MomentStore* {
        return self && self->navigation_.currentProject() ? &self->context_.momentStore() : nullptr;
    };
    env.hasProject = [self] { return self && self->navigation_.currentProject().has_value(); };
    env.gameId = [self] { return self ? self->navigation_.currentGameId() : std::nullopt; };
    env.sport = [self]() -> std::optional<std::string> {
        if (!self || !self->navigation_.currentProject()) return std::nullopt;
        return self->navigation_.currentProject()->sport;
    };
    // Without a player there is no time to give. NaN says so, where 0 would be taken for the start
    // of the video.
    env.currentTime = [self] {
        if (!self || self->players_.playerCount() == 0) return std::nan("");
        return self->players_.currentTime();
    };
    // An index without a player gives no duration, which differs from a duration of 0 reported by
    // a player.
    env.mediaDuration = [self](int index) -> std::optional<double> {
        if (!self) return std::nullopt;
        const AnglePlayer* player = self->players_.player(index);
        return player ? std::optional(player->duration()) : std::nullopt;
    };
    // Clear All stands first in the button list, so the comparison with 0 is true for it and false
    // for Cancel at index 1.
    env.confirm = [self](const QString& title, const QString& text) {
        return Alerts::present(Alert{title, text, Alert::Style::warning,
                                     {AppLanguage::string("Clear All"), AppLanguage::string("Cancel")}, 1,
                                     self ? self->window() : nullptr}) == 0;
    };
    env.confirmBeforeDelete = [] { return SettingsManager::shared().confirmBeforeDelete(); };
    env.chooseImportFile = [self] { return BlueprintImportExport::chooseImportURL(self ? self->window() : nullptr); };
    env.chooseExportFile = [self](const Blueprint& b) {
        return BlueprintImportExport::chooseExportURL(b, self ? self->window() : nullptr);
    };
    env.openClipPlayer = [self](const Clip& clip) {
        if (self) ClipPlayerManager::shared().openClipPlayer(clip, self->navigation_);
    };
    // Navigation waits for the next turn of the event loop, so that the menu or button that asked
    // for it has returned before the screen is changed.
    env.openBlueprintEditor = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self) self->navigation_.navigate(AppScreen::blueprints);
        });
    };
    env.undoStack = &parts_.undoStack();
    // The session takes over the environment by move, so the callbacks must all be set above this
    // line. It also keeps using the toast manager created in the initialiser list.
    tagging_ = std::make_unique<TaggingSession>(parts_.session(), context_.behaviorEngine(), context_.projectBlueprint(),
                                                *toasts_, std::move(env));
    // The transport belongs to the tagging session and can be filled only after that exists. These
    // functions hand its playback requests to the shared players: seekBy moves relative to the
    // current time, seekTo goes to an absolute one.
    auto& transport = tagging_->transport;
    transport.isPlaying = [self] { return self && self->players_.isPlaying(); };
    transport.togglePlayPause = [self] {
        if (self) self->players_.togglePlayPause();
    };
    transport.seekBy = [self](double s) {
        if (self) self->players_.skip(s);
    };
    transport.step = [self](int frames) {
        if (self) self->players_.step(frames);
    };
    transport.frameRate = [self] { return self ? self->players_.detectedFrameRate() : 0.0; };
    transport.toggleMute = [self] {
        if (self) self->players_.toggleMute();
    };
    transport.seekTo = [self](double s) {
        if (self) self->players_.seek(s, true);
    };
}

void MomentsView::buildLayout() {
    // Under the window's navigation bar, the screen's one row.
    auto* outer = new QHBoxLayout;
    // The navigation bar's helper returns the layout to continue in. The stretch of 1 gives this
    // row all the height the bar leaves.
    placeNavigationBar(this, navigation_)->addLayout(outer, 1);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(0);
    leftPanel_ = buildLeftPanel();
    outer->addWidget(leftPanel_);
    auto* centre = new QVBoxLayout;
    // Kept because dockTimeline puts the timeline card back into this column. The card is the last
    // item here, so appending it later restores the same arrangement.
    centreColumn_ = centre;
    centre->setSpacing(4);
    // Only the viewer has a stretch, so it takes up the height that the timeline gives or needs
    // when that is resized or collapsed.
    centre->addWidget(buildViewer(), 1);
    centre->addWidget(buildTimelineCard());
    outer->addLayout(centre, 1);
    // Created after the panels, since Qt stacks a new child above its earlier siblings and toasts
    // have to appear over them.
    toastContainer_ = new ToastContainer(this, *toasts_, ToastEdge::top, 12);
}

// What makes the screen draw again: the session, the blueprint, the players and the navigation.
void MomentsView::followChanges() {
    auto& session = parts_.session();
    // One user action may write several session values. They all end in scheduleRefresh, which
    // merges them into one redraw.
    connect(&session, &SessionObject::changed, this, &MomentsView::scheduleRefresh);
    connect(&context_.projectBlueprint(), &ProjectBlueprint::blueprintChanged, this, &MomentsView::scheduleRefresh);
    connect(&context_.projectBlueprint(), &ProjectBlueprint::libraryChanged, this, &MomentsView::scheduleRefresh);
    // Playback time goes straight to the strip. Sent through refresh, each tick would rebuild the
    // angle buttons and set the whole panel again.
    connect(&players_, &SyncedVideoPlayerManager::timeChanged, this,
            [this](double seconds) { strip_->setCurrentTime(seconds); });
    connect(&players_, &SyncedVideoPlayerManager::playersChanged, this, &MomentsView::refreshVideo);
    connect(&navigation_, &NavigationState::currentProjectChanged, this, &MomentsView::reloadAll);
    // A change of game inside the same project reloads footage and moments but leaves the
    // blueprint alone. A change of project, connected above, reloads all three.
    connect(&navigation_, &NavigationState::currentGameChanged, this, [this] {
        loadVideos();
        tagging_->loadTags();
    });
    // Both names lead to this one view, so either counts as arriving here. The videos are loaded
    // again because another screen may have used the shared players meanwhile, and the speed is
    // set back to this screen's own.
    connect(&navigation_, &NavigationState::screenDidChange, this, [this](AppScreen screen) {
        if (screen != AppScreen::moments && screen != AppScreen::tagging) return;
        loadVideos();
        applyScreenRate();
    });
    connect(&navigation_, &NavigationState::refreshRequested, this, [this] {
        // The built footage is dropped before reloadAll asks for the game again; in the other
        // order the fresh load would be the one forgotten.
        players_.forgetBuiltFootage();
        reloadAll();
    });
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
            [this](const QString& name, const QVariantMap& info) {
                // The centre posts notifications under many names to all listeners, so the name is
                // checked before the data is read.
                if (name == QLatin1String(TaggingSession::kJumpToTag)) tagging_->jumpToTag(info, &navigation_);
            });
    // A clip chosen on the window's timeline opens in the clip player; clearing the choice does nothing.
    if (WindowState* state = WindowState::of(context_.services())) {
        TimelineStateManager& timeline = state->timeline();
        // Holds the clip id last seen, starting with the present one, so a clip already chosen
        // when the view is built does not open. It is shared so that the lambda, whose own copies
        // are constant, can update it.
        auto shown = std::make_shared<std::optional<std::string>>(timeline.selectedClipId.get());
        connect(&timeline, &SessionObject::changed, this, [this, &timeline, shown] {
            // The timeline's signal covers all its changes, and most of this slot's work is
            // telling whether the clip changed. Going from none to clip A opens A, a further
            // change with A still chosen is ignored, and choosing A again after clearing opens it
            // once more.
            if (timeline.selectedClipId.get() == *shown) return;
            *shown = timeline.selectedClipId.get();
            if (*shown) tagging_->openClipPlayerForId(**shown);
        });
    }
}

// The sheets that edit a moment button and a layer button.
void MomentsView::buildButtonEditors() {
    // The sheet follows editingMoment_ through the binding: a value means open, none means closed.
    // Whoever changes the field must call refresh on the sheet afterwards, as it is a plain member
    // that sends no signal.
    momentEditor_ = DismissableSheet::forItem<MomentButton>(
        this,
        Binding<std::optional<MomentButton>>{[this] { return editingMoment_; },
                                             [this](std::optional<MomentButton> b) { editingMoment_ = std::move(b); }},
        [this](const MomentButton& editing) -> QWidget* {
            // Without a blueprint the lists of existing buttons stay empty and the sheet still
            // opens.
            const auto& current = context_.projectBlueprint().blueprint();
            MomentConfigModal::Inputs in;
            in.moment = editing;
            if (current) {
                in.existingMoments = current->moments;
                // The layer buttons too, so that the button's links to layers show and can change.
                in.existingLayers = current->layers;
            }
            // A new button is recognised by the placeholder's id, which the Create Moment button
            // sends through editMomentRequested. An edited button carries its own id and so counts
            // as existing.
            in.isNewMoment = editing.id == TaggingSession::newMomentPlaceholder().id;
            in.onSave = [this](const MomentButton& b) {
                tagging_->saveMomentButton(b); // a refusal is logged and shown there
            };
            in.onClose = [this] {
                // The value is cleared at once but the sheet is refreshed a turn later, because
                // this callback is called by the very widget that the refresh takes down.
                editingMoment_.reset();
                QTimer::singleShot(0, this, [this] { momentEditor_->refresh(); });
            };
            return new MomentConfigModal(std::move(in));
        });
    connect(tagging_.get(), &TaggingSession::editMomentRequested, this, [this](const MomentButton& button) {
        // Stored before the refresh, since the sheet reads the button to edit back from this
        // field.
        editingMoment_ = button;
        momentEditor_->refresh(true);
    });
    layerEditor_ = DismissableSheet::forItem<LayerButton>(
        this,
        Binding<std::optional<LayerButton>>{[this] { return editingLayer_; },
                                            [this](std::optional<LayerButton> b) { editingLayer_ = std::move(b); }},
        [this](const LayerButton& editing) -> QWidget* {
            const auto& current = context_.projectBlueprint().blueprint();
            LayerConfigModal::Inputs in;
            in.layer = editing;
            if (current) {
                in.existingMoments = current->moments;
                in.existingLayers = current->layers;
            }
            in.onSave = [this](const LayerButton& b) {
                tagging_->saveLayerButton(b);
                closeLayerEditor(); // the layer sheet leaves closing to its host
            };
            in.onClose = [this] { closeLayerEditor(); };
            return new LayerConfigModal(std::move(in));
        });
}

MomentsView::~MomentsView() {
    // The floating windows go with the view; the regions are docked for the next one.
    auto& s = parts_.session();
    // The session outlives the view, so it must not keep pointers to these windows. The flags are
    // written only when set, which avoids change signals with nothing behind them. A refresh
    // scheduled by such a signal is dropped, as its timer has this view as its context.
    s.poppedOutWindow = nullptr;
    s.timelinePoppedOutWindow = nullptr;
    if (s.isMomentsPanelPoppedOut.get()) s.isMomentsPanelPoppedOut = false;
    if (s.isTimelinePoppedOut.get()) s.isTimelinePoppedOut = false;
}

MomentsSession& MomentsView::session() const { return tagging_->session(); }

// Runs from inside the layer sheet's own save and close callbacks. So the field is emptied now,
// and the sheet closes on the next turn when those callbacks have returned.
void MomentsView::closeLayerEditor() {
    editingLayer_.reset();
    QTimer::singleShot(0, this, [this] { layerEditor_->refresh(); });
}

// The field is set first because the sheet looks it up through its binding during refresh.
void MomentsView::editLayer(const LayerButton& button) {
    editingLayer_ = button;
    layerEditor_->refresh(true);
}

void MomentsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done at the first show and not in the constructor: until the view sits in its window,
    // window() may return the view itself, and the keys would go to the wrong router. Later shows
    // find the handlers in place and skip this.
    if (!momentsKeys_) {
        // The handler serves both names of this screen.
        WindowKeyRouter* router = parts_.keyRouter(window());
        QPointer<MomentsView> self(this);
        const auto handle = [self](const RoutedKey& key) { return self && self->tagging_->handleKey(key); };
        // Two registrations share one handler, so the hotkeys work whichever of the two names the
        // navigation currently uses.
        momentsKeys_ = new HandlesKeys(this, router, AppScreen::moments, handle);
        taggingKeys_ = new HandlesKeys(this, router, AppScreen::tagging, handle);
    }
    // Brings the picture back after hideEvent took it away; a refresh that ran while the view was
    // hidden could not attach one.
    refreshVideo();
}

void MomentsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return; // the window minimised: the screen stays
    // mpv draws a player through one renderer at a time: the screen shown next draws these
    // players, and this one takes its picture back when it comes back.
    delete videoWidget_.data();
    delete laser_.data();
    // Must be cleared together with the widgets. refreshVideo returns early when the player equals
    // this pointer, so a leftover value would leave the viewer black after the view comes back.
    videoPlayer_ = nullptr;
}

// Keeps the constructor's order of angles, moments, blueprint. There is no direct call to refresh;
// drawing follows from the signals connected in followChanges.
void MomentsView::reloadAll() {
    loadVideos();
    tagging_->loadTags();
    tagging_->loadBlueprint();
}

// A rate stored under "moments" wins over one under "tagging". With only tagging at 1.5 the result
// is 1.5, with moments at 0.5 as well it is 0.5, and with neither it is 1.0. That 1.0 is set too,
// so another screen's speed does not carry over.
void MomentsView::applyScreenRate() {
    const auto& rates = players_.playbackRateByScreen;
    double rate = 1.0;
    if (const auto it = rates.find("moments"); it != rates.end()) rate = it->second;
    else if (const auto it2 = rates.find("tagging"); it2 != rates.end()) rate = it2->second;
    players_.setPlaybackRate(rate);
}

// Needs a project, its bundle and a game. If one is missing, the call is logged and the angles and
// players stay as they were.
void MomentsView::loadVideos() {
    const auto game = navigation_.currentGameId();
    const auto& bundle = context_.projectBundle();
    if (!navigation_.currentProject() || !bundle || !game) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::moments,
                        "TaggingView: No project bundle or game available");
        return;
    }
    // The angle list and the players are both built from this one source, because the same index
    // is used later to look up an angle's name and its player.
    const GameVideoSource source = projectVideoSource(context_.gameStore());
    const auto angles = GameAngle::angles(source(*game));
    auto& session = parts_.session();
    // Stored before the players are asked to load, since the completion below reads the angle list
    // from the session.
    session.setAngles(angles, bundle->videosPath);
    QPointer<MomentsView> self(this);
    // The completion can run after the view has gone or the angle list has become empty. In both
    // cases it leaves the selection as it is.
    players_.ensureGameLoaded(*game, source, bundle->bundlePath, 0, [self] {
        if (!self) return;
        auto& s = self->parts_.session();
        if (s.videoAngles->empty()) return;
        self->players_.setSingleAngleMode(true);
        const int remembered = self->navigation_.selectedAngleIndex();
        // The smaller of the two counts, so that the chosen index fits the players as well as the
        // list of angles.
        const int count = std::min(self->players_.playerCount(), static_cast<int>(s.videoAngles->size()));
        // The remembered angle is kept only if this game has it: with three angles, 2 stays 2,
        // while 5 or -1 falls back to 0.
        const int preferred = remembered >= 0 && remembered < static_cast<int>(s.videoAngles->size()) ? remembered : 0;
        const auto index = SyncedVideoPlayerManager::playableAngleIndex(preferred, count, self->players_.unplayableAngles());
        // No playable angle was found among the candidates, so nothing is switched and the
        // selection in the session stays.
        if (!index) return;
        // The index goes into the session before refreshVideo runs, because that method picks the
        // player by the session's selected index.
        s.selectedAngleIndex = *index;
        s.selectedAngle = s.videoAngles.get()[static_cast<size_t>(*index)].name;
        self->players_.switchToAngle(*index);
        self->refreshVideo();
    });
}

// The players are asked first. If they refuse the switch, the session and the picture keep the old
// angle, so the highlighted button still matches what plays. The name is looked up only for an
// index inside the list, though the index itself is stored either way.
void MomentsView::selectAngle(int index) {
    if (!players_.switchToAngle(index)) return;
    auto& s = parts_.session();
    s.selectedAngleIndex = index;
    if (index >= 0 && index < static_cast<int>(s.videoAngles->size()))
        s.selectedAngle = s.videoAngles.get()[static_cast<size_t>(index)].name;
    refreshVideo();
}

// Moves the existing panel into a new window instead of building a second one, so its search text,
// zoom and connections carry on. Without a screen, or when the panel is already out, nothing
// happens.
void MomentsView::popOutMomentsPanel() {
    auto& s = parts_.session();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || s.isMomentsPanelPoppedOut.get()) return;
    QPointer<MomentsView> self(this);
    // The window reports back through this callback, which docks the panel and so keeps it from
    // being lost with the window.
    auto* window = new TaggingPanelWindow(AppLanguage::string("Moments Template"), {600, 400}, [self] {
        if (self) self->dockMomentsPanel();
    }, this);
    // The sidebar gave the panel a fixed width, which in Qt means equal minimum and maximum. Both
    // limits are lifted here, or the panel would keep the sidebar's width inside the larger
    // window.
    momentsPanel_->setMinimumWidth(0);
    momentsPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    window->layout()->addWidget(momentsPanel_);
    // Adding the panel to the window's layout changes its parent, and Qt hides a widget when that
    // happens.
    momentsPanel_->show();
    if (WindowKeyRouter* router = parts_.keyRouter(this->window()))
        KeyDispatcher::registerWindow(window, router, navigation_.currentScreen());
    ProjectContext::registerPanelWindow(window, navigation_);
    window->setGeometry(TaggingPanelWindow::momentsPanelFrame(screen->availableGeometry()));
    window->show();
    window->raise();
    window->activateWindow();
    // The pointers are stored before the flag. The flag's change signal leads to the refresh that
    // hides the empty sidebar and swaps the panel's header.
    panelWindow_ = window;
    s.poppedOutWindow = window;
    s.isMomentsPanelPoppedOut = true;
}

void MomentsView::dockMomentsPanel() {
    auto& s = parts_.session();
    // The window is copied and the member cleared first. If closing the window below runs its
    // callback, this method is entered again, finds no window and the panel already home, and does
    // not close or move anything a second time.
    QWidget* window = panelWindow_;
    panelWindow_ = nullptr;
    s.poppedOutWindow = nullptr;
    if (momentsPanel_->parentWidget() != leftPanel_) {
        // Position 0 puts the panel back in front of the resize handle; appending would place it
        // behind. The cast relies on buildLeftPanel having given the holder a QHBoxLayout.
        static_cast<QHBoxLayout*>(leftPanel_->layout())->insertWidget(0, momentsPanel_);
        // Restores the fixed width that popping out had lifted, taken from the session so that the
        // last dragged width returns.
        momentsPanel_->setFixedWidth(static_cast<int>(s.leftSidebarWidth.get()));
        momentsPanel_->show();
    }
    s.isMomentsPanelPoppedOut = false;
    if (window) {
        // By now the panel has left the window, which matters because destroying the window
        // destroys the widgets still in it. The deletion is deferred since the call may come from
        // the window's own handling of its close.
        window->close();
        window->deleteLater();
    }
}

// Works as popOutMomentsPanel does, with two differences: the card has no fixed width to lift, and
// the new window is raised but not asked to become the active one.
void MomentsView::popOutTimeline() {
    auto& s = parts_.session();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || s.isTimelinePoppedOut.get()) return;
    QPointer<MomentsView> self(this);
    auto* window = new TaggingPanelWindow(AppLanguage::string("Timeline"), {600, 200}, [self] {
        if (self) self->dockTimeline();
    }, this);
    window->layout()->addWidget(timelineCard_);
    timelineCard_->show();
    if (WindowKeyRouter* router = parts_.keyRouter(this->window()))
        KeyDispatcher::registerWindow(window, router, navigation_.currentScreen());
    ProjectContext::registerPanelWindow(window, navigation_);
    window->setGeometry(TaggingPanelWindow::timelineFrame(screen->availableGeometry()));
    window->show();
    window->raise();
    timelineWindow_ = window;
    s.timelinePoppedOutWindow = window;
    s.isTimelinePoppedOut = true;
}

// Clears the member before closing for the same reason as dockMomentsPanel: a second entry from
// the window's callback must find nothing left to do.
void MomentsView::dockTimeline() {
    auto& s = parts_.session();
    QWidget* window = timelineWindow_;
    timelineWindow_ = nullptr;
    s.timelinePoppedOutWindow = nullptr;
    // Docked, the card is a direct child of the view, as layouts do not act as parents of widgets.
    // Any other parent means it is still in the floating window.
    if (timelineCard_->parentWidget() != this) {
        centreColumn_->addWidget(timelineCard_);
        timelineCard_->show();
    }
    s.isTimelinePoppedOut = false;
    if (window) {
        window->close();
        window->deleteLater();
    }
}

QWidget* MomentsView::buildLeftPanel() {
    const auto theme = ThemeColors::current();
    // The holder stays in the screen's row for good, while the panel inside it can move out. It
    // carries the resize handle, so hiding the holder hides both the gap and the handle.
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    auto* panel = new QWidget(holder);
    momentsPanel_ = panel;
    panel->setObjectName(QStringLiteral("momentsPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#momentsPanel { background: %1; border-radius: 16px; }").arg(theme.secondaryBackground.name()));
    auto& session = parts_.session();
    // A missing or unreadable setting converts to 0, which fails the test and leaves the session's
    // own width in force.
    if (const double remembered = QSettings().value(kPanelWidthKey).toDouble(); remembered > 0)
        session.leftSidebarWidth = remembered;
    panel->setFixedWidth(static_cast<int>(session.leftSidebarWidth.get()));
    row->addWidget(panel);
    QPointer<QWidget> panelGuard(panel);
    auto* handle = new PanelResizeHandle(
        PanelResizeHandle::Orientation::vertical,
        Binding<double>{[this] { return parts_.session().leftSidebarWidth.get(); },
                        [this, panelGuard](double w) {
                            // A drag updates three places: the session for docking later, the
                            // settings for the next start, and the panel so that it follows the
                            // pointer at once. The panel is guarded as it can be destroyed apart
                            // from the handle.
                            parts_.session().leftSidebarWidth = w;
                            QSettings().setValue(kPanelWidthKey, w);
                            if (panelGuard) panelGuard->setFixedWidth(static_cast<int>(w));
                        }},
        kMinSidebarWidth, kMaxSidebarWidth, false, nullptr, holder);
    row->addWidget(handle);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);

    // The popped-out header and the docked top are both built now, and refresh shows one of them
    // at a time. The canvas and the footer below serve both forms of the panel.
    addPoppedOutHeader(column, panel);
    dockedTop_ = new QWidget(panel);
    auto* top = new QVBoxLayout(dockedTop_);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(16);
    addPanelHeader(top, dockedTop_);
    addBlueprintChoice(top, dockedTop_);
    addButtonSearch(top, dockedTop_);
    column->addWidget(dockedTop_);
    addButtonCanvas(column, panel);
    addPanelFooter(column, panel);
    return holder;
}

// Called once for each of the two pickers, so docked and popped-out panels act alike. The editor
// callback is tested first because calling an empty std::function throws.
BlueprintPickerMenu::Actions MomentsView::pickerActions() {
    BlueprintPickerMenu::Actions pick;
    pick.onChoose = [this](const std::string& id) { tagging_->switchBlueprint(id); };
    pick.onSetDefault = [this](const std::string& id) { tagging_->setDefaultBlueprint(id); };
    pick.onCreateNew = [this] {
        if (tagging_->environment().openBlueprintEditor) tagging_->environment().openBlueprintEditor();
    };
    return pick;
}

// The panel's one row of controls in a window of its own, which leaves the window's height to the
// buttons: the blueprint, a short search, the file and clear chips, and the way back.
void MomentsView::addPoppedOutHeader(QVBoxLayout* column, QWidget* panel) {
    const auto theme = ThemeColors::current();
    poppedHeader_ = new QWidget(panel);
    auto* row = new QHBoxLayout(poppedHeader_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    compactPicker_ = new BlueprintPickerMenu(true, pickerActions(), poppedHeader_);
    row->addWidget(compactPicker_);
    auto* searchBox = new QWidget(poppedHeader_);
    searchBox->setObjectName(QStringLiteral("compactSearchBox"));
    searchBox->setMinimumWidth(100);
    searchBox->setMaximumWidth(180);
    compactSearch_ = searchField(searchBox, "Search...", 11, {10, 6, 10, 6}, 6, theme);
    // textEdited fires for typing but not for setText. So when refresh copies the session's text
    // into this field, nothing is written back and no loop starts. The docked search field follows
    // through that same refresh.
    connect(compactSearch_, &QLineEdit::textEdited, this,
            [this](const QString& text) { parts_.session().searchText = text.toStdString(); });
    row->addWidget(searchBox);
    const std::pair<const char*, std::function<void()>> chips[] = {
        {"Import", [this] { tagging_->importBlueprintFromFile(); }},
        {"Export", [this] { tagging_->exportBlueprintToFile(); }},
        {"Clear", [this] { tagging_->clearAllTags(); }},
    };
    // The array lives only during this method; connect stores its own copy of each action, so the
    // chips keep working afterwards.
    for (const auto& [key, action] : chips) {
        auto* chip = pill(AppLanguage::string(key), theme, poppedHeader_, 10, {10, 5, 10, 5});
        connect(chip, &QPushButton::clicked, this, action);
        row->addWidget(chip);
    }
    row->addStretch(1);
    auto* dock = new QPushButton(AppLanguage::string("Dock"), poppedHeader_);
    dock->setObjectName(QStringLiteral("dockPanelButton"));
    dock->setIcon(QIcon(Symbols::tinted(QStringLiteral("pip.exit"), 10, theme.accent, devicePixelRatioF())));
    dock->setFont(scaledSystemFont(10, QFont::Medium));
    dock->setCursor(Qt::PointingHandCursor);
    dock->setFocusPolicy(Qt::NoFocus);
    QColor tint = theme.accent;
    tint.setAlphaF(0.12);
    // The colour is written with its alpha part. The default form of name() would drop the 0.12
    // and paint a solid accent behind text of the same colour.
    dock->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                       " padding: 5px 8px; }")
                            .arg(tint.name(QColor::HexArgb), theme.accent.name()));
    setHoverTip(dock, localized("Dock panel back to main window"));
    connect(dock, &QPushButton::clicked, this, &MomentsView::dockMomentsPanel);
    row->addWidget(dock);
    // Starts hidden because the panel starts docked; refresh shows it once the session's flag says
    // the panel is out.
    poppedHeader_->hide();
    column->addWidget(poppedHeader_);
}

// The panel's title and its pop-out button.
void MomentsView::addPanelHeader(QVBoxLayout* column, QWidget* panel) {
    const auto theme = ThemeColors::current();
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    auto* title = label(AppLanguage::string("MOMENTS TEMPLATE"), 10, QFont::DemiBold, theme.tertiaryText, panel);
    title->setFont([&] {
        QFont f = scaledSystemFont(10, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        return f;
    }());
    header->addWidget(title);
    header->addStretch(1);
    popOutButton_ = new DockButton(panel);
    // The session's flag decides the direction at the moment of the click, not a state kept in the
    // button.
    connect(popOutButton_, &QToolButton::clicked, this, [this] {
        if (parts_.session().isMomentsPanelPoppedOut.get()) dockMomentsPanel();
        else popOutMomentsPanel();
    });
    header->addWidget(popOutButton_);
    column->addLayout(header);
}

// The blueprint picker and the import, export and clear pills.
void MomentsView::addBlueprintChoice(QVBoxLayout* column, QWidget* panel) {
    const auto theme = ThemeColors::current();
    auto* choice = new QVBoxLayout;
    choice->setContentsMargins(16, 0, 16, 0);
    choice->setSpacing(8);
    picker_ = new BlueprintPickerMenu(false, pickerActions(), panel);
    choice->addWidget(picker_);
    // The pills wrap in a narrow panel rather than squeeze: their texts differ by language.
    auto* pills = new FlowLayout(nullptr, 8);
    auto* importButton = pill(AppLanguage::string("Import"), theme, panel);
    auto* exportButton = pill(AppLanguage::string("Export"), theme, panel);
    auto* clearButton = pill(AppLanguage::string("Clear All"), theme, panel);
    connect(importButton, &QPushButton::clicked, this, [this] { tagging_->importBlueprintFromFile(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { tagging_->exportBlueprintToFile(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { tagging_->clearAllTags(); });
    pills->addWidget(importButton);
    pills->addWidget(exportButton);
    pills->addWidget(clearButton);
    // The pills' layout was made without a parent, and this call hands it over to the column,
    // which then owns it.
    choice->addLayout(pills);
    column->addLayout(choice);
}

// The search field over the buttons.
void MomentsView::addButtonSearch(QVBoxLayout* column, QWidget* panel) {
    const auto theme = ThemeColors::current();
    auto& session = parts_.session();
    auto* searchBox = new QWidget(panel);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    search_ = searchField(searchBox, "Search moments, players, hotkeys...", 12, {12, 8, 12, 8}, 8, theme);
    // The session keeps the search text, so a newly built view starts with the filter that is
    // still in force.
    search_->setText(QString::fromStdString(session.searchText.get()));
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { parts_.session().searchText = text.toStdString(); });
    auto* searchHolder = new QHBoxLayout;
    searchHolder->setContentsMargins(16, 0, 16, 0);
    searchHolder->addWidget(searchBox);
    column->addLayout(searchHolder);
}

// The zoom bar and the canvas of buttons, with the strip of running moments under it.
void MomentsView::addButtonCanvas(QVBoxLayout* column, QWidget* panel) {
    auto& session = parts_.session();
    zoomBar_ = new BlueprintCanvasZoomBar(panel);
    // Shared by the zoom bar and the canvas. It also marks the zoom as chosen by the user, which
    // makes refresh tell the canvas to stop keeping its start view.
    const auto chooseZoom = [this](double zoom, double last) {
        parts_.session().canvasZoom = zoom;
        parts_.session().lastCanvasZoom = last;
        parts_.session().isCanvasZoomChosen = true;
    };
    connect(zoomBar_, &BlueprintCanvasZoomBar::zoomChanged, this, chooseZoom);
    connect(zoomBar_, &BlueprintCanvasZoomBar::zoomToolToggled, this,
            [this](bool active) { parts_.session().isZoomToolActive = active; });
    column->addWidget(zoomBar_);

    BlueprintButtonCanvas::Actions actions;
    actions.isMomentActive = [this](const MomentButton& b) { return tagging_->isMomentButtonActive(b); };
    actions.onMoment = [this](const MomentButton& b) { tagging_->toggleTag(b); };
    actions.onLayer = [this](const LayerButton& b) { tagging_->addLabelToActiveTag(b); };
    // Sent through the tagging session's signal instead of opening the sheet here, so edits from
    // the canvas, from Create Moment and from the session itself arrive at the same slot.
    actions.onEditMoment = [this](const MomentButton& b) { emit tagging_->editMomentRequested(b); };
    actions.onDeleteMoment = [this](const MomentButton& b) { tagging_->deleteMomentButton(b); };
    actions.onEditLayer = [this](const LayerButton& b) { editLayer(b); };
    auto* canvasHolder = new CanvasWithStrip(panel);
    canvas_ = new BlueprintButtonCanvas(std::move(actions), canvasHolder);
    connect(canvas_, &BlueprintButtonCanvas::zoomChanged, this, chooseZoom);
    // The canvas picked this zoom itself as its start view. The session records it so the zoom bar
    // shows the right value, but isCanvasZoomChosen stays as it was; setting it would freeze the
    // start view as if the user had zoomed.
    connect(canvas_, &BlueprintButtonCanvas::startZoomTaken, this, [this](double zoom) {
        parts_.session().canvasZoom = zoom;
        parts_.session().lastCanvasZoom = zoom;
    });
    canvas_->setKeepsStartView(!session.isCanvasZoomChosen.get());
    strip_ = new ActiveMomentsStrip([this](const Moment& m) { tagging_->stopMoment(m); }, canvasHolder);
    // Needs both widgets, so it comes after the canvas and the strip are made with the holder as
    // parent.
    canvasHolder->set(canvas_, strip_);
    column->addWidget(canvasHolder, 1);
}

// The hotkey profile and the button that makes a moment button.
void MomentsView::addPanelFooter(QVBoxLayout* column, QWidget* panel) {
    const auto theme = ThemeColors::current();
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    auto* profile = label(AppLanguage::string("Linked to hotkey profile: Analyst · 1"), 10, QFont::Normal,
                          theme.tertiaryText, panel);
    // Ignored makes the layout disregard the text's own width, so a long translation cannot push
    // the panel wider than its fixed width.
    profile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    profile->setWordWrap(true); // beside the button it gets what is left: longer languages take two lines
    footer->addWidget(profile, 1);
    auto* create = new QPushButton(AppLanguage::string("Create Moment"), panel);
    create->setFont(scaledSystemFont(11, QFont::DemiBold));
    create->setFocusPolicy(Qt::NoFocus);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                         " padding: 6px 12px; }")
                              .arg(theme.accent.name()));
    create->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    create->setProperty(kKeepsFloatingClear, true); // the assistant's launcher sits above it, not on it
    // The placeholder's id is what makes the sheet treat the button as new.
    connect(create, &QPushButton::clicked, this,
            [this] { emit tagging_->editMomentRequested(TaggingSession::newMomentPlaceholder()); });
    footer->addWidget(create);
    column->addLayout(footer);
}

QWidget* MomentsView::buildViewer() {
    const auto theme = ThemeColors::current();
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("viewerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#viewerCard { background: %1; border-radius: 24px; }").arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(11, 13, 11, 8);
    viewerTitle_ = label({}, 11, QFont::Normal, theme.tertiaryText, card);
    viewerTitle_->setMinimumWidth(0);
    // The title has no say in the card's width: the angle buttons get their room first and the
    // title takes what remains.
    viewerTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(viewerTitle_, 1);
    // Left empty here; refresh fills it, as the number of angles is not known until a game is
    // loaded.
    angleButtons_ = new QWidget(card);
    auto* angleRow = new QHBoxLayout(angleButtons_);
    angleRow->setContentsMargins(0, 0, 0, 0);
    angleRow->setSpacing(8);
    header->addWidget(angleButtons_);
    column->addLayout(header);

    auto* videoArea = new QWidget(card);
    auto* videoPad = new QVBoxLayout(videoArea);
    videoPad->setContentsMargins(11, 0, 11, 8);
    auto* stackHost = new QWidget(videoArea);
    videoStack_ = new QStackedLayout(stackHost);
    auto* placeholder = new QWidget(stackHost);
    placeholder->setObjectName(QStringLiteral("videoPlaceholder"));
    placeholder->setAttribute(Qt::WA_StyledBackground);
    placeholder->setStyleSheet(
        QStringLiteral("#videoPlaceholder { background: %1; border-radius: 10px; }").arg(theme.surfaceBackground.name()));
    auto* placeholderColumn = new QVBoxLayout(placeholder);
    placeholderColumn->addStretch(1);
    auto* film = new QLabel(placeholder);
    film->setPixmap(Symbols::tinted(QStringLiteral("film"), 60, theme.primaryBorder, devicePixelRatioF()));
    film->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(film);
    placeholderFirst_ = label({}, 14, QFont::Normal, theme.tertiaryText, placeholder);
    placeholderFirst_->setAlignment(Qt::AlignCenter);
    placeholderSecond_ = label({}, 12, QFont::Normal, theme.tertiaryText, placeholder);
    placeholderSecond_->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(placeholderFirst_);
    placeholderColumn->addWidget(placeholderSecond_);
    placeholderColumn->addStretch(1);
    // The placeholder is page 0 and the video host, added next, is page 1. refreshVideo switches
    // by these numbers, so the order of the two calls must stay.
    videoStack_->addWidget(placeholder);
    videoHost_ = new QWidget(stackHost);
    videoHost_->setStyleSheet(QStringLiteral("background: black;"));
    // The picture and, over it, the laser for paused frames.
    auto* hostLayout = new QStackedLayout(videoHost_);
    // Without StackAll a stacked layout shows one page at a time, and the laser would hide the
    // picture.
    hostLayout->setStackingMode(QStackedLayout::StackAll);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    videoStack_->addWidget(videoHost_);
    videoPad->addWidget(stackHost);
    column->addWidget(videoArea, 1);

    // The window's transport bar: scrubbing, frame and second steps, play, speed and volume.
    auto* transportPad = new QVBoxLayout;
    transportPad->setContentsMargins(11, 0, 11, 13);
    // The controls talk to the shared players directly, so they work without going through the
    // tagging session's transport.
    transport_ = new PlaybackControls(players_, &navigation_, true, card);
    transport_->setObjectName(QStringLiteral("taggingTransport"));
    transportPad->addWidget(transport_);
    column->addLayout(transportPad);
    return card;
}

QWidget* MomentsView::buildTimelineCard() {
    const auto theme = ThemeColors::current();
    timelineCard_ = new QWidget(this);
    timelineCard_->setObjectName(QStringLiteral("timelineCard"));
    timelineCard_->setAttribute(Qt::WA_StyledBackground);
    timelineCard_->setStyleSheet(
        QStringLiteral("#timelineCard { background: %1; border-radius: 12px; }").arg(theme.surfaceBackground.name()));
    timelineLayout_ = new QVBoxLayout(timelineCard_);
    timelineLayout_->setContentsMargins(0, 0, 0, 0);
    timelineLayout_->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    bar->setSpacing(6);
    collapseButton_ = new CollapseTimelineButton(timelineCard_);
    // The click just flips the value in the session. Hiding the timeline and its handle is left to
    // refresh, so a change made elsewhere has the same effect.
    connect(collapseButton_, &QToolButton::clicked, this, [this] {
        auto& s = parts_.session();
        s.isTimelineCollapsed = !s.isTimelineCollapsed.get();
    });
    bar->addWidget(collapseButton_);
    dockTimelineButton_ = new DockButton(timelineCard_);
    connect(dockTimelineButton_, &QToolButton::clicked, this, [this] {
        if (parts_.session().isTimelinePoppedOut.get()) dockTimeline();
        else popOutTimeline();
    });
    bar->addWidget(dockTimelineButton_);
    bar->addWidget(label(AppLanguage::string("Timeline"), 12, QFont::Medium, theme.secondaryText, timelineCard_));
    selectionBadge_ = new QWidget(timelineCard_);
    selectionBadge_->setObjectName(QStringLiteral("selectionBadge"));
    selectionBadge_->setAttribute(Qt::WA_StyledBackground);
    QColor badgeFill = theme.accent;
    badgeFill.setAlphaF(0.12);
    selectionBadge_->setStyleSheet(QStringLiteral("#selectionBadge { background: %1; border-radius: 4px; }")
                                       .arg(badgeFill.name(QColor::HexArgb)));
    auto* badgeRow = new QHBoxLayout(selectionBadge_);
    badgeRow->setContentsMargins(8, 3, 8, 3);
    badgeRow->setSpacing(6);
    selectionText_ = label({}, 11, QFont::Medium, theme.accent, selectionBadge_);
    badgeRow->addWidget(selectionText_);
    auto* clearSelection = iconButton("xmark.circle.fill", "\u2715", AppLanguage::string("Clear selection"),
                                      ThemeColors::current().accent, selectionBadge_);
    // Stores an empty set, and the next refresh then hides the badge because the count is 0.
    connect(clearSelection, &QToolButton::clicked, this,
            [this] { parts_.session().timelineSelectedMomentIds = std::set<std::string>{}; });
    badgeRow->addWidget(clearSelection);
    bar->addWidget(selectionBadge_);
    bar->addStretch(1);
    timelineLayout_->addLayout(bar);
    // Dragging up makes the timeline taller; the body is the height less the card's header.
    timelineResize_ = new PanelResizeHandle(
        PanelResizeHandle::Orientation::horizontal,
        Binding<double>{[this] { return parts_.session().timelineHeight.get(); },
                        [this](double h) {
                            // The session stores the height of the whole region, header included.
                            // The body is resized here too, so it follows the drag without waiting
                            // for refresh. The check is needed because the handle exists before
                            // the timeline does.
                            parts_.session().timelineHeight = h;
                            if (timeline_) timeline_->setFixedHeight(timelineBodyHeight(h));
                        }},
        kMinTimelineHeight, kMaxTimelineHeight, false, nullptr, timelineCard_);
    timelineResize_->setObjectName(QStringLiteral("timelineResizeHandle"));
    timelineLayout_->addWidget(timelineResize_);

    auto* timeline = TimelineViewer::forContext(context_, AppScreen::moments, timelineCard_);
    QPointer<MomentsView> self(this);
    // The moments picked on the timeline are the ones layer buttons tag.
    timeline->session().onSelectionChanged = [self](const std::set<std::string>& ids) {
        // Writing the set into the session raises its change signal, and the refresh that follows
        // updates the count in the badge.
        if (self) self->parts_.session().timelineSelectedMomentIds = ids;
    };
    timeline_ = timeline;
    timelineLayout_->addWidget(timeline_);
    return timelineCard_;
}

// The first call starts a zero timer and later calls in the same turn return at once, so three
// session changes in one handler cost one refresh. Waiting a turn also keeps refresh from deleting
// an angle button that is still handling its own click.
void MomentsView::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QPointer<MomentsView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->refresh();
    });
}

void MomentsView::refresh() {
    // Cleared at the start, so that a change raised while this method runs schedules another pass
    // instead of being lost.
    refreshPending_ = false;
    auto& s = parts_.session();
    auto& projectBlueprint = context_.projectBlueprint();
    const auto& current = projectBlueprint.blueprint();
    const auto currentId = current ? std::optional(current->id) : std::nullopt;
    picker_->setLibrary(projectBlueprint.pickerBlueprints(), currentId);
    compactPicker_->setLibrary(projectBlueprint.pickerBlueprints(), currentId);
    // The text is set only where it differs. setText moves the cursor to the end, which would
    // disturb someone typing in the middle of the word; the field being typed in already matches.
    for (QLineEdit* field : {search_, compactSearch_})
        if (field->text().toStdString() != s.searchText.get()) field->setText(QString::fromStdString(s.searchText.get()));
    const bool poppedOut = s.isMomentsPanelPoppedOut.get();
    dockedTop_->setVisible(!poppedOut);
    poppedHeader_->setVisible(poppedOut);
    // The popped-out header brings its own margins, so the panel's 16 at the top is removed while
    // that header is shown.
    momentsPanel_->layout()->setContentsMargins(0, poppedOut ? 0 : 16, 0, 0);
    // Set before the buttons and the zoom are handed over, so the canvas already knows whether the
    // user's zoom or its own start view applies.
    canvas_->setKeepsStartView(!s.isCanvasZoomChosen.get());
    canvas_->setButtons(tagging_->filteredMoments(), tagging_->filteredLayers(), !s.searchText->empty());
    canvas_->setZoom(s.canvasZoom.get(), s.lastCanvasZoom.get());
    canvas_->setZoomToolActive(s.isZoomToolActive.get());
    canvas_->refreshRunning();
    zoomBar_->setValues(s.canvasZoom.get(), s.isZoomToolActive.get());
    strip_->setMoments(tagging_->runningMoments());
    strip_->setCurrentTime(players_.currentTime());
    // The set of running moments may have changed the strip's height without any event the holder
    // watches, so the layout is asked for directly.
    if (auto* holder = dynamic_cast<CanvasWithStrip*>(strip_->parentWidget())) holder->place();
    // This hides the holder, not the panel: once popped out, the panel has another parent and
    // stays visible in its window.
    leftPanel_->setVisible(!s.isMomentsPanelPoppedOut.get());
    popOutButton_->setPoppedOut(s.isMomentsPanelPoppedOut.get());
    dockTimelineButton_->setPoppedOut(s.isTimelinePoppedOut.get());
    viewerTitle_->setText(AppLanguage::string("Multi-Angle Viewer · %@ selected · Hotkeys active", std::nullopt,
                                              {MomentsSession::angleDisplayName(s.selectedAngle.get())}));
    // Angle buttons: the first four angles.
    auto* row = static_cast<QHBoxLayout*>(angleButtons_->layout());
    // The row is emptied and rebuilt to match the current angles. A layout item taken out belongs
    // to the caller and does not own its widget, so both are deleted.
    while (auto* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto theme = ThemeColors::current();
    const int angles = std::min(static_cast<int>(s.videoAngles->size()), kMaxAngleButtons);
    for (int i = 0; i < angles; ++i) {
        auto* b = new QPushButton(QString::number(i + 1), angleButtons_);
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(scaledSystemFont(10, QFont::DemiBold));
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }")
                             .arg((i == s.selectedAngleIndex.get() ? theme.accent : theme.primaryBorder).name(),
                                  theme.primaryText.name()));
        // The label counts from 1 and the index from 0, so the button marked 2 selects angle 1.
        connect(b, &QPushButton::clicked, this, [this, i] { selectAngle(i); });
        row->addWidget(b);
    }
    // One selected moment uses the singular text, three use the plural, and with none the badge is
    // hidden whatever its text says. The count is cast because the %lld in the text expects a long
    // long.
    const size_t selected = s.timelineSelectedMomentIds->size();
    selectionBadge_->setVisible(selected > 0);
    selectionText_->setText(AppLanguage::string(selected == 1 ? "Adding to %lld clip" : "Adding to %lld clips",
                                                std::nullopt, {static_cast<long long>(selected)}));
    const bool collapsed = s.isTimelineCollapsed.get();
    collapseButton_->setCollapsed(collapsed);
    timeline_->setVisible(!collapsed);
    timelineResize_->setVisible(!collapsed);
    // The height is applied only while the timeline is open. Collapsing does not touch the stored
    // value, so opening it again restores the former size.
    if (!collapsed) timeline_->setFixedHeight(timelineBodyHeight(s.timelineHeight.get()));
    refreshVideo();
}

// Ends in one of three ways: the placeholder when there is no player, an early return when the
// right picture is already up, or a new picture and laser. It may be called as often as needed,
// since refresh, showEvent, a new angle and a change of players all lead here.
void MomentsView::refreshVideo() {
    auto& s = parts_.session();
    // The selected index can be ahead of the players while they load, so a null player with angles
    // present means loading, and no angles at all means there is nothing to load.
    AnglePlayer* player = s.videoAngles->empty() ? nullptr : players_.player(s.selectedAngleIndex.get());
    if (!player) {
        videoStack_->setCurrentIndex(0);
        if (s.videoAngles->empty()) {
            placeholderFirst_->setText(AppLanguage::string("No video loaded"));
            placeholderSecond_->setText(AppLanguage::string("Import videos to begin creating moments"));
        } else {
            placeholderFirst_->setText(AppLanguage::string("Loading video..."));
            placeholderSecond_->setText(AppLanguage::string("%lld video(s) found", std::nullopt,
                                                            {static_cast<long long>(s.videoAngles->size())}));
        }
        return;
    }
    videoStack_->setCurrentIndex(1);
    // Most refreshes have nothing to do with the video. Stopping here keeps the current renderer
    // instead of tearing it down and loading the file again at each change.
    if (videoPlayer_ == player) return;
    // The old picture and laser go before new ones are made, so the host holds one pair at a time.
    // The guarded pointers become null by themselves.
    delete videoWidget_.data();
    delete laser_.data();
    videoPlayer_ = player;
    auto* mpv = qobject_cast<MpvAnglePlayer*>(player);
    // Offscreen (tests) there is no GL context to draw with.
    if (!mpv || QGuiApplication::platformName() == QLatin1String("offscreen") || !isVisible()) {
        // No picture is attached for a player of another kind, on the offscreen platform or while
        // the view is hidden. Forgetting the player lets the next call try again, as happens from
        // showEvent.
        videoPlayer_ = nullptr;
        return;
    }
    auto* widget = new MediaVideoWidget(&mpv->media(), videoHost_);
    auto* stack = static_cast<QStackedLayout*>(videoHost_->layout());
    stack->addWidget(widget);
    videoWidget_ = widget;
    widget->show();
    // A new player gets a new laser, with a state of its own unless this player is projected.
    auto* laser = new PausedFrameLaser(&mpv->media(), videoHost_);
    stack->addWidget(laser);
    laser_ = laser;
    laser->show();
    // The laser must lie above the picture, whatever order the stacked layout left them in.
    laser->raise();
    // mpv sets up its picture at load: load the angle again now that it has somewhere to draw.
    QPointer<MediaVideoWidget> guard(widget);
    // A turn passes before the reload, in which hiding the view or choosing another angle can
    // delete the picture. The guards then end the call, as does a widget that has no renderer.
    QPointer<MpvAnglePlayer> playerGuard(mpv);
    QPointer<MomentsView> self(this);
    QTimer::singleShot(0, this, [self, guard, playerGuard] {
        if (!self || !guard || !playerGuard || !guard->hasRenderer()) return;
        // The position is read before the asset is set again and passed along with it, so that the
        // reload resumes at the same moment of the video.
        const double at = self->players_.currentTime();
        playerGuard->setAsset(playerGuard->asset(), at);
    });
}

} // namespace vantorel
