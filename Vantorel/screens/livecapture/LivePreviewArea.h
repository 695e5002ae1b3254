#pragma once

#include <cstdint>

#include <QWidget>

class QPushButton;
class QTimer;

namespace vantorel {

class LiveRecordingManager;

// The camera area of the live capture screen: the newest camera picture (letter-boxed, mirrored
// when asked), or why there is none (preparing, an error with Retry, no camera); during a take
// the REC or PAUSED badge and the elapsed time over it. It takes pictures at 30 per second from
// the recorder, which never waits for it.
class LivePreviewArea : public QWidget {
    Q_OBJECT
public:
    explicit LivePreviewArea(LiveRecordingManager& recorder, QWidget* parent = nullptr);
    // A seam: tests press the retry button.
    QPushButton* retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void poll();
    void placeRetry();

    LiveRecordingManager& recorder_;
    QTimer* poll_ = nullptr;
    QPushButton* retry_ = nullptr;
    uint64_t shownSerial_ = 0;
    int spinnerStep_ = 0;
};

} // namespace vantorel
