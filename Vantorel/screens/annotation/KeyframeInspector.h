#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantorel {

class AnnotationManager;

// The side panel's card of the selected drawing's keyframes: their times, a press to go to one,
// and the scale, turn and opacity of the chosen keyframe.
class KeyframeInspector : public QWidget {
    Q_OBJECT
public:
    explicit KeyframeInspector(AnnotationManager& manager, QWidget* parent = nullptr);
    std::function<void(double ms)> onSeek;
    int keyframeRows() const { return rows_; }

private:
    void scheduleRebuild();
    void rebuild();

    AnnotationManager& manager_;
    QVBoxLayout* list_ = nullptr;
    int rows_ = 0;
    bool pending_ = false;
};

} // namespace vantorel
