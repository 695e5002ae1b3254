#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>

namespace vantorel {

// Runs long work on a worker thread while the main thread keeps painting behind a modal progress
// window; the questions of an import are asked on the main thread between two such runs.
class WorkerProgress {
public:
    WorkerProgress(const QString& label, QWidget* parent, bool cancellable = false)
        : dialog_(label, QString(), 0, 0, parent), cancelled_(std::make_shared<std::atomic<bool>>(false)) {
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(400);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        if (!cancellable) dialog_.setCancelButton(nullptr);
        QObject::connect(&dialog_, &QProgressDialog::canceled, &dialog_, [flag = cancelled_] { *flag = true; });
    }

    // Safe from any thread: the bar shows `fraction` (0 to 1) once the main thread gets to it.
    void report(double fraction) {
        QPointer<QProgressDialog> dialog(&dialog_);
        QMetaObject::invokeMethod(qApp, [dialog, fraction] {
            if (!dialog) return;
            if (dialog->maximum() == 0) dialog->setRange(0, 1000);
            dialog->setValue(static_cast<int>(fraction * 1000));
        }, Qt::QueuedConnection);
    }
    // Safe from any thread.
    bool isCancelled() const { return *cancelled_; }

    template <class Work>
    auto run(Work work) -> decltype(work()) {
        std::optional<decltype(work())> result;
        QEventLoop loop;
        QPointer<QEventLoop> waiting(&loop);
        std::thread worker([&] {
            result.emplace(work());
            QMetaObject::invokeMethod(qApp, [waiting] { if (waiting) waiting->quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        return std::move(*result);
    }

private:
    QProgressDialog dialog_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

} // namespace vantorel
