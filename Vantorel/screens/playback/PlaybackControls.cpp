/*
 * Paints and runs the playback screen's small controls. The two bars turn pointer positions into
 * fractions with barFraction, place their thumbs with thumbOffset and report through callbacks
 * that may be unset. The progress bar only reports a seek and moves when setTimes brings new
 * times, while the volume slider changes its own value before reporting. The form box measures
 * each way of setting up one row, then applies the first that fits its width, with a flag blocking
 * re-entry. The trim buttons ask their subject callback for a span both when refreshed and when
 * clicked.
 */
#include "screens/playback/PlaybackControls.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "keys/MenuShortcut.h"
#include "screens/playback/PlaybackRules.h"
#include "ui/Symbols.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr double kBarHeight = 10;
constexpr double kTrackHeight = 4;
constexpr double kProgressThumb = 10;
constexpr double kVolumeThumb = 12;

void roundedBar(QPainter& painter, const QRectF& rect, const QColor& colour) {
    QPainterPath path;
    // Radius 2 is half the height of the 4-high track, which makes its ends half circles.
    path.addRoundedRect(rect, 2, 2);
    painter.fillPath(path, colour);
}

} // namespace

PlaybackProgressBar::PlaybackProgressBar(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(28);
    setCursor(Qt::PointingHandCursor);
}

void PlaybackProgressBar::setTimes(double current, double duration) {
    // Unchanged times skip the repaint. NaN never equals itself, so a NaN time repaints on each
    // call.
    if (current == current_ && duration == duration_) return;
    current_ = current;
    duration_ = duration;
    update();
}

void PlaybackProgressBar::paintEvent(QPaintEvent*) {
    const auto theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double f = progressFraction(current_, duration_);
    // This gives 3, which centres the 4-high track on the 10-high thumb drawn from y 0.
    const double trackY = (kBarHeight - kTrackHeight) / 2;
    roundedBar(painter, {0, trackY, w, kTrackHeight}, theme.secondaryBorder);
    roundedBar(painter, {0, trackY, std::max(0.0, w * f), kTrackHeight}, theme.accent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 77));
    // The thumb stays inside the bar while the fill does not stop short: at width 200 and fraction
    // 1 the fill reaches 200 and the thumb spans 190 to 200.
    const double x = thumbOffset(w, f, kProgressThumb);
    painter.drawEllipse(QRectF(x, 1, kProgressThumb, kProgressThumb));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, 0, kProgressThumb, kProgressThumb));
    painter.setFont(scaledSystemFont(10, QFont::Medium));
    painter.setPen(theme.tertiaryText);
    // The labels take what is left under the bar: 16 of the minimum height of 28.
    const QRectF labels(0, kBarHeight + 2, w, height() - kBarHeight - 2);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(progressTimeText(current_)));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(progressTimeText(duration_)));
}

void PlaybackProgressBar::mousePressEvent(QMouseEvent* event) { seekAt(event->position().x()); }
void PlaybackProgressBar::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries the held buttons in buttons(), while button() is empty for it.
    if (event->buttons() & Qt::LeftButton) seekAt(event->position().x());
}

// Leaves current_ alone, so the thumb moves only once the owner answers with setTimes.
void PlaybackProgressBar::seekAt(double x) {
    if (onSeek) onSeek(barFraction(x, width()));
}

PlaybackVolumeSlider::PlaybackVolumeSlider(QWidget* parent) : QWidget(parent) { setMinimumWidth(60); }

void PlaybackVolumeSlider::setRange(double lower, double upper) {
    lower_ = lower;
    upper_ = upper;
    update();
}

// Stores the value as given, without clamping it to the range or calling onChange, so a caller can
// set it from outside without an echo. Only the painting clamps.
void PlaybackVolumeSlider::setValue(double value) {
    value_ = value;
    update();
}

void PlaybackVolumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double span = upper_ - lower_;
    // An empty or reversed range draws the thumb at the left end instead of dividing by zero.
    const double f = span > 0 ? std::clamp((value_ - lower_) / span, 0.0, 1.0) : 0;
    const double y = (height() - kTrackHeight) / 2;
    roundedBar(painter, {0, y, w, kTrackHeight}, QColor(128, 128, 128, 77));
    roundedBar(painter, {0, y, w * f, kTrackHeight}, ThemeColors::current().accent);
    const double scale = dragging_ ? 1.2 : 1.0;
    const double d = kVolumeThumb * scale;
    // The centre comes from the unscaled diameter, so the thumb grows from 12 to 14.4 during a
    // drag without shifting sideways.
    const double cx = thumbOffset(w, f, kVolumeThumb) + kVolumeThumb / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 51));
    painter.drawEllipse(QRectF(cx - d / 2, height() / 2.0 - d / 2 + 1, d, d));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(cx - d / 2, height() / 2.0 - d / 2, d, d));
}

void PlaybackVolumeSlider::mousePressEvent(QMouseEvent* event) { dragTo(event->position().x()); }
void PlaybackVolumeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) dragTo(event->position().x());
}
void PlaybackVolumeSlider::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    update();
}

// A plain press comes through here too and counts as a drag until release. The flag and the value
// are set before onChange runs, so the callback already sees isDragging() true and the new
// value(). Over a range of 0 to 2, x 45 on a bar 90 wide gives 1.
void PlaybackVolumeSlider::dragTo(double x) {
    dragging_ = true;
    value_ = lower_ + (upper_ - lower_) * barFraction(x, width());
    update();
    if (onChange) onChange(value_);
}

// ---- Icons ----

QIcon screenIcon(const QString& symbol) { return Symbols::tintedIcon(symbol, ThemeColors::current().primaryText); }

QString capsuleStyleSheet(const QColor& foreground) {
    return QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 11px; padding: 3px 10px; }"
                          "QToolButton::menu-indicator { image: none; }")
        .arg(ThemeColors::current().inputBackground.name(), foreground.name());
}

// ---- Forms that fit ----

size_t firstFittingForm(const std::vector<int>& widths, int available) {
    // Widths {300, 180} with 200 available give 1. With 100 available nothing fits, and the last
    // index, again 1, is returned.
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] <= available) return i;
    return widths.empty() ? 0 : widths.size() - 1;
}

FormChoiceBox::FormChoiceBox(QWidget* parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FormChoiceBox::setForms(std::vector<std::function<void()>> forms) {
    forms_ = std::move(forms);
    remeasure();
}

// Runs the form's function on the shared row. Forms run again on each measurement and resize, so
// each must fully set up the row whatever form came before it and be harmless to repeat.
void FormChoiceBox::apply(size_t form) {
    if (form < forms_.size()) forms_[form]();
    current_ = form;
}

// Puts the row through each form in turn to record its width, then lets choose() restore a fitting
// one, since the loop leaves the last form applied.
void FormChoiceBox::remeasure() {
    if (forms_.empty() || measuring_) return;
    // Applying a form can resize the box and so reach choose(), which would swap the form in the
    // middle of a measurement. The flag makes such nested calls return at once.
    measuring_ = true;
    widths_.clear();
    height_ = 0;
    for (size_t i = 0; i < forms_.size(); ++i) {
        apply(i);
        // Drops the layout's cached hint, which could otherwise still describe the previous form.
        row_->invalidate();
        const QSize hint = row_->sizeHint();
        widths_.push_back(hint.width());
        // The tallest form sets the height for all, so switching forms does not change the box's
        // height.
        height_ = std::max(height_, hint.height());
    }
    measuring_ = false;
    // Tells the parent layout that both size hints have changed.
    updateGeometry();
    choose();
}

void FormChoiceBox::choose() {
    if (forms_.empty() || measuring_) return;
    const size_t form = firstFittingForm(widths_, width());
    measuring_ = true;
    apply(form);
    measuring_ = false;
}

QSize FormChoiceBox::sizeHint() const {
    // The first width is the preferred one and the last the minimum, which holds only while forms
    // are given widest first. Before any measurement the base class answers.
    if (widths_.empty()) return QWidget::sizeHint();
    return {widths_.front(), height_};
}

QSize FormChoiceBox::minimumSizeHint() const {
    if (widths_.empty()) return QWidget::minimumSizeHint();
    return {widths_.back(), height_};
}

void FormChoiceBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose();
}

// ---- Trim buttons ----

namespace {

constexpr const char* kTrimInSymbol = "arrow.right.to.line";
constexpr const char* kTrimOutSymbol = "arrow.left.to.line";

} // namespace

QString TrimControls::tipText(TrimShortcut shortcut) {
    return QString::fromStdString(MenuShortcuts::title(shortcut) + " \u2014 " + MenuShortcuts::chord(shortcut).displayText());
}

TrimControls::TrimControls(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Builds one button and wires its click to run(). The click handler copies `out`, because this
    // lambda's parameters are gone by the time of a click.
    auto make = [&](TrimShortcut shortcut, bool out) {
        auto* button = new QToolButton(this);
        // Keeps a click from taking keyboard focus away from the widget that has it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(scaledSystemFont(11));
        button->setToolTip(tipText(shortcut));
        button->setAccessibleDescription(tipText(shortcut));
        connect(button, &QToolButton::clicked, this, [this, out] { run(out); });
        row->addWidget(button);
        return button;
    };
    trimIn_ = make(TrimShortcut::trimIn, false);
    trimIn_->setObjectName(QStringLiteral("trimInButton"));
    trimOut_ = make(TrimShortcut::trimOut, true);
    trimOut_->setObjectName(QStringLiteral("trimOutButton"));
    setShowLabels(true);
    // No subject can be set yet, so the buttons start disabled. The owner has to call refresh()
    // after assigning `subject`.
    refresh();
}

void TrimControls::setShowLabels(bool show) {
    for (auto [button, shortcut] : {std::pair{trimIn_, TrimShortcut::trimIn}, std::pair{trimOut_, TrimShortcut::trimOut}}) {
        button->setToolButtonStyle(show ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        button->setText(show ? QString::fromStdString(MenuShortcuts::title(shortcut)) : QString());
    }
}

// Also rebuilds the icons and style sheets from the current theme, so it has to run again after a
// theme change.
void TrimControls::refresh() {
    const bool enabled = subject && subject().has_value();
    const ThemeColors theme = ThemeColors::current();
    const QColor text = enabled ? theme.primaryText : theme.tertiaryText;
    for (auto [button, symbol] : {std::pair{trimIn_, kTrimInSymbol}, std::pair{trimOut_, kTrimOutSymbol}}) {
        button->setEnabled(enabled);
        button->setIcon(Symbols::tintedIcon(QString::fromUtf8(symbol), text));
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 5px 10px; }")
                                  .arg(theme.inputBackground.name(), text.name()));
    }
}

void TrimControls::run(bool out) {
    // Asks again, because the subject may have gone since the last refresh.
    const auto now = subject ? subject() : std::nullopt;
    if (!now) return;
    if (const auto message = now->trim(out); message && announce) announce(*message);
    // The trim may have changed whether there is still a subject.
    refresh();
}

} // namespace vantorel
