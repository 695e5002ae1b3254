/*
 * Shows the manager's toast as a capsule that slides in from the host's top or bottom edge and
 * fades as it moves. One widget measures and paints the capsule; the container places it and keeps
 * `progress_`, 0 for hidden beyond the edge and 1 for in place. A manager change runs sync(),
 * which hands over the content and starts an animation when visibility flips; each animation step
 * and each host resize recomputes the geometry from `progress_`.
 */
#include "ui/ToastContainer.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {
constexpr int kAnimationMs = 300;
constexpr int kIconFrame = 20;
constexpr int kToastSpacing = 8;
constexpr int kHorizontalMargin = 14;
constexpr int kVerticalMargin = 8;
constexpr int kShadowRoom = 12; // radius 8, 3 down
} // namespace

ToastNotification::ToastNotification(QWidget* parent) : QWidget(parent) {
    // Clicks go through to whatever lies beneath the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Doesn't resize the widget itself: the container places it anew after handing over the content.
void ToastNotification::setContent(const QString& message, const QString& icon, const QColor& tint) {
    message_ = message;
    icon_ = icon;
    tint_ = tint;
    updateGeometry();
    update();
}

// The size includes the room for the shadow. Text 100.2 wide counts as 102, so the width is 20 + 8
// + 102 + 28 + 24 = 182.
QSize ToastNotification::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(12, QFont::Medium));
    const int row = std::max(kIconFrame, metrics.height());
    // The text's exact width rounded up: an integer advance can be a fraction short, and the
    // word-wrapping paint then breaks a short message onto a second line the capsule cuts off.
    const int text = static_cast<int>(std::ceil(QFontMetricsF(scaledSystemFont(12, QFont::Medium)).horizontalAdvance(message_))) + 1;
    const int width = kIconFrame + kToastSpacing + text;
    return {width + 2 * kHorizontalMargin + 2 * kShadowRoom, row + 2 * kVerticalMargin + 2 * kShadowRoom};
}

QSize ToastNotification::sizeFor(int maxWidth) const {
    const QSize oneLine = sizeHint();
    if (oneLine.width() <= maxWidth) return oneLine;
    // Everything in the width but the text: 20 + 8 + 28 + 24 = 80, so a limit of 320 leaves 240.
    // textArea() must leave the same width, or the painted text would wrap differently from what
    // was measured.
    const int chrome = kIconFrame + kToastSpacing + 2 * kHorizontalMargin + 2 * kShadowRoom;
    const int textWidth = std::max(1, maxWidth - chrome);
    const QFontMetrics metrics(scaledSystemFont(12, QFont::Medium));
    const int textHeight = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, message_).height();
    return {maxWidth, std::max(kIconFrame, textHeight) + 2 * kVerticalMargin + 2 * kShadowRoom};
}

QRectF ToastNotification::textArea(const QSize& size) {
    // The capsule sits 3 above the middle, with 9 free above and 15 below, to make room for the
    // lowered shadow. paintEvent() and placed() rely on the same offsets.
    const QRectF capsule = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(kShadowRoom, kShadowRoom - 3, -kShadowRoom, -kShadowRoom - 3);
    return capsule.adjusted(kHorizontalMargin + kIconFrame + kToastSpacing, kVerticalMargin, -kHorizontalMargin,
                            -kVerticalMargin);
}

void ToastNotification::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom - 3, -kShadowRoom, -kShadowRoom - 3);
    // A pill while on one line; a wrapped message keeps the one-line toast's corners.
    const QFontMetrics lineMetrics(scaledSystemFont(12, QFont::Medium));
    // With a line height up to 20, one line makes a capsule 36 high and a radius of 18; a taller,
    // wrapped capsule keeps 18.
    const qreal radius = std::min(capsule.height(), static_cast<qreal>(std::max(kIconFrame, lineMetrics.height()) +
                                                                     2 * kVerticalMargin)) / 2;
    // Drawn from the widest layer, 4 beyond the capsule, to the narrowest. Alpha rises from 1 at i
    // = 8 to 14 at i = 1 and the layers overlap, so the shade deepens towards the capsule.
    for (int i = 8; i > 0; --i) { // a soft shadow, 3 points down
        QColor shade(0, 0, 0, static_cast<int>(0.25 * 255 / 8.0 * (9 - i) / 4.5));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(capsule.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), radius + i / 2.0,
                          radius + i / 2.0);
    }
    p.setBrush(tint_);
    p.drawRoundedRect(capsule, radius, radius);

    const QRectF content = capsule.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
    const QRectF iconFrame(content.left(), content.center().y() - kIconFrame / 2.0, kIconFrame, kIconFrame);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.2f));
    p.drawEllipse(iconFrame);
    const int glyph = QFontMetrics(scaledSystemFont(12, QFont::DemiBold)).ascent();
    const QPixmap icon = Symbols::tinted(icon_, std::min(glyph, kIconFrame - 6), Qt::white, devicePixelRatioF());
    if (!icon.isNull()) {
        // A pixmap made for a dense screen has more pixels than points, so centring needs the
        // device-independent size.
        const QSizeF size = icon.deviceIndependentSize();
        p.drawPixmap(QPointF(iconFrame.center().x() - size.width() / 2, iconFrame.center().y() - size.height() / 2), icon);
    }
    // The pen was switched off for the shapes, and text is drawn with the pen.
    p.setPen(Qt::white);
    p.setFont(scaledSystemFont(12, QFont::Medium));
    p.drawText(textArea(size()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, message_);
}

ToastContainer::ToastContainer(QWidget* host, ToastManager& manager, ToastEdge edge, int inset)
    : QObject(host), host_(host), manager_(manager), edge_(edge), inset_(inset),
      capsule_(new ToastNotification(host)) {
    capsule_->hide();
    host->installEventFilter(this);
    connect(&manager, &ToastManager::changed, this, &ToastContainer::sync);
    // Picks up a toast that was already showing before this container was made.
    sync();
}

// The offsets cancel the shadow room, so `inset_` is measured to the visible capsule. At the top
// with an inset of 16 the widget starts at 7 and the capsule, 9 lower, at 16.
QRect ToastContainer::placed() const {
    const QSize size = capsule_->sizeFor(host_->width());
    const int x = (host_->width() - size.width()) / 2;
    const int y = edge_ == ToastEdge::top ? inset_ - kShadowRoom + 3
                                          : host_->height() - inset_ - size.height() + kShadowRoom + 3;
    return {QPoint(x, y), size};
}

bool ToastContainer::eventFilter(QObject* watched, QEvent* event) {
    // The host already has its new size when this event arrives. Returning false lets the host
    // handle it as well.
    if (watched == host_ && event->type() == QEvent::Resize) applyProgress();
    return false;
}

// Places the capsule between its hidden place beyond the edge and its place, fading with it.
void ToastContainer::applyProgress() {
    if (!host_) return;
    const QRect target = placed();
    // Far enough to clear the edge: with an inset of 16 and a height of 60 at the top, the widget
    // moves from 7 to 7 - 76 = -69 and ends at -9.
    const int away = (edge_ == ToastEdge::top ? -1 : 1) * (target.height() + inset_);
    capsule_->setGeometry(target.translated(0, static_cast<int>(std::lround(away * (1 - progress_)))));
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(capsule_->graphicsEffect())) fade->setOpacity(progress_);
}

void ToastContainer::sync() {
    if (!host_) return;
    capsule_->setContent(manager_.toastMessage(), manager_.toastIcon(), manager_.toastTint());
    const bool show = manager_.showToast();
    if (show == shown_) {
        // A new message in a visible toast can change its size, so it is placed again without a
        // new slide.
        applyProgress();
        return;
    }
    shown_ = show;
    if (!capsule_->graphicsEffect()) capsule_->setGraphicsEffect(new QGraphicsOpacityEffect(capsule_));
    auto* slide = new QVariantAnimation(capsule_);
    slide->setDuration(kAnimationMs);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setStartValue(progress_);
    slide->setEndValue(show ? 1.0 : 0.0);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        applyProgress();
    });
    if (show) {
        // Placed and faded before show(), so the first frame doesn't appear at an old position.
        applyProgress();
        capsule_->show();
        capsule_->raise();
    } else {
        connect(slide, &QAbstractAnimation::finished, capsule_, [this] {
            // Another toast may have come up during the slide out; it must stay visible.
            if (!shown_) capsule_->hide();
        });
    }
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vantorel
