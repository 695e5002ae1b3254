/*
 * Runs one export job at a time on its own thread and publishes its state on the thread the
 * manager lives on. begin() clears the previous job's state, starts the thread and returns; the
 * job reports through setters that go through onMain, and its end arrives there as finishJob,
 * queued behind its last progress. A job that needs a path blocks on a promise that the save panel
 * answers from the main thread. exportTask_ is the current or last job, while currentTask is set
 * only on a job's own thread, so a cancellation check there reads the right job.
 */
#include "engines/export/ExportManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

#include <cassert>
#include <future>
#include <mutex>
#include <source_location>
#include <thread>

#include "log/DiagnosticLog.h"
#include "engines/export/ClipFootage.h"
#include "platform/media/FreedMemory.h"
#include "services/AppLanguage.h"
#include "services/MainThread.h"
#include "ui/GlobalToast.h"

namespace vantorel {

// One accepted job: its thread, its cancellation, and the save panel it may be waiting for.
struct ExportManager::Task {
    // The answer of one save panel, given once: by the user, or as none when the manager goes first.
    struct PanelAnswer {
        std::mutex mutex;
        bool answered = false;
        std::promise<std::optional<std::filesystem::path>> promise;

        void give(std::optional<std::filesystem::path> location) {
            // A promise takes one value and throws on a second, so under this lock the first
            // answer wins and a late one, from the user or from the manager, is dropped.
            std::lock_guard lock(mutex);
            if (answered) return;
            answered = true;
            promise.set_value(std::move(location));
        }
    };

    std::shared_ptr<TaskCancellation> cancellation = std::make_shared<TaskCancellation>();
    std::thread thread;
    std::source_location begun;
    bool toastsFailure = true;

    std::mutex panelMutex;
    std::shared_ptr<PanelAnswer> pendingPanel;
    bool panelsClosed = false;

    // Registers the panel the job is about to wait for, or clears it with null. If dismissPanels()
    // ran first, the new panel is answered at once, so the job does not block whichever of the two
    // comes first.
    void setPendingPanel(std::shared_ptr<PanelAnswer> panel) {
        std::lock_guard lock(panelMutex);
        pendingPanel = std::move(panel);
        if (panelsClosed && pendingPanel) pendingPanel->give(std::nullopt);
    }
    // Lets a job that waits for its panel, now or later, go on as if the user had dismissed it.
    void dismissPanels() {
        std::lock_guard lock(panelMutex);
        panelsClosed = true;
        if (pendingPanel) pendingPanel->give(std::nullopt);
    }
};

thread_local ExportManager::Task* ExportManager::currentTask = nullptr;

ExportSavePresenter ExportManager::savePresenter;

ExportManager::ExportManager(QObject* parent) : QObject(parent) {}

ExportManager::~ExportManager() {
    // The joins must come last: a job blocked in chooseSaveLocation would not end while this
    // thread waits for it and cannot bring it an answer. They cannot be left out either, because
    // destroying a joinable std::thread terminates the process.
    if (exportTask_) {
        exportTask_->cancellation->cancel();
        exportTask_->dismissPanels();
        retiredTasks_.push_back(exportTask_);
    }
    for (const auto& task : retiredTasks_) {
        if (task->thread.joinable()) task->thread.join();
    }
}

ExportManager& ExportManager::shared() {
    static auto* manager = [] {
        auto* made = new ExportManager(); // kept for the life of the process
        // Its published state lives on the main thread, whichever thread asked first.
        if (QCoreApplication* app = QCoreApplication::instance(); app && made->thread() != app->thread())
            made->moveToThread(app->thread());
        return made;
    }();
    return *manager;
}

void ExportManager::begin(Job job, FailureToast failureToast) {
    assert(onMainThread());
    if (isExporting_) return;
    isExporting_ = true;
    emit isExportingChanged(true);
    progress_ = ExportProgress{};
    emit progressChanged();
    setLastOutputURL(std::nullopt);
    skippedClips_.clear();

    // The previous job's thread has posted its end already; joining it costs nothing.
    if (exportTask_) retiredTasks_.push_back(std::move(exportTask_));
    std::erase_if(retiredTasks_, [](const std::shared_ptr<Task>& task) {
        if (task->thread.joinable()) task->thread.join();
        return true;
    });

    auto task = std::make_shared<Task>();
    task->begun = std::source_location::current();
    task->toastsFailure = failureToast == FailureToast::byManager;
    exportTask_ = task;
    task->thread = std::thread([this, task, job = std::move(job)] {
        currentTask = task.get();
        std::exception_ptr error;
        // An exception leaving a thread's function terminates the process, so whatever the job
        // throws is caught here and carried to finishJob.
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        // Read at the job's end and passed along, so a cancel() that comes while finishJob is
        // still queued does not turn a failure into a cancellation.
        const bool cancelRequested = task->cancellation->isCancelled();
        currentTask = nullptr;
        onMain([this, error, cancelRequested] { finishJob(error, cancelRequested); });
    });
}

void ExportManager::cancel() {
    assert(onMainThread());
    if (exportTask_) exportTask_->cancellation->cancel();
}

bool ExportManager::waitForIdle(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The job's end is a queued call to this thread, so without processing events isExporting_
    // would stay true until the deadline. A timeout returns false and leaves the job running.
    while (isExporting_ && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (isExporting_) QThread::msleep(2); // the job's end arrives as a queued call
    }
    return !isExporting_;
}

void ExportManager::finishJob(std::exception_ptr error, bool cancelRequested) {
    // Two ways lead to a cancelled end: cancel() was requested, whatever the job then threw, or
    // the job itself threw the cancelled kind, as it does when its save panel is dismissed. A job
    // that returns without an exception completes normally, even if cancel() was called meanwhile.
    bool cancelled = cancelRequested;
    if (error && !cancelled) {
        try {
            std::rethrow_exception(error);
        } catch (const ExportError& e) {
            cancelled = e.kind() == ExportError::Kind::cancelled;
        } catch (...) {
        }
    }
    if (error) {
        progress_.error = cancelled ? std::make_exception_ptr(ExportError::cancelled()) : error;
        emit progressChanged();
    }
    progress_.isComplete = true;
    emit progressChanged();
    isExporting_ = false;
    emit isExportingChanged(false);
    FreedMemory::releaseSoon(); // the job's decoders, encoder and pictures are gone
    if (error && !cancelled) reportFailure(error, !exportTask_ || exportTask_->toastsFailure);
}

void ExportManager::reportFailure(std::exception_ptr error, bool toast) {
    std::string logDescription;
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        logDescription = logSafeDescription(e);
        message = AppLanguage::message(e);
    } catch (...) {
        const ExportError unknown = ExportError::exportFailed();
        logDescription = logSafeDescription(unknown);
        message = unknown.message();
    }
    const auto where = exportTask_ ? exportTask_->begun : std::source_location::current();
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::exporting, "export failed: " + logDescription,
                       std::nullopt, where);
    if (toast) postGlobalToast(ToastText::key("Export failed: %@", {message}), DiagnosticSeverity::error);
}

void ExportManager::onMain(std::function<void()> fn) {
    // Closures must own what they use, since off the manager's thread they run after the caller
    // has moved on. Queued calls keep their order, so a fraction from setPercentage lands after
    // the phase that was set before it.
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ExportManager::updateProgress(const std::string& phase, int current, int total) {
    onMain([this, phase, current, total] {
        progress_.currentPhase = phase;
        progress_.currentItem = current;
        progress_.totalItems = total;
        // One notification for the whole step, so no listener sees it half written.
        setPercentageOnMain(total > 0 ? static_cast<double>(current) / static_cast<double>(total) : 0.0);
    });
}

void ExportManager::setPercentageOnMain(double fraction) {
    progress_.percentage = fraction;
    emit progressChanged();
}

void ExportManager::setPercentage(double fraction) {
    onMain([this, fraction] { setPercentageOnMain(fraction); });
}

void ExportManager::setLastOutputURL(std::optional<std::filesystem::path> url) {
    onMain([this, url = std::move(url)] {
        if (lastOutputURL_ == url) return;
        lastOutputURL_ = url;
        emit lastOutputURLChanged();
    });
}

void ExportManager::setSkippedClips(std::vector<std::string> names) {
    onMain([this, names = std::move(names)] { skippedClips_ = names; });
}

bool ExportManager::isCancelRequested() const {
    // Outside a job's thread the latest job answers, even one that has ended, since exportTask_
    // stays set until the next begin(); before the first job the answer is false.
    if (currentTask) return currentTask->cancellation->isCancelled();
    return exportTask_ && exportTask_->cancellation->isCancelled();
}

std::shared_ptr<TaskCancellation> ExportManager::cancellation() const {
    if (currentTask) return currentTask->cancellation;
    return exportTask_ ? exportTask_->cancellation : nullptr;
}

std::filesystem::path ExportManager::chooseSaveLocation(const ExportSaveRequest& request) {
    Task* task = currentTask;
    // currentTask is null off a job's thread, so a call from the main thread throws here instead
    // of blocking the thread that must show the panel.
    if (!task || !savePresenter) throw ExportError::cancelled();
    auto panel = std::make_shared<Task::PanelAnswer>();
    auto answer = panel->promise.get_future();
    // Registered before the panel is requested, so the destructor can release the wait below even
    // if the queued request never runs.
    task->setPendingPanel(panel);
    onMain([panel, request] {
        savePresenter(request, [panel](std::optional<std::filesystem::path> url) { panel->give(std::move(url)); });
    });
    const auto location = answer.get();
    task->setPendingPanel(nullptr);
    if (!location || location->empty()) throw ExportError::cancelled();
    return *location;
}

std::string ExportManager::proposedFileName(const std::string& extension) {
    const auto stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")).toStdString();
    return "Export_" + stamp + "." + extension;
}

void ExportManager::runExport(const ExportOptions& options, const std::vector<Clip>& clips,
                              const std::vector<Moment>& moments, const std::optional<std::string>& wholeGame,
                              const std::string& projectId, const ProjectSource& source) {
    // Nothing is caught here: what a format's job throws goes up to the thread begin() started,
    // which hands it to finishJob.
    switch (options.format) {
    case VideoExportFormat::video: return exportVideo(options, clips, wholeGame, projectId, source);
    case VideoExportFormat::playlistFile: return;
    case VideoExportFormat::xml: return exportXML(options, clips, moments, projectId, source);
    case VideoExportFormat::csv: return exportCSV(options, clips, moments);
    case VideoExportFormat::json: return exportJSON(options, clips, moments, projectId);
    case VideoExportFormat::pdf: return exportPDF(options, clips, moments);
    }
}

} // namespace vantorel
