#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "screens/presentation/PresentationSession.h"

class QLabel;

namespace vantorel {

class ExternalDisplayController;

// A strip of one bar per presented item: the current one full and taller, those before it half
// faded, those after it faint. A click on a bar selects that item.
class PresentationItemTimeline final : public QWidget {
    Q_OBJECT
public:
    explicit PresentationItemTimeline(PresentationPosition position, std::function<void(int)> onSelect = {},
                                      QWidget* parent = nullptr);
    void setPosition(PresentationPosition position);
    const PresentationPosition& position() const { return position_; }
    // The bar's rectangle for item `index`.
    QRectF segmentRect(int index) const;
    QSize sizeHint() const override { return {200, 8}; }

    std::function<void(int)> onSelect;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PresentationPosition position_;
};

// The item strip of the audience controls: the presentation's position, a click jumping to the
// item; nothing while there is no position or only one item.
class FullscreenPresentationTimeline final : public QWidget {
    Q_OBJECT
public:
    explicit FullscreenPresentationTimeline(ExternalDisplayController& display, QWidget* parent = nullptr);
    PresentationItemTimeline* timeline() const { return timeline_; }

private:
    void refresh();

    ExternalDisplayController& display_;
    PresentationItemTimeline* timeline_;
};

// What a presenting window shows while it presents: where the audience picture goes, and with a
// position the item strip and its counter.
class PresentationStatusBanner final : public QWidget {
    Q_OBJECT
public:
    PresentationStatusBanner(ExternalDisplayController& display, std::function<void(int)> onSelect = {},
                             QWidget* parent = nullptr);
    void setPosition(std::optional<PresentationPosition> position);
    QString statusText() const;
    QString counterText() const; // empty while no strip shows
    PresentationItemTimeline* timeline() const { return timeline_; }

private:
    void refresh();

    ExternalDisplayController& display_;
    std::optional<PresentationPosition> position_;
    QLabel* status_ = nullptr;
    PresentationItemTimeline* timeline_ = nullptr;
    QLabel* counter_ = nullptr;
};

} // namespace vantorel
