/*
 * Lays out the transport row and forwards its clicks to the shared player. The buttons do not
 * track state themselves: the player's stateChanged signal leads to refresh(), which reads play
 * state, speed, mute and volume back into the widgets. The volume slider works both ways, so
 * refresh() silences it while setting it. The speed picker is opened on demand, and a gate is held
 * open for as long as it shows.
 */
#include "screens/timeline/PlaybackControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/ShortcutStore.h"
#include "records/TimeFormat.h"
#include "screens/timeline/PlaybackTimelineBar.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/timeline/TransportMath.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

PlaybackControls::PlaybackControls(SyncedVideoPlayerManager& player, NavigationState* navigation, bool showTimeline,
                                   QWidget* parent)
    : QWidget(parent), player_(&player), navigation_(navigation) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (showTimeline) {
        // The bar exists only when asked for; without it setMarks() does nothing.
        bar_ = new PlaybackTimelineBar(player, this);
        column->addWidget(bar_);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    column->addLayout(row);
    auto* frameBack = iconButton("backward.frame.fill", 12, 28, theme.primaryBorder, theme.primaryText);
    auto* skipBack = iconButton("gobackward", 14, 32, theme.primaryBorder, theme.primaryText);
    // The play icon is only a starting value; refresh() swaps it for pause when the player is
    // running.
    playPause_ = iconButton("play.fill", 16, 32, theme.accent, Qt::white);
    auto* skipForward = iconButton("goforward", 14, 32, theme.primaryBorder, theme.primaryText);
    auto* frameForward = iconButton("forward.frame.fill", 12, 28, theme.primaryBorder, theme.primaryText);
    setHoverTip(frameBack, localized("Frame back"));
    setHoverTip(skipBack, localized("Skip back 1s"));
    setHoverTip(skipForward, localized("Skip forward 1s"));
    setHoverTip(frameForward, localized("Frame forward"));
    // The outer buttons always move by frames and pause first, unlike the skip buttons, which
    // depend on whether the player is running.
    connect(frameBack, &QToolButton::clicked, this, [this] { stepFrame(-1); });
    connect(frameForward, &QToolButton::clicked, this, [this] { stepFrame(+1); });
    // Like the arrow keys: a second while playing, one frame while paused.
    connect(skipBack, &QToolButton::clicked, this, [this] { skipOrStep(-1); });
    connect(skipForward, &QToolButton::clicked, this, [this] { skipOrStep(+1); });
    connect(playPause_, &QToolButton::clicked, this, [this] {
        if (player_) player_->togglePlayPause();
    });
    speed_ = new QPushButton(this);
    speed_->setFont(scaledSystemFont(11, QFont::Medium));
    speed_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                         " padding: 6px 10px; }")
                              .arg(theme.primaryText.name(), theme.primaryBorder.name()));
    connect(speed_, &QPushButton::clicked, this, &PlaybackControls::toggleSpeedPicker);
    mute_ = new QToolButton(this);
    mute_->setAutoRaise(true);
    mute_->setFixedSize(24, 24);
    connect(mute_, &QToolButton::clicked, this, [this] {
        if (player_) player_->toggleMute();
    });
    volume_ = new QSlider(Qt::Horizontal, this);
    // The slider holds whole thousandths of the volume, so 500 stands for 0.5.
    volume_->setRange(0, 1000);
    volume_->setFixedWidth(80);
    connect(volume_, &QSlider::valueChanged, this, [this](int value) {
        if (player_) player_->setVolume(value / 1000.0);
    });
    percent_ = new QLabel(this);
    percent_->setMinimumWidth(32);
    percent_->setFont(scaledSystemFont(10, QFont::Medium));
    percent_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    for (QWidget* w : std::initializer_list<QWidget*>{frameBack, skipBack, playPause_, skipForward, frameForward, speed_})
        row->addWidget(w);
    row->addStretch(1);
    auto* volumeGroup = new QHBoxLayout;
    volumeGroup->setSpacing(6);
    volumeGroup->addWidget(mute_);
    volumeGroup->addWidget(volume_);
    volumeGroup->addWidget(percent_);
    row->addLayout(volumeGroup);
    connect(&player, &SyncedVideoPlayerManager::stateChanged, this, &PlaybackControls::refresh);
    // The mute tip is built from the keymap, so a changed shortcut has to refresh it.
    connect(&ShortcutStore::shared(), &ShortcutStore::keymapChanged, this, &PlaybackControls::refresh);
    // Fills in the texts, icons and slider before any signal arrives. It must come last, because
    // refresh() uses these widgets without checking that they exist.
    refresh();
}

QToolButton* PlaybackControls::iconButton(const char* symbol, int iconSize, int box, const QColor& fill, const QColor& tint) {
    auto* button = new QToolButton(this);
    button->setFixedSize(box, box);
    button->setIconSize(QSize(iconSize, iconSize));
    // The symbol is rendered for the widget's pixel ratio so it stays sharp on high-density
    // screens.
    button->setIcon(QIcon(Symbols::tinted(QString::fromLatin1(symbol), iconSize, tint, devicePixelRatioF())));
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }").arg(fill.name()));
    return button;
}

void PlaybackControls::setMarks(std::optional<double> inPoint, std::optional<double> outPoint) {
    if (bar_) bar_->setMarks(inPoint, outPoint);
}

void PlaybackControls::skipOrStep(int direction) {
    if (!player_) return;
    // Direction is -1 or +1 from the buttons: a second back or forward while playing, a single
    // frame otherwise.
    if (player_->isPlaying()) player_->skip(direction * 1.0);
    else player_->step(direction);
}

void PlaybackControls::stepFrame(int frames) {
    if (!player_) return;
    // Pausing first makes the step start from a halted player, so playback does not run on past
    // the chosen frame.
    player_->pause();
    player_->step(frames);
}

void PlaybackControls::selectSpeed(float rate) {
    // The picker closes even when there is no player to take the rate.
    if (picker_) picker_->close();
    if (!player_) return;
    player_->setPlaybackRate(rate);
    // Also records the rate under the current screen's name, one entry per screen, overwriting the
    // earlier choice. Without a navigation state the rate applies but is not recorded.
    if (navigation_) player_->playbackRateByScreen[std::string(toString(navigation_->currentScreen()))] = rate;
}

void PlaybackControls::toggleSpeedPicker() {
    // A second click on the speed button closes the open picker instead of stacking another.
    if (picker_) {
        picker_->close();
        return;
    }
    // The gate gets its dialogs before it is opened. Opening it here and releasing it in the
    // picker's close callback belong together; dropping the release would leave it marked open.
    gate_.setDialogs(OpenDialogs::of(this));
    gate_.setOpen(true);
    gate_.cameOnScreen();
    // Both callbacks can outlive these controls, so they go through a guarded pointer and do
    // nothing once the widget is gone.
    QPointer<PlaybackControls> self(this);
    picker_ = SpeedPickerPopover::popUp(
        speed_, player_ ? static_cast<float>(player_->playbackRate()) : 1.0f,
        [self](float rate) {
            if (self) self->selectSpeed(rate);
        },
        [self] {
            if (!self) return;
            self->gate_.setOpen(false);
            self->gate_.leftScreen();
        });
}

QString PlaybackControls::speedText() const {
    return QString::fromStdString(
        PlaybackSpeed::label(player_ ? static_cast<float>(player_->playbackRate()) : 1.0f, AppLanguage::currentLocale()));
}

QString PlaybackControls::volumeIconName() const {
    // Without a player this reads as unmuted at full volume, matching the fallback in
    // percentText().
    return QString::fromLatin1(TransportMath::volumeIconName(player_ && player_->isMuted(), player_ ? player_->volume() : 1));
}

QString PlaybackControls::percentText() const {
    return QStringLiteral("%1%").arg(TransportMath::volumePercent(player_ ? player_->volume() : 1));
}

QString PlaybackControls::muteTip() const { return QString::fromStdString(ShortcutStore::shared().keymap().muteHelp()); }

void PlaybackControls::refresh() {
    // Without a player the widgets keep what they last showed.
    if (!player_) return;
    const ThemeColors& theme = ThemeManager::shared().colors();
    playPause_->setIcon(QIcon(Symbols::tinted(player_->isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                                              16, Qt::white, devicePixelRatioF())));
    speed_->setText(speedText() + QStringLiteral(" ↕"));
    mute_->setIcon(QIcon(Symbols::tinted(volumeIconName(), 14, theme.primaryText, devicePixelRatioF())));
    setHoverTip(mute_, muteTip(), false);
    // The cast drops anything finer than a thousandth: volume 0.12345 becomes 123.
    const int value = static_cast<int>(player_->volume() * 1000);
    if (volume_->value() != value) {
        // Without the blocker, setValue() would emit valueChanged and send the rounded volume back
        // to the player, turning 0.12345 into 0.123 during a mere display update.
        const QSignalBlocker block(volume_);
        volume_->setValue(value);
    }
    percent_->setText(percentText());
}

} // namespace vantorel
