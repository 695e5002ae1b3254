/*
 * Draws and drives a checkbox row, a sliding switch and a one-line label that shortens its text in
 * the middle. The checkbox keeps no state of its own and asks its binding at each paint and click.
 * The switch holds a copy of the value beside a separate knob position, so the knob can lag behind
 * while it slides. Colours for the two buttons are read from the theme at paint time, which leaves
 * their theme callbacks little to do.
 */
#include "ui/CustomCheckbox.h"

#include <cmath>

#include <QPainter>
#include <QPropertyAnimation>

#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr int kBox = 16;
constexpr int kGap = 8;
constexpr const char* kCheckedGreen = "5adc8c";
constexpr const char* kLightOffTrack = "bdbdbd";
} // namespace

CustomCheckbox::CustomCheckbox(Binding<bool> isChecked, const QString& labelKey, ThemeManager* theme, QWidget* parent)
    : QAbstractButton(parent), isChecked_(std::move(isChecked)), label_(AppLanguage::string(labelKey.toUtf8().constData())),
      theme_(theme ? *theme : ThemeManager::shared()) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // With no getter the shown value is false, so each click then writes true.
        if (isChecked_.set) isChecked_.set(!shownChecked());
        // Qualified because the class's own update(Binding) hides QWidget's repaint.
        QWidget::update();
    });
    // The caption's width depends on the scaled font, so the layout has to ask for the size again.
    followTheme(this, theme_, [this] { updateGeometry(); });
}

void CustomCheckbox::update(Binding<bool> isChecked) {
    isChecked_ = std::move(isChecked);
    QWidget::update();
}

bool CustomCheckbox::shownChecked() const { return isChecked_.get && isChecked_.get(); }

QSize CustomCheckbox::sizeHint() const {
    // Must be the font paintEvent uses, or the caption would be cut off. A caption 60 wide gives
    // 16 + 8 + 60 + 2 = 86.
    const QFontMetrics metrics(scaledSystemFont(13, QFont::DemiBold));
    return {kBox + kGap + metrics.horizontalAdvance(label_) + 2, std::max(kBox, metrics.height())};
}

void CustomCheckbox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = theme_.colors();
    const bool checked = shownChecked();
    // The half-point inset keeps the 1-wide outline inside the box: at height 20 the rectangle
    // runs from 2.5 to 17.5 and its stroke covers 2 to 18.
    const QRectF box(0.5, (height() - kBox) / 2.0 + 0.5, kBox - 1, kBox - 1);
    const QColor green = HexColor::color(kCheckedGreen);
    p.setPen(QPen(checked ? green : c.secondaryBorder, 1));
    p.setBrush(checked ? green : c.primaryBackground);
    p.drawRoundedRect(box, 4, 4);
    if (checked) {
        const QPixmap mark = Symbols::tinted(QStringLiteral("checkmark"), 10, Qt::white, devicePixelRatioF());
        if (!mark.isNull()) p.drawPixmap(box.center() - QPointF(5, 5), mark);
    }
    p.setPen(c.primaryText);
    p.setFont(scaledSystemFont(13, QFont::DemiBold));
    p.drawText(QRectF(kBox + kGap, 0, width() - kBox - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

CustomToggle::CustomToggle(Binding<bool> isOn, ThemeManager* theme, QWidget* parent)
    : QAbstractButton(parent), isOn_(std::move(isOn)), theme_(theme ? *theme : ThemeManager::shared()) {
    setFixedSize(36, 20);
    setCursor(Qt::PointingHandCursor);
    on_ = isOn_.get && isOn_.get();
    knob_ = on_ ? 1 : 0;
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Flipped before the binding is written, so an update() made from within the setter finds
        // the same value and leaves the knob to the slide.
        on_ = !on_;
        if (isOn_.set) isOn_.set(on_);
        // A springy slide: ease out with a slight overshoot over about 0.3 s.
        auto* slide = new QPropertyAnimation(this, "knob", this);
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::OutBack);
        // Starts where the knob stands, so a click in mid-slide turns it back from there, say from
        // 0.6 to 0.
        slide->setStartValue(knob_);
        slide->setEndValue(on_ ? 1.0 : 0.0);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
    followTheme(this, theme_, [] {});
}

void CustomToggle::update(Binding<bool> isOn) {
    isOn_ = std::move(isOn);
    const bool bound = isOn_.get && isOn_.get();
    if (bound == on_) return;
    on_ = bound;
    setKnob(on_ ? 1 : 0); // an outside change moves without the slide
}

void CustomToggle::setKnob(qreal position) {
    // Stored unclamped, since the easing overshoots the ends; paintEvent limits it.
    knob_ = position;
    QWidget::update();
}

void CustomToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = theme_.colors();
    const QRectF track(0.25, 0.25, 35.5, 19.5);
    QColor outline = c.primaryBorder;
    outline.setAlphaF(0.5f);
    p.setPen(on_ ? QPen(Qt::NoPen) : QPen(outline, 0.5));
    p.setBrush(on_ ? c.accent : theme_.isLightMode() ? HexColor::color(kLightOffTrack) : c.secondaryBorder);
    p.drawRoundedRect(track, 10, 10);
    // The knob's left edge goes from 2 (off) to 18 (on). An overshoot to 1.1 gives 19.6, and the
    // 16-wide knob then ends at 35.6, still within 36.
    const qreal x = 2 + std::clamp(knob_, -0.1, 1.1) * 16;
    p.setPen(Qt::NoPen);
    // The shadow is painted first and half a point lower, so just its lower rim shows under the
    // knob.
    p.setBrush(QColor::fromRgbF(0, 0, 0, theme_.isLightMode() ? 0.1f : 0.25f));
    p.drawEllipse(QRectF(x, 2.5, 16, 16));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, 2, 16, 16));
}

QMargins LabelPadding::margins() const {
    // Each axis is decided by itself: horizontal 8 with leading 4 gives 8 on both sides, while
    // horizontal 0 with leading 4.5 rounds to 5 on the left.
    auto pick = [](double shared, double own) { return static_cast<int>(std::lround(shared > 0 ? shared : own)); };
    return {pick(horizontal, leading), pick(vertical, top), pick(horizontal, trailing), pick(vertical, bottom)};
}

CustomLabel::CustomLabel(const QString& text, double size, QFont::Weight weight, const QColor& color,
                         LabelPadding padding, ThemeManager* theme, QWidget* parent)
    : QLabel(text, parent), full_(text) {
    setTextFormat(Qt::PlainText);
    setContentsMargins(padding.margins());
    setTextColor(this, color);
    followTheme(this, theme ? *theme : ThemeManager::shared(), [this, size, weight] {
        setFont(scaledSystemFont(size, weight));
    });
}

// Asks for room for three ellipses plus the margins, not the whole text, so a layout may squeeze
// the label enough for shortening to happen.
QSize CustomLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 3,
            QLabel::minimumSizeHint().height()};
}

// Replaces QLabel's painting and shortens full_ afresh for the current width, so a resized label
// regains or loses characters.
void CustomLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = contentsRect();
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fontMetrics().elidedText(full_, Qt::ElideMiddle, area.width()));
}

} // namespace vantorel
