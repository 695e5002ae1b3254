#pragma once

#include <vector>

#include <QWidget>

#include "engines/annotation/DrawingPlace.h"

class QToolButton;

namespace vantorel {

class AnnotationManager;
class AnnotationToolButton;

// The compact drawing bar at the right edge of a video (the annotation window, the playlist
// screen, the playbook): every tool in one column, undo and redo.
class AnnotationToolbarPanel : public QWidget {
    Q_OBJECT
public:
    AnnotationToolbarPanel(AnnotationManager& manager, DrawingHost host, QWidget* parent = nullptr);
    AnnotationToolButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

private:
    void refresh();

    AnnotationManager& manager_;
    DrawingHost host_;
    std::vector<AnnotationToolButton*> buttons_;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
};

} // namespace vantorel
