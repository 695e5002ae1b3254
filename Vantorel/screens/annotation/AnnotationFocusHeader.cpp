/*
 * Shows what new drawings will belong to and keeps that text, the badge and the two buttons in
 * step with the navigation state. The functions in the rules namespace hold no state: they turn a
 * focus, a game list or a time into text or a yes or no, and the widget supplies the values.
 * setFocus stores the target and calls refresh, which fills the row again, while followPlayhead is
 * driven by the player's clock and touches the chip alone. The derived header reads the clip from
 * the navigation state and passes it through setFocus.
 */
#include "screens/annotation/AnnotationFocusHeader.h"

#include <cmath>

#include <fmt/format.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "records/TimeFormat.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/Badges.h"
#include "ui/ElidedLabel.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace AnnotationFocusHeaderRules {

std::string gameLabel(const std::optional<std::string>& keyGameId, const std::vector<Game>& projectGames,
                      const std::optional<Game>& currentGame) {
    if (keyGameId)
        for (const Game& game : projectGames)
            if (game.id == *keyGameId) return game.displayName();
    if (currentGame) return currentGame->displayName();
    return "Game";
}

std::string detailLine(const AnnotationClipFocus& focus, const std::string& gameLabel) {
    std::string line;
    // Without a playlist the line stays empty here, so the text starts at the clock range and has
    // no stray separator in front.
    if (focus.playlist)
        line = fmt::format("{} · Item {} of {} · ", focus.playlist->name, focus.playlist->position, focus.playlist->count);
    return line + TimeFormat::clock(focus.startMs) + "–" + TimeFormat::clock(focus.endMs) + " · " + gameLabel;
}

bool isInside(double playheadSeconds, const AnnotationClipFocus& focus) {
    // A time that is not finite counts as 0 ms. Rounding to whole milliseconds keeps
    // floating-point residue from deciding the bounds: for a clip from 10000 to 20000 ms, 9.96 s
    // becomes 9960 and is inside, while 9.959 s becomes 9959 and is outside.
    const double ms = std::isfinite(playheadSeconds) ? std::round(playheadSeconds * 1000) : 0;
    return static_cast<double>(focus.startMs) - 40 <= ms && ms <= static_cast<double>(focus.endMs) + 40;
}

} // namespace AnnotationFocusHeaderRules

namespace HeaderRules = AnnotationFocusHeaderRules;

AnnotationFocusHeader::AnnotationFocusHeader(NavigationState& navigation, SyncedVideoPlayerManager& players,
                                             QWidget* parent)
    : QWidget(parent), navigation_(navigation) {
    setObjectName(QStringLiteral("annotationFocusHeader"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the colour set below would not appear.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#annotationFocusHeader { background: %1; }").arg(theme.secondaryBackground.name()));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 12, 16, 12);
    row_->setSpacing(8);
    annotating_ = new QLabel(AppLanguage::string("Annotating"), this);
    annotating_->setFont(scaledSystemFont(13, QFont::Medium));
    annotating_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    row_->addWidget(annotating_);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("focusTitle"));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.accent.name()));
    row_->addWidget(title_);
    detail_ = new ElidedLabel(QString(), this);
    detail_->setObjectName(QStringLiteral("focusDetail"));
    detail_->setFont(scaledSystemFont(11));
    detail_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    // The stretch gives this label the spare width, which pushes the chip and the button to the
    // trailing edge.
    row_->addWidget(detail_, 1);
    const QColor orange(0xff, 0x95, 0x00);
    chip_ = new QPushButton(AppLanguage::string("Outside this clip — go to it"), this);
    chip_->setObjectName(QStringLiteral("outsideClipChip"));
    chip_->setFont(scaledSystemFont(11, QFont::DemiBold));
    chip_->setIcon(Symbols::tintedIcon(QStringLiteral("exclamationmark.triangle.fill"), orange));
    chip_->setToolTip(AppLanguage::string("Drawings made here are not on the clip"));
    chip_->setCursor(Qt::PointingHandCursor);
    chip_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }").arg(orange.name()));
    chip_->hide();
    connect(chip_, &QPushButton::clicked, this, [this] {
        // The focus is read at click time, so the chip leads to the start of the clip shown now.
        // With no focus or no callback set, the click does nothing.
        if (focus_ && goToClip) goToClip(focus_->startMs);
    });
    row_->addWidget(chip_);
    row_->addSpacing(8);
    wholeGame_ = new QPushButton(AppLanguage::string("Whole game"), this);
    wholeGame_->setObjectName(QStringLiteral("wholeGameButton"));
    wholeGame_->setFont(scaledSystemFont(11, QFont::Medium));
    wholeGame_->setToolTip(AppLanguage::string("Annotate the whole game instead of this clip"));
    wholeGame_->setCursor(Qt::PointingHandCursor);
    wholeGame_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }").arg(theme.secondaryText.name()));
    wholeGame_->hide();
    connect(wholeGame_, &QPushButton::clicked, this, [this] {
        if (wholeGame) wholeGame();
    });
    row_->addWidget(wholeGame_);
    // Only the chip follows the clock: the row itself is rebuilt when the focus changes.
    connect(&players, &SyncedVideoPlayerManager::timeChanged, this, &AnnotationFocusHeader::followPlayhead);
    // The game's name in the text comes from these two values, so a change in either fills the row
    // again even when the focus stays the same.
    connect(&navigation_, &NavigationState::projectGamesChanged, this, &AnnotationFocusHeader::refresh);
    connect(&navigation_, &NavigationState::currentGameChanged, this, &AnnotationFocusHeader::refresh);
    refresh();
}

// The game id matters only without a focus, since refresh takes the clip's own game first.
void AnnotationFocusHeader::setFocus(std::optional<AnnotationClipFocus> focus, std::optional<std::string> gameId) {
    focus_ = std::move(focus);
    gameId_ = std::move(gameId);
    refresh();
}

QString AnnotationFocusHeader::titleText() const { return title_->text(); }
QString AnnotationFocusHeader::detailText() const { return detail_->text(); }
// Reads the chip's own hidden flag, so the answer also holds while the header's window is not on
// screen, where isVisible would be false.
bool AnnotationFocusHeader::isChipShown() const { return !chip_->isHidden(); }

void AnnotationFocusHeader::refresh() {
    // The badge is replaced, not updated. The pointer is cleared at once because the paths below
    // may not create a new one.
    if (badge_) {
        badge_->deleteLater();
        badge_ = nullptr;
    }
    const std::string label = HeaderRules::gameLabel(focus_ ? std::optional(focus_->gameId) : gameId_, navigation_.projectGames(),
                                               navigation_.currentGame());
    // With no clip there is nothing to be outside of and nothing to leave, so the chip and the
    // button both go.
    if (!focus_) {
        title_->setFont(scaledSystemFont(13, QFont::Medium));
        title_->setText(AppLanguage::string("%@ · whole game", std::nullopt, {label}));
        detail_->clear();
        chip_->hide();
        wholeGame_->hide();
        return;
    }
    title_->setFont(scaledSystemFont(13, QFont::DemiBold));
    title_->setText(QString::fromStdString(focus_->title));
    if (focus_->momentBadge) {
        badge_ = new MomentBadge(QString::fromStdString(focus_->momentBadge->colorHex),
                                 QString::fromStdString(focus_->momentBadge->text), nullptr, this);
        row_->insertWidget(row_->indexOf(title_) + 1, badge_);
    }
    detail_->setText(QString::fromStdString(HeaderRules::detailLine(*focus_, label)));
    // The callback is tested here and nowhere else, so set wholeGame before setFocus or refresh
    // for the button to appear.
    wholeGame_->setVisible(static_cast<bool>(wholeGame));
}

void AnnotationFocusHeader::followPlayhead(double seconds) {
    // The focus is tested before it is dereferenced; with warnsOutside off the chip stays hidden
    // wherever the playhead is.
    chip_->setVisible(warnsOutside && focus_ && !HeaderRules::isInside(seconds, *focus_));
}

AnnotationTargetHeader::AnnotationTargetHeader(NavigationState& navigation, SyncedVideoPlayerManager& players,
                                               QWidget* parent)
    : AnnotationFocusHeader(navigation, players, parent) {
    // The base constructor has already filled the row once without a focus. This flag and the
    // callback below must be set before follow() runs, because refresh reads wholeGame.
    warnsOutside = true;
    QPointer<NavigationState> nav(&navigation);
    wholeGame = [nav] {
        if (nav) nav->setAnnotationClip(std::nullopt);
    };
    connect(&navigation, &NavigationState::annotationClipChanged, this, &AnnotationTargetHeader::follow);
    connect(&navigation, &NavigationState::currentGameChanged, this, &AnnotationTargetHeader::follow);
    follow();
    // The chip changes only through followPlayhead, so the current time is fed in once; with a
    // paused player the chip would otherwise wait for the next time change.
    followPlayhead(players.currentTime());
}

void AnnotationTargetHeader::follow() {
    const auto& focus = navigation().annotationClip();
    std::optional<std::string> game = focus ? std::optional(focus->gameId) : std::nullopt;
    // A clip's own game wins over the current one. With neither, the id stays empty and the label
    // ends at "Game".
    if (!game && navigation().currentGame()) game = navigation().currentGame()->id;
    setFocus(focus, game);
}

} // namespace vantorel
