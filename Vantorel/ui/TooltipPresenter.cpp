/*
 * Shows one hover tooltip at a time in a single reused window. A request in show either waits out
 * the dwell or goes straight to present, which builds the content, sizes the panel, places it
 * through tooltipOrigin and makes it visible. The pending and shown owners record whose tooltip is
 * waiting or up, and hide acts only for a matching owner. While either is set, an event filter on
 * the application watches for input and window changes that dismiss the tooltip.
 */
#include "ui/TooltipPresenter.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr qreal kGap = 6;
constexpr qreal kScreenMargin = 8;
constexpr int kMinWidth = 24;
constexpr int kMinHeight = 18;
constexpr int kBubbleMaxTextWidth = 320;

TooltipScreen describe(const QScreen* screen) {
    return {QRectF(screen->geometry()), QRectF(screen->availableGeometry())};
}

} // namespace

// For an anchor at (100, 100) sized 40 × 20 and a tooltip of 100 × 30, x is 120 - 50 = 70 and y is
// 120 + 6 = 126, provided the screen has room.
QPointF tooltipOrigin(const QRectF& anchor, const QSizeF& size, const std::vector<TooltipScreen>& screens,
                      const std::optional<TooltipScreen>& primary) {
    std::optional<TooltipScreen> screen;
    for (const auto& s : screens) {
        // A control lying across two screens belongs to whichever comes first in the list.
        if (s.geometry.intersects(anchor)) {
            screen = s;
            break;
        }
    }
    if (!screen) screen = primary;
    const qreal w = size.width(), h = size.height();
    qreal x = anchor.center().x() - w / 2;
    qreal y = anchor.bottom() + kGap;
    if (screen) {
        const QRectF& v = screen->available;
        // With the usable bottom at 800 and a control from 760 to 780, the tooltip would end at
        // 786 + 30 = 816, past 792, so it moves up to 760 - 6 - 30 = 724.
        if (y + h > v.bottom() - kScreenMargin) y = anchor.top() - kGap - h;
        const qreal xLow = v.left() + kScreenMargin, xHigh = v.right() - w - kScreenMargin;
        // A tooltip too wide for the screen makes the upper bound smaller than the lower, which
        // std::clamp does not allow; its left edge is kept in view instead.
        x = xHigh < xLow ? xLow : std::clamp(x, xLow, xHigh);
        const qreal yLow = v.top() + kScreenMargin, yHigh = v.bottom() - h - kScreenMargin;
        // One that is too tall keeps its bottom edge inside and runs out at the top.
        y = yHigh < yLow ? yHigh : std::clamp(y, yLow, yHigh);
    }
    // Clamping can push the tooltip back over a tall control. With a usable area from 0 to 800 and
    // a control from 10 to 790, a 30-high tooltip is clamped to 8 and overlaps, so it goes to -26.
    // This result is not clamped again: leaving the control uncovered wins over staying inside the
    // area.
    if (QRectF(x, y, w, h).intersects(anchor)) y = anchor.top() - kGap - h;
    return {x, y};
}

TooltipPanel::TooltipPanel()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    // Without margins the content fills the whole window, so the size setContent takes from the
    // content is enough.
    layout->setContentsMargins(0, 0, 0, 0);
    resize(40, 24);
}

void TooltipPanel::setContent(QWidget* content) {
    // The content must be a new widget each time, since the previous one is scheduled for deletion
    // here.
    if (content_) content_->deleteLater();
    content_ = content;
    layout()->addWidget(content);
    // Polishing applies the style and fonts, which the size hint below depends on.
    content->ensurePolished();
    content->adjustSize();
    QSize size = content->sizeHint();
    // A widget with no size hint of its own reports -1 × -1.
    if (size.width() < 1 || size.height() < 1) size = content->minimumSizeHint();
    size = size.expandedTo(QSize(kMinWidth, kMinHeight));
    setFixedSize(size);
}

TooltipTextBubble::TooltipTextBubble(const QString& text, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), theme_(theme ? *theme : ThemeManager::shared()) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4 + 8, 4 + 5, 4 + 8, 4 + 5); // 4 outside the bubble, then the inset
    auto* label = new QLabel(text, this);
    // Markup in the text is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(scaledSystemFont(11.5));
    setTextColor(label, theme_.colors().primaryText);
    const QFontMetrics metrics(label->font());
    // Measured with the font set above: a text 400 wide wraps at 320, while a shorter one keeps
    // its natural width.
    if (metrics.horizontalAdvance(text) > kBubbleMaxTextWidth) {
        label->setWordWrap(true);
        label->setFixedWidth(kBubbleMaxTextWidth);
    }
    layout->addWidget(label);
}

void TooltipTextBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme_.colors().primaryBorder, 1));
    p.setBrush(theme_.colors().surfaceBackground);
    // The extra half centres the 1-wide pen so that the border fills whole units: on a width of
    // 100 it runs from 4 to 96.
    p.drawRoundedRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), 6, 6);
}

TooltipPresenter::TooltipPresenter(UiClock* clock, QObject* parent)
    : QObject(parent), clock_(clock ? *clock : UiClock::main()) {}

TooltipPresenter::~TooltipPresenter() {
    // The waiting task captures this and must be cancelled before the presenter goes.
    cancelDwell();
    removeMonitors();
}

TooltipPresenter& TooltipPresenter::shared() {
    static TooltipPresenter* instance = new TooltipPresenter(); // lives for the process
    return *instance;
}

void TooltipPresenter::cancelDwell() {
    if (dwellTask_) clock_.cancel(*dwellTask_);
    dwellTask_.reset();
}

void TooltipPresenter::show(const QUuid& owner, ContentBuilder content, const QRectF& anchor) {
    // A repeated request from the shown owner neither rebuilds nor moves its tooltip.
    if (shownOwner_ == owner) return;
    cancelDwell();
    pendingOwner_ = owner;
    // After hiding at 10.0, a request at 10.4 is presented at once, while one at 11.2 waits for
    // the dwell.
    if (shownOwner_ || clock_.now() - lastHiddenAt_ < kQuickSwitchSeconds) {
        present(owner, content, anchor);
        return;
    }
    dwellTask_ = clock_.schedule(kDwellSeconds, [this, owner, content = std::move(content), anchor] {
        dwellTask_.reset();
        if (pendingOwner_ == owner) present(owner, content, anchor);
    });
    // Watching starts during the dwell, so a click made before the tooltip appears cancels it.
    installDismissMonitors();
}

void TooltipPresenter::present(const QUuid& owner, const ContentBuilder& content, const QRectF& anchor) {
    if (!panel_) panel_ = std::make_unique<TooltipPanel>();
    panel_->setContent(content());
    std::vector<TooltipScreen> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(describe(screen));
    std::optional<TooltipScreen> primary;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) primary = describe(screen);
    // The panel's size is valid here only because setContent has already fixed it.
    const QPointF origin = tooltipOrigin(anchor, QSizeF(panel_->size()), screens, primary);
    panel_->move(origin.toPoint());
    panel_->show(); // a tool-tip window stays above the others by itself
    shownOwner_ = owner;
    pendingOwner_.reset();
    installDismissMonitors();
}

// A late hide from a control the pointer has left does nothing to the tooltip its neighbour has
// since put up.
void TooltipPresenter::hide(const QUuid& owner) {
    if (pendingOwner_ == owner) {
        cancelDwell();
        pendingOwner_.reset();
    }
    if (shownOwner_ == owner) dismiss(true);
    removeMonitorsIfIdle();
}

void TooltipPresenter::dismiss(bool keepPending) {
    if (!keepPending) {
        cancelDwell();
        pendingOwner_.reset();
    }
    if (shownOwner_) {
        if (panel_) panel_->hide();
        shownOwner_.reset();
        // Recorded only when a tooltip was really up, so an abandoned dwell does not let the next
        // one skip its wait.
        lastHiddenAt_ = clock_.now();
    }
    removeMonitorsIfIdle();
}

void TooltipPresenter::installDismissMonitors() {
    // The flag keeps installing and removing the filter paired, however often either is called.
    if (monitoring_) return;
    monitoring_ = true;
    qApp->installEventFilter(this);
}

void TooltipPresenter::removeMonitorsIfIdle() {
    if (!pendingOwner_ && !shownOwner_) removeMonitors();
}

void TooltipPresenter::removeMonitors() {
    if (!monitoring_) return;
    monitoring_ = false;
    // The application object may already be gone when a presenter is destroyed.
    if (qApp) qApp->removeEventFilter(this);
}

bool TooltipPresenter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        dismiss(false); // the click or scroll still goes on to its target
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowDeactivate: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only top-level windows count, since child widgets move and resize during ordinary
        // layout. The panel is left out because present itself moves and resizes it.
        if (widget && widget->isWindow() && widget != panel_.get()) dismiss(false);
        break;
    }
    case QEvent::ApplicationDeactivate:
        if (panel_) dismiss(false);
        break;
    default:
        break;
    }
    return false;
}

} // namespace vantorel
