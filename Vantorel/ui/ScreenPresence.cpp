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
