#pragma once

#include <QWidget>

class QLabel;

namespace vantorel {

class CompareScrubber;
class CompareSession;
class CompareTransportButtons;

// The transport of a linked pair: both sides play, pause, step and scrub together on the shared
// clock; the scrubber shows where each clip lies on it. Empty while the sides are unlinked.
class CompareLinkedBar final : public QWidget {
    Q_OBJECT
public:
    explicit CompareLinkedBar(CompareSession& session, QWidget* parent = nullptr);

    CompareScrubber* scrubber() const { return scrubber_; } // for tests
    QLabel* timeLabel() const { return time_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void rebind();

    CompareSession& session_;
    CompareTransportButtons* buttons_;
    CompareScrubber* scrubber_;
    QLabel* time_;
    double start_ = 0, end_ = 0;
    QMetaObject::Connection first_, second_;
};

} // namespace vantorel
