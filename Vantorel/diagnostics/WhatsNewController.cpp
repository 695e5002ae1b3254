/*
 * Decides at launch whether to show release notes, fetches them on a worker thread and drives the
 * window through the shared model. The launch path opens the window only once notes have arrived,
 * while the on-demand path opens it in the loading state and fills it later. Both cancel the
 * pending fetch before starting another, so a late result cannot overwrite a newer one. A build is
 * stored as seen when a window showing its notes closes, or at once when the schedule says to
 * record silently.
 */
#include "diagnostics/WhatsNewController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtConcurrent/QtConcurrent>

#include <fmt/format.h>

#include "diagnostics/AppUpdateChecker.h"
#include "log/DiagnosticLog.h"
#include "diagnostics/WebEndpoints.h"
#include "diagnostics/WhatsNewWindow.h"

namespace vantorel {

namespace {

// The default argument is evaluated at the call site, so the log entry carries the caller's
// position and not this helper's.
void logWhatsNew(const std::string& message, std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, "what's new: " + message, std::nullopt,
                       where);
}

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// Rethrowing is the way to choose by exception type: unpublished notes get their own message, and
// all other failures count as unreachable, which offers a retry.
WhatsNewModel::State stateFor(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ReleaseNotesNotPublishedYet&) {
        return WhatsNewModel::State::notPublishedYet();
    } catch (...) {
        return WhatsNewModel::State::unreachable();
    }
}

} // namespace

WhatsNewController& WhatsNewController::shared() {
    // Allocated once and never deleted, so its destructor does not run during static teardown at
    // exit.
    static auto* controller = new WhatsNewController(
        [](const std::string& version) {
            return ReleaseNotesAPI::fetch(version, kFetchTimeout, WebEndpoints::apiBase());
        },
        std::make_unique<QSettings>());
    return *controller;
}

WhatsNewController::WhatsNewController(Fetch fetch, std::unique_ptr<QSettings> defaults, QObject* parent)
    : QObject(parent), fetch_(std::move(fetch)), defaults_(std::move(defaults)) {}

WhatsNewController::~WhatsNewController() {
    // The window's view holds a reference to model_, so the window must be gone before the members
    // are destroyed.
    cancelPending();
    if (window_) delete window_.data();
}

std::optional<int64_t> WhatsNewController::highestSeenBuild() const {
    const QVariant stored = defaults_->value(kHighestSeenBuildKey);
    if (!stored.isValid()) return std::nullopt;
    // A value that is not a whole number counts as absent.
    return AppUpdateChecker::parseBuildNumber(stored.toString().toStdString());
}

void WhatsNewController::storeSeen(int64_t build) {
    const auto stored = highestSeenBuild();
    // The stored number never goes down: with 120 stored, build 118 leaves 120.
    defaults_->setValue(kHighestSeenBuildKey, static_cast<qlonglong>(stored ? std::max(*stored, build) : build));
}

void WhatsNewController::launchCheck(int64_t build, const std::string& version, bool hadRunBefore,
                                     bool relaunching) {
    const auto seen = highestSeenBuild();
    const auto decision = WhatsNewSchedule::decide(build, seen, hadRunBefore, relaunching);
    logWhatsNew(fmt::format("{} for build {}, seen {}, ran before {}", toString(decision), build,
                            seen ? std::to_string(*seen) : "none", hadRunBefore ? "true" : "false"));
    switch (decision) {
    case WhatsNewSchedule::Decision::show:
        cancelPending();
        loading_ = startFetch(version, [this, version, build](Outcome outcome) {
            // A failure opens no window and stores nothing, so the next launch can decide to show
            // again.
            if (outcome.failure) {
                logWhatsNew(fmt::format("no notes for {} yet ({}), asking again next launch", version,
                                        describe(outcome.failure)));
                return;
            }
            present(WhatsNewModel::State::showing(std::move(*outcome.notes)), version, build);
        });
        break;
    case WhatsNewSchedule::Decision::recordSilently: storeSeen(build); break;
    case WhatsNewSchedule::Decision::nothing: break;
    }
}

void WhatsNewController::showOnDemand() {
    const auto version = AppUpdateChecker::shortVersion();
    if (!version) return;
    const auto build = AppUpdateChecker::buildNumber();
    // The loading state goes up first so the user sees a window at once; load then replaces it
    // with the result.
    present(WhatsNewModel::State::loading(), *version, build);
    load(*version, build);
}

void WhatsNewController::present(WhatsNewModel::State state, const std::string& version,
                                 std::optional<int64_t> build) {
    // Read before the state is moved from on the next line.
    const bool showsNotes = state.kind == WhatsNewModel::State::Kind::notes;
    model_.setState(std::move(state));
    // Holds the build only while its notes are on display, so closing a loading or error window
    // does not mark the build as seen.
    showing_ = showsNotes ? build : std::nullopt;
    if (!window_) {
        QPointer self(this);
        window_ = makeWindow(
            model_, [self, version, build] { if (self) self->retry(version, build); },
            [self] { if (self) self->closeWindow(); });
        connect(window_, &WhatsNewWindow::finished, this, [this] { windowWillClose(); });
        connect(window_, &WhatsNewWindow::resized, this, [this] { windowDidResize(); });
        // The size must be settled before centring, which works from the frame geometry.
        window_->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void WhatsNewController::load(const std::string& version, std::optional<int64_t> build) {
    cancelPending();
    loading_ = startFetch(version, [this, build](Outcome outcome) {
        // The user may have closed the window meanwhile, and a result must not bring it back.
        if (!window_) return;
        auto state = outcome.failure ? stateFor(outcome.failure)
                                     : WhatsNewModel::State::showing(std::move(*outcome.notes));
        showing_ = state.kind == WhatsNewModel::State::Kind::notes ? build : std::nullopt;
        model_.setState(std::move(state));
    });
}

void WhatsNewController::retry(const std::string& version, std::optional<int64_t> build) {
    model_.setState(WhatsNewModel::State::loading());
    load(version, build);
}

void WhatsNewController::closeWindow() {
    if (window_) window_->close();
}

void WhatsNewController::windowWillClose() {
    // Must come before the reset, which forgets the build.
    if (showing_) storeSeen(*showing_);
    showing_.reset();
    cancelPending();
    if (window_) {
        // The disconnect keeps later signals of the old window away from this object. This runs
        // inside the window's own finished signal, so deletion waits for the event loop; the
        // pointer is cleared at once and the next present builds a fresh window.
        window_->disconnect(this);
        window_->deleteLater();
    }
    window_ = nullptr;
}

std::optional<int> WhatsNewController::keptOnScreenTop(const QRect& window, const QRect& visibleFrame) {
    // Computed from y and height because QRect::bottom() is one less than this edge. With a
    // visible frame from 0 to 900, a window at 500 with height 600 ends at 1100 and moves to 300;
    // one with height 1000 would get -100 and is held at 0.
    const int visibleBottom = visibleFrame.y() + visibleFrame.height();
    if (window.y() + window.height() <= visibleBottom) return std::nullopt;
    // Rest on the bottom of the visible frame; a window taller than it keeps its top edge on the top.
    const int top = std::max(visibleBottom - window.height(), visibleFrame.y());
    if (top == window.y()) return std::nullopt;
    return top;
}

void WhatsNewController::windowDidResize() {
    if (!window_) return;
    const QScreen* screen = window_->screen();
    if (!screen) return;
    if (const auto top = keptOnScreenTop(window_->frameGeometry(), screen->availableGeometry()))
        window_->move(window_->frameGeometry().x(), *top);
}

WhatsNewController::Token WhatsNewController::startFetch(const std::string& version,
                                                         std::function<void(Outcome)> done) {
    // Each fetch has its own flag, shared by the continuation and loading_.
    auto token = std::make_shared<std::atomic<bool>>(false);
    // The worker gets copies of the callback and the version and touches no member. Exceptions
    // travel back inside the Outcome, and the continuation runs in this object's thread, where
    // members and window may be used.
    QtConcurrent::run([fetch = fetch_, version] {
        Outcome outcome;
        try {
            outcome.notes = fetch(version);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    }).then(this, [this, token, done = std::move(done)](Outcome outcome) {
        if (token->load()) return; // cancelled: neither state nor window changes
        // Cleared before done runs, and only if this fetch is still the current one.
        if (loading_ == token) loading_.reset();
        done(std::move(outcome));
    });
    return token;
}

void WhatsNewController::cancelPending() {
    // This does not interrupt a running fetch; it only makes the continuation drop the result.
    if (loading_) loading_->store(true);
    loading_.reset();
}

} // namespace vantorel
