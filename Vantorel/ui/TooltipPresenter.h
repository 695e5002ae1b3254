#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include "ui/UiClock.h"

namespace vantorel {

class ThemeManager;

// A screen as tooltip placement sees it: its whole area and the part windows may use.
struct TooltipScreen {
    QRectF geometry;
    QRectF available;
};

// Where a tooltip of `size` goes for a control at `anchor` (global coordinates, y downwards):
// centred 6 points below the control, above it when it would come within 8 points of the
// usable area's bottom, kept 8 points inside the usable area, and never over the control.
// The screen is the first that meets the anchor, else `primary`; with none, only the first
// and last rules apply.
QPointF tooltipOrigin(const QRectF& anchor, const QSizeF& size, const std::vector<TooltipScreen>& screens,
                      const std::optional<TooltipScreen>& primary);

// The one floating tooltip window: frameless, above everything, never focused, clicks pass
// through it.
class TooltipPanel final : public QWidget {
    Q_OBJECT
public:
    TooltipPanel();
    // Replaces the content and sizes the window to it (at least 24 × 18).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

private:
    QPointer<QWidget> content_;
};

// The standard tooltip content: wrapped text on a rounded surface.
class TooltipTextBubble final : public QWidget {
    Q_OBJECT
public:
    explicit TooltipTextBubble(const QString& text, ThemeManager* theme = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ThemeManager& theme_;
};

// The shared presenter of hover tooltips: a short dwell before the first, none between
// neighbours, and down on any click, scroll, window move or resize, or deactivation.
// Main thread only.
class TooltipPresenter final : public QObject {
    Q_OBJECT
public:
    using ContentBuilder = std::function<QWidget*()>;
    static constexpr double kDwellSeconds = 0.35;
    static constexpr double kQuickSwitchSeconds = 1.0;

    explicit TooltipPresenter(UiClock* clock = nullptr, QObject* parent = nullptr);
    ~TooltipPresenter() override;
    static TooltipPresenter& shared();

    // `anchor` is the control's rectangle in global coordinates; `content` is built only when
    // the tooltip is presented.
    void show(const QUuid& owner, ContentBuilder content, const QRectF& anchor);
    void hide(const QUuid& owner);
    void dismiss(bool keepPending);

    std::optional<QUuid> pendingOwner() const { return pendingOwner_; } // for tests
    std::optional<QUuid> shownOwner() const { return shownOwner_; } // for tests
    TooltipPanel* panel() const { return panel_.get(); }
    bool monitorsInstalled() const { return monitoring_; } // for tests

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(const QUuid& owner, const ContentBuilder& content, const QRectF& anchor);
    void installDismissMonitors();
    void removeMonitorsIfIdle();
    void removeMonitors();
    void cancelDwell();

    UiClock& clock_;
    std::unique_ptr<TooltipPanel> panel_;
    std::optional<UiClock::TaskId> dwellTask_;
    std::optional<QUuid> pendingOwner_;
    std::optional<QUuid> shownOwner_;
    double lastHiddenAt_ = -1e300;
    bool monitoring_ = false;
};

} // namespace vantorel
