#pragma once

#include <functional>

#include <QDialog>

#include "screens/capturestudio/LiveCaptureStudioWindow.h"

class QLabel;
class QPushButton;

namespace vantorel {

// After a studio take: the moments counted, a warning when the movie is not in the analysis's
// folder, and the question whether to open it as an analysis now or keep it for later. A failed
// action keeps the sheet open with the reason; a second press while one runs does nothing.
// Escape or closing the sheet means "Save Only", so a take's moments are never left behind; only
// after that failed does a further dismissal let it go (the take is then offered at the next start).
class PostRecordingSheet : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void(const PostRecording&, std::function<void(bool)>)>;
    PostRecordingSheet(PostRecording recording, Action openNow, Action saveOnly, QWidget* parent = nullptr);

    const PostRecording& recording() const { return recording_; }
    // Seams: tests read whether a save is under way and the error line.
    bool isSaving() const { return isSaving_; }
    QLabel* errorLine() const { return error_; }
    void press(bool openNow);
    void reject() override;

private:
    PostRecording recording_;
    Action onOpenNow_;
    Action onSaveOnly_;
    bool isSaving_ = false;
    bool saveFailed_ = false;
    QPushButton* openNow_ = nullptr;
    QPushButton* saveOnly_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace vantorel
