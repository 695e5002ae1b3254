/*
 * Draws the countdown badge for a running hold and keeps it in the corner of its parent. A change
 * in the runtime calls sync, which hides the pill or updates the count, resizes, places and raises
 * it; a resize of the parent calls place alone. The text helpers work from their arguments and
 * keep nothing.
 */
#include "screens/annotation/AnnotationHoldPill.h"

#include <algorithm>

#include <QEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "keys/KeyAction.h"
#include "keys/Keymap.h"
#include "keys/KeymapText.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {
constexpr int kPillSpacing = 6;
constexpr int kPillPadX = 10, kPillPadY = 5, kPillMargin = 12;
constexpr double kPillRadius = 6;
} // namespace

int holdPillSeconds(const AnnotationHoldRuntime::ActiveHold& hold) {
    // Elapsed time past the total counts as nothing left, not as a negative number.
    const int64_t left = std::max<int64_t>(hold.totalMs - hold.elapsedMs, 0);
    // Adding 999 before the integer division rounds up: 2001 ms gives 3, 2000 gives 2, 1 gives 1
    // and 0 stays 0, so the count reaches 0 only when no time is left.
    return static_cast<int>((left + 999) / 1000);
}

std::string holdSkipHint(const Keymap& keymap, const std::optional<std::string>& locale) {
    if (const auto key = keymap.displayText(KeyAction::playPause))
        return AppLanguage::string("%@ to skip", locale, {*key}).toStdString();
    return AppLanguage::utf8("Play to skip", locale);
}

AnnotationHoldPill::AnnotationHoldPill(AnnotationHoldRuntime& runtime, ShortcutStore* store, QWidget* parent)
    : QWidget(parent), runtime_(&runtime) {
    setObjectName(QStringLiteral("annotationHoldPill"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    // The margin is the unpainted band around the shape and the padding lies inside it: 12 + 10 =
    // 22 at the sides and 12 + 5 = 17 above and below. paintEvent insets by the same margin, so
    // the two must change together.
    row->setContentsMargins(kPillMargin + kPillPadX, kPillMargin + kPillPadY, kPillMargin + kPillPadX,
                            kPillMargin + kPillPadY);
    row->setSpacing(kPillSpacing);
    icon_ = new QLabel(this);
    icon_->setPixmap(Symbols::tinted(QStringLiteral("pause.fill"), 10, Qt::white, devicePixelRatioF()));
    count_ = new QLabel(this);
    count_->setFont(scaledSystemFont(11, QFont::DemiBold));
    count_->setStyleSheet(QStringLiteral("color: white;"));
    auto* dot = new QLabel(QStringLiteral("·"), this);
    dot->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128);"));
    hint_ = new KeymapText([](const Keymap& keymap, const std::optional<std::string>& locale) {
        return holdSkipHint(keymap, locale);
    }, store, this);
    hint_->setFont(scaledSystemFont(10, QFont::Medium));
    hint_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178);"));
    for (QWidget* w : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(count_), static_cast<QWidget*>(dot),
                       static_cast<QWidget*>(hint_)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    connect(&runtime, &SessionObject::changed, this, &AnnotationHoldPill::sync);
    // A child gets no event when its parent grows or shrinks, so the parent is watched to keep the
    // pill in its corner.
    if (parent) parent->installEventFilter(this);
    sync();
}

void AnnotationHoldPill::place() {
    // A picture 640 wide and a pill 150 wide give x = 490; a picture narrower than the pill gives
    // 0, so the pill's start stays in view.
    if (const QWidget* picture = parentWidget()) move(std::max(0, picture->width() - width()), 0);
}

bool AnnotationHoldPill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

QString AnnotationHoldPill::countText() const { return count_->text(); }
QString AnnotationHoldPill::hintText() const { return hint_->text(); }

void AnnotationHoldPill::sync() {
    // A destroyed runtime reads as no hold. The conditional yields a temporary, which the
    // reference keeps alive to the end of the function.
    const auto& hold = runtime_ ? runtime_->hold.get() : std::optional<AnnotationHoldRuntime::ActiveHold>();
    if (!hold) {
        hide();
        return;
    }
    count_->setText(localized("Holding ") + QString::number(holdPillSeconds(*hold)));
    // Room for the widest digit, so the pill does not jitter as the count goes down.
    const QFontMetrics metrics(count_->font());
    count_->setMinimumWidth(metrics.horizontalAdvance(localized("Holding ")) + metrics.horizontalAdvance(QStringLiteral("00")));
    // The order matters: place() uses the width that adjustSize() sets, and raise() lifts the pill
    // over its siblings.
    adjustSize();
    place();
    show();
    raise();
}

void AnnotationHoldPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(kPillMargin, kPillMargin, -kPillMargin, -kPillMargin), kPillRadius,
                         kPillRadius);
    painter.fillPath(shape, ThemeColors::current().overlayDark);
}

} // namespace vantorel
