/*
 * Draws a player's control strip and sends each user action to the UnifiedVideoPlayer, which holds
 * the playback state. The constructor builds only the controls the configuration asks for, so the
 * other pointers stay null and refresh() tests them. refresh() copies the player's state into the
 * widgets; playback changes are not subscribed to here, so it must be called when they happen. As
 * an overlay, the strip shows its controls and shading only while hovered or while playback is
 * stopped.
 */
#include "screens/video/UnifiedPlayerControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "records/TimeFormat.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/video/UnifiedVideoPlayer.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

PlayerScrubBar::PlayerScrubBar(QWidget* parent) : QWidget(parent) { setFixedHeight(20); }

void PlayerScrubBar::setFraction(double fraction) {
    // clamp() would let NaN through, as a progress divided by a zero duration can produce, and NaN
    // would also defeat the equality test below.
    const double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    if (f == fraction_) return;
    fraction_ = f;
    update();
}

// Positions outside the bar are clamped, so a drag past either end reports 0 or 1. A bar narrower
// than one pixel is not divided by.
double PlayerScrubBar::fractionAt(double x) const {
    const double w = width();
    return std::clamp(w >= 1 ? x / w : x, 0.0, 1.0);
}

void PlayerScrubBar::paintEvent(QPaintEvent*) {
    const auto theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = std::max(0, width());
    const double y = (height() - 4) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.primaryBorder);
    painter.drawRoundedRect(QRectF(0, y, w, 4), 2, 2);
    painter.setBrush(theme.accent);
    painter.drawRoundedRect(QRectF(0, y, w * fraction_, 4), 2, 2);
    // Centres the 12-pixel knob on the end of the fill. At width 200 and fraction 0.5 its left
    // edge is 100 - 6 = 94; the limits -6 and 194 let half of it pass either end.
    const double knob = std::max(-6.0, std::min(w * fraction_ - 6, w - 6));
    // The shadow is drawn first and one pixel lower, so the white knob covers all but its lower
    // rim.
    painter.setBrush(QColor(0, 0, 0, 77));
    painter.drawEllipse(QRectF(knob, height() / 2.0 - 5, 12, 12));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(knob, height() / 2.0 - 6, 12, 12));
}

// A press already scrubs, so a plain click jumps to that point. The bar itself does not move here:
// it follows once setFraction() is called with the player's new position.
void PlayerScrubBar::mousePressEvent(QMouseEvent* event) {
    if (onChange) onChange(fractionAt(event->position().x()));
}

// Mouse tracking is off by default, so moves arrive only while a button is held.
void PlayerScrubBar::mouseMoveEvent(QMouseEvent* event) {
    if (onChange) onChange(fractionAt(event->position().x()));
}

// The final position goes to onEnd instead of onChange, which lets the player tell the end of a
// scrub from its steps.
void PlayerScrubBar::mouseReleaseEvent(QMouseEvent* event) {
    if (onEnd) onEnd(fractionAt(event->position().x()));
}

UnifiedPlayerControls::UnifiedPlayerControls(UnifiedVideoPlayer& player, bool overlay, QWidget* parent)
    : QWidget(parent), player_(player), overlay_(overlay) {
    const auto theme = ThemeColors::current();
    const auto& config = player.config();
    setAttribute(Qt::WA_Hover);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(overlay ? 12 : 12, overlay ? 12 : 8, 12, overlay ? 12 : 8);
    outer->setSpacing(8);
    // The stretch pushes the controls to the bottom edge, where the shading is darkest.
    if (overlay) outer->addStretch();
    if (config.showTimeline) {
        bar_ = new PlayerScrubBar(this);
        bar_->onChange = [this](double f) { player_.scrubChanged(f); };
        bar_->onEnd = [this](double f) { player_.endScrub(f); };
        outer->addWidget(bar_);
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    outer->addLayout(row);

    playPause_ = symbolButton("play.fill", 14, 32, true);
    connect(playPause_, &QToolButton::clicked, this, [this] { player_.togglePlayPause(); });
    row->addWidget(playPause_);
    if (config.showFrameControls) {
        auto* back = symbolButton("chevron.left", 10, 24, false);
        auto* forward = symbolButton("chevron.right", 10, 24, false);
        back->setToolTip(AppLanguage::string("Previous frame"));
        forward->setToolTip(AppLanguage::string("Next frame"));
        connect(back, &QToolButton::clicked, this, [this] { player_.stepFrames(-1); });
        connect(forward, &QToolButton::clicked, this, [this] { player_.stepFrames(1); });
        row->addWidget(back);
        row->addWidget(forward);
    }
    if (config.showSkipButtons) {
        auto* back = symbolButton("gobackward.5", 12, 28, false);
        auto* forward = symbolButton("goforward.5", 12, 28, false);
        connect(back, &QToolButton::clicked, this, [this] { player_.skip(-5); });
        connect(forward, &QToolButton::clicked, this, [this] { player_.skip(5); });
        row->addWidget(back);
        row->addWidget(forward);
    }
    if (config.showTimeDisplay) {
        time_ = new QLabel(this);
        time_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
        time_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        row->addWidget(time_);
    }
    row->addStretch();
    if (config.showClipAdjustment) {
        // Builds one trimming button. start tells which end of the clip moves, and delta is in
        // milliseconds.
        const auto pill = [this](const char* text, const char* colour, bool start, int64_t delta) {
            auto* b = new QPushButton(AppLanguage::string(text), this);
            b->setFont(scaledSystemFont(9, QFont::DemiBold));
            b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #%1; border: none;"
                                            " border-radius: 3px; padding: 3px 6px; }")
                                 .arg(QLatin1String(colour)));
            connect(b, &QPushButton::clicked, this, [this, start, delta] { player_.adjustClip(start, delta); });
            return b;
        };
        for (const bool start : {true, false}) {
            auto* column = new QVBoxLayout();
            column->setSpacing(2);
            auto* label = new QLabel(AppLanguage::string(start ? "Start" : "End"), this);
            label->setFont(scaledSystemFont(9));
            label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
            column->addWidget(label, 0, Qt::AlignHCenter);
            auto* pills = new QHBoxLayout();
            pills->setSpacing(2);
            // The labels count the clip's length, not the direction of the edge: the start's +5s
            // passes -5000, an earlier start and a longer clip, while the end's +5s passes 5000.
            if (start) {
                pills->addWidget(pill("+5s", "28c840", true, -5000));
                pills->addWidget(pill("-5s", "ff5252", true, 5000));
            } else {
                pills->addWidget(pill("-5s", "ff5252", false, -5000));
                pills->addWidget(pill("+5s", "28c840", false, 5000));
            }
            column->addLayout(pills);
            row->addLayout(column);
        }
    }
    if (config.showSpeedControl) {
        speed_ = new QPushButton(this);
        speed_->setFont(scaledSystemFont(11, QFont::Medium));
        speed_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 4px;"
                                             " padding: 4px 8px; }")
                                  .arg(theme.primaryText.name(), theme.surfaceBackground.name()));
        connect(speed_, &QPushButton::clicked, this, &UnifiedPlayerControls::toggleSpeedPicker);
        row->addWidget(speed_);
    }
    if (config.showVolumeControl) {
        mute_ = symbolButton("speaker.wave.3.fill", 12, 24, false);
        connect(mute_, &QToolButton::clicked, this, [this] { player_.toggleMute(); });
        volume_ = new QSlider(Qt::Horizontal, this);
        volume_->setRange(0, 100);
        volume_->setFixedWidth(60);
        connect(volume_, &QSlider::valueChanged, this, [this](int value) {
            // Skips the write when the slider already matches the rounded volume. A volume of
            // 0.333 shows as 33, and writing 33 back would turn it into 0.33.
            if (std::lround(player_.state().volume() * 100) != value) player_.setVolume(value / 100.0f);
        });
        row->addWidget(mute_);
        row->addWidget(volume_);
    }
    if (config.showFullscreenButton) {
        present_ = symbolButton("arrow.up.left.and.arrow.down.right", 12, 24, false);
        present_->setObjectName(QStringLiteral("presentButton"));
        connect(present_, &QToolButton::clicked, this, [this] { player_.toggleFullscreen(); });
        // Presentation can begin or end from elsewhere, so the icon follows the shared controller
        // and not just clicks on this button.
        connect(&ExternalDisplayController::shared(), &ExternalDisplayController::changed, this,
                &UnifiedPlayerControls::refresh);
        row->addWidget(present_);
    }
    // Comes last because it fills in the widgets created above and, for an overlay, sets their
    // first visibility.
    refresh();
}

QToolButton* UnifiedPlayerControls::symbolButton(const char* symbol, int iconSize, int box, bool accent) {
    const auto theme = ThemeColors::current();
    auto* b = new QToolButton(this);
    b->setFixedSize(box, box);
    b->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), accent ? QColor(Qt::white) : theme.primaryText));
    b->setIconSize(QSize(iconSize, iconSize));
    // Clicking a control leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; color: %3; }")
                         .arg((accent ? theme.accent : theme.surfaceBackground).name())
                         .arg(accent ? 6 : 4)
                         .arg(accent ? QStringLiteral("white") : theme.primaryText.name()));
    return b;
}

QString UnifiedPlayerControls::speedText() const {
    // Speeds outside 0.25 to 8 are shown as the nearest limit, so 16 reads as 8.
    // toggleSpeedPicker() clamps the same way, which keeps the tick and the button text in
    // agreement.
    const float rate = static_cast<float>(std::clamp(player_.state().playbackSpeed(), 0.25f, 8.0f));
    return QString::fromStdString(PlaybackSpeed::label(rate, AppLanguage::currentLocale()));
}

QString UnifiedPlayerControls::timeText() const { return player_.timeText(); }

// Safe to call repeatedly: it reads the player and writes to the widgets, without sending anything
// back.
void UnifiedPlayerControls::refresh() {
    const auto& state = player_.state();
    const auto theme = ThemeColors::current();
    playPause_->setIcon(Symbols::tintedIcon(player_.playIconName(), Qt::white));
    if (time_) time_->setText(player_.timeText());
    if (speed_) speed_->setText(speedText());
    if (mute_) mute_->setIcon(Symbols::tintedIcon(player_.volumeIconName(), theme.primaryText));
    if (present_) present_->setIcon(Symbols::tintedIcon(player_.presentIconName(), theme.primaryText));
    // A slider being dragged is left alone, or it would jump under the pointer. Signals are
    // blocked so that showing a volume does not count as the user setting one.
    if (volume_ && !volume_->isSliderDown()) {
        const QSignalBlocker block(volume_);
        volume_->setValue(static_cast<int>(std::lround(state.volume() * 100)));
    }
    if (bar_) {
        // While the user scrubs, the bar shows the scrub position rather than playback. Otherwise
        // the fraction is of the clip or of the whole video, as configured.
        const auto scrub = player_.scrubProgress();
        bar_->setFraction(scrub ? *scrub : (player_.config().respectClipBoundaries ? state.clipProgress() : state.progress()));
    }
    if (overlay_) {
        const bool shown = hovering_ || !state.isPlaying();
        // The controls have this widget as parent whichever nested layout places them, so the
        // search reaches them without descending.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setVisible(shown);
    }
}

void UnifiedPlayerControls::toggleSpeedPicker() {
    // A second click on the speed button closes the open menu instead of stacking another one.
    if (picker_) {
        closeSpeedPicker();
        return;
    }
    const float current = static_cast<float>(std::clamp(player_.state().playbackSpeed(), 0.25f, 8.0f));
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const float rate : kSpeeds) {
        QAction* action = menu->addAction(QString::fromStdString(PlaybackSpeed::label(rate, AppLanguage::currentLocale())));
        action->setCheckable(true);
        // The tolerance allows for float rounding. A speed that is not in the list leaves each
        // entry unticked.
        action->setChecked(std::abs(rate - current) < 0.01f);
        connect(action, &QAction::triggered, this, [this, rate] { player_.selectSpeed(rate); });
        if (rate != kSpeeds.back()) menu->addSeparator();
    }
    picker_ = menu;
    QWidget* anchor = speed_ ? static_cast<QWidget*>(speed_) : this;
    // popup() returns at once, so the choice arrives later through the action's signal. The menu
    // opens at the button's lower left corner.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void UnifiedPlayerControls::closeSpeedPicker() {
    if (picker_) picker_->close();
    picker_ = nullptr;
}

void UnifiedPlayerControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (overlay_) {
        // The same condition as in refresh(), so the shading and the controls appear and vanish
        // together.
        if (!(hovering_ || !player_.state().isPlaying())) return;
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        // The fade runs from clear at the top to 204 of 255, or 80 percent black, at the bottom.
        fade.setColorAt(1, QColor(0, 0, 0, 204));
        painter.fillRect(rect(), fade);
        return;
    }
    const auto theme = ThemeColors::current();
    painter.fillRect(rect(), theme.secondaryBackground);
    painter.fillRect(QRect(0, 0, width(), 1), theme.primaryBorder);
}

void UnifiedPlayerControls::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering_ = true;
    // refresh() shows or hides the child widgets; update() repaints the shading behind them, which
    // is drawn by this widget itself.
    refresh();
    update();
}

void UnifiedPlayerControls::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
    refresh();
    update();
}

} // namespace vantorel
