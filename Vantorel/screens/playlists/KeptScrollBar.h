#pragma once

#include <QPixmap>
#include <QScrollBar>

namespace vantorel {

// A scroll bar that keeps a copy of its drawing and paints the copy while nothing it shows has
// changed: the style draws a tall bar as fills that go through Qt's fill threads, far dearer than
// the copy, and a list's bar is painted again with every frame of the list. After a change it
// paints itself as usual and makes the new copy once the event loop is idle.
class KeptScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    explicit KeptScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    // Whether the next paint copies the kept drawing.
    bool isKept() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    void forget();
    void keep();

    QPixmap kept_;
    bool drawing_ = false;
    bool keepQueued_ = false;
};

} // namespace vantorel
