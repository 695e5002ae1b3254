/*
 * Shows the camera angles of the open game as a grid of video panels, with a header, a transport
 * bar and drawings laid over the pictures. One index ties it together: entry i of videoAngles_,
 * panel i and the manager's player i belong to the same angle. loadVideos rebuilds the angle list,
 * refreshPanels pushes it into a fixed set of panels, layoutContent places them, and
 * placeDrawingLayer comes last because it copies the panels' geometry. The players belong to the
 * context's player manager; the grid gives them pictures, through preparePlayer while they are
 * being made and through assignPlayers afterwards.
 */
#include "screens/velview/VideoGridViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "container/BundleVideoPath.h"
#include "support/DiagnosticEvent.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingLayerPlacement.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "engines/playback/GameAngle.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/PlaybackTime.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyHandlers.h"
#include "window/ProjectContext.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationHoldDriving.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/AnnotationWindow.h"
#include "screens/annotation/VelViewDrawing.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/annotation/toolbars/FloatingAnnotationToolbar.h"
#include "screens/timeline/PlaybackControls.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "screens/video/VideoPanel.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/NavigationState.h"
#include "state/VelViewSession.h"
#include "state/WindowState.h"
#include "support/Uuid.h"
#include "ui/LayoutTools.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "records/CameraAngle.h"

namespace vantorel {

namespace {

// Gap between neighbouring cells, handed to gridCells by shownCells; fullscreen uses no gap.
constexpr int kCellSpacing = 2;

void logGrid(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, const std::string& message) {
    CoreDiagnostics::report(severity, subsystem, message);
}

// Takes no keyboard focus, so a click in the header leaves the focus where it was. Colours and
// padding are left to the caller: refreshHeader sets them again whenever a state changes.
QPushButton* capsuleButton(QWidget* parent, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(scaledSystemFont(11));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The order matters. The widgets come first, then the connections, then preparePlayer, and
// handleAppear last: it runs loadVideos, whose refreshPanels touches the panels, the canvas, the
// toolbar and the transport, and whose load may create players that need the callback in place.
VideoGridViewer::VideoGridViewer(ProjectContext& context, NavigationState& navigation, VelViewSession& velView,
                                 QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), velView_(velView),
      drawing_(std::make_unique<ManagerVelViewDrawing>(windowAnnotationManager(context))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(11, 13, 11, 13);
    column->setSpacing(8);
    buildHeader();
    column->addWidget(header_);

    content_ = new QWidget(this);
    // The content area is resized by the column layout, not by this class, so its resizes are
    // caught in eventFilter, which lays the cells out again.
    content_->installEventFilter(this);
    column->addWidget(content_, 1);
    emptyState_ = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(emptyState_);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch();
    const auto theme = ThemeColors::current();
    // Drawn from the icon theme, as the tagging screen's placeholder is: no font here has a glyph for it.
    auto* emptyIcon = new QLabel(emptyState_);
    emptyIcon->setObjectName(QStringLiteral("noVideoIcon"));
    emptyIcon->setPixmap(Symbols::tinted(QStringLiteral("video.slash"), 36, theme.tertiaryText, devicePixelRatioF()));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto* emptyText = new QLabel(AppLanguage::string("No videos loaded"), emptyState_);
    emptyText->setFont(scaledSystemFont(13));
    emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();

    // The panels are made once, hidden, and reused for whatever game is loaded. A panel's position
    // in panels_ is its angle index for good; layouts only move and hide panels, they don't
    // reorder them.
    for (int i = 0; i < kMaxCells; ++i) {
        auto* panel = new VideoPanel(content_);
        panel->onClick = [this, i] { selectAngle(i); };
        connect(&panel->view()->picture(), &PlayerPicture::attachedLate, this, [this](MediaPlayer* player) {
            latePlayers_.insert(player);
            // Waits for the event loop to come round, so that several pictures attached late in
            // one go share a single reopening: the first timer empties the set and the others find
            // nothing to do.
            QTimer::singleShot(0, this, &VideoGridViewer::reopenLatePlayers);
        });
        panel->hide();
        panels_.push_back(panel);
    }
    closeFullscreen_ = new QPushButton(content_);
    closeFullscreen_->setObjectName(QStringLiteral("exitFullscreen"));
    closeFullscreen_->setFixedSize(32, 32);
    closeFullscreen_->setIcon(Symbols::tintedIcon(QStringLiteral("xmark.circle.fill"), QColor(255, 255, 255, 204)));
    closeFullscreen_->setIconSize(QSize(24, 24));
    closeFullscreen_->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,128); border: none; border-radius: 16px; }"));
    closeFullscreen_->setToolTip(AppLanguage::string("Exit fullscreen"));
    connect(closeFullscreen_, &QPushButton::clicked, this, &VideoGridViewer::exitFullscreen);
    closeFullscreen_->hide();

    // The drawing surface over the active angle, and the slim bar while drawing.
    AnnotationManager& annotations = drawing_->manager();
    drawingLayer_ = new DrawingLayerPlacement(content_);
    drawingLayer_->setObjectName(QStringLiteral("velViewDrawingLayer"));
    canvas_ = new AnnotationCanvas(annotations, DrawingHost::velView);
    canvas_->setObjectName(QStringLiteral("velViewCanvas"));
    drawingLayer_->setContent(canvas_);
    sampler_ = new MagnifierFrameSampler(this);
    canvas_->setMagnifierSampler(sampler_);
    // Every angle to the whole millisecond asked for; playing or paused stays as it was.
    canvas_->onSeekToTimeMs = [this](double ms) {
        // Rounding a NaN or an infinity to an integer has no defined result, so such times are
        // dropped first. A time of 1234.6 ms becomes 1235 ms and seeks to 1.235 s; a negative one
        // seeks to 0.
        if (!std::isfinite(ms)) return;
        players().seek(static_cast<double>(std::max<int64_t>(0, std::llround(ms))) / 1000.0, true);
    };
    // A stroke begun while the game plays freezes every angle under it.
    canvas_->onDrawingStarted = [this] {
        if (velView_.isAnnotating.get() && players().isPlaying()) players().pause();
    };
    drawingLayer_->hide();
    holdRuntime_ = new AnnotationHoldRuntime(this);
    canvas_->setHold(holdRuntime_);
    // The visibility is passed as a callback rather than a value, so the hold logic reads the
    // current annotationsVisible_ whenever it asks and toggleAnnotationsVisible needn't inform it.
    holdDriving_ = new AnnotationHoldDriving(*holdRuntime_, annotations, players(), this, [this] { return annotationsVisible_; });
    holdPillHost_ = new QWidget(content_);
    // The pill's host covers the whole active cell; without this attribute it would swallow the
    // clicks meant for the panel or the canvas beneath.
    holdPillHost_->setAttribute(Qt::WA_TransparentForMouseEvents);
    new AnnotationHoldPill(*holdRuntime_, nullptr, holdPillHost_);
    // The toolbar's callbacks go through a guarded pointer, so a call that arrives after the grid
    // is destroyed does nothing.
    QPointer<VideoGridViewer> grid(this);
    floatingToolbar_ = new FloatingAnnotationToolbar(
        annotations,
        [grid] {
            if (grid && grid->velView_.isAnnotating.get()) grid->velView_.exitAnnotating(*grid->drawing_, grid->players());
        },
        [grid] {
            if (grid) grid->openFullAnnotationEditor();
        },
        content_);
    floatingToolbar_->hide();
    // Any change in the session lands here, not just entering or leaving drawing, so what follows
    // must bear being repeated with the same values. Single-angle mode also needs the grid to be
    // visible, so a hidden grid doesn't switch it on.
    connect(&velView_, &SessionObject::changed, this, [this] {
        players().setSingleAngleMode(velView_.isAnnotating.get() && isVisible());
        holdDriving_->setRearmKey(velView_.isAnnotating.get());
        placeDrawingLayer();
    });
    // The annotation manager's clock follows playback from here only while the grid is visible, so
    // a hidden grid doesn't write to it. It counts whole milliseconds: 2.5 s is set as 2500.
    connect(&players(), &SyncedVideoPlayerManager::timeChanged, this, [this](double seconds) {
        if (isVisible() && std::isfinite(seconds)) drawing_->manager().setCurrentTimeMs(std::llround(seconds * 1000));
    });

    transport_ = new PlaybackControls(players(), &navigation_, true, this);
    transport_->setProperty(kKeepsFloatingClear, true);
    column->addWidget(transport_);

    // The panels get the new players first; layoutContent then ends in placeDrawingLayer, which
    // points the drawing layers and magnifier samplers at the same new players.
    connect(&players(), &SyncedVideoPlayerManager::playersChanged, this, [this] {
        assignPlayers();
        layoutContent();
    });
    connect(&players(), &SyncedVideoPlayerManager::stateChanged, this, [this] { refreshHeader(); });
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
            [this](const QString& name, const QVariantMap& info) {
                if (name == QLatin1String("JumpToClip")) handleJumpToClip(info);
                else if (name == QLatin1String("JumpToTag")) handleJumpToTag(info);
                else if (name == QLatin1String("RefreshVideoGrid")) refreshGrid();
            });
    // A requested refresh and a change of project go through refreshGrid, which makes the manager
    // forget its built footage first. A change of game needs only loadVideos.
    connect(&navigation_, &NavigationState::refreshRequested, this, &VideoGridViewer::refreshGrid);
    connect(&navigation_, &NavigationState::screenDidChange, this, &VideoGridViewer::handleScreenChange);
    connect(&navigation_, &NavigationState::currentProjectChanged, this, &VideoGridViewer::refreshGrid);
    connect(&navigation_, &NavigationState::currentGameChanged, this, &VideoGridViewer::loadVideos);
    // Adopting another analysis replaces the window's sessions before the screens are rebuilt:
    // from then on this grid must not react to the window, or it would read a session that is gone.
    connect(&velView_, &QObject::destroyed, this, [this] {
        navigation_.disconnect(this);
        NotificationCenter::shared().disconnect(this);
    });
    // New angle players get their picture before they open their footage.
    QPointer<VideoGridViewer> self(this);
    // The callback is stored in the player manager, outside this object, so it holds a guarded
    // pointer instead of this. A player that isn't mpv-backed, or whose index has no panel, gets
    // no picture here.
    players().preparePlayer = [self](int index, AnglePlayer* player) {
        auto* angle = qobject_cast<MpvAnglePlayer*>(player);
        if (!self || !angle || index < 0 || index >= kMaxCells) return;
        // Remembered so that assignPlayers can tell, while the manager is still setting up, which
        // panels already hold the picture of a player that is opening.
        self->preparedPlayers_[static_cast<size_t>(index)] = &angle->media();
        self->panels_[static_cast<size_t>(index)]->setPlayer(&angle->media());
    };
    // Set once the callback is installed; the destructor clears preparePlayer only when this is
    // true.
    preparing_ = true;
    handleAppear();
}

VideoGridViewer::~VideoGridViewer() {
    if (preparing_) players().preparePlayer = nullptr;
}

SyncedVideoPlayerManager& VideoGridViewer::players() const { return context_.playerManager(); }

std::optional<std::string> VideoGridViewer::gameId() const { return navigation_.currentGameId(); }

// Gives null when the manager's player at this index is missing or isn't mpv-backed. Callers look
// the player up again each time they place something, because the manager may have rebuilt its
// players since.
MediaPlayer* VideoGridViewer::playerAt(int index) const {
    auto* angle = qobject_cast<MpvAnglePlayer*>(players().player(index));
    return angle ? &angle->media() : nullptr;
}

// Creates the header's widgets once, mostly without their look: texts that depend on state,
// colours and the compact form come from refreshHeader. The constructor must call this before
// anything that refreshes the header.
void VideoGridViewer::buildHeader() {
    const auto theme = ThemeColors::current();
    header_ = new QWidget(this);
    header_->setFixedHeight(28);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(4, 2, 4, 4);
    row->setSpacing(8);
    title_ = new QLabel(header_);
    title_->setFont(scaledSystemFont(11));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    active_ = new QLabel(header_);
    active_->setFont(scaledSystemFont(11));
    active_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.accent.name()));
    row->addWidget(title_);
    row->addWidget(active_);
    row->addStretch();
    auto* picker = new QWidget(header_);
    picker->setObjectName(QStringLiteral("layoutPicker"));
    picker->setAttribute(Qt::WA_StyledBackground);
    picker->setStyleSheet(QStringLiteral("#layoutPicker { background: %1; border-radius: 12px; }").arg(theme.cardBackground.name()));
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(3, 1, 3, 1); // the 20-high capsules fill the 28-high header's row whole
    pickerRow->setSpacing(4);
    // The buttons are stored in the order of kGridLayouts. refreshHeader relies on that when it
    // pairs button i with kGridLayouts[i].
    for (GridLayout layout : kGridLayouts) {
        auto* b = capsuleButton(picker, QString::number(static_cast<int>(layout)));
        b->setFixedSize(24, 20);
        connect(b, &QPushButton::clicked, this, [this, layout] { selectLayout(layout); });
        pickerRow->addWidget(b);
        layoutButtons_.push_back(b);
    }
    row->addWidget(picker);
    annotationsButton_ = capsuleButton(header_, AppLanguage::string("Annotations Visible"));
    annotationsButton_->setIconSize(QSize(6, 6));
    annotationsButton_->setToolTip(AppLanguage::string("Toggle annotations"));
    connect(annotationsButton_, &QPushButton::clicked, this, &VideoGridViewer::toggleAnnotationsVisible);
    row->addWidget(annotationsButton_);
    overlayButton_ = capsuleButton(header_, AppLanguage::string("Overlay"));
    overlayButton_->setIconSize(QSize(10, 10));
    overlayButton_->setToolTip(AppLanguage::string("Configure overlay"));
    connect(overlayButton_, &QPushButton::clicked, this, &VideoGridViewer::toggleOverlayConfig);
    row->addWidget(overlayButton_);
    windowButton_ = capsuleButton(header_, AppLanguage::string("Annotation Window"));
    windowButton_->setObjectName(QStringLiteral("velViewAnnotationWindow"));
    windowButton_->setToolTip(AppLanguage::string("Draw on the whole game in a window of its own"));
    connect(windowButton_, &QPushButton::clicked, this, &VideoGridViewer::openAnnotationWindow);
    row->addWidget(windowButton_);
    presentButton_ = capsuleButton(header_, QString());
    presentButton_->setIconSize(QSize(11, 11));
    connect(presentButton_, &QPushButton::clicked, this, &VideoGridViewer::togglePresentation);
    row->addWidget(presentButton_);
}

// Brings the header in line with the current state: angle count, chosen layout, active angle,
// annotation visibility and overlay fields. It may style the row twice, first with full texts and
// then compact, and it is cheap to call after any change because nothing is created but icons and
// style strings.
void VideoGridViewer::refreshHeader() {
    const auto theme = ThemeColors::current();
    const auto apply = [&](bool compact) {
        title_->setVisible(!compact);
        title_->setText(titleText());
        active_->setVisible(!compact && !videoAngles_.empty());
        active_->setText(AppLanguage::string("Active: %@", std::nullopt, {activeAngleName().toStdString()}));
        const int n = static_cast<int>(videoAngles_.size());
        for (size_t i = 0; i < layoutButtons_.size(); ++i) {
            const GridLayout layout = kGridLayouts[i];
            const bool selected = layout == selectedLayout_;
            // The namespace must be spelled out: inside a QWidget, a plain isEnabled finds the
            // widget's own member function and hides the free one that takes a layout and a count.
            const bool enabled = vantorel::isEnabled(layout, n);
            QColor text = selected ? QColor(Qt::white) : theme.tertiaryText;
            // Only an unselected, unavailable layout is faded. The selected one keeps its full
            // white even when the angle count no longer allows it, so the current choice stays
            // readable on the accent colour.
            if (!selected && !enabled) text.setAlphaF(0.3f);
            layoutButtons_[i]->setEnabled(enabled);
            layoutButtons_[i]->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; }")
                                                 .arg(text.name(QColor::HexArgb), selected ? theme.accent.name() : QStringLiteral("transparent")));
        }
        // Only the dot tells the state; the words stay quiet whichever it is.
        annotationsButton_->setIcon(Symbols::dot(annotationsVisible_ ? theme.accent : theme.tertiaryText, 6, devicePixelRatioF()));
        annotationsButton_->setText(compact ? QString() : AppLanguage::string("Annotations Visible"));
        // The two colours are filled in by one arg call that takes strings; the padding is a
        // number and needs a second call, which replaces the lowest marker left, %3. Compact gives
        // a padding of 4px 8px, otherwise 4px 10px.
        annotationsButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 4px %3px; }")
                                              .arg(theme.tertiaryText.name(), theme.cardBackground.name())
                                              .arg(compact ? 8 : 10));
        // The overlay counts as on as soon as one field is chosen; there is no separate switch.
        const bool overlayOn = !overlayConfig_.fields.empty();
        const QColor overlayText = overlayOn ? QColor(Qt::white) : theme.tertiaryText;
        overlayButton_->setIcon(Symbols::tintedIcon(QStringLiteral("rectangle.on.rectangle"), overlayText));
        overlayButton_->setText(compact ? QString() : AppLanguage::string("Overlay"));
        overlayButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 4px %3px; }")
                                          .arg(overlayText.name(),
                                               (overlayOn ? theme.accent : theme.cardBackground).name())
                                          .arg(compact ? 6 : 10));
        windowButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 4px 10px; }")
                                         .arg(theme.tertiaryText.name(), theme.cardBackground.name()));
        windowButton_->setVisible(!compact);
        presentButton_->setIcon(Symbols::tintedIcon(QStringLiteral("arrow.up.left.and.arrow.down.right"), theme.tertiaryText));
        presentButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; padding: 6px; }")
                                          .arg(theme.tertiaryText.name(), theme.cardBackground.name()));
    };
    // Compact below the set width, and wherever the whole row would not fit its texts (the
    // longer languages), so no label or button of it is cut.
    const bool narrow = header_->width() < kHeaderCompactWidth;
    apply(narrow);
    // The full form has to be applied before this test: the layout's minimum width says whether
    // the long texts fit only once they are set in the buttons.
    if (!narrow && header_->layout()->minimumSize().width() > header_->width()) apply(true);
}

QString VideoGridViewer::titleText() const {
    return AppLanguage::string("Viewer \u2022 %@", std::nullopt,
                               {AppLanguage::string(titleWord(selectedLayout_)).toStdString()});
}

// The active index comes from the player manager and the list from loadVideos, which replaces it
// before the players are loaded. The two can disagree for a while, so an index outside the list
// reads as unknown instead of being used. A description is preferred over the numbered name.
QString VideoGridViewer::activeAngleName() const {
    const int i = players().activePlayerIndex();
    if (i < 0 || i >= static_cast<int>(videoAngles_.size())) return AppLanguage::string("Unknown");
    const video::VideoAngle& angle = videoAngles_[static_cast<size_t>(i)];
    return QString::fromStdString(angle.description.empty() ? angle.name : angle.description);
}

// Stands in for a panel without an angle. The id is new on each call, so two empty slots don't
// share one and a slot's id changes with each refresh.
video::VideoAngle VideoGridViewer::emptySlot() {
    video::VideoAngle slot;
    slot.id = newUuidString();
    slot.name = AppLanguage::string("Empty Slot").toStdString();
    slot.description = AppLanguage::string("No video").toStdString();
    slot.timecode = "00:00:00:00";
    return slot;
}

// Accepts any index: refreshPanels asks for every panel, also those past the end of the list, and
// gets an empty slot for them.
video::VideoAngle VideoGridViewer::angle(int index) const {
    if (index < 0 || index >= static_cast<int>(videoAngles_.size())) return emptySlot();
    return videoAngles_[static_cast<size_t>(index)];
}

// The angle must have at least one video, since front() on an empty list is undefined. Name, frame
// rate and file path come from the first part alone, while the length is the sum over the parts. A
// negative duration counts as zero: parts of 60000, -1 and 30000 ms add up to 90000.
video::VideoAngle VideoGridViewer::makeAngle(int index, const GameAngle& angle, const std::string& bundlePath) {
    const FootageVideo& first = angle.videos.front();
    int64_t total = 0;
    for (const FootageVideo& part : angle.videos) total += std::max<int64_t>(0, part.durationMs);
    video::VideoAngle made;
    made.id = newUuidString();
    made.name = AppLanguage::string("Video %lld", std::nullopt, {static_cast<long long>(index + 1)}).toStdString();
    made.description = angleDisplayName(first.cameraAngle);
    made.frameRate = first.frameRate;
    // The angle's own frame rate counts its frames; 30 only when none was recorded.
    made.timecode = timecodeText(total, first.frameRate > 0 ? first.frameRate : 30);
    made.additionalInfo = index == 0 ? AppLanguage::utf8("Linked") + " \u00B7 1.00x" : "";
    // A file that can't be resolved in the bundle leaves videoPath empty; the angle is still
    // listed, so the indexes of the angles after it don't shift.
    if (const auto file = BundleVideoPath::resolve(first.filePath, bundlePath)) made.videoPath = file->string();
    made.isActive = index == 0;
    return made;
}

// Does nothing unless this is the current screen; handleScreenChange calls it again on arrival.
// Without a project, bundle or game the list is emptied and the empty state shown. Otherwise the
// panels are filled at once from the footage records, and the players follow when the manager
// reports the game loaded.
void VideoGridViewer::loadVideos() {
    if (navigation_.currentScreen() != AppScreen::velView) return;
    const auto game = gameId();
    const auto& bundle = context_.projectBundle();
    if (!navigation_.currentProject() || !bundle || !game) {
        logGrid(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
            "VideoGridViewer: No project or game open - showing empty grid");
        videoAngles_.clear();
        refreshPanels();
        return;
    }
    // The same source builds the angle list here and is handed to the player manager below, so
    // panels and players are drawn from one lookup.
    const GameVideoSource source = projectVideoSource(context_.gameStore());
    const auto angles = GameAngle::angles(source(*game));
    std::vector<video::VideoAngle> made;
    for (size_t i = 0; i < angles.size(); ++i)
        made.push_back(makeAngle(static_cast<int>(i), angles[i], bundle->bundlePath.string()));
    videoAngles_ = std::move(made);
    // Each load picks the layout from the number of angles, so a layout chosen by hand lasts only
    // until the next load.
    selectedLayout_ = layoutForAngles(static_cast<int>(videoAngles_.size()));
    refreshPanels();
    // Numbers this load. If another one starts before the callback runs, the numbers differ and
    // the late callback leaves the players and panels to the newer load.
    const uint64_t generation = ++loadGeneration_;
    QPointer<VideoGridViewer> self(this);
    players().ensureGameLoaded(*game, source, bundle->bundlePath, 0, [self, generation] {
        // The load can finish after the grid has been destroyed, hence the guarded pointer.
        if (!self) return;
        self->focusedAngleIndex_ = self->players().activePlayerIndex();
        if (generation == self->loadGeneration_) {
            self->assignPlayers();
            self->refreshPanels();
        }
    });
}

// The forgetting happens even while another screen is up, where loadVideos returns at once; the
// next arrival on this screen then loads the game.
void VideoGridViewer::refreshGrid() {
    players().forgetBuiltFootage();
    loadVideos();
}

// A new grid starts outside drawing: an annotating state still held by the session is ended
// through the session, and otherwise single-angle mode is simply switched off.
void VideoGridViewer::handleAppear() {
    loadVideos();
    if (velView_.isAnnotating.get()) velView_.exitAnnotating(*drawing_, players());
    else players().setSingleAngleMode(false);
}

// Unlike handleAppear this keeps a drawing state that is still on, and sets single-angle mode to
// match before the videos are loaded.
void VideoGridViewer::handleScreenChange(AppScreen screen) {
    if (screen != AppScreen::velView) return;
    players().setSingleAngleMode(velView_.isAnnotating.get());
    loadVideos();
}

// Only integer values are taken; a missing time, a double or a string is ignored rather than read
// as 0, which would jump to the start. 12500 seeks to 12.5 s.
void VideoGridViewer::handleJumpToClip(const QVariantMap& info) {
    const QVariant value = info.value(QStringLiteral("startTimeMs"));
    if (!value.isValid() || (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)) return;
    players().seek(static_cast<double>(value.toLongLong()) / 1000.0, true);
}

// A sender that is another NavigationState belongs to a different window and is ignored; a notice
// without a sender is accepted. The time must be an integer, as for clips. Rounding example: 1234
// ms times 0.6 is 740.4, which rounds to 740, and 740/600 seeks to about 1.2333 s.
void VideoGridViewer::handleJumpToTag(const QVariantMap& info) {
    const QVariant object = info.value(QStringLiteral("object"));
    if (object.isValid()) {
        auto* sender = qobject_cast<NavigationState*>(object.value<QObject*>());
        if (sender && sender != &navigation_) return; // another window's
    }
    const QVariant value = info.value(QStringLiteral("timestampMs"));
    if (!value.isValid() || (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)) return;
    // To the nearest 1/600 s, as the jump's time is kept.
    const double seconds = std::round(static_cast<double>(value.toLongLong()) * 0.6) / 600.0;
    players().seek(seconds, true);
}

// Checks availability itself as well, so a call that doesn't come from a header button can't
// choose a layout the angle count rules out.
void VideoGridViewer::selectLayout(GridLayout layout) {
    if (!vantorel::isEnabled(layout, static_cast<int>(videoAngles_.size()))) return;
    selectedLayout_ = layout;
    refreshPanels();
}

// The manager decides first: if it refuses the switch, focus, navigation and fullscreen stay as
// they were. A successful click on a cell therefore both makes the angle active and opens it over
// the whole content area.
void VideoGridViewer::selectAngle(int index) {
    if (!players().switchToAngle(index)) return;
    focusedAngleIndex_ = index;
    navigation_.setSelectedAngleIndex(index);
    enterFullscreen(index);
}

void VideoGridViewer::enterFullscreen(int index) {
    fullscreenVideoIndex_ = index;
    isFullscreenMode_ = true;
    refreshPanels();
}

void VideoGridViewer::exitFullscreen() {
    isFullscreenMode_ = false;
    refreshPanels();
}

// Hides or shows the drawings only outside annotating; while drawing, placeDrawingLayer keeps the
// active angle's layer visible whatever this flag says.
void VideoGridViewer::toggleAnnotationsVisible() {
    annotationsVisible_ = !annotationsVisible_;
    refreshHeader();
    placeDrawingLayer();
}

// A second press stops the presentation, recognised by this grid's own presentationOwner_, so one
// started under a different owner isn't stopped by this branch. With no mpv-backed active player
// nothing starts.
void VideoGridViewer::togglePresentation() {
    PresentationSession session;
    session.owner = presentationOwner_;
    auto& display = ExternalDisplayController::shared();
    if (display.isPresenting(presentationOwner_)) {
        display.stopPresenting();
        return;
    }
    // The projection starts with the angle active at the press and follows the rebuilt players.
    auto* angle = qobject_cast<MpvAnglePlayer*>(players().player(players().activePlayerIndex()));
    if (!angle) return;
    display.startPresenting(ProjectedContent::player(&angle->media()), session, &navigation_, &players(), &players());
}

// Decides which angles are on screen and where, in content_ coordinates. No angles means no cells,
// even in fullscreen mode. Fullscreen gives a single cell: angle 2 in an 800 by 450 area yields
// index 2 at 0, 0 with the full 800 by 450. Otherwise the chosen layout, the angle count and the
// active angle decide.
std::vector<GridCell> VideoGridViewer::shownCells() const {
    const int n = static_cast<int>(videoAngles_.size());
    const double w = content_->width();
    const double h = content_->height();
    if (n == 0) return {};
    if (isFullscreenMode_) return {{fullscreenVideoIndex_, {0, 0, w, h}}};
    return gridCells(selectedLayout_, n, players().activePlayerIndex(), w, h, kCellSpacing);
}

VideoPanel* VideoGridViewer::panel(int index) const {
    return index >= 0 && index < kMaxCells ? panels_[static_cast<size_t>(index)] : nullptr;
}

// Asks for the widget's own hidden flag, not isVisible, which would also be false whenever the
// grid or its window isn't shown.
bool VideoGridViewer::isEmptyStateShown() const { return !emptyState_->isHidden(); }

// Hands each panel the player of its index, and null to panels past the end of the angle list.
// With two angles and no set-up running, panels 0 and 1 get players 0 and 1 and the later ones are
// cleared.
void VideoGridViewer::assignPlayers() {
    // Each angle keeps one picture for the grid's life, so a layout change never re-attaches.
    // A player still opening keeps its picture: taking it away now would open the footage with
    // no picture to draw into, and mpv would have to open it all over again.
    const bool opening = players().isSettingUp();
    for (int i = 0; i < kMaxCells; ++i) {
        VideoPanel* p = panels_[static_cast<size_t>(i)];
        p->view()->setOnScreen(isVisible());
        MediaPlayer* prepared = preparedPlayers_[static_cast<size_t>(i)];
        if (opening && prepared) continue;
        // Once set-up is over the record has done its job; from here on the manager's own list of
        // players decides.
        if (!opening) preparedPlayers_[static_cast<size_t>(i)] = nullptr;
        p->setPlayer(i < static_cast<int>(videoAngles_.size()) ? playerAt(i) : nullptr);
    }
}

// Runs from the timer started when a picture was attached late. The stored pointers are only
// compared with the manager's current players, so one whose player has since gone simply matches
// nothing.
void VideoGridViewer::reopenLatePlayers() {
    if (latePlayers_.isEmpty()) return;
    // The set is emptied before any work, so a picture attached late during the reopening starts a
    // fresh round instead of being lost when this one ends.
    const QSet<MediaPlayer*> late = std::exchange(latePlayers_, {});
    // mpv sets up a picture when a file opens: open the angles again where the game stands.
    const double at = players().currentTime();
    const bool wasPlaying = players().isPlaying();
    if (wasPlaying) players().pause();
    for (int i = 0; i < players().playerCount(); ++i) {
        auto* angle = qobject_cast<MpvAnglePlayer*>(players().player(i));
        if (angle && late.contains(&angle->media())) angle->setAsset(angle->asset(), at);
    }
    if (wasPlaying) players().play();
}

// Pushes the whole state into the panels, used or not, then lays them out and refreshes the
// header. Call it after changing the angle list, fullscreen mode, the focused angle or the
// overlay; a mere change of size needs only layoutContent.
void VideoGridViewer::refreshPanels() {
    const int n = static_cast<int>(videoAngles_.size());
    for (int i = 0; i < kMaxCells; ++i) {
        VideoPanel* p = panels_[static_cast<size_t>(i)];
        p->setAngle(angle(i));
        p->setActive(isFullscreenMode_ ? true : focusedAngleIndex_ == i, !isFullscreenMode_);
        p->setOverlay(overlayMoment_, overlayConfig_);
        p->setLaser(velView_.laser());
        // In fullscreen the click handler is removed, so clicking the large picture doesn't select
        // the angle again; leaving fullscreen refreshes the panels and puts it back.
        p->onClick = isFullscreenMode_ ? std::function<void()>() : std::function<void()>([this, i] { selectAngle(i); });
    }
    emptyState_->setVisible(n == 0);
    layoutContent();
    refreshHeader();
    transport_->setMarks(clipMarker_.inPoint ? std::optional(clipMarker_.inPoint->seconds()) : std::nullopt,
                         clipMarker_.outPoint ? std::optional(clipMarker_.outPoint->seconds()) : std::nullopt);
}

// Places the cells first and switches visibility afterwards, so a panel that appears is already in
// its new place. Panels without a cell in the current layout are hidden but keep their players.
void VideoGridViewer::layoutContent() {
    emptyState_->setGeometry(content_->rect());
    std::vector<bool> shown(kMaxCells, false);
    for (const GridCell& cell : shownCells()) {
        if (cell.angle < 0 || cell.angle >= kMaxCells) continue;
        shown[static_cast<size_t>(cell.angle)] = true;
        panels_[static_cast<size_t>(cell.angle)]->setGeometry(
            QRectF(cell.frame.x, cell.frame.y, cell.frame.width, cell.frame.height).toRect());
    }
    for (int i = 0; i < kMaxCells; ++i) panels_[static_cast<size_t>(i)]->setVisible(shown[static_cast<size_t>(i)]);
    closeFullscreen_->setVisible(isFullscreenMode_ && !videoAngles_.empty());
    // The button is 32 wide and keeps 16 from the right edge: in a content area 800 wide it sits
    // at x 752.
    closeFullscreen_->move(content_->width() - 32 - 16, 16);
    closeFullscreen_->raise();
    // Must come last: the drawing layers copy the panels' geometry and check whether they are
    // visible, both of which were only just settled above.
    placeDrawingLayer();
}

void VideoGridViewer::placeDrawingLayer() {
    // Drawings show over the active angle; they take the pointer only while drawing.
    const bool annotating = velView_.isAnnotating.get();
    const int active = players().activePlayerIndex();
    VideoPanel* cell = panel(active);
    // A panel hidden by the layout, or inside a grid that isn't on screen, counts as not visible,
    // so its drawings are hidden with it.
    const bool shown = cell && cell->isVisible() && (annotating || annotationsVisible_);
    drawingLayer_->setVisible(shown);
    holdPillHost_->setVisible(shown);
    if (shown) {
        holdPillHost_->setGeometry(cell->geometry());
        holdPillHost_->raise();
        drawingLayer_->setGeometry(cell->geometry());
        drawingLayer_->setPlayer(playerAt(active));
        sampler_->attach(playerAt(active));
        // Drawings are keyed by angle index and game, not by position on screen. placeCellDrawings
        // builds the same key, so an angle keeps its drawings when it becomes active or stops
        // being so.
        canvas_->setSurface({"angle_" + std::to_string(std::max(0, active)), gameId()});
        // Drawing also waits until the players hold the grid's own game. While another game is
        // still loaded the canvas only shows, so no stroke is made for one game over the picture
        // of another.
        const bool drawing = annotating && players().loadedGameId() == gameId();
        canvas_->setInteractive(drawing);
        // Shown only, the drawings let the angle beneath take its clicks and laser strokes.
        drawingLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, !drawing);
        drawingLayer_->raise();
        // Raised again because raising the drawing layer has just put it above the pill.
        holdPillHost_->raise();
    }
    // While annotating, the drawings on the other cells are hidden, leaving only the active
    // angle's.
    placeCellDrawings(!annotating && annotationsVisible_, active);
    floatingToolbar_->setVisible(annotating && !videoAngles_.empty());
    if (annotating) {
        // The size has to be settled before it is used for the position. A 60 by 300 toolbar in an
        // 800 by 450 area lands at x 724 and y 75, against the right edge and centred vertically;
        // in an area too small for it the position stops at 0.
        floatingToolbar_->adjustSize();
        floatingToolbar_->move(std::max(0, content_->width() - floatingToolbar_->width() - 16),
                               std::max(0, (content_->height() - floatingToolbar_->height()) / 2));
        floatingToolbar_->raise();
    }
}

// Shows drawings over the visible cells other than the active one, which drawingLayer_ already
// covers. A cell's layer, canvas and sampler are made the first time they are needed, then only
// hidden and reused.
void VideoGridViewer::placeCellDrawings(bool gridShown, int active) {
    cellDrawings_.resize(kMaxCells);
    for (int i = 0; i < kMaxCells; ++i) {
        CellDrawings& cell = cellDrawings_[static_cast<size_t>(i)];
        VideoPanel* shownCell = panel(i);
        const bool shown = gridShown && i != active && shownCell && shownCell->isVisible();
        if (!shown) {
            if (cell.layer) cell.layer->hide();
            continue;
        }
        if (!cell.layer) {
            cell.layer = new DrawingLayerPlacement(content_);
            // These layers are for display only: clicks pass through to the panel beneath, which
            // selects the angle.
            cell.layer->setAttribute(Qt::WA_TransparentForMouseEvents);
            cell.canvas = new AnnotationCanvas(drawing_->manager(), DrawingHost::velView);
            cell.canvas->setInteractive(false);
            cell.canvas->setHold(holdRuntime_);
            cell.sampler = new MagnifierFrameSampler(cell.layer);
            cell.canvas->setMagnifierSampler(cell.sampler);
            cell.layer->setContent(cell.canvas);
        }
        // Looked up on each placement, so a layer that was made earlier follows players the
        // manager has rebuilt since.
        MediaPlayer* player = playerAt(i);
        cell.layer->setGeometry(shownCell->geometry());
        cell.layer->setPlayer(player);
        cell.sampler->attach(player);
        cell.canvas->setSurface({"angle_" + std::to_string(i), gameId()});
        cell.layer->show();
        cell.layer->raise();
    }
}

// Gives null for the active angle, whose drawings are on canvas_, as well as for cells that are
// hidden or haven't had a layer made yet.
AnnotationCanvas* VideoGridViewer::cellCanvas(int index) const {
    if (index < 0 || index >= static_cast<int>(cellDrawings_.size())) return nullptr;
    const CellDrawings& cell = cellDrawings_[static_cast<size_t>(index)];
    return cell.layer && cell.layer->isVisible() ? cell.canvas : nullptr;
}

// The pending clicks are handed to the annotation screen first, while drawing is still on; then
// drawing ends here, and only then does the window move to the other screen.
void VideoGridViewer::openFullAnnotationEditor() {
    drawing_->manager().movePendingClicks(DrawingHost::velView, DrawingHost::annotationTab);
    if (velView_.isAnnotating.get()) velView_.exitAnnotating(*drawing_, players());
    navigation_.navigate(AppScreen::annotation);
}

// The window opens at the current playback time in whole milliseconds. Its callback may run after
// this grid has gone, so it captures only a guarded pointer to the navigation state.
void VideoGridViewer::openAnnotationWindow() {
    QPointer<NavigationState> navigation(&navigation_);
    AnnotationWindowController::shared().openWindow(
        context_, navigation_, std::llround(players().currentTime() * 1000), std::nullopt, [navigation] {
            if (navigation) navigation->navigate(AppScreen::annotation);
        });
}

// Sets the overlay from outside and doesn't call onOverlayConfigChanged, so a caller that answers
// that callback with setOverlay causes no loop. The layer types matter only when the configuration
// panel is next opened.
void VideoGridViewer::setOverlay(OverlayConfig config, std::optional<Moment> moment, std::vector<std::string> layerTypes) {
    overlayConfig_ = std::move(config);
    overlayMoment_ = std::move(moment);
    overlayLayerTypes_ = std::move(layerTypes);
    refreshPanels();
}

void VideoGridViewer::toggleOverlayConfig() {
    if (overlayPopup_) {
        overlayPopup_->close();
        return;
    }
    auto* panel = new VideoOverlayConfigPanel(overlayConfig_, overlayLayerTypes_, this);
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Changes made in the panel show on the videos straight away and are then reported to the
    // owner, if it has set a callback.
    panel->onChange = [this](const OverlayConfig& config) {
        overlayConfig_ = config;
        refreshPanels();
        if (onOverlayConfigChanged) onOverlayConfigChanged(config);
    };
    // The panel deletes itself on closing, so its close callback must not hold a plain pointer to
    // it.
    QPointer<VideoOverlayConfigPanel> weak(panel);
    panel->onClose = [weak] {
        if (weak) weak->close();
    };
    overlayPopup_ = panel;
    panel->adjustSize();
    // Lines up the panel's right edge with the button's, just below it: a button 90 wide and a
    // panel 240 wide give an offset of -150. The panel's width is only right after adjustSize.
    const QPoint anchor = overlayButton_->mapToGlobal(QPoint(overlayButton_->width() - panel->width(), overlayButton_->height()));
    panel->move(anchor);
    panel->show();
}

void VideoGridViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The key handling is set up at the first show and kept. If the window has no state to supply
    // a router yet, keys_ stays unset and the next show tries again.
    if (!keys_) {
        QPointer<VideoGridViewer> keySelf(this);
        HandlesKeysOptions options;
        options.escapeFirst = [keySelf] {
            if (!keySelf) return false;
            const VelViewKeys keys = keySelf->velViewKeys();
            // Escape goes to something in progress first; only if that doesn't take it does it
            // leave drawing. False means that neither applied.
            return keys.inProgress(false) || keys.leaveDrawing();
        };
        WindowKeyRouter* router = nullptr;
        if (WindowState* state = WindowState::of(context_.services())) router = &state->keyRouter();
        if (router)
            keys_ = new HandlesKeys(this, router, AppScreen::velView,
                                    [keySelf](const RoutedKey& key) {
                                        // The form holds the screen's keys back while it is open.
                                        if (!keySelf || keySelf->isClipModalShown()) return false;
                                        return keySelf->velViewKeys().handle(bundleKey(key));
                                    },
                                    options);
    }
    // Pictures attach once the screen is up, after the screen that drew these players has let go.
    QTimer::singleShot(0, this, [this] { assignPlayers(); });
}

// The header switches between full and compact by its width, so it is checked again on each
// resize. The cells aren't touched here; they follow content_ through eventFilter.
void VideoGridViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshHeader();
}

// Only watches: the resize still goes on to content_ itself, since the base class result is
// returned.
bool VideoGridViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) layoutContent();
    return QWidget::eventFilter(watched, event);
}

// Paints the rounded card behind the header, the cells and the transport; without a pen the shape
// has no outline.
void VideoGridViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColors::current().secondaryBackground);
    painter.drawRoundedRect(rect(), 24, 24);
}

} // namespace vantorel
