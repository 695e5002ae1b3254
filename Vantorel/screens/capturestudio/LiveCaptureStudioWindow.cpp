/*
 * Shows the live capture screen under a status header and leads a finished take to the user's
 * decision. The capture view reports the take to recordingFinished, which gathers what saving
 * needs, notes the take as unfinished and opens the sheet; the sheet's answer comes back through
 * openInAnalysis or saveOnly. The header follows the shared recording manager's signals, and that
 * same manager, together with the sheet, decides in canClose whether the window may go. The
 * session database and the key router are passed in and are not owned here.
 */
#include "screens/capturestudio/LiveCaptureStudioWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/blueprints/BlueprintImportExport.h"
#include "engines/blueprints/BlueprintStore.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/live/LiveRecordingManager.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "engines/live/StudioBundleFinalizer.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "log/DiagnosticLog.h"
#include "screens/capturestudio/PostRecordingSheet.h"
#include "screens/capturestudio/StudioTakeSaving.h"
#include "screens/livecapture/LiveCaptureView.h"
#include "services/AppLanguage.h"
#include "state/LiveCaptureSession.h"
#include "ui/Alerts.h"
#include "ui/AppMark.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {
// The default argument is evaluated at each call, so the log entry names the caller's place in the
// source and not this helper.
void logStudio(DiagnosticSeverity severity, std::string message, std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::liveCapture, std::move(message), std::nullopt, where);
}
} // namespace

LiveCaptureStudioWindow::LiveCaptureStudioWindow(StandaloneSessionDatabase* database, WindowKeyRouter& router, QWidget* parent)
    : QWidget(parent), database_(database), session_(std::make_unique<LiveCaptureSession>()),
      engine_(std::make_unique<MomentBehaviorEngine>()), globalToasts_(std::make_unique<ToastManager>(true)) {
    setObjectName(QStringLiteral("liveCaptureStudio"));
    setWindowTitle(localized("Capture Studio"));
    setAttribute(Qt::WA_StyledBackground);
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#liveCaptureStudio { background: %1; }").arg(theme.primaryBackground.name()));
    // The blueprint gets this window's own engine, so the engine has to exist first; the member
    // order in the class ensures that, and destroys the blueprint before the engine. It is
    // reloaded before the capture view receives a reference to it.
    blueprint_ = std::make_unique<ProjectBlueprint>(ProjectBlueprintChoices(), engine_.get(),
                                                    BlueprintStore::standard(ProjectContext::sharedLobby()));
    blueprint_->reload();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("studioHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(38);
    header->setStyleSheet(QStringLiteral("#studioHeader { background: %1; border-bottom: 1px solid %2; }")
                              .arg(theme.secondaryBackground.name(), theme.primaryBorder.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    addAppMark(*row, header, theme.primaryBorder, QStringLiteral("studioHeader"));
    auto* mark = new QLabel(header);
    mark->setObjectName(QStringLiteral("studioRecordMark"));
    mark->setPixmap(Symbols::tinted(QStringLiteral("record.circle.fill"), 13, QColor(QStringLiteral("#ff5252"))));
    row->addWidget(mark);
    auto* title = new QLabel(localized("Capture Studio"), header);
    title->setFont(scaledSystemFont(11, QFont::Medium));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    row->addWidget(title);
    row->addStretch(1);
    status_ = new QLabel(header);
    status_->setFont(scaledSystemFont(10));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    row->addWidget(status_);
    row->addStretch(1);
    auto* import = new QPushButton(localized("Import Blueprint"), header);
    import->setIcon(Symbols::tintedIcon(QStringLiteral("square.and.arrow.down"), theme.secondaryText));
    import->setIconSize(QSize(11, 11));
    import->setFocusPolicy(Qt::NoFocus);
    import->setFont(scaledSystemFont(11, QFont::Medium));
    import->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 5px 10px; }")
                              .arg(theme.surfaceBackground.name(), theme.secondaryText.name()));
    connect(import, &QPushButton::clicked, this, &LiveCaptureStudioWindow::importBlueprint);
    row->addWidget(import);
    column->addWidget(header);

    // Without a session database there is no capture view; the stretch in the other branch then
    // keeps the header at the top.
    if (database_) {
        LiveTaggingEnvironment env;
        env.studio = database_;
        // The guarded pointer lets a take that is reported after the window has gone be dropped
        // instead of reaching a deleted object.
        QPointer<LiveCaptureStudioWindow> self(this);
        env.onRecordingFinished = [self](std::optional<fs::path> movie, std::vector<Moment> moments, std::optional<Blueprint> b) {
            if (self) self->recordingFinished(std::move(movie), std::move(moments), std::move(b));
        };
        // The lambda below keeps just the router's address, so the router must outlive the view.
        // The studio controller owns it and reuses it for later windows.
        WindowKeyRouter* routerPointer = &router;
        LiveCaptureView::Parts parts{*session_, *engine_, *blueprint_, nullptr,
                                     [routerPointer](QWidget*) { return routerPointer; }, {}};
        view_ = new LiveCaptureView(std::move(parts), std::move(env), this);
        column->addWidget(view_, 1);
    } else {
        column->addStretch(1);
    }
    toastContainer_ = new ToastContainer(this, *globalToasts_, ToastEdge::top, 12);
    auto& recorder = LiveRecordingManager::shared();
    connect(&recorder, &LiveRecordingManager::stateChanged, this, &LiveCaptureStudioWindow::refreshStatus);
    connect(&recorder.progress(), &RecordingProgressState::changed, this, &LiveCaptureStudioWindow::refreshStatus);
    // The signals report later changes; this first call fills the label with the state the
    // recorder is in already.
    refreshStatus();
}

// Defined here, where the types behind the unique_ptr members are complete; the header merely
// declares them.
LiveCaptureStudioWindow::~LiveCaptureStudioWindow() = default;

// Builds the label from a dot, the state's name and, while a take is open, the elapsed time. The
// dot is red when recording, orange when paused and otherwise in the label's own colour.
void LiveCaptureStudioWindow::refreshStatus() {
    auto& recorder = LiveRecordingManager::shared();
    const auto& state = recorder.state();
    QString text;
    switch (state.kind) {
    case RecordingState::Kind::idle: text = localized("Ready"); break;
    case RecordingState::Kind::preparing: text = localized("Preparing..."); break;
    case RecordingState::Kind::recording: text = localized("Recording"); break;
    case RecordingState::Kind::paused: text = localized("Paused"); break;
    case RecordingState::Kind::stopping: text = localized("Stopping..."); break;
    case RecordingState::Kind::error: text = localized("Error"); break;
    }
    const QString dot = state.is(RecordingState::Kind::recording) ? QStringLiteral("<span style='color:#ff3b30'>●</span> ")
                        : state.is(RecordingState::Kind::paused)  ? QStringLiteral("<span style='color:#ff9500'>●</span> ")
                                                                  : QStringLiteral("● ");
    if (state.takeOpen()) text += QStringLiteral(" • ") + QString::fromStdString(formatElapsed(recorder.progress().duration()));
    // Escaping covers the text but not the dot, whose span has to stay markup for its colour to
    // show.
    status_->setText(dot + text.toHtmlEscaped());
}

// Bundle and quality are copied from the shared manager now, so the sheet works with this take's
// values even if the manager moves on while the user decides.
void LiveCaptureStudioWindow::recordingFinished(std::optional<fs::path> videoURL, std::vector<Moment> moments,
                                                std::optional<Blueprint> blueprint) {
    PostRecording recording;
    recording.id = QUuid::createUuid();
    recording.videoURL = videoURL;
    recording.moments = std::move(moments);
    recording.blueprint = std::move(blueprint);
    recording.bundle = LiveRecordingManager::shared().studioOutputBundlePath();
    recording.quality = LiveRecordingManager::shared().quality();
    // Stays false without a movie or a bundle, or when the movie has no path relative to the
    // bundle; the sheet then shows its warning about the video's place.
    if (videoURL && recording.bundle)
        recording.videoIsInFolder = StudioBundleFinalizer::relativeVideoPath(*videoURL, *recording.bundle).has_value();
    // The session folder is set first because the take is noted with it, and the note is made
    // before the sheet opens, so it exists while the question is unanswered.
    if (database_) {
        recording.sessionDir = database_->sessionDir();
        noteUnfinishedTake(recording);
    }
    // One sheet at a time: a previous one, answered or not, is deleted before the new take's sheet
    // replaces it. On the first take the pointer is null and the delete does nothing.
    delete sheet_;
    QPointer<LiveCaptureStudioWindow> self(this);
    sheet_ = new PostRecordingSheet(
        std::move(recording),
        [self](const PostRecording& r, std::function<void(bool)> done) {
            if (self) self->openInAnalysis(r, std::move(done));
        },
        [self](const PostRecording& r, std::function<void(bool)> done) {
            if (self) self->saveOnly(r, std::move(done));
        },
        this);
    sheet_->open();
}

void LiveCaptureStudioWindow::openInAnalysis(const PostRecording& recording, std::function<void(bool)> done) {
    QPointer<LiveCaptureStudioWindow> self(this);
    // Calling done first lets the sheet accept and hide, since canClose refuses while it is
    // visible. The close waits for the next turn of the event loop, outside the sheet's own
    // callback. On failure the window stays and the sheet shows its error.
    openStudioTake(recording, database_, [self, done](bool opened) {
        done(opened);
        if (opened)
            QTimer::singleShot(0, self, [self] {
                if (self) self->close();
            });
    });
}

// A returned bundle path means success and becomes the sheet's true or false; unlike
// openInAnalysis, this leaves the window open for another take.
void LiveCaptureStudioWindow::saveOnly(const PostRecording& recording, std::function<void(bool)> done) {
    saveStudioTake(recording, database_, [done](std::optional<fs::path> bundle) { done(bundle.has_value()); });
}

void LiveCaptureStudioWindow::importBlueprint() {
    const auto file = BlueprintImportExport::chooseImportURL(this);
    if (!file) return;
    auto imported = blueprint_->importBlueprint(*file);
    if (!imported) {
        const auto& failure = imported.error();
        // A refusal by the library is checked first, as it needs no reason text; after that an
        // empty reason means the file was not a blueprint, and any other reason is appended to the
        // message.
        logStudio(DiagnosticSeverity::error,
                  failure.kind == ProjectBlueprint::ImportFailure::Kind::notSaved ? "Failed to import blueprint: the library refused it"
                  : failure.reason.empty() ? "Failed to import blueprint: not a blueprint"
                                           : "Failed to import blueprint: " + failure.reason);
    }
}

bool LiveCaptureStudioWindow::canClose() {
    // An unanswered take is kept before the window goes: closing counts as Save Only.
    if (sheet_ && sheet_->isVisible()) {
        // Rejecting starts the save and this close is refused, so the user closes again once the
        // sheet is gone. If the save fails, the next close just dismisses the sheet and the one
        // after that can go through. While a save is running, reject does nothing.
        sheet_->reject();
        return false;
    }
    // No recorder counts as not busy. A busy one blocks the close: when stopping, the alert asks
    // the user to wait, otherwise to stop the recording first.
    const auto* recorder = LiveRecordingManager::sharedIfMade();
    if (!recorder || !recorder->state().busy()) return true;
    const bool saving = recorder->state().is(RecordingState::Kind::stopping);
    Alerts::present(Alert{saving ? localized("The recording is still being saved") : localized("A recording is in progress"),
                          saving ? localized("Wait a moment — then you can save it or open it in an analysis.")
                                 : localized("Stop the recording first — then you can save it or open it in an analysis."),
                          Alert::Style::warning, {localized("OK")}, 0, this});
    return false;
}

void LiveCaptureStudioWindow::closeEvent(QCloseEvent* event) {
    if (!canClose()) return event->ignore();
    // Emitted once the close is certain and while the window still exists: the controller answers
    // by stopping the live session and scheduling the release of the database.
    emit willClose();
    event->accept();
}

} // namespace vantorel
