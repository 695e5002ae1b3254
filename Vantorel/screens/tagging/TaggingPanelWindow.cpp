/*
 * Provides a floating window that stays on top and works out where it opens on a screen's
 * available area. The code that opened it passes in a callback, which the first close runs.
 */
#include "screens/tagging/TaggingPanelWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QVBoxLayout>

#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kBottomGap = 50;
constexpr int kPanelWidth = 1000;
constexpr int kPanelHeight = 500;
constexpr int kTimelineMaxWidth = 1200;
constexpr int kTimelineHeight = 350;

// On a 1920 by 1080 area at the origin, a 1000 by 500 panel gets left 460 and top 530.
QRect centredAboveBottom(const QRect& available, int width, int height) {
    const int left = available.left() + (available.width() - width) / 2;
    const int top = available.top() + available.height() - kBottomGap - height;
    return {left, top, width, height};
}

} // namespace

TaggingPanelWindow::TaggingPanelWindow(const QString& title, QSize minimumSize, std::function<void()> onClose,
                                       QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), onClose_(std::move(onClose)) {
    setWindowTitle(title);
    setMinimumSize(minimumSize);
    // Closing only hides the window, so it still exists while the close callback runs.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColors::current().primaryBackground);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QRect TaggingPanelWindow::momentsPanelFrame(const QRect& available) {
    return centredAboveBottom(available, kPanelWidth, kPanelHeight);
}

QRect TaggingPanelWindow::timelineFrame(const QRect& available) {
    // A 1400 wide area gives 1120; a 1920 wide one would give 1536 and is held at 1200.
    const int width = std::min(static_cast<int>(available.width() * 0.8), kTimelineMaxWidth);
    return centredAboveBottom(available, width, kTimelineHeight);
}

void TaggingPanelWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Emptied before the call, so closing again, even from inside the callback, does nothing.
    if (auto close = std::exchange(onClose_, nullptr)) close();
}

} // namespace vantorel
