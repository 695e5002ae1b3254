#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "engines/annotation/DrawingPlace.h"

class QLabel;
class QSlider;
class QToolButton;

namespace vantorel {

class AnnotationManager;
class AnnotationToolButton;
class CompactColorWell;

// The small drawing bar a screen lays over its video: the common tools, colour, width and
// opacity, the selected drawing's line style, undo and redo for its surface, and the buttons that
// end annotating and open the full editor. Holds no state: it shows and changes the manager's.
class AnnotationToolbarPanel : public QWidget {
    Q_OBJECT
public:
    enum class Density { full, compact };

    AnnotationToolbarPanel(AnnotationManager& manager, DrawingHost host, Density density = Density::full,
                           std::function<void()> onClose = {}, std::function<void()> onOpenFullSuite = {},
                           QWidget* parent = nullptr);

    // Stroke width presses step 2, 4, 6, 8 and round again.
    static double nextStrokeWidth(double width);

    AnnotationToolButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    QLabel* badge() const { return badge_; }
    QToolButton* closeButton() const { return close_; }
    QSlider* opacitySlider() const { return opacity_; } // for tests

private:
    void refresh();

    AnnotationManager& manager_;
    DrawingHost host_;
    Density density_;
    std::function<void()> onClose_;
    std::function<void()> onOpenFullSuite_;
    std::vector<AnnotationToolButton*> buttons_;
    QLabel* badge_ = nullptr;
    QToolButton* close_ = nullptr;
    CompactColorWell* color_ = nullptr;
    QToolButton* width_ = nullptr;
    QSlider* opacity_ = nullptr;
    QWidget* lineSection_ = nullptr;
    QToolButton* lineStyle_ = nullptr;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
    QToolButton* fullSuite_ = nullptr;
};

} // namespace vantorel
