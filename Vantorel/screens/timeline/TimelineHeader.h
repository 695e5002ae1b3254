#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace vantorel {

class TimelineSession;

// The first row of the timeline: title, time range, game picker and zoom slider; it drops the
// time range, then the "Zoom" label, as it narrows.
class TimelineHeader : public QWidget {
    Q_OBJECT
public:
    explicit TimelineHeader(TimelineSession& session, QWidget* parent = nullptr);

    // Which layout fits: 1 (everything), 2 (no time range), 3 (no "Zoom" label, short slider).
    int candidate() const { return candidate_; }
    QString timeRangeText() const;
    QString gamePickerTitle() const;
    bool showsGamePicker() const;
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    void showGameMenu();

    TimelineSession& session_;
    QLabel* title_;
    QLabel* range_;
    QToolButton* picker_;
    QLabel* zoomLabel_;
    QSlider* slider_;
    int candidate_ = 1;
};

} // namespace vantorel
