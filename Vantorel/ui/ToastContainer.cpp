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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ToastNotification::setContent(const QString& message, const QString& icon, const QColor& tint) {
    message_ = message;
    icon_ = icon;
    tint_ = tint;
    updateGeometry();
    update();
}

QSize ToastNotification::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(12, QFont::Medium));
    const int row = std::max(kIconFrame, metrics.height());
    const int width = kIconFrame + kToastSpacing + metrics.horizontalAdvance(message_);
    return {width + 2 * kHorizontalMargin + 2 * kShadowRoom, row + 2 * kVerticalMargin + 2 * kShadowRoom};
}

void ToastNotification::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom - 3, -kShadowRoom, -kShadowRoom - 3);
    const qreal radius = capsule.height() / 2;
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
        const QSizeF size = icon.deviceIndependentSize();
        p.drawPixmap(QPointF(iconFrame.center().x() - size.width() / 2, iconFrame.center().y() - size.height() / 2), icon);
    }
    p.setPen(Qt::white);
    p.setFont(scaledSystemFont(12, QFont::Medium));
    const QRectF text = content.adjusted(kIconFrame + kToastSpacing, 0, 0, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(message_, Qt::ElideRight, static_cast<int>(text.width())));
}

ToastContainer::ToastContainer(QWidget* host, ToastManager& manager, ToastEdge edge, int inset)
    : QObject(host), host_(host), manager_(manager), edge_(edge), inset_(inset),
      capsule_(new ToastNotification(host)) {
    capsule_->hide();
    host->installEventFilter(this);
    connect(&manager, &ToastManager::changed, this, &ToastContainer::sync);
    sync();
}

QRect ToastContainer::placed() const {
    const QSize size = capsule_->sizeHint().boundedTo(QSize(host_->width(), capsule_->sizeHint().height()));
    const int x = (host_->width() - size.width()) / 2;
    const int y = edge_ == ToastEdge::top ? inset_ - kShadowRoom + 3
                                          : host_->height() - inset_ - size.height() + kShadowRoom + 3;
    return {QPoint(x, y), size};
}

bool ToastContainer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) applyProgress();
    return false;
}

// Places the capsule between its hidden place beyond the edge and its place, fading with it.
void ToastContainer::applyProgress() {
    if (!host_) return;
    const QRect target = placed();
    const int away = (edge_ == ToastEdge::top ? -1 : 1) * (target.height() + inset_);
    capsule_->setGeometry(target.translated(0, static_cast<int>(std::lround(away * (1 - progress_)))));
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(capsule_->graphicsEffect())) fade->setOpacity(progress_);
}

void ToastContainer::sync() {
    if (!host_) return;
    capsule_->setContent(manager_.toastMessage(), manager_.toastIcon(), manager_.toastTint());
    const bool show = manager_.showToast();
    if (show == shown_) {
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
        applyProgress();
        capsule_->show();
        capsule_->raise();
    } else {
        connect(slide, &QAbstractAnimation::finished, capsule_, [this] {
            if (!shown_) capsule_->hide();
        });
    }
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vantorel
