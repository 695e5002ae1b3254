#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace vantorel {

class AnnotationManager;
class SliderControl;

// The side panel's card of the chosen keyframe of the selected drawing: its time, and its size,
// turn and fade at that moment, with a way back to plain. Shown only while a keyframe is chosen.
class KeyframeInspector : public QWidget {
    Q_OBJECT
public:
    explicit KeyframeInspector(AnnotationManager& manager, QWidget* parent = nullptr);

    QLabel* timeLabel() const { return time_; }
    SliderControl* sizeControl() const { return size_; } // for tests
    SliderControl* rotationControl() const { return rotation_; } // for tests
    SliderControl* fadeControl() const { return fade_; } // for tests
    QPushButton* resetButton() const { return reset_; } // for tests
    QToolButton* closeButton() const { return close_; }

private:
    void refresh();

    AnnotationManager& manager_;
    QLabel* time_ = nullptr;
    QToolButton* close_ = nullptr;
    SliderControl* size_ = nullptr;
    SliderControl* rotation_ = nullptr;
    SliderControl* fade_ = nullptr;
    QPushButton* reset_ = nullptr;
};

} // namespace vantorel
