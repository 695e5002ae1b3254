/*
 * Keeps an overlay widget in step with the drop indicator. Each change signal leads to a new
 * target rectangle, which the widget hides from, jumps to or animates towards, depending on the
 * target, the requested motion and whether it is visible. At most one animation drives the
 * geometry at a time.
 */
#include "screens/playbook/PlaybookDropHole.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vantorel {

PlaybookDropHole::PlaybookDropHole(PlaybookDropIndicator& indicator, QColor accent, QWidget* list)
    : QWidget(list), indicator_(indicator), accent_(std::move(accent)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    connect(&indicator_, &PlaybookDropIndicator::changed, this, &PlaybookDropHole::follow);
    // Takes over a hole that the indicator may already have, as the signal reports later changes
    // only.
    follow(PlaybookDropMotion::none);
}

QRect PlaybookDropHole::targetGeometry() const {
    const auto& parted = indicator_.parted();
    if (!parted || !parentWidget()) return {};
    // Position and height are rounded to whole pixels; a list 320 wide gives a hole 300 wide
    // starting at x 10.
    return QRect(kSideInset, static_cast<int>(std::lround(parted->holeY)), parentWidget()->width() - 2 * kSideInset,
                 static_cast<int>(std::lround(parted->holeHeight)));
}

void PlaybookDropHole::follow(PlaybookDropMotion motion) {
    // Stopping leaves the hole where it had got to, and a new animation starts from there, so a
    // change midway causes no jump. The stopped animation deletes itself, and the guarded pointer
    // then becomes null.
    if (motion_) motion_->stop();
    const QRect target = targetGeometry();
    if (target.isEmpty()) {
        hide();
        return;
    }
    // A hidden hole has no meaningful place to glide from, so it appears directly at the target,
    // above its sibling widgets.
    if (motion == PlaybookDropMotion::none || !isVisible()) {
        setGeometry(target);
        show();
        raise();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(geometry());
    animation->setEndValue(target);
    animation->setDuration(motion == PlaybookDropMotion::spring ? PlaybookDropIndicator::kSpringMs
                                                                : PlaybookDropIndicator::kEaseMs);
    // OutBack runs slightly past the target and settles back, which gives the spring its bounce.
    animation->setEasingCurve(motion == PlaybookDropMotion::spring ? QEasingCurve::OutBack : QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setGeometry(value.toRect()); });
    motion_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlaybookDropHole::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent_;
    fill.setAlphaF(0.08f);
    QColor line = accent_;
    line.setAlphaF(0.9f);
    QPen pen(line, 2);
    // With a pen 2 wide, 2.5 and 2 pen widths give dashes of 5 and gaps of 4.
    pen.setDashPattern({5.0 / 2, 4.0 / 2}); // dash lengths are in pen widths
    painter.setPen(pen);
    painter.setBrush(fill);
    // Inset by half the pen width so the outline stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
}

} // namespace vantorel
