/*
 * Builds the row of frame-step and speed buttons and runs the speed chooser. A click on the speed
 * button goes through toggleSpeedPicker, and the chosen rate goes out to the host's callback
 * without touching rate_. The button's text therefore changes only when the host answers with
 * setRate. The gate is opened along with the chooser and released by the chooser's second
 * callback.
 */
#include "screens/timeline/TransportSpeedControls.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "records/TimeFormat.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "services/AppLanguage.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

TransportSpeedControls::TransportSpeedControls(float rate, std::function<void(float)> onSetRate,
                                               std::function<void(int)> onStep, StepButtonBuilder stepButton,
                                               QWidget* parent)
    : QWidget(parent), rate_(rate), onSetRate_(std::move(onSetRate)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Each action holds its own copy of onStep, since the constructor's parameter is gone by the
    // time a button is clicked.
    previous_ = stepButton(QStringLiteral("backward.frame.fill"), [onStep] { onStep(-1); });
    next_ = stepButton(QStringLiteral("forward.frame.fill"), [onStep] { onStep(+1); });
    setHoverTip(previous_, localized("Previous frame"));
    setHoverTip(next_, localized("Next frame"));
    const ThemeColors& theme = ThemeManager::shared().colors();
    speed_ = new QPushButton(this);
    speed_->setFont(scaledSystemFont(11, QFont::Medium));
    speed_->setFixedHeight(28);
    speed_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    speed_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                         " padding: 0 8px; }")
                              .arg(theme.secondaryText.name(), theme.secondaryBackground.name()));
    setHoverTip(speed_, localized("Playback speed"));
    connect(speed_, &QPushButton::clicked, this, &TransportSpeedControls::toggleSpeedPicker);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(speed_);
    // Comes after speed_ is created, because setRate writes the button's text.
    setRate(rate);
}

QString TransportSpeedControls::rateText() const {
    return QString::fromStdString(PlaybackSpeed::label(rate_, AppLanguage::currentLocale()));
}

void TransportSpeedControls::setRate(float rate) {
    rate_ = rate;
    speed_->setText(rateText() + QStringLiteral(" ▾"));
}

void TransportSpeedControls::toggleSpeedPicker() {
    // picker_ is a QPointer and turns null once the chooser is destroyed, so a second click closes
    // a living chooser and a later one opens a new one.
    if (picker_) {
        picker_->close();
        return;
    }
    gate_.setDialogs(OpenDialogs::of(this));
    gate_.setOpen(true); // the screen's keys wait while the chooser is open
    gate_.cameOnScreen();
    // The chooser's callbacks may run after this widget is gone; the QPointer lets them return
    // instead of using a dead object.
    QPointer<TransportSpeedControls> self(this);
    picker_ = SpeedPickerPopover::popUp(
        speed_, rate_,
        [self](float chosen) {
            if (!self) return;
            if (self->picker_) self->picker_->close();
            self->onSetRate_(chosen);
        },
        [self] {
            if (!self) return;
            self->gate_.setOpen(false);
            self->gate_.leftScreen();
        });
}

} // namespace vantorel
