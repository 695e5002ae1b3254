#pragma once

#include <functional>
#include <vector>

#include <QPointer>

#include <QToolButton>
#include <QWidget>

#include "engines/annotation/AnnotationToolType.h"
#include "engines/annotation/DrawingPlace.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"

class QHBoxLayout;
class QLabel;

class QVBoxLayout;

namespace vantorel {

class AnnotationManager;

// The symbol's icon when the icon theme has it, else the initials of the name.
void dressToolButton(QToolButton* button, const char* symbol, const char* name, const QColor& colour);

// A tool's button: a single click acts at once, a press within 0.3 s of the last single click
// is a double click. The clock is replaceable in tests.
class AnnotationToolButton : public QToolButton {
    Q_OBJECT
public:
    AnnotationToolButton(AnnotationToolType tool, QWidget* parent = nullptr);
    AnnotationToolType tool() const { return tool_; }
    void setChosen(bool chosen);
    // The slim bar over a video: a white square behind the chosen tool instead of the accent.
    void setOverVideo(bool overVideo);
    std::function<double()> clock; // seconds
    std::function<void()> onSingleClick;
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void pressed();
    AnnotationToolType tool_;
    AnnotationToolbarRules::ToolClickTimer timer_;
    bool chosen_ = false;
    bool overVideo_ = false;
};

// The annotation screen's drawing toolbar: mode badge, the tools in three groups (the groups
// that do not fit go into "More tools"), colour, width, opacity, undo and redo.
class AnnotationToolbar : public QWidget {
    Q_OBJECT
public:
    AnnotationToolbar(AnnotationManager& manager, DrawingHost host, QWidget* parent = nullptr);

    // The toolbar's own choice: the pair `toolChoice` gives, written to the tool and the lock.
    void choose(AnnotationToolType tool, bool lock);
    AnnotationToolButton* button(AnnotationToolType tool) const;
    QString badgeText() const;
    int inlineGroups() const { return inlineGroups_; } // for tests

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeGroups();
    // The popover of a style control: a titled column, shown above `anchor` once filled.
    QVBoxLayout* openStylePopover(QWidget* anchor, const char* title);
    void showStylePopover(QWidget* anchor);
    void openStyleSlider(QWidget* anchor, const char* title, const char* label, double min, double max,
                         std::function<double()> read, std::function<void(double)> write,
                         std::function<QString(double)> valueText);

    AnnotationManager& manager_;
    DrawingHost host_;
    QLabel* badge_ = nullptr;
    std::vector<AnnotationToolButton*> buttons_;
    std::vector<QWidget*> groupDividers_;
    QToolButton* more_ = nullptr;
    QToolButton* color_ = nullptr;
    QToolButton* width_ = nullptr;
    QToolButton* opacity_ = nullptr;
    QPointer<QWidget> stylePopover_;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
    int inlineGroups_ = 3;
};

} // namespace vantorel
