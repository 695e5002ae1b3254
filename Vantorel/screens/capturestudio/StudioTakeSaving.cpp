/*
 * Carries a finished studio take to a saved analysis bundle, and brings back takes that were noted
 * but never saved. A note goes beside the session database first; saving hands the recording to
 * the finalizer and, on success, drops that note. Opening is the same save followed by the project
 * router. At start, the notes found are turned back into recordings, each given an offer that owns
 * its session database and its sheet, and both sheet buttons run through the same save path.
 */
#include "screens/capturestudio/StudioTakeSaving.h"

#include <QPointer>

#include "engines/live/StandaloneSessionDatabase.h"
#include "engines/live/StudioBundleFinalizer.h"
#include "engines/live/UnfinishedStudioTake.h"
#include "log/DiagnosticLog.h"
#include "screens/capturestudio/PostRecordingSheet.h"
#include "window/ProjectOpenRouter.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The default argument is evaluated at the call site, so the log entry names the calling line and
// not this helper.
void logTakeSaving(DiagnosticSeverity severity, std::string message,
                   std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::liveCapture, std::move(message), std::nullopt, where);
}

// Built on first use and shared by the offers' constructor, destructor and offered(). The guarded
// pointers turn null when an offer dies, so readers must check each entry.
std::vector<QPointer<UnfinishedTakeOffer>>& liveOffers() {
    static std::vector<QPointer<UnfinishedTakeOffer>> offers;
    return offers;
}

// The first moment stands for the whole take. With no moments the id is empty, which offerAll
// reads as nothing to load.
std::string takeGameId(const PostRecording& recording) {
    return recording.moments.empty() ? std::string() : recording.moments.front().gameId;
}

} // namespace

void noteUnfinishedTake(const PostRecording& recording) {
    // Without a session folder or a bundle path no note is written; the dereference of the bundle
    // below relies on this check.
    if (recording.sessionDir.empty() || !recording.bundle) return;
    UnfinishedStudioTake take;
    take.sessionDir = recording.sessionDir;
    take.gameId = takeGameId(recording);
    take.bundle = *recording.bundle;
    take.video = recording.videoURL;
    take.blueprint = recording.blueprint;
    take.quality = recording.quality;
    take.videoIsInFolder = recording.videoIsInFolder;
    take.remember();
}

void saveStudioTake(const PostRecording& recording, StandaloneSessionDatabase* session,
                    std::function<void(std::optional<fs::path>)> done) {
    // `done` is called on the early exits too, before this function returns, so a caller must be
    // ready for an immediate answer.
    if (!recording.videoURL) return done(std::nullopt);
    if (!recording.bundle) {
        logTakeSaving(DiagnosticSeverity::error, "[finalize] No studio bundle path available");
        return done(std::nullopt);
    }
    StudioBundleFinalizer::Request request;
    request.bundle = *recording.bundle;
    request.videoURL = *recording.videoURL;
    request.moments = recording.moments;
    // A take without a blueprint is still saved; the request then keeps its default tag buttons
    // and blueprint id.
    if (recording.blueprint) {
        request.tagButtons = recording.blueprint->moments;
        request.blueprintId = recording.blueprint->id;
    }
    request.quality = recording.quality;
    // Copied out because the callback may run after the caller's recording is gone.
    const fs::path sessionDir = recording.sessionDir;
    StudioBundleFinalizer::finalize(std::move(request), session, [sessionDir, done](std::optional<fs::path> bundle) {
        // The note is dropped only once a bundle exists. After a failure it stays, so offerAll can
        // find the take at the next start.
        if (bundle && !sessionDir.empty()) UnfinishedStudioTake::forget(sessionDir);
        done(std::move(bundle));
    });
}

void openStudioTake(const PostRecording& recording, StandaloneSessionDatabase* session, std::function<void(bool)> done) {
    saveStudioTake(recording, session, [done](std::optional<fs::path> bundle) {
        if (!bundle) {
            logTakeSaving(DiagnosticSeverity::error, "Open in Analysis: Bundle finalization failed");
            return done(false);
        }
        // False therefore has two meanings: the save failed, or the bundle was saved but did not
        // open. In the second case the note is already forgotten.
        done(ProjectOpenRouter::openDocument(*bundle, nullptr));
    });
}

int UnfinishedTakeOffer::offerAll(const fs::path& root) {
    int offered = 0;
    for (const UnfinishedStudioTake& take : UnfinishedStudioTake::find(root)) {
        // The folder path is split into name and parent: "sessions/abc" gives the database name
        // "abc" under "sessions".
        auto session = std::make_unique<StandaloneSessionDatabase>(take.sessionDir.filename().string(), take.sessionDir.parent_path());
        // A session that does not open is skipped and not counted, and its note is left as it is.
        if (!session->isOpen()) continue;
        PostRecording recording;
        // The note carries no id, so each offer gets a fresh one.
        recording.id = QUuid::createUuid();
        recording.videoURL = take.video;
        if (!take.gameId.empty()) recording.moments = session->getMoments(take.gameId);
        recording.blueprint = take.blueprint;
        recording.videoIsInFolder = take.videoIsInFolder;
        recording.bundle = take.bundle;
        recording.sessionDir = take.sessionDir;
        recording.quality = take.quality;
        logTakeSaving(DiagnosticSeverity::warning, "A studio take left unsaved is offered again");
        // Nothing needs to hold this pointer: the offer registers itself in liveOffers and deletes
        // itself when its sheet finishes.
        new UnfinishedTakeOffer(recording, std::move(session));
        ++offered;
    }
    return offered;
}

std::vector<UnfinishedTakeOffer*> UnfinishedTakeOffer::offered() {
    std::vector<UnfinishedTakeOffer*> offers;
    for (const auto& offer : liveOffers())
        if (offer) offers.push_back(offer);
    return offers;
}

UnfinishedTakeOffer::UnfinishedTakeOffer(const PostRecording& recording, std::unique_ptr<StandaloneSessionDatabase> session)
    : session_(std::move(session)) {
    // The sheet's callbacks capture this guarded pointer instead of `this`, so a press after the
    // offer is gone answers false and touches no dead session.
    QPointer<UnfinishedTakeOffer> self(this);
    const auto save = [self](const PostRecording& r, std::function<void(bool)> done) {
        if (!self) return done(false);
        // The sheet wants a yes or no, so the optional bundle is reduced to whether there is one.
        saveStudioTake(r, self->session_.get(), [done](std::optional<fs::path> bundle) { done(bundle.has_value()); });
    };
    const auto open = [self](const PostRecording& r, std::function<void(bool)> done) {
        if (!self) return done(false);
        openStudioTake(r, self->session_.get(), std::move(done));
    };
    sheet_ = new PostRecordingSheet(recording, open, save, nullptr);
    connect(sheet_, &QDialog::finished, this, [self] {
        // Deferred because the sheet is still emitting this signal, and the destructor deletes the
        // sheet.
        if (self) self->deleteLater();
    });
    liveOffers().push_back(this);
    sheet_->open();
}

PostRecordingSheet* UnfinishedTakeOffer::sheet() const { return sheet_.data(); }

UnfinishedTakeOffer::~UnfinishedTakeOffer() {
    // The sheet goes before the session closes, since its actions use that database. If the sheet
    // is already gone the pointer is null and the delete does nothing.
    delete sheet_.data();
    if (session_) session_->close();
    // QObject clears guarded pointers in its own destructor, which runs after this one, so the
    // entry still equals `this` here. Null entries are swept out as well.
    std::erase_if(liveOffers(), [this](const QPointer<UnfinishedTakeOffer>& offer) { return !offer || offer == this; });
}

} // namespace vantorel
