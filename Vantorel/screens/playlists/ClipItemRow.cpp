/*
 * Shows one clip as a row with a handle, number, title, controls, badges and notes. The
 * constructor runs build() before refresh(), because refresh() writes through the pointers that
 * build() sets; later data comes through update(), which passes on whether the badge line has to
 * be built again. A rebuild and a resize of the badge line both end in fitBadges(), which hides
 * what the width can't hold. A mouse release goes through targetAt() to click(), which runs the
 * select, play or edit action.
 */
#include "screens/playlists/ClipItemRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVBoxLayout>

#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/RowFrameParts.h"
#include "screens/playlists/RowMenus.h"
#include "services/AppLanguage.h"
#include "ui/Badges.h"
#include "ui/ElidedLabel.h"
#include "ui/HexColor.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"
#include "ui/UiClock.h"

namespace vantorel {

namespace {
constexpr const char* kStarredHex = "ffd700";
constexpr const char* kUnavailableHex = "ff9500";
constexpr const char* kNotesQuoteHex = "4CAF50";

// What the badge line is built from.
bool sameClipBadges(const ClipRowModel& a, const ClipRowModel& b) {
    return a.durationText == b.durationText && a.hasVoiceNote == b.hasVoiceNote && a.categoryBadge == b.categoryBadge &&
           a.gameBadge == b.gameBadge && a.isUnavailable == b.isUnavailable;
}
} // namespace

ClipItemRow::ClipItemRow(ClipRowModel model, ClipRowActions actions, QWidget* titleEditor, QWidget* parent)
    : ItemRowFrame(parent), model_(std::move(model)), actions_(std::move(actions)), titleEditor_(titleEditor) {
    // Qt gives the interval in milliseconds and the window is in seconds: 400 becomes 0.4.
    clicks_.window = QApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    build();
    refresh();
    followTheme(this, ThemeManager::shared(), [this] { refresh(); });
}

void ClipItemRow::build() {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(6);
    stripe_ = new QWidget(this);
    stripe_->setFixedWidth(4);
    stripe_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stripeColumn = new QVBoxLayout;
    stripeColumn->setContentsMargins(0, 2, 0, 2);
    stripeColumn->addWidget(stripe_);
    line->addLayout(stripeColumn);
    line->addWidget(buildHandle(), 0, Qt::AlignTop);

    auto* content = new QVBoxLayout;
    content->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(buildIndex(16, 8, 9));
    title_ = new ElidedLabel(QString(), this);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setFont(scaledSystemFont(12, QFont::DemiBold));
    title_->setFixedHeight(18);
    titleLine->addWidget(title_, 1);
    // The editor, when there is one, sits beside the title with the same stretch and becomes the
    // row's child; refresh() shows one of the two at a time.
    if (titleEditor_) {
        titleEditor_->setParent(this);
        titleLine->addWidget(titleEditor_, 1);
    }
    buildControls(false);
    star_ = new RowSymbolButton(QStringLiteral("star"), 11, {}, QSize(14, 14), controls_);
    // The tip's text is shared: refresh() writes the new words into this same string, so the
    // pointer itself must stay the same.
    starTip_ = std::make_shared<QString>(localized("Star"));
    setChangingHoverTip(star_, starTip_);
    // The lambda reads actions_ when the click comes, so actions brought by update() work without
    // a new connection.
    connect(star_, &QAbstractButton::clicked, this, [this] { focusThen(actions_.onToggleStar); });
    addOwnControl(star_);
    titleLine->addWidget(controls_);
    content->addLayout(titleLine);

    badgeLine_ = new QWidget(this);
    badgeLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An ignored width lets the line get narrower than its badges. Otherwise their hints would set
    // a minimum width for the row and fitBadges() could not do its work.
    badgeLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    badgeLine_->installEventFilter(this);
    auto* badges = new QHBoxLayout(badgeLine_);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(4);
    content->addWidget(badgeLine_);

    notesRow_ = new QWidget(this);
    notesRow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* notesLine = new QHBoxLayout(notesRow_);
    notesLine->setContentsMargins(0, 0, 0, 0);
    notesLine->setSpacing(4);
    notesLine->addWidget(ClipSheetStyle::symbol(QStringLiteral("text.quote"), 7, HexColor::color(kNotesQuoteHex), notesRow_));
    notesText_ = new ElidedLabel(QString(), notesRow_);
    QFont italic = scaledSystemFont(9);
    italic.setItalic(true);
    notesText_->setFont(italic);
    notesText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    notesLine->addWidget(notesText_, 1);
    content->addWidget(notesRow_);
    line->addLayout(content, 1);
}

bool ClipItemRow::update(ClipRowModel model, ClipRowActions actions) {
    // The actions are stored on each call, even for an equal model, as std::function objects can't
    // be compared with each other.
    actions_ = std::move(actions);
    return takeModel(model_, std::move(model), sameClipBadges, [this](bool badges) { refresh(badges); });
}

// isHidden() tells the stripe's own state; isVisible() would also be false while the row itself is
// not on screen.
bool ClipItemRow::hasStripe() const { return !stripe_->isHidden(); }

void ClipItemRow::refresh(bool badges) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    const bool striped = model_.rowColorHex && !model_.rowColorHex->empty();
    stripe_->setVisible(striped);
    if (striped)
        setPartStyleSheet(stripe_, QStringLiteral("background: %1; border-radius: 2px;")
                                   .arg(HexColor::color(QString::fromStdString(*model_.rowColorHex)).name()));
    handle_->setMoves(model_.canMoveUp, model_.canMoveDown);
    index_->setLook(QString::number(model_.index), model_.isSelected ? Qt::white : theme.tertiaryText,
                    model_.isSelected ? theme.accent : theme.secondaryBorder);
    // Without an editor the title stays visible even if the model says it is being edited, so the
    // line never goes blank.
    const bool editing = model_.isEditingTitle && titleEditor_;
    title_->setVisible(!editing);
    if (titleEditor_) titleEditor_->setVisible(editing);
    title_->setText(QString::fromStdString(model_.title));
    setPartStyleSheet(title_, QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    notes_->setHasNotes(!model_.notes.empty());
    // Three cases: no value hides the star, false shows the outline and true the filled one.
    star_->setVisible(model_.isStarred.has_value());
    const bool starred = model_.isStarred.value_or(false);
    star_->setSymbol(starred ? QStringLiteral("star.fill") : QStringLiteral("star"),
                     starred ? HexColor::color(kStarredHex) : theme.tertiaryText);
    *starTip_ = localized(starred ? "Unstar" : "Star");
    star_->setAccessibleDescription(*starTip_);
    notesRow_->setVisible(!model_.notes.empty());
    notesText_->setText(QString::fromStdString(model_.notes));
    setPartStyleSheet(notesText_, QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    if (badges) rebuildBadges();
    syncControls();
    // Named in full because this class's own update() hides the one of QWidget, which schedules
    // the repaint of the row's frame.
    QWidget::update();
}

void ClipItemRow::rebuildBadges() {
    auto* badges = static_cast<QHBoxLayout*>(badgeLine_->layout());
    emptyForRefill(badges);
    // A model without a category or game sets no new pointer below, so both are cleared here;
    // fitBadges() would otherwise reach for badges of the last model.
    categoryBadge_ = gameBadge_ = nullptr;
    badges->addWidget(new MetadataBadge(QStringLiteral("timer"), QString::fromStdString(model_.durationText), {}, {}, true,
                                        nullptr, badgeLine_));
    if (model_.hasVoiceNote) {
        auto* mark = ClipSheetStyle::symbol(QStringLiteral("waveform"), 10, ThemeManager::shared().colors().accent, badgeLine_);
        mark->setAccessibleName(localized("Has a voice note"));
        mark->setToolTip(localized("Has a voice note"));
        badges->addWidget(mark);
    }
    if (model_.categoryBadge) {
        categoryBadge_ = new MomentBadge(QString::fromStdString(model_.categoryBadge->colorHex),
                                         QString::fromStdString(model_.categoryBadge->text), nullptr, badgeLine_);
        badges->addWidget(categoryBadge_);
    }
    if (model_.gameBadge) {
        gameBadge_ = new MetadataBadge(QString::fromStdString(model_.gameBadge->icon),
                                       QString::fromStdString(model_.gameBadge->text), {}, {}, true, nullptr, badgeLine_);
        badges->addWidget(gameBadge_);
    }
    if (model_.isUnavailable) {
        const QColor orange = HexColor::color(kUnavailableHex);
        badges->addWidget(new MetadataBadge(QStringLiteral("exclamationmark.triangle.fill"), localized("Unavailable"),
                                            orange, withOpacity(orange, 0.15), true, nullptr, badgeLine_));
    }
    badges->addStretch(1);
    fitBadges();
}

void ClipItemRow::fitBadges() {
    // The first of three lines that fits: all badges, then without the game, then without the
    // category as well.
    const int available = badgeLine_->width();
    auto* badges = badgeLine_->layout();
    // Sums the width hints of the badges not left out, plus the gaps between them. Hidden badges
    // count too, so one that was dropped can come back when the line grows.
    auto widthWithout = [&](std::initializer_list<QWidget*> left) {
        int total = 0, shown = 0;
        for (int i = 0; i < badges->count(); ++i) {
            QWidget* w = badges->itemAt(i)->widget();
            if (!w || std::find(left.begin(), left.end(), w) != left.end()) continue;
            total += w->sizeHint().width();
            ++shown;
        }
        return total + std::max(0, shown - 1) * badges->spacing();
    };
    candidate_ = 3;
    // With 40, 60 and 50 for duration, category and game and a spacing of 4, all need 158 and the
    // first two 104: a width of 120 gives 2 and a width of 100 gives 1. The last choice is not
    // measured; the duration, voice note and unavailable marks stay at any width.
    if (available > 0 && widthWithout({}) > available) candidate_ = widthWithout({gameBadge_}) <= available ? 2 : 1;
    if (gameBadge_) gameBadge_->setVisible(candidate_ == 3);
    if (categoryBadge_) categoryBadge_->setVisible(candidate_ >= 2);
}

void ClipItemRow::click(ClickTarget target, double now, bool modifierHeld) {
    // A copy runs: the action may bring this row new actions while it runs.
    std::function<void()> action;
    switch (PlaylistRowRules::clipRowClick(clicks_, target, now, modifierHeld)) {
    case PlaylistRowRules::ClickResult::select: action = actions_.onSelect; break;
    case PlaylistRowRules::ClickResult::play: action = actions_.onPlay; break;
    case PlaylistRowRules::ClickResult::editTitle: action = actions_.onEditTitle; break;
    }
    if (action) action();
}

void ClipItemRow::paintEvent(QPaintEvent*) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    RowLook look{theme.primaryBackground, QColor(), 1};
    // The selection is tested first, so a row that is both selected and multi-selected gets the
    // stronger fill and the thinner border.
    if (model_.isSelected)
        look = {withOpacity(theme.accent, 0.2), withOpacity(theme.accent, 0.5), 1};
    else if (model_.isMultiSelected)
        look = {withOpacity(theme.accent, 0.1), withOpacity(theme.accent, 0.6), 1.5};
    paintRowFrame(*this, look);
}

void ClipItemRow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press that is dragged off the row and released outside it does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(at)) return;
    const bool modified = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    click(targetAt(at), UiClock::main().now(), modified);
}

ClipItemRow::ClickTarget ClipItemRow::targetAt(const QPoint& at) const {
    // The space after the title's text is the row's.
    QRect titleText = title_->geometry();
    // In a label 200 wide, a text of 80 makes only the first 80 count as the title; a text too
    // long for the label is capped at the label's width. While the editor replaces the title, the
    // whole row is the target.
    titleText.setWidth(std::min(titleText.width(), QFontMetrics(title_->font()).horizontalAdvance(title_->text())));
    return title_->isVisible() && titleText.contains(at) ? ClickTarget::title : ClickTarget::row;
}

bool ClipItemRow::eventFilter(QObject* watched, QEvent* event) {
    // A new width can change which badges fit. The event is only observed here and still reaches
    // the badge line.
    if (watched == badgeLine_ && event->type() == QEvent::Resize) fitBadges();
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorel
