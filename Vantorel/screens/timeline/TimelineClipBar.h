#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vantorel {

class TimelineSession;

// "Previous Clip" and "Next Clip" with the clip count: the timeline's step command on buttons.
class TimelineClipBar : public QWidget {
    Q_OBJECT
public:
    explicit TimelineClipBar(TimelineSession& session, QWidget* parent = nullptr);

    QString statusText() const;
    bool canGoBack() const;
    bool canGoForward() const;
    void refresh();

private:
    TimelineSession& session_;
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* status_;
};

} // namespace vantorel
