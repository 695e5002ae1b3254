#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;

namespace vantorel {

class LiveCaptureSession;
class LiveRecordingManager;
class ProjectBlueprint;
class LiveTimelineLanes;
struct Moment;

// The live timeline under the camera picture: a row per moment category, a bar per moment, the
// ruler, the live edge, a zoom slider and the counts. A click on a finished moment asks to review
// the take from its start.
class LiveTimelineCard : public QWidget {
    Q_OBJECT
public:
    LiveTimelineCard(LiveCaptureSession& session, LiveRecordingManager& recorder, ProjectBlueprint& blueprint,
                     std::function<void(const Moment&)> review, QWidget* parent = nullptr);
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LiveCaptureSession& session_;
    LiveRecordingManager& recorder_;
    QToolButton* collapse_ = nullptr;
    QLabel* recordingBadge_ = nullptr;
    QWidget* activeChip_ = nullptr;
    QLabel* activeBadge_ = nullptr;
    QLabel* count_ = nullptr;
    QSlider* zoom_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* labels_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    LiveTimelineLanes* lanes_ = nullptr;
};

} // namespace vantorel
