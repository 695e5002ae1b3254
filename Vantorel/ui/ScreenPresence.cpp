#include "ui/ScreenPresence.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace vantorel {
namespace {

// Watches the on-screen property of every ancestor, since any of them may turn it off.
class PresenceWatcher final : public QObject {
public:
    PresenceWatcher(QWidget* view, std::function<void()> arrive, std::function<void(bool)> leave)
        : QObject(view), view_(view), arrive_(std::move(arrive)), leave_(std::move(leave)), last_(isOnScreen(view)) {
        watchAncestors();
    }
    ~PresenceWatcher() override {
        // The view is going: its owner destroys it, so this is the only notice it gets.
        if (leave_) leave_(true);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ParentChange) watchAncestors();
        if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::ParentChange) update();
        return false;
    }

private:
    void watchAncestors() {
        for (QWidget* w = view_; w; w = w->parentWidget()) w->installEventFilter(this); // repeated installs are no-ops
    }
    void update() {
        const bool now = isOnScreen(view_);
        if (now == last_) return;
        last_ = now;
        if (now && arrive_) arrive_();
        if (!now && leave_) leave_(false);
    }

    QWidget* view_;
    std::function<void()> arrive_;
    std::function<void(bool)> leave_;
    bool last_;
};

// Sees every key of the application first, and keeps Tab inside `window`'s widgets.
class FocusPolicy final : public QObject {
public:
    explicit FocusPolicy(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == window_;
    }

private:
    QWidget* window_;
};

} // namespace

bool isOnScreen(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant flag = w->property(kIsOnScreenProperty);
        if (flag.isValid() && !flag.toBool()) return false;
    }
    return true;
}

void watchScreenPresence(QWidget* view, std::function<void()> arrive, std::function<void(bool)> leave) {
    if (view) new PresenceWatcher(view, std::move(arrive), std::move(leave));
}

int ScreenRebuild::depth_ = 0;

std::vector<std::function<void()>>& ScreenRebuild::endWork() {
    static std::vector<std::function<void()>> work;
    return work;
}

ScreenRebuild::ScreenRebuild() { ++depth_; }

ScreenRebuild::~ScreenRebuild() {
    if (--depth_ > 0) return;
    // Work queued by the work below waits for no other rebuild.
    while (!endWork().empty()) {
        auto work = std::exchange(endWork(), {});
        for (auto& step : work) step();
    }
}

bool ScreenRebuild::isUnderWay() { return depth_ > 0; }

void ScreenRebuild::atEnd(std::function<void()> work) {
    if (depth_ > 0) endWork().push_back(std::move(work));
    else work();
}

void applyAppFocusPolicy(QWidget* window) {
    if (!window) return;
    window->setAttribute(Qt::WA_MacShowFocusRect, false);
    window->setStyleSheet(window->styleSheet() + QStringLiteral(" *:focus { outline: none; }"));
    // Tab moves the focus when the key press reaches the window: take it before any widget.
    qApp->installEventFilter(new FocusPolicy(window));
}

} // namespace vantorel
