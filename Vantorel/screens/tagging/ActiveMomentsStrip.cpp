/*
 * Shows the running moments as a stack of rows and turns a left click on a row into a stop
 * callback. setMoments and setCurrentTime feed it the list and the video time; from these it sets
 * its own height and visibility and repaints. Painting, hit testing and tip placement share the
 * geometry of rowRect, so what is drawn and what reacts stay aligned. The pointer handlers go
 * through hover, which keeps at most one row's tip up.
 */
#include "screens/tagging/ActiveMomentsStrip.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "records/TimeFormat.h"
#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/TooltipPresenter.h"

namespace vantorel {

namespace {

constexpr int kSideInset = 16;
constexpr int kTopInset = 8;

QString category(const Moment& m) { return QString::fromStdString(localizedText(m.momentCategory)); }

} // namespace

ActiveMomentsStrip::ActiveMomentsStrip(std::function<void(const Moment&)> onStop, QWidget* parent)
    : QWidget(parent), onStop_(std::move(onStop)) {
    // Without tracking, Qt sends move events only while a button is held, and the hover tips would
    // not appear.
    setMouseTracking(true);
    updateHeight();
}

std::string ActiveMomentsStrip::elapsedText(double currentSeconds, int64_t startMs) {
    int64_t nowMs = 0;
    // NaN, infinite and negative times count as 0. The cap at 9e18 stays below the int64_t
    // maximum, since converting a larger double is undefined.
    if (std::isfinite(currentSeconds) && currentSeconds > 0)
        nowMs = static_cast<int64_t>(std::min(currentSeconds * 1000.0, 9e18));
    const int64_t elapsed = nowMs - startMs;
    // At 75.5 s with a start of 20000 ms, 75500 - 20000 leaves 55500 ms, shown as 00:55. A
    // playhead before the start gives 0.
    return TimeFormat::clock(elapsed < 1 ? 0 : elapsed);
}

void ActiveMomentsStrip::setMoments(std::vector<Moment> moments) {
    // A tip names its row's moment: it goes when the rows change under it.
    const auto ids = [](const std::vector<Moment>& list) {
        std::vector<std::string> out;
        for (const auto& m : list) out.push_back(m.id);
        return out;
    };
    // Compares ids in order, so a reordering also drops the tip, while a refresh with the same ids
    // leaves it up.
    if (ids(moments) != ids(moments_)) hover(-1);
    moments_ = std::move(moments);
    updateHeight();
    update();
}

void ActiveMomentsStrip::setCurrentTime(double seconds) {
    if (seconds == currentTime_) return;
    // Stored even with no rows, so a moment added later is painted with the right time at once.
    currentTime_ = seconds;
    if (!moments_.empty()) update();
}

QSize ActiveMomentsStrip::sizeHint() const {
    // The formula below would give 4 pixels for an empty list. Three rows give 8 + 3 * 32 + 2 * 4
    // = 112.
    if (moments_.empty()) return {0, 0};
    const int n = static_cast<int>(moments_.size());
    return {200, kTopInset + n * kRowHeight + (n - 1) * kRowSpacing};
}

void ActiveMomentsStrip::updateHeight() {
    setFixedHeight(sizeHint().height());
    setVisible(!moments_.empty());
}

QRect ActiveMomentsStrip::rowRect(int index) const {
    return {kSideInset, kTopInset + index * (kRowHeight + kRowSpacing), width() - 2 * kSideInset, kRowHeight};
}

int ActiveMomentsStrip::rowAt(QPoint point) const {
    for (int i = 0; i < static_cast<int>(moments_.size()); ++i)
        if (rowRect(i).contains(point)) return i;
    // The insets and the 4 pixel gaps between rows belong to no row.
    return -1;
}

void ActiveMomentsStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ThemeColors::current();
    QColor background = HexColor::color("ff5252");
    background.setAlphaF(0.2);
    for (int i = 0; i < static_cast<int>(moments_.size()); ++i) {
        const QRect row = rowRect(i);
        QPainterPath shape;
        shape.addRoundedRect(row, 6, 6);
        // An opaque base first: the strip lies over the buttons.
        p.fillPath(shape, theme.secondaryBackground);
        p.fillPath(shape, background);
        int x = row.left() + 12;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Qt::red));
        p.drawEllipse(QRectF(x, row.center().y() - 4, 8, 8));
        x += 16;
        const QFont elapsedFont = scaledSystemFont(10);
        const QString elapsed = QString::fromStdString(elapsedText(currentTime_, moments_[i].startTimestampMs));
        const int crossWidth = 14;
        const int elapsedWidth = QFontMetrics(elapsedFont).horizontalAdvance(elapsed);
        const int right = row.right() - 12;
        // The label gets what the fixed parts leave: in a strip 300 wide with a 30 pixel time, x
        // is 44 and right is 271, so 271 - 14 - 8 - 30 - 8 - 44 = 167.
        const QRect textRect(x, row.top(), right - crossWidth - 8 - elapsedWidth - 8 - x, row.height());
        p.setFont(scaledSystemFont(11, QFont::DemiBold));
        p.setPen(theme.primaryText);
        const QString label = AppLanguage::string("Recording: %@", std::nullopt, {category(moments_[i]).toStdString()});
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(label, Qt::ElideRight, textRect.width()));
        p.setFont(elapsedFont);
        p.setPen(theme.tertiaryText);
        p.drawText(QRect(right - crossWidth - 8 - elapsedWidth, row.top(), elapsedWidth, row.height()),
                   Qt::AlignVCenter, elapsed);
        p.drawPixmap(QRect(right - crossWidth, row.center().y() - crossWidth / 2, crossWidth, crossWidth),
                     Symbols::tinted(QStringLiteral("xmark.circle.fill"), crossWidth, theme.secondaryText,
                                     devicePixelRatioF()));
    }
}

void ActiveMomentsStrip::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row < 0 || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A copy, because a callback that calls setMoments replaces the vector and would leave a
    // reference dangling.
    const Moment moment = moments_[static_cast<size_t>(row)];
    if (onStop_) onStop_(moment);
}

QString ActiveMomentsStrip::stopTip(int row) const {
    if (row < 0 || row >= static_cast<int>(moments_.size())) return {};
    return AppLanguage::string("Stop \u201c%@\u201d", std::nullopt,
                               {category(moments_[static_cast<size_t>(row)]).toStdString()});
}

void ActiveMomentsStrip::mouseMoveEvent(QMouseEvent* event) {
    hover(rowAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void ActiveMomentsStrip::leaveEvent(QEvent* event) {
    hover(-1);
    QWidget::leaveEvent(event);
}

void ActiveMomentsStrip::hideEvent(QHideEvent* event) {
    // The strip can vanish under a resting pointer, as when updateHeight hides it after the last
    // moment stops.
    hover(-1);
    QWidget::hideEvent(event);
}

void ActiveMomentsStrip::hover(int row) {
    // Moves within one row end here, so the tip isn't restarted on each of them.
    if (row == hoveredRow_) return;
    auto& presenter = TooltipPresenter::shared();
    // Must run before tipOwner_ is replaced below, as the old id is what identifies the tip on
    // show.
    presenter.hide(tipOwner_);
    hoveredRow_ = row;
    if (row < 0) return;
    // Each row is a control of its own: a new owner, so moving to the next row switches the tip.
    tipOwner_ = QUuid::createUuid();
    const QRect local = rowRect(row);
    presenter.show(tipOwner_, [text = stopTip(row)] { return new TooltipTextBubble(text); },
                   QRectF(mapToGlobal(local.topLeft()), local.size()));
}

} // namespace vantorel
