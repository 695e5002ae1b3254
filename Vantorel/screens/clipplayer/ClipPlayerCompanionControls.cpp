/*
 * Paints the floating bar with the previous, play and next buttons and the clip counter. It stores
 * no playing state of its own: refresh asks ClipPlayerFootage and redraws the play button from the
 * answer. Signals from the navigation, the player and the footage all lead to refresh, so the bar
 * also follows changes made elsewhere. Steps are worked out by clipStep and carried out by the
 * shared navigation state.
 */
#include "screens/clipplayer/ClipPlayerCompanionControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "records/ClipNavigation.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "screens/video/VideoPlayerState.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"
#include "ui/ThemeCarry.h"

namespace vantorel {

namespace {
// Icons are drawn 4 pixels larger than `size`, so the play button's 18 gives 22, the size refresh
// uses when it swaps the symbol.
QToolButton* transportButton(const QString& symbol, int size, const QKeySequence& key, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(size + 4, size + 4));
    button->setIcon(Symbols::tinted(symbol, size + 4, ThemeManager::shared().colors().primaryText));
    // The shortcut triggers the button's own click, so key and mouse take the same path.
    button->setShortcut(key);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

ClipPlayerCompanionControls::ClipPlayerCompanionControls(ClipNavigationState& navigation, VideoPlayerState& playerState,
                                                         ClipPlayerFootage& footage, QWidget* parent)
    : QWidget(parent), navigation_(navigation), playerState_(playerState), footage_(footage) {
    followThemeInPlace(this, ThemeManager::shared());
    // Lets what lies behind show through around the rounded bar that paintEvent draws.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    // Room for the bar's shadow around it.
    row->setContentsMargins(20 + 6, 16, 20 + 6, 16);
    row->setSpacing(18);
    previous_ = transportButton(QStringLiteral("backward.end.fill"), 14, QKeySequence(Qt::Key_Left), this);
    play_ = transportButton(QStringLiteral("play.fill"), 18, QKeySequence(Qt::Key_Space), this);
    next_ = transportButton(QStringLiteral("forward.end.fill"), 14, QKeySequence(Qt::Key_Right), this);
    position_ = new QLabel(this);
    position_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
    position_->setStyleSheet(
        QStringLiteral("color: %1;").arg(ThemeManager::shared().colors().tertiaryText.name(QColor::HexArgb)));
    // Equal stretches on both sides keep the controls centred at any width.
    row->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{previous_, play_, next_, position_}) row->addWidget(w);
    row->addStretch();
    connect(previous_, &QToolButton::clicked, this, &ClipPlayerCompanionControls::moveBack);
    connect(play_, &QToolButton::clicked, this, &ClipPlayerCompanionControls::togglePlayPause);
    connect(next_, &QToolButton::clicked, this, &ClipPlayerCompanionControls::moveForward);
    // Whether a clip counts as playing is asked of navigation, player and footage together, so a
    // change in any of the three has to refresh the button.
    connect(&navigation_, &ClipNavigationState::currentIndexChanged, this, &ClipPlayerCompanionControls::refresh);
    connect(&navigation_, &ClipNavigationState::lastAutoPlayChanged, this, &ClipPlayerCompanionControls::refresh);
    connect(&playerState_, &VideoPlayerState::playingChanged, this, &ClipPlayerCompanionControls::refresh);
    connect(&footage_, &ClipPlayerFootage::shownChanged, this, &ClipPlayerCompanionControls::refresh);
    connect(&footage_, &ClipPlayerFootage::loadingChanged, this, &ClipPlayerCompanionControls::refresh);
    // No signal has come yet, so this first call sets the counter text and the proper icon.
    refresh();
}

void ClipPlayerCompanionControls::moveBack() {
    // Read before the move and passed on as auto-play, so the next clip plays if this one did and
    // stays paused if it was paused.
    const bool playing = ClipPlayerFootage::isPlaying(footage_, navigation_, playerState_);
    const ClipStep step = clipStep(navigation_.currentIndex(), static_cast<int>(navigation_.clips().size()), true);
    // An index outside the list is ignored by selectClip, so no range check is needed here.
    navigation_.selectClip(step.index, playing, step.event);
}

// The counterpart of moveBack, with the last argument of clipStep turned to forward; the playing
// state is again taken before the move.
void ClipPlayerCompanionControls::moveForward() {
    const bool playing = ClipPlayerFootage::isPlaying(footage_, navigation_, playerState_);
    const ClipStep step = clipStep(navigation_.currentIndex(), static_cast<int>(navigation_.clips().size()), false);
    navigation_.selectClip(step.index, playing, step.event);
}

void ClipPlayerCompanionControls::togglePlayPause() {
    ClipPlayerFootage::togglePlayPause(footage_, navigation_, playerState_);
    // Updates the icon at once instead of waiting for a signal from the player or the footage.
    refresh();
}

void ClipPlayerCompanionControls::refresh() {
    const bool playing = ClipPlayerFootage::isPlaying(footage_, navigation_, playerState_);
    play_->setIcon(Symbols::tinted(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 22,
                                   ThemeManager::shared().colors().primaryText));
    // A QIcon does not tell which symbol it was made from, so the name is kept as a property. It
    // must change together with the icon above.
    play_->setProperty("symbol", playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    const int count = static_cast<int>(navigation_.clips().size());
    // A counter says nothing for a single clip, so it shows from two on; index 2 of 5 reads "3/5".
    position_->setVisible(count >= 2);
    position_->setText(QStringLiteral("%1/%2").arg(navigation_.currentIndex() + 1).arg(count));
}

void ClipPlayerCompanionControls::paintEvent(QPaintEvent*) {
    const auto& colors = ThemeManager::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves 6 pixels at the sides, 2 above and 8 below. The shadow, moved down by 4, still ends 4
    // pixels above the widget's edge and is not cut off.
    const QRectF bar = QRectF(rect()).adjusted(6, 2, -6, -8);
    QPainterPath shadow;
    shadow.addRoundedRect(bar.translated(0, 4), 16, 16);
    // Painted before the bar, which then covers all but the strip showing beneath it.
    painter.fillPath(shadow, QColor(0, 0, 0, 60));
    QPainterPath path;
    path.addRoundedRect(bar, 16, 16);
    QColor fill = colors.secondaryBackground;
    fill.setAlphaF(0.97);
    painter.fillPath(path, fill);
    painter.setPen(QPen(colors.primaryBorder, 1));
    painter.drawPath(path);
}

} // namespace vantorel
