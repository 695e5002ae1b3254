/*
 * Turns In and Out marks taken at the playback position into stored clips, and supplies the key
 * handlers that reach marking, playback and drawing. An action arrives as text in mark(): setting
 * Out with In already set stores a quick clip at once, while "createClip" opens a form over the
 * grid that stores a titled clip when confirmed. Both routes read the same marker, turn it into a
 * millisecond span, write through the moment store and then post notifications. The marks are
 * cleared only after a successful write, so a refused or failed attempt can be repeated. The
 * form's title and notes live in the viewer rather than in the form.
 */
#include "screens/velview/VideoGridViewer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engines/playlist/PlaylistStore.h"
#include "engines/tagging/MomentStore.h"
#include "support/DiagnosticEvent.h"
#include "log/DiagnosticLog.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/annotation/VelViewDrawing.h"
#include "window/ProjectContext.h"
#include "records/ClipPlayerClips.h"
#include "records/PlayerTimes.h"
#include "records/VideoGridLayout.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "state/VelViewSession.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Files a quick clip into the project's quick-edit playlist and has its footage copied into the
// bundle in the background; a clip that cannot be filed stays stored and announced.
void ensureVelViewQuickEditPlaylist(const ProjectContext& context, const std::string& projectId, const Clip& clip) {
    PlaylistManager* playlists = context.services().playlistManager();
    const std::string& clipId = clip.id;
    const auto note = [](DiagnosticSeverity severity, std::string text) {
        DiagnosticLog::log(severity, DiagnosticSubsystem::playlist, std::move(text));
    };
    // Every early exit here leaves just a log line: nothing is returned, so the caller goes on to
    // announce the clip whether or not it was filed.
    if (playlists == nullptr) {
        note(DiagnosticSeverity::error, "Quick Edit: no window playlist manager");
        return;
    }
    const auto playlist = playlists->quickEditPlaylist(projectId);
    if (!playlist) {
        note(DiagnosticSeverity::error,
             "Quick Edit: couldn't resolve or create the playlist \u2014 clip " + clipId + " not added");
        return;
    }
    PlaylistManager::ClipAdd add;
    add.clipId = clipId;
    add.playlistId = playlist->id;
    add.projectId = projectId;
    add.reloadingOpenPlaylist = true;
    const auto outcome = playlists->addClipToPlaylist(add);
    const char* said = outcome == PlaylistAddOutcome::added           ? "added"
                       : outcome == PlaylistAddOutcome::alreadyExists ? "alreadyExists"
                                                                      : "failed";
    note(DiagnosticSeverity::info, "Quick Edit: clip " + clipId + " -> " + playlist->id + " (" + said + ")");
    // A clip that was already in the playlist stops here as well, so footage is requested once, by
    // the call that actually added it.
    if (outcome != PlaylistAddOutcome::added) return;
    // Looks up the playlist's own record for this clip. It stays empty when no candidate has the
    // clip's id, and the extraction is requested all the same.
    std::optional<PlaylistClipOverride> entry;
    for (auto& candidate : context.playlistStore().getPlaylistClipOverrides(playlist->id))
        if (candidate.clipId == clipId) {
            entry = std::move(candidate);
            break;
        }
    // The footage is copied into the bundle the manager filed the clip with.
    ProjectSource source = context.projectSource();
    // Changes the local copy alone; the context's own project source keeps its bundle.
    source.bundle = playlists->bundle();
    ClipExtractionService::shared().requestExtraction(clip, entry, playlist->id, projectId, source);
}

void log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, const std::string& message) {
    CoreDiagnostics::report(severity, subsystem, message);
}

// Gives the error kind as its number, so a kind whose value is 2 reads "vantorel::DatabaseError
// 2".
std::string failureText(const DatabaseError& error) {
    return "vantorel::DatabaseError " + std::to_string(static_cast<int>(error.kind));
}

// Stores a position as whole milliseconds over a timescale of 1000, so 12.5 seconds becomes
// 12500/1000.
MediaTime markAt(double seconds) { return {millisecondsFromSeconds(seconds), 1000}; }

// The payload sent under "clip" with QuickClipCreated. Times go in as 64-bit integers in
// milliseconds; notes and tags are not part of it, so an observer that needs them has to load the
// clip by its id.
QVariantMap clipInfo(const Clip& clip) {
    return {{QStringLiteral("id"), QString::fromStdString(clip.id)},
            {QStringLiteral("gameId"), QString::fromStdString(clip.gameId)},
            {QStringLiteral("startTimeMs"), QVariant::fromValue<qlonglong>(clip.startTimeMs)},
            {QStringLiteral("endTimeMs"), QVariant::fromValue<qlonglong>(clip.endTimeMs)},
            {QStringLiteral("title"), QString::fromStdString(clip.title)}};
}

// A dark scrim over the grid that holds the form and closes it on a click outside.
class ClipScrim : public QWidget {
public:
    // Covers the host from the start and watches its events, because a child widget is not resized
    // along with its parent unless a layout manages it.
    ClipScrim(QWidget* host, std::function<void()> dismiss) : QWidget(host), dismiss_(std::move(dismiss)) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 153));
    }
    void mousePressEvent(QMouseEvent*) override {
        // The callback may close the form while this handler is still running, which works because
        // closeClipModal() defers the deletion.
        if (dismiss_) dismiss_();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Follows the host's new size and then passes the event on, so the host still handles its
        // own resize.
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

private:
    std::function<void()> dismiss_;
};

} // namespace

// Carries out one marking action by name. Setting In just moves that mark, whereas setting Out
// also creates the quick clip once both marks exist. Marking Out first and In second therefore
// leaves a complete pair without storing anything, and "createClip" can then open the form on it.
// An unknown name returns without refreshing the panels.
void VideoGridViewer::mark(const std::string& action) {
    if (action == "markIn") {
        clipMarker_.inPoint = markAt(players().currentTime());
    } else if (action == "markOut") {
        clipMarker_.outPoint = markAt(players().currentTime());
        if (clipMarker_.isComplete()) createQuickClipFromMarkers();
    } else if (action == "createClip") {
        if (!clipMarker_.isComplete()) {
            log(DiagnosticSeverity::warning, DiagnosticSubsystem::video, "Need both In and Out points to create a clip");
            return;
        }
        showClipModal();
    } else if (action == "clearMarks") {
        clipMarker_.reset();
    } else {
        return;
    }
    refreshPanels();
}

// Stores the marked span straight away under a generated title, files it in the quick-edit
// playlist and announces it. It needs both marks, a current project and a game; if one is absent,
// the log line says which, and the marks stay as they are.
void VideoGridViewer::createQuickClipFromMarkers() {
    const auto& project = navigation_.currentProject();
    const auto game = gameId();
    if (!clipMarker_.isComplete() || !project || !game) {
        const auto said = [](bool b) { return std::string(b ? "true" : "false"); };
        log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
            "createQuickClipFromMarkers: Missing required data - inPoint: " + said(clipMarker_.hasIn()) +
                ", outPoint: " + said(clipMarker_.hasOut()) + ", project: " + said(project.has_value()) +
                ", gameId: " + game.value_or("nil"));
        return;
    }
    const auto span = markedSpan(clipMarker_.inPoint->seconds(), clipMarker_.outPoint->seconds());
    if (!span) {
        // An empty clip helps nobody: the marks stay for the user to move one.
        postGlobalToast(ToastText::key("In and Out are at the same time \u2014 move one of them to make a clip"),
                        DiagnosticSeverity::warning);
        return;
    }
    // Dividing by 1000.0 rather than 1000 keeps the fraction: a start of 83500 ms reaches the
    // clock text as 83.5 seconds, not 83.
    const std::string title = "Quick Clip at " + markClockText(static_cast<double>(span->startMs) / 1000.0);
    // The tag is what the details panel, the clip player and the notes know a quick clip by.
    auto stored = context_.momentStore().createClip(*game, span->startMs, span->endMs, title, "", {kQuickClipTag});
    // Returning before the reset keeps both marks, so marking Out again retries with the same In.
    if (!stored) {
        log(DiagnosticSeverity::error, DiagnosticSubsystem::video, "Failed to create quick clip: " + failureText(stored.error()));
        postGlobalToast(ToastText::key("Couldn't create the clip"), DiagnosticSeverity::error);
        return;
    }
    clipMarker_.reset();
    // Filing comes before the notifications, so by the time observers hear of the clip the attempt
    // to add it to the playlist has already been made.
    ensureVelViewQuickEditPlaylist(context_, project->id, *stored);
    // ClipCreated is posted for form clips too and carries no details; QuickClipCreated is posted
    // for quick clips alone and brings the clip's data along.
    NotificationCenter::shared().post(QStringLiteral("ClipCreated"));
    NotificationCenter::shared().post(QStringLiteral("QuickClipCreated"), {{QStringLiteral("clip"), clipInfo(*stored)}});
    refreshPanels();
}

// Stores the marked span with the title and notes typed in the form. Unlike a quick clip it gets
// no tag and is not filed in the quick-edit playlist. On any refusal or failure the marks, title
// and notes are all kept.
void VideoGridViewer::createClipFromMarkers() {
    const auto game = gameId();
    if (!clipMarker_.isComplete() || !navigation_.currentProject() || !game) {
        log(DiagnosticSeverity::error, DiagnosticSubsystem::video, "Cannot create clip: missing data");
        return;
    }
    const auto span = markedSpan(clipMarker_.inPoint->seconds(), clipMarker_.outPoint->seconds());
    if (!span) {
        postGlobalToast(ToastText::key("In and Out are at the same time \u2014 move one of them to make a clip"),
                        DiagnosticSeverity::warning);
        return;
    }
    // An empty title falls back to one built from the start time, in the same way as for quick
    // clips but with its own wording.
    const std::string title = clipTitle.isEmpty()
                                  ? "Clip at " + markClockText(static_cast<double>(span->startMs) / 1000.0)
                                  : clipTitle.toStdString();
    auto stored = context_.momentStore().createClip(*game, span->startMs, span->endMs, title, clipNotes.toStdString(), {});
    if (!stored) {
        log(DiagnosticSeverity::error, DiagnosticSubsystem::video, "Failed to create clip: " + failureText(stored.error()));
        postGlobalToast(ToastText::key("Couldn't create the clip"), DiagnosticSeverity::error);
        return;
    }
    clipMarker_.reset();
    // Emptied along with the marks, otherwise the next form would open with this clip's text.
    clipTitle.clear();
    clipNotes.clear();
    NotificationCenter::shared().post(QStringLiteral("ClipCreated"));
    refreshPanels();
}

// Bundles the actions behind the keys as callbacks. Those that use the viewer hold a guarded
// pointer and do nothing once it is destroyed. The transport ones hold the player manager by plain
// pointer, so the manager has to outlive the returned keys.
VelViewKeys VideoGridViewer::velViewKeys() {
    VelViewKeys keys;
    QPointer<VideoGridViewer> self(this);
    SyncedVideoPlayerManager* manager = &players();
    keys.transport.isPlaying = [manager] { return manager->isPlaying(); };
    keys.transport.togglePlayPause = [manager] { manager->togglePlayPause(); };
    keys.transport.seekBy = [manager](double seconds) { manager->skip(seconds); };
    // The frame rate is read at each call, so a step uses the rate detected at that moment rather
    // than the one known when the keys were built.
    keys.transport.stepByTime = [manager](double seconds) {
        manager->step(static_cast<int>(VideoTransportKeys::frameCount(seconds, manager->detectedFrameRate())));
    };
    keys.transport.toggleMute = [manager] { manager->toggleMute(); };
    keys.deleteSelectedDrawing = [self] { return self && self->drawing_->deleteSelected(); };
    keys.mark = [self](const std::string& action) {
        if (self) self->mark(action);
    };
    // Returns true only if annotating was on and has now been left, so the caller can tell whether
    // the key did anything.
    keys.leaveDrawing = [self] {
        if (!self || !self->velView_.isAnnotating.get()) return false;
        self->velView_.exitAnnotating(*self->drawing_, self->players());
        return true;
    };
    // Finishes clicks still pending in a drawing, with the commit flag passed through. It returns
    // false when the viewer is gone or nothing is pending for this host.
    keys.inProgress = [self](bool commit) {
        if (!self) return false;
        AnnotationManager& annotations = self->drawing_->manager();
        if (!annotations.hasPendingClicks(DrawingHost::velView)) return false;
        return annotations.finishPendingClicks(commit, DrawingHost::velView);
    };
    return keys;
}

void VideoGridViewer::closeClipModal() {
    // Closing twice is harmless: the pointer is cleared before the widget is hidden, so a second
    // call finds nothing to close.
    if (!clipModal_) return;
    QWidget* scrim = clipModal_;
    clipModal_ = nullptr;
    scrim->hide();
    // Deletion waits for the event loop because the call can come from the scrim's own mouse
    // handler or from a button inside it; deleting at once would destroy a widget whose code is
    // still running.
    scrim->deleteLater();
}

// Builds the form from the inside out: the body with its cards and fields, a scroll area around
// it, the dialog around that, and the scrim holding everything.
void VideoGridViewer::showClipModal() {
    // One form at a time; a second request leaves the open one and its text alone.
    if (clipModal_) return;
    const auto theme = ThemeColors::current();
    QPointer<VideoGridViewer> self(this);
    auto* scrim = new ClipScrim(this, [self] {
        if (self) self->closeClipModal();
    });
    // Has no parent yet; the scroll area takes ownership further down.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    const auto label = [&](const QString& text, double size, QFont::Weight weight, const QColor& colour) {
        auto* l = new QLabel(text, body);
        l->setFont(scaledSystemFont(size, weight));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        return l;
    };
    column->addWidget(label(AppLanguage::string("Mark a moment from your game footage"), 13, QFont::Normal, theme.tertiaryText));
    // mark() checks this before opening the form. Without both marks there would be no times to
    // show, and the body would hold just its caption.
    if (clipMarker_.isComplete()) {
        const double in = clipMarker_.inPoint->seconds();
        const double out = clipMarker_.outPoint->seconds();
        // The duration and the two marks sit in cards of their own, as the fields below do.
        const auto card = [&](int radius, int padding, int spacing) {
            auto* frame = new QFrame(body);
            // The style sheet selects by this name, which confines the background and rounding to
            // the frame; a bare rule would be inherited by the labels inside it.
            frame->setObjectName(QStringLiteral("clipCard"));
            frame->setStyleSheet(QStringLiteral("#clipCard { background: %1; border-radius: %2px; }")
                                     .arg(theme.cardBackground.name())
                                     .arg(radius));
            auto* inside = new QVBoxLayout(frame);
            inside->setContentsMargins(padding, padding, padding, padding);
            inside->setSpacing(spacing);
            return std::pair{frame, inside};
        };
        // Two of the three placeholders are filled here. The padding stays open for each field to
        // set: fieldStyle.arg(12) yields "padding: 12px" for the title, and arg(6) a tighter one
        // for the notes.
        const QString fieldStyle = QStringLiteral("background: %1; color: %2; border: none; border-radius: 6px; padding: %3px;")
                                       .arg(theme.cardBackground.name(), theme.primaryText.name());
        auto [durationCard, durationColumn] = card(8, 16, 4);
        durationColumn->addWidget(label(AppLanguage::string("Duration").toUpper(), 11, QFont::Medium, theme.tertiaryText));
        auto* duration = label(QString::fromStdString(spanText(out - in)), 24, QFont::DemiBold, theme.primaryText);
        duration->setObjectName(QStringLiteral("clipDuration"));
        durationColumn->addWidget(duration);
        column->addWidget(durationCard);
        auto* marks = new QHBoxLayout();
        marks->setSpacing(16);
        const auto markCard = [&](const QString& caption, const QColor& colour, double seconds) {
            auto [frame, box] = card(6, 12, 6);
            box->addWidget(label(caption, 10, QFont::DemiBold, colour));
            box->addWidget(label(QString::fromStdString(markClockText(seconds)), 16, QFont::Medium, theme.secondaryText));
            // Equal stretch gives both mark cards the same width, while the arrow between them
            // keeps its own size.
            marks->addWidget(frame, 1);
        };
        markCard(AppLanguage::string("IN POINT"), theme.accent, in);
        auto* arrow = new QLabel(body);
        arrow->setPixmap(Symbols::tinted(QStringLiteral("arrow.right"), 14, theme.tertiaryText, devicePixelRatioF()));
        marks->addWidget(arrow);
        markCard(AppLanguage::string("OUT POINT"), QColor(0xff, 0x52, 0x52), out);
        column->addLayout(marks);
        auto* titleColumn = new QVBoxLayout();
        titleColumn->setSpacing(8);
        titleColumn->addWidget(label(AppLanguage::string("Title").toUpper(), 11, QFont::Medium, theme.tertiaryText));
        auto* title = new QLineEdit(clipTitle, body);
        title->setObjectName(QStringLiteral("clipTitle"));
        title->setFont(scaledSystemFont(13));
        title->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle.arg(12)));
        title->setPlaceholderText(AppLanguage::string("Enter clip title (e.g., Pick and Roll Defense)"));
        // Each edit is copied to the viewer at once. Dismissing the form therefore keeps the
        // draft, and the next form starts from it.
        connect(title, &QLineEdit::textChanged, this, [this](const QString& text) { clipTitle = text; });
        titleColumn->addWidget(title);
        column->addLayout(titleColumn);
        auto* notesColumn = new QVBoxLayout();
        notesColumn->setSpacing(8);
        notesColumn->addWidget(label(AppLanguage::string("Notes (Optional)").toUpper(), 11, QFont::Medium, theme.tertiaryText));
        auto* notes = new QPlainTextEdit(clipNotes, body);
        notes->setObjectName(QStringLiteral("clipNotes"));
        notes->setFont(scaledSystemFont(13));
        notes->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(fieldStyle.arg(6)));
        notes->setPlaceholderText(AppLanguage::string("Add notes, observations, or coaching points..."));
        notes->setFixedHeight(80);
        // This signal carries no text, so the handler reads it from the editor. The connection
        // ends with the editor, so the captured pointer is never used after its deletion.
        connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { clipNotes = notes->toPlainText(); });
        notesColumn->addWidget(notes);
        column->addLayout(notesColumn);
    }
    StandardDialog::Options options;
    options.title = localized("Create Clip");
    options.width = 480;
    options.cancelTitle = AppLanguage::string("Cancel");
    options.confirmTitle = AppLanguage::string("Create Clip");
    options.scrollsContent = true;
    options.onClose = [self] {
        if (self) self->closeClipModal();
    };
    // The clip is created first and the form closes whatever the outcome. After a failure the
    // toast tells the user, and reopening the form brings back the marks and the text.
    options.onConfirm = [self] {
        if (!self) return;
        self->createClipFromMarkers();
        self->closeClipModal();
    };
    // The form sits over the grid, which can be shorter than the form: then its body scrolls
    // rather than squeezing its cards and fields.
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("createClipScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Applies styles and fonts to the body and its children first, since the size hint read next
    // depends on them.
    body->ensurePolished();
    const int wanted = body->sizeHint().height();
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns background filling on for the widget it is given;
    // set earlier, it would be undone and the body would cover the dialog's surface.
    body->setAutoFillBackground(false);
    constexpr int kFormChrome = 160; // title bar, footer and the scrim's margin
    // Takes the body's own height up to what the grid leaves over, with that limit never below
    // 160. In a grid 700 high the limit is 540, so a body of 480 fits whole and one of 600
    // scrolls; in a grid 250 high the limit is 160, not 90.
    scroll->setFixedHeight(std::min(wanted, std::max(160, height() - kFormChrome)));
    auto* dialog = new StandardDialog(options, scroll, nullptr, scrim);
    dialog->setObjectName(QStringLiteral("createClipDialog"));
    dialog->adjustSize();
    // The stretches above and below centre the dialog vertically, and the alignment keeps it at
    // its own width instead of spanning the scrim.
    auto* center = new QVBoxLayout(scrim);
    center->addStretch();
    center->addWidget(dialog, 0, Qt::AlignHCenter);
    center->addStretch();
    clipModal_ = scrim;
    // A child added to a window already on screen stays hidden until shown, and raising it puts it
    // above the grid's other children.
    scrim->show();
    scrim->raise();
}

} // namespace vantorel
