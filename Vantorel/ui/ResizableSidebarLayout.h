#pragma once

#include <functional>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "ui/Binding.h"

namespace vantorel {

class ThemeManager;

// The widths a sidebar row displays: the stored widths, squeezed (never below the floor) so
// that the centre keeps its minimum width while there is room.
struct SidebarSqueeze {
    double left = 0;
    double right = 0;
    double centre = 0;

    // `available` is the row's width less padding and the sidebars' handles, strips and gaps;
    // a desired width of 0 or less is a sidebar not shown at width.
    static SidebarSqueeze compute(double available, double desiredLeft, double desiredRight, double centerMinWidth,
                                  double squeezeFloor);
};

// A panel size after a drag: the size at the drag's start plus the offset, at least `minSize`,
// then at most `maxSize` (so the maximum wins when the two cross).
double draggedPanelSize(double startSize, double offset, double minSize, double maxSize);

// The 8-point strip between two panels that resizes one of them through a binding.
class PanelResizeHandle final : public QWidget {
    Q_OBJECT
public:
    enum class Orientation { vertical, horizontal }; // upright changes a width, lying a height

    PanelResizeHandle(Orientation orientation, Binding<double> size, double minSize, double maxSize,
                      bool invertDrag = false, ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    void update(Binding<double> size, double minSize, double maxSize);
    bool isDragging() const { return dragging_; }
    QSize sizeHint() const override;

signals:
    void resized(); // the size binding was written during a drag

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(const QPointF& global);

    Orientation orientation_;
    Binding<double> size_;
    double minSize_, maxSize_;
    bool invertDrag_;
    ThemeManager& theme_;
    bool hovered_ = false;
    bool dragging_ = false;
    double dragStartSize_ = 0;
    QPointF dragStart_;
};

// The small round button with a double chevron that stands for a collapsed sidebar.
class CollapseSidebarButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Direction { left, right }; // the way the chevrons point
    CollapseSidebarButton(Direction direction, std::function<void()> action, ThemeManager* theme = nullptr,
                          QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Direction direction_;
    ThemeManager& theme_;
    bool hovered_ = false;
};

// A row of an optional left sidebar, the centre and an optional right sidebar, each sidebar
// expanded with its handle, collapsed to its strip, or absent. The stored widths and collapsed
// flags belong to the caller; the layout only squeezes what it displays.
class ResizableSidebarLayout final : public QWidget {
    Q_OBJECT
public:
    struct Side {
        Binding<double> width;
        Binding<bool> isCollapsed;
        double minWidth = 200;
        double maxWidth = 480;
        bool show = true;
        QWidget* content = nullptr;
    };
    struct Options {
        double squeezeFloor = 150;
        double centerMinWidth = 300;
        double outerPadding = 0;
        double interPanelSpacing = 0;
    };
    ResizableSidebarLayout(Side left, QWidget* centre, Side right, Options options, ThemeManager* theme = nullptr,
                           QWidget* parent = nullptr);

    // Reads the bindings again and lays the row out.
    void refresh();
    // Shows or leaves out each sidebar with its strip and handle, then lays the row out.
    void setSidesShown(bool left, bool right);
    const SidebarSqueeze& displayed() const { return displayed_; } // for tests

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    struct Parts {
        Side side;
        PanelResizeHandle* handle = nullptr;
        CollapseSidebarButton* strip = nullptr;
    };
    void layoutRow();
    static double reserve(const Side& side, double spacing);

    Parts left_, right_;
    QPointer<QWidget> centre_;
    Options options_;
    ThemeManager& theme_;
    SidebarSqueeze displayed_;
};

} // namespace vantorel
