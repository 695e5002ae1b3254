#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QUuid>
#include <QWidget>

#include "records/Blueprint.h"
#include "records/CaptureModel.h"
#include "records/Moment.h"

class QLabel;

namespace vantorel {

class LiveCaptureSession;
class LiveCaptureView;
class MomentBehaviorEngine;
class PostRecordingSheet;
class ProjectBlueprint;
class StandaloneSessionDatabase;
class ToastContainer;
class ToastManager;
class WindowKeyRouter;

// A finished studio take waiting for the user's decision.
struct PostRecording {
    QUuid id;
    std::optional<std::filesystem::path> videoURL;
    std::vector<Moment> moments;
    std::optional<Blueprint> blueprint;
    bool videoIsInFolder = false;
    std::optional<std::filesystem::path> bundle; // the studio bundle the take was recorded for
    std::filesystem::path sessionDir;            // where the take is noted until it is saved
    CaptureQuality quality = CaptureQuality::medium;
};

// The capture studio's window: a slim header (title, the recorder's status, Import Blueprint)
// over the live capture screen in studio mode, with a navigation state, capture session, tagging
// engine and blueprint of its own. A finished take brings up the post-recording sheet.
class LiveCaptureStudioWindow : public QWidget {
    Q_OBJECT
public:
    LiveCaptureStudioWindow(StandaloneSessionDatabase* database, WindowKeyRouter& router, QWidget* parent = nullptr);
    ~LiveCaptureStudioWindow() override;

    // A seam: tests drive the studio's screen.
    LiveCaptureView* liveView() const { return view_; }
    PostRecordingSheet* sheet() const { return sheet_; }
    ProjectBlueprint& blueprint() const { return *blueprint_; }

    // The take's handler: the sheet shows for it.
    void recordingFinished(std::optional<std::filesystem::path> videoURL, std::vector<Moment> moments,
                           std::optional<Blueprint> blueprint);
    // Finalises and opens the analysis; false when the sheet must stay (it then shows why).
    void openInAnalysis(const PostRecording& recording, std::function<void(bool)> done);
    void saveOnly(const PostRecording& recording, std::function<void(bool)> done);
    void importBlueprint();
    // Whether the window may close now; otherwise tells why and stays.
    bool canClose();

signals:
    void willClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshStatus();

    StandaloneSessionDatabase* database_ = nullptr;
    std::unique_ptr<LiveCaptureSession> session_;
    std::unique_ptr<MomentBehaviorEngine> engine_;
    std::unique_ptr<ProjectBlueprint> blueprint_;
    std::unique_ptr<ToastManager> globalToasts_;
    LiveCaptureView* view_ = nullptr;
    PostRecordingSheet* sheet_ = nullptr;
    QLabel* status_ = nullptr;
    ToastContainer* toastContainer_ = nullptr;
};

} // namespace vantorel
