/*
 * Shows the filter chips of the current game and the moments under the playhead, each with a note
 * field. loadData reads the moments, derives tag counts and layer values, applies the filter and
 * rebuilds the chips; a chip click changes the filter, whose changed signal refreshes the chips in
 * place. Separately, playhead values pass a throttle into updateNowPlaying, which reloads notes
 * and rebuilds the rows when the set of moments differs. Both paths read moments_, and noteTexts_
 * keeps the typed texts across row rebuilds.
 */
#include "screens/velview/LeftSidebarNavigator.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "log/DiagnosticLog.h"
#include "records/MomentFilterEngine.h"
#include "records/MomentSearch.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/velview/FilterChipItem.h"
#include "screens/velview/SidebarSection.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "services/Tips.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "ui/GlobalToast.h"
#include "ui/HexColor.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// A colour text that cannot be parsed falls back to kNoColor, so callers get a usable colour for
// whatever is stored.
QColor navigatorHex(const std::string& hex) {
    return HexColor::parse(QString::fromStdString(hex)).value_or(HexColor::color(NavigatorRules::kNoColor));
}

} // namespace

LeftSidebarNavigator::LeftSidebarNavigator(ProjectContext& context, NavigationState& navigation,
                                           MomentFilterModel& filter, double width, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), filter_(filter), width_(width) {
    const ThemeColors c = ThemeColors::current();
    const double t = NavigatorRules::widthFactor(width_);
    setObjectName(QStringLiteral("leftSidebarNavigator"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#leftSidebarNavigator { background: %1; border-radius: 16px; }").arg(c.secondaryBackground.name()));
    auto* outer = new QVBoxLayout(this);
    const int inset = static_cast<int>(4 + 6 * t);
    outer->setContentsMargins(inset, inset, inset, inset);
    auto* scroll = clearScrollArea(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    const int h = static_cast<int>(6 + 8 * t);
    // The side and top margins add up to 34 while h is at most 24, so a wider sidebar moves the
    // title inwards and up: a factor of 0 gives h = 6 and a top of 28, a factor of 1 gives 14 and
    // 20.
    header->setContentsMargins(h, std::max(34 - h, 10), h, 2);
    auto* filters = themedText(AppLanguage::string("FILTERS"), 11, QFont::Normal, c.tertiaryText, body);
    QFont spaced = filters->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.88);
    filters->setFont(spaced);
    header->addWidget(filters);
    header->addStretch();
    clearAll_ = new QPushButton(AppLanguage::string("Clear All"), body);
    clearAll_->setObjectName(QStringLiteral("clearAllFilters"));
    clearAll_->setFlat(true);
    clearAll_->setCursor(Qt::PointingHandCursor);
    clearAll_->setFont(scaledSystemFont(10, QFont::Medium));
    clearAll_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }").arg(c.accent.name()));
    connect(clearAll_, &QPushButton::clicked, this, &LeftSidebarNavigator::clearFilters);
    header->addWidget(clearAll_);
    column->addLayout(header);

    momentsSection_ = new SidebarSection(AppLanguage::string("Moments"), {}, Binding<bool>::of(momentsExpanded_), body);
    layersSection_ = new SidebarSection(AppLanguage::string("Layers"), {}, Binding<bool>::of(layersExpanded_), body);
    nowPlayingSection_ = new SidebarSection(AppLanguage::string("Now Playing"), QStringLiteral("play.circle"),
                                            Binding<bool>::of(nowPlayingExpanded_), body);
    for (SidebarSection* section : {momentsSection_, layersSection_, nowPlayingSection_}) {
        section->contentLayout()->setSpacing(4);
        column->addWidget(section);
    }
    // Has to follow the loop, which gave this section the spacing of 4 too.
    nowPlayingSection_->contentLayout()->setSpacing(6);
    column->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll);
    setFixedWidth(static_cast<int>(width_));

    // A filter change only refreshes the existing chips. It often comes from a chip's own press,
    // and rebuilding there would take away the chip that is still handling the event.
    connect(&filter_, &SessionObject::changed, this, &LeftSidebarNavigator::refreshChips);
    connect(&navigation_, &NavigationState::currentProjectChanged, this, &LeftSidebarNavigator::loadData);
    connect(&navigation_, &NavigationState::currentGameChanged, this, &LeftSidebarNavigator::loadData);
    // Each BlueprintChanged restarts this timer, so a burst of changes ends in one reload after
    // the last of them. TagCreated skips the wait and reloads at once.
    blueprintDebounce_.setSingleShot(true);
    blueprintDebounce_.setInterval(kBlueprintDebounceMs);
    connect(&blueprintDebounce_, &QTimer::timeout, this, &LeftSidebarNavigator::reloadIfActive);
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String("TagCreated")) reloadIfActive();
        else if (name == QLatin1String("BlueprintChanged")) blueprintDebounce_.start();
    });
    // At most one playhead value per 250 ms reaches the list, the latest of each interval.
    playheadThrottle_.setSingleShot(true);
    playheadThrottle_.setInterval(kPlayheadThrottleMs);
    connect(&playheadThrottle_, &QTimer::timeout, this, [this] { updateNowPlaying(latestPlayhead_); });
    connect(&context_.playerManager(), &SyncedVideoPlayerManager::timeChanged, this, &LeftSidebarNavigator::playheadMoved);
    loadData();
    // loadData does not touch the Now Playing rows, so they are built once here; with no playhead
    // value yet, this puts up the empty state.
    rebuildNowPlaying();
}

// A running timer is not restarted, so a steady stream of values cannot put the update off. Values
// at 0, 100 and 200 ms lead to one update at 250 ms, with the value from 200 ms.
void LeftSidebarNavigator::playheadMoved(double seconds) {
    latestPlayhead_ = seconds;
    if (!playheadThrottle_.isActive()) playheadThrottle_.start();
}

// The notifications come through a shared center and do not say which window they concern, so the
// sidebar reloads only while its own navigation is the active one.
void LeftSidebarNavigator::reloadIfActive() {
    if (ProjectContext::isActive(navigation_)) loadData();
}

void LeftSidebarNavigator::loadData() {
    // Without a project the derived lists are emptied as well, so that rebuildChips puts up both
    // empty states.
    if (!navigation_.currentProject()) {
        moments_.clear();
        tagCounts_.clear();
        layerValues_.clear();
        rebuildChips();
        return;
    }
    const auto gameId = navigation_.currentGameId();
    if (!gameId) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app, "No game found for project");
        return;
    }
    moments_ = context_.momentStore().getMoments(*gameId);
    tagCounts_ = NavigatorRules::tagCounts(moments_);
    layerValues_ = NavigatorRules::layerValues(moments_);
    // Applied before the rebuild, because the chips take their modes and counts from the filter. A
    // changed signal sent during this call still finds the old chips in chips_, which stay valid
    // until rebuildChips.
    filter_.apply(moments_);
    rebuildChips();
}

void LeftSidebarNavigator::rebuildChips() {
    const ThemeColors c = ThemeColors::current();
    // chips_ holds plain pointers, so it is emptied before the layouts give up the widgets it
    // points to.
    chips_.clear();
    for (SidebarSection* section : {momentsSection_, layersSection_}) {
        // Hidden first, so that an old chip that outlives this call does not show among the new
        // ones.
        for (auto* chip : section->findChildren<FilterChipItem*>()) chip->hide();
        clearLayout(section->contentLayout());
    }
    const auto addChip = [this](SidebarSection* section, const FilterKey& key, const QColor& colour, const QString& label) {
        // The count starts at 0 as a placeholder; refreshChips at the end of the rebuild fills in
        // the real one. The action keeps its own copy of the key, since it outlives the loop that
        // made it.
        auto* chip = new FilterChipItem(colour, label, 0, filter_.mode(key), [this, key] {
            chipClicked(key, QApplication::keyboardModifiers());
        }, section);
        chip->setObjectName(QStringLiteral("filterChip"));
        section->contentLayout()->addWidget(chip);
        chips_.emplace_back(key, chip);
        return chip;
    };
    // Read before the reset on the next line. The rebuild offers the hint only when there was no
    // category chip before; showEvent covers a sidebar that comes on screen with its chips already
    // there.
    const bool hadCategoryChips = firstCategoryChip_ != nullptr;
    firstCategoryChip_ = nullptr;
    // A chip reads a built-in name in the chosen language; the filter keeps the stored one.
    for (const NavigatorTagCount& entry : tagCounts_) {
        auto* chip = addChip(momentsSection_, FilterKey::category(entry.name), navigatorHex(entry.color),
                             QString::fromStdString(localizedText(entry.name)));
        if (!firstCategoryChip_) firstCategoryChip_ = chip;
    }
    for (const std::string& value : layerValues_)
        addChip(layersSection_, FilterKey::layerValue(value), c.accent, QString::fromStdString(localizedText(value)));
    // The sidebar is narrow: a longer wording of the empty states takes two lines.
    const auto emptyState = [&](const char* key, QWidget* section) {
        QLabel* label = themedText(AppLanguage::string(key), 11, QFont::Normal, c.tertiaryText, section);
        label->setWordWrap(true);
        return label;
    };
    if (tagCounts_.empty()) momentsSection_->contentLayout()->addWidget(emptyState("No moments tagged yet", momentsSection_));
    if (layerValues_.empty()) layersSection_->contentLayout()->addWidget(emptyState("No layers tagged yet", layersSection_));
    refreshChips();
    // The first moments tagged while the sidebar is on screen bring the chips the hint explains.
    if (!hadCategoryChips && isVisible()) offerCrossReferenceTip();
}

void LeftSidebarNavigator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    offerCrossReferenceTip();
}

void LeftSidebarNavigator::offerCrossReferenceTip() {
    // Once the workspace has settled, the first category chip may teach the double click.
    QPointer<LeftSidebarNavigator> self(this);
    // The chip is looked up when the timer fires, not when it is set, because a rebuild during the
    // wait may replace the chip or leave none. A chip that is not visible by then gets no tip.
    QTimer::singleShot(Tips::kSettleMs, this, [self] {
        if (self && self->firstCategoryChip_ && self->firstCategoryChip_->isVisible())
            Tips::showIfEligible(Tip::crossReference, self->firstCategoryChip_);
    });
}

void LeftSidebarNavigator::refreshChips() {
    const auto& working = filter_.workingSetIds.get();
    // Every chip is counted again, not just the clicked one, since the counts are taken against
    // the filter's working set and one click can change the numbers on the others. The widgets
    // stay the same, which is what lets this run from within a chip's press.
    for (auto& [key, chip] : chips_) {
        const auto count = MomentFilterEngine::overlapCount(MomentFilterModel::momentIds(key, moments_), working);
        chip->update(static_cast<int>(count), filter_.mode(key));
    }
    clearAll_->setVisible(filter_.isActive());
}

std::vector<FilterChipItem*> LeftSidebarNavigator::chips() const {
    std::vector<FilterChipItem*> out;
    for (const auto& [key, chip] : chips_) out.push_back(chip);
    return out;
}

void LeftSidebarNavigator::chipClicked(const FilterKey& key, Qt::KeyboardModifiers modifiers) {
    // clicks_ is shared by all chips and is handed the key and the time of each press, so two
    // quick presses can be told from two separate ones, and presses on different chips from a
    // double click.
    clickChip(filter_, clicks_, key, FilterClickWindow::Clock::now(), modifiers);
    // The filter is given the moments on each call, so a change of its chips is followed by an
    // apply over the current list; clearFilters does the same.
    filter_.apply(moments_);
}

void LeftSidebarNavigator::clearFilters() {
    filter_.clear();
    filter_.apply(moments_);
}

void LeftSidebarNavigator::updateNowPlaying(double seconds) {
    auto active = NavigatorRules::nowPlaying(moments_, seconds);
    // The throttle can pass up to four values a second. Rebuilding the rows for each would replace
    // the note fields and take the focus and cursor from someone typing, so nothing happens while
    // the same moments stay under the playhead.
    if (NavigatorRules::sameIds(active, nowPlaying_)) return;
    nowPlaying_ = std::move(active);
    loadNowPlayingNotes();
}

void LeftSidebarNavigator::loadNowPlayingNotes() {
    const auto gameId = navigation_.currentGameId();
    notesByMoment_.clear();
    if (gameId)
        for (const Moment& moment : nowPlaying_) {
            auto notes = context_.noteStore().getNotes(moment.id, *gameId);
            // Newest first, so that firstMatchingNote gets the latest notes at the front; the
            // stable sort leaves notes with equal times in the store's order.
            std::ranges::stable_sort(notes, [](const Note& a, const Note& b) { return a.createdAt > b.createdAt; });
            // A text is seeded from the store only once per moment. After that the entry holds
            // what the user typed, even if that is empty, so a draft survives the moment leaving
            // the playhead and coming back.
            if (!noteTexts_.contains(moment.id)) {
                const Note* own = NoteBrowse::firstMatchingNote(notes);
                noteTexts_[moment.id] = own ? own->content : std::string();
            }
            // The move comes last because own points into notes; its content has been copied into
            // noteTexts_ by then.
            notesByMoment_[moment.id] = std::move(notes);
        }
    rebuildNowPlaying();
}

// True only when the note was stored. The text comes from noteTexts_, not from the field, and is
// trimmed first, so one made of blanks returns false without a message.
bool LeftSidebarNavigator::saveNote(const std::string& momentId) {
    const auto gameId = navigation_.currentGameId();
    if (!gameId) return false;
    const std::string text(MomentSearch::trimmed(noteTexts_[momentId]));
    if (text.empty()) return false;
    const auto outcome = NoteBrowse::saveMomentNote(text, momentId, *gameId, context_.noteStore());
    if (!outcome.succeeded()) {
        // Said, so the user knows the text in the field is not stored; it stays for another try.
        postGlobalToast(ToastText::key("Couldn't save the note. Your text is kept; try again."), DiagnosticSeverity::error);
        return false;
    }
    NotificationCenter::shared().post("NoteCreated");
    // Reads the notes back and rebuilds the rows, so the placeholder can turn from "Add note..."
    // to "Edit note...". The field keeps its text, as noteTexts_ already has an entry for the
    // moment.
    loadNowPlayingNotes();
    return true;
}

void LeftSidebarNavigator::jump(const Moment& moment) {
    // The player is not moved from here: the jump goes out as a notification with the start in
    // milliseconds, sent as qlonglong so the variant holds a 64-bit integer whatever the field's
    // own type.
    NotificationCenter::shared().post("JumpToTag", {{QStringLiteral("timestampMs"), QVariant::fromValue<qlonglong>(moment.startTimestampMs)},
                                                    {QStringLiteral("tagId"), QString::fromStdString(moment.id)}});
}

// Null when the moment has no row under Now Playing. The pointer should not be kept, since the
// next rebuild replaces the fields.
QLineEdit* LeftSidebarNavigator::noteField(const std::string& momentId) const {
    const auto it = noteFields_.find(momentId);
    return it == noteFields_.end() ? nullptr : it->second;
}

void LeftSidebarNavigator::rebuildNowPlaying() {
    const ThemeColors c = ThemeColors::current();
    // Emptied before the layout is cleared, so noteField cannot return a field of a removed row,
    // even when the empty state returns early.
    noteFields_.clear();
    QVBoxLayout* rows = nowPlayingSection_->contentLayout();
    clearLayout(rows);
    if (nowPlaying_.empty()) {
        rows->addWidget(themedText(AppLanguage::string("No active moments"), 11, QFont::Normal, c.tertiaryText,
                                      nowPlayingSection_));
        return;
    }
    for (const Moment& moment : nowPlaying_) {
        const QColor colour = navigatorHex(moment.color.value_or(NavigatorRules::kNoColor));
        auto* card = new QWidget(nowPlayingSection_);
        card->setObjectName(QStringLiteral("nowPlayingRow"));
        card->setAttribute(Qt::WA_StyledBackground);
        QColor fill = colour, line = colour;
        fill.setAlphaF(0.08f);
        line.setAlphaF(0.2f);
        // HexArgb is needed because the plain name() drops the alpha. An alpha of 0.08 becomes the
        // leading 14 of the fill and 0.2 the leading 33 of the border, in hexadecimal.
        card->setStyleSheet(QStringLiteral("#nowPlayingRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                .arg(fill.name(QColor::HexArgb), line.name(QColor::HexArgb)));
        auto* stack = new QVBoxLayout(card);
        stack->setContentsMargins(8, 8, 8, 8);
        stack->setSpacing(6);
        auto* jumpButton = new QPushButton(card);
        jumpButton->setFlat(true);
        jumpButton->setCursor(Qt::PointingHandCursor);
        jumpButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
        auto* jumpRow = new QHBoxLayout(jumpButton);
        jumpRow->setContentsMargins(0, 0, 0, 0);
        jumpRow->setSpacing(6);
        auto* dot = new QLabel(jumpButton);
        dot->setFixedSize(6, 6);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
        jumpRow->addWidget(dot);
        jumpRow->addWidget(themedText(QString::fromStdString(localizedText(moment.momentCategory)), 11, QFont::DemiBold,
                                         c.primaryText, jumpButton));
        jumpRow->addStretch();
        jumpRow->addWidget(themedText(QString::fromStdString(NavigatorRules::lengthText(moment)), 10, QFont::Normal,
                                         c.tertiaryText, jumpButton));
        // The button has no text of its own and its size hint does not count the labels laid out
        // inside it, so the height is taken from the larger of their two fonts.
        jumpButton->setMinimumHeight(QFontMetrics(scaledSystemFont(11, QFont::DemiBold)).height() + 2);
        // The moment is captured by value, as nowPlaying_ is replaced before the old rows are
        // removed.
        connect(jumpButton, &QPushButton::clicked, this, [this, moment] { jump(moment); });
        stack->addWidget(jumpButton);

        auto* noteRow = new QHBoxLayout;
        noteRow->setSpacing(4);
        auto* field = new QLineEdit(card);
        field->setObjectName(QStringLiteral("nowPlayingNote"));
        field->setFont(scaledSystemFont(10));
        const auto notes = notesByMoment_.find(moment.id);
        const bool hasNotes = notes != notesByMoment_.end() && !notes->second.empty();
        field->setPlaceholderText(AppLanguage::string(hasNotes ? "Edit note..." : "Add note..."));
        // Filled from noteTexts_ and not from the stored notes, so a text not yet saved comes back
        // after a rebuild.
        field->setText(QString::fromStdString(noteTexts_[moment.id]));
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; "
                                            "padding: 5px 6px; }")
                                 .arg(c.primaryBackground.name(), c.primaryText.name(), c.primaryBorder.name()));
        auto* save = new QToolButton(card);
        save->setObjectName(QStringLiteral("saveNowPlayingNote"));
        save->setAutoRaise(true);
        save->setIconSize(QSize(16, 16));
        const std::string id = moment.id;
        const auto restyle = [save, field, c] {
            const bool empty = field->text().isEmpty();
            save->setEnabled(!empty);
            save->setIcon(Symbols::tintedIcon(QStringLiteral("arrow.up.circle.fill"), empty ? c.tertiaryText : c.accent));
        };
        // Sets the button's first state by hand, since setText above does not emit textEdited.
        restyle();
        // textEdited reports only the user's own edits. Each one is stored at once, so saveNote
        // and the next rebuild find the latest text without asking the field.
        connect(field, &QLineEdit::textEdited, this, [this, id, restyle](const QString& text) {
            noteTexts_[id] = text.toStdString();
            restyle();
        });
        connect(field, &QLineEdit::returnPressed, this, [this, id] { saveNote(id); });
        connect(save, &QToolButton::clicked, this, [this, id] { saveNote(id); });
        noteRow->addWidget(field, 1);
        noteRow->addWidget(save);
        stack->addLayout(noteRow);
        rows->addWidget(card);
        noteFields_[moment.id] = field;
    }
}

} // namespace vantorel
