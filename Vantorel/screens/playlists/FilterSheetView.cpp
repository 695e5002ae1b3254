/*
 * Builds a fixed-size sheet of filter cards and turns the user's picks into a PlaylistFilters
 * value for the caller. The constructor creates the widgets once, and every click or slider move
 * then changes choices_ through a small method that ends in refresh(), which repaints the controls
 * from that one state. Chips and quarter segments are registered in chips_ and quarters_ as they
 * are built, and refresh() walks those lists to style them. Player chips are the exception to
 * building once: they are remade from the stores each time the sheet is shown. Cancelling and
 * generating only call back to the owner.
 */
#include "screens/playlists/FilterSheetView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/ClipSheetStyle.h"
#include "services/AppLanguage.h"
#include "ui/CustomCheckbox.h"
#include "ui/FlowLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

namespace style = ClipSheetStyle;

// Width and height are both pinned by the constructor, so the sheet keeps this size and the cards
// scroll inside it.
constexpr int kFilterSheetWidth = 520;
constexpr int kFilterSheetHeight = 620;
// Upper end of both duration sliders; the lower end is 0, so a handle moves in whole seconds from
// 0 to 60.
constexpr int kMaxDurationSeconds = 60;
// Each entry is both the chip's label and the key kept in choices_.categories, so changing the
// text also changes the filter value.
constexpr const char* kMomentTypes[] = {"Offense", "Defense"};
// Paired with kMomentTypes by index: entry 1, the shield, belongs to "Defense". The loop is
// bounded by kMomentTypes alone, so this array needs at least as many entries.
constexpr const char* kMomentTypeSymbols[] = {"arrow.right.circle.fill", "shield.fill"};
// Shot types and play types end up in the same set, choices_.layers, so no value may appear in
// both arrays, or two chips would switch together.
constexpr const char* kShotTypes[] = {"1-Point", "2-Point", "3-Point"};
constexpr const char* kPlayTypes[] = {"Shot", "Transition", "Assist", "Rebound", "Block", "Steal"};
// One outcome chip. The value is the key kept in choices_.outcomes, and hex is written without its
// leading "#", which refresh() puts in front.
struct FilterOutcome {
    const char* value;
    const char* symbol;
    const char* hex;
};
constexpr FilterOutcome kFilterOutcomes[] = {{"Made", "checkmark.circle.fill", "5adc8c"},
                                             {"Missed", "xmark.circle.fill", "ff5252"},
                                             {"Turnover", "arrow.uturn.backward.circle.fill", "ffa726"}};
// Indexed by quarter minus one, so quarter 3 reads entry 2, "3rd".
constexpr const char* kQuarterOrdinals[] = {"1st", "2nd", "3rd", "4th"};

} // namespace

// Takes the stores by reference and the project id and callbacks by value. Players are not read
// here: that waits until the sheet is shown.
FilterSheetView::FilterSheetView(const GameStore& games, const MomentStore& moments,
                                 std::optional<std::string> projectId,
                                 std::function<void(const PlaylistFilters&)> onGenerate, std::function<void()> onCancel,
                                 QWidget* parent)
    : QWidget(parent), games_(games), moments_(moments), projectId_(std::move(projectId)),
      onGenerate_(std::move(onGenerate)), onCancel_(std::move(onCancel)) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("filterSheet"));
    setFixedWidth(kFilterSheetWidth);
    setMaximumHeight(kFilterSheetHeight);
    // A QWidget subclass paints its style sheet background only with this attribute set. The rule
    // names the object so that the colour does not spread to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#filterSheet { background: %1; }").arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(buildHeader());
    column->addWidget(style::rule(theme.secondaryBorder, this));
    // The cards take the stretch, so they absorb the height that the header, footer and rules
    // leave over.
    column->addWidget(buildCards(), 1);
    column->addWidget(style::rule(theme.secondaryBorder, this));
    column->addLayout(buildFooter());
    // Together with the maximum above, this fixes the height at 620 whatever the layout would ask
    // for.
    setMinimumHeight(kFilterSheetHeight);
    // Has to come last: refresh() uses the badge, the players card, the switch, the sliders and
    // the value labels without null checks, and the builders above create them.
    refresh();
}

// Builds the title bar and leaves badgeBox_ and badge_ behind for refresh(), which sets the count
// and hides the badge while no filter is active.
QWidget* FilterSheetView::buildHeader() {
    const ThemeColors theme = ThemeColors::current();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("filterHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#filterHeader { background: %1; }").arg(theme.surfaceBackground.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(10);
    headerRow->addWidget(style::symbol(QStringLiteral("line.3.horizontal.decrease.circle.fill"), 16, theme.accent, header));
    headerRow->addWidget(style::text(localized("Filter Playlist Clips"), 14, QFont::DemiBold, theme.primaryText, header));
    headerRow->addStretch();
    // The badge: a check and the count, on the accent colour's tint.
    badgeBox_ = new QWidget(header);
    badgeBox_->setObjectName(QStringLiteral("activeFiltersBadge"));
    badgeBox_->setAttribute(Qt::WA_StyledBackground);
    badgeBox_->setStyleSheet(QStringLiteral("#activeFiltersBadge { background: %1; border-radius: 10px; }")
                                 .arg(style::rgba(theme.accent, 0.15)));
    auto* badgeRow = new QHBoxLayout(badgeBox_);
    badgeRow->setContentsMargins(8, 4, 8, 4);
    badgeRow->setSpacing(3);
    badgeRow->addWidget(style::symbol(QStringLiteral("checkmark.circle.fill"), 9, theme.accent, badgeBox_));
    // Starts empty; refresh() writes the count before the constructor returns.
    badge_ = style::text({}, 10, QFont::Medium, theme.accent, badgeBox_);
    badge_->setObjectName(QStringLiteral("activeFilters"));
    badgeRow->addWidget(badge_);
    headerRow->addWidget(badgeBox_);
    auto* close = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("xmark.circle.fill"), 18, theme.tertiaryText, 2.0)),
                                  QString(), header);
    close->setObjectName(QStringLiteral("closeFilterSheet"));
    close->setFlat(true);
    close->setIconSize(QSize(18, 18));
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // An empty std::function throws when called, hence the test. The sheet does not hide itself
    // here; that is left to the callback.
    connect(close, &QPushButton::clicked, this, [this] {
        if (onCancel_) onCancel_();
    });
    headerRow->addWidget(close);
    return header;
}

QWidget* FilterSheetView::buildCards() {
    const ThemeColors theme = ThemeColors::current();
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The card column follows the viewport's width, so with the horizontal bar off the content is
    // laid out to fit instead of running sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("filterCards"));
    cards->setStyleSheet(QStringLiteral("#filterCards { background: %1; }").arg(theme.secondaryBackground.name()));
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(20, 16, 20, 16);
    cardColumn->setSpacing(20);

    // A braced list is evaluated left to right, so the sections are built, and their chips
    // registered, in the order they appear on screen.
    for (QWidget* card : {playersSection(), momentTypeSection(), eventTypeSection(), outcomeSection(), quarterSection(),
                          durationSection()})
        cardColumn->addWidget(card);
    cardColumn->addStretch();
    scroll->setWidget(cards);
    return scroll;
}

// Creates an empty flow layout only; rebuildPlayers() fills it later. The card is kept in
// playersCard_ so refresh() can hide it while there are no players.
QWidget* FilterSheetView::playersSection() {
    auto* playersBody = new QWidget;
    playerChips_ = new FlowLayout(playersBody, 8);
    playersCard_ = section("Players", "person.2.fill", "Select players to filter clips by", playersBody);
    return playersCard_;

}

QWidget* FilterSheetView::momentTypeSection() {
    auto* types = new QWidget;
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(10);
    // The chips are made without a parent and are adopted by the widget that owns the row when
    // they are added.
    for (size_t i = 0; i < std::size(kMomentTypes); ++i)
        typeRow->addWidget(chip(Group::category, kMomentTypes[i], QString::fromLatin1(kMomentTypes[i]), kMomentTypeSymbols[i]));
    typeRow->addStretch();
    return section("Moment Type", "basketball.fill", "Filter by offensive or defensive plays", types);

}

QWidget* FilterSheetView::eventTypeSection() {
    auto* events = new QWidget;
    auto* eventColumn = new QVBoxLayout(events);
    eventColumn->setContentsMargins(0, 0, 0, 0);
    eventColumn->setSpacing(12);
    // The array comes in by reference through auto&, which keeps its length; as a plain pointer it
    // could not be walked by the range loop, and the two arrays differ in length.
    const auto eventGroup = [&](const char* caption, auto& values) {
        eventColumn->addWidget(style::caption(localized(caption), events));
        auto* holder = new QWidget(events);
        auto* flow = new FlowLayout(holder, 8);
        for (const char* value : values) flow->addWidget(chip(Group::layer, value, QString::fromLatin1(value), nullptr));
        eventColumn->addWidget(holder);
    };
    eventGroup("SHOT TYPES", kShotTypes);
    eventGroup("PLAY TYPES", kPlayTypes);
    return section("Event Type", "bolt.fill", "Filter by specific events in plays", events);

}

QWidget* FilterSheetView::outcomeSection() {
    auto* outcomes = new QWidget;
    auto* outcomeRow = new QHBoxLayout(outcomes);
    outcomeRow->setContentsMargins(0, 0, 0, 0);
    outcomeRow->setSpacing(10);
    // The untranslated value is the filter key, while the label goes through AppLanguage, so the
    // language changes what is shown but not what is filtered.
    for (const FilterOutcome& o : kFilterOutcomes)
        outcomeRow->addWidget(chip(Group::outcome, o.value, AppLanguage::string(o.value), o.symbol, o.hex));
    outcomeRow->addStretch();
    return section("Outcome", "target", "Filter by play result", outcomes);

}

QWidget* FilterSheetView::quarterSection() {
    auto* quarters = new QWidget;
    auto* quarterRow = new QHBoxLayout(quarters);
    quarterRow->setContentsMargins(0, 0, 0, 0);
    quarterRow->setSpacing(0);
    // Quarters are numbered from 1 here and in choices_.quarters. For q = 2 the button shows the
    // text for "Q2" with the one for "2nd" on the line below.
    for (int64_t q = 1; q <= 4; ++q) {
        auto* segment = new QPushButton(localized("Q%lld", {static_cast<long long>(q)}) + QStringLiteral("\n") +
                                        localized(kQuarterOrdinals[q - 1]),
                                        quarters);
        segment->setObjectName(QStringLiteral("quarter:%1").arg(q));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setMinimumHeight(48);
        // q is captured by value because the loop variable is gone by the time the button is
        // clicked.
        connect(segment, &QPushButton::clicked, this, [this, q] { toggleQuarter(q); });
        quarterRow->addWidget(segment, 1);
        // Kept apart from chips_ because the key is a number and the segments have a simpler look
        // of their own.
        quarters_.emplace_back(segment, q);
    }
    return section("Quarter", "clock.fill", "Filter by game period", quarters);

}

// Builds the switch, the two value labels and the two sliders. The labels and sliders sit in
// durationBlock_, so refresh() can hide them with one call while the duration filter is off.
QWidget* FilterSheetView::durationSection() {
    const ThemeColors theme = ThemeColors::current();
    auto* duration = new QWidget;
    auto* durationColumn = new QVBoxLayout(duration);
    durationColumn->setContentsMargins(0, 0, 0, 0);
    durationColumn->setSpacing(12);
    // The switch stands at the end of the card's first line, without a label of its own.
    durationSwitch_ = new CustomToggle(durationBinding(), nullptr, nullptr);
    durationSwitch_->setObjectName(QStringLiteral("durationSwitch"));
    // With no visible text on the switch, assistive tools need the name given here.
    durationSwitch_->setAccessibleName(localized("Filter clips by length"));
    durationBlock_ = new QWidget(duration);
    auto* block = new QVBoxLayout(durationBlock_);
    block->setContentsMargins(0, 4, 0, 0);
    block->setSpacing(12);
    auto* values = new QHBoxLayout;
    minValue_ = style::text({}, 16, QFont::Bold, theme.primaryText, durationBlock_);
    maxValue_ = style::text({}, 16, QFont::Bold, theme.primaryText, durationBlock_);
    auto* minColumn = new QVBoxLayout;
    minColumn->addWidget(style::caption(localized("MIN"), durationBlock_));
    minColumn->addWidget(minValue_);
    auto* maxColumn = new QVBoxLayout;
    maxColumn->addWidget(style::caption(localized("MAX"), durationBlock_), 0, Qt::AlignRight);
    maxColumn->addWidget(maxValue_, 0, Qt::AlignRight);
    values->addLayout(minColumn);
    values->addStretch();
    values->addLayout(maxColumn);
    block->addLayout(values);
    // Makes one labelled slider row. The new slider is stored through the reference in the member
    // passed as out, and apply is the member function that receives its value.
    const auto slider = [&](const char* label, QSlider*& out, auto apply) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* caption = style::text(localized(label), 10, QFont::Normal, theme.tertiaryText, durationBlock_);
        caption->setFixedWidth(30);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(caption);
        out = new QSlider(Qt::Horizontal, durationBlock_);
        out->setRange(0, kMaxDurationSeconds);
        out->setFixedHeight(20);
        // Captures apply by value, since the lambda's parameters end before the first signal. The
        // slider's int widens to the double the setters take.
        connect(out, &QSlider::valueChanged, this, [this, apply](int v) { (this->*apply)(v); });
        row->addWidget(out, 1);
        block->addLayout(row);
    };
    slider("Min:", minSlider_, &FilterSheetView::setMinDuration);
    slider("Max:", maxSlider_, &FilterSheetView::setMaxDuration);
    durationColumn->addWidget(durationBlock_);
    // The switch is handed over as the trailing widget, and section() moves it onto the card.
    return section("Duration", "timer", "Filter clips by length", duration, durationSwitch_);
}

// Returns a bare layout, not a widget, so the buttons are given the sheet itself as their parent.
QLayout* FilterSheetView::buildFooter() {
    const ThemeColors theme = ThemeColors::current();
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 10, 16, 10);
    footer->setSpacing(10);
    auto* clear = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("xmark.circle"), 11, theme.primaryText, 2.0)),
                                  localized("Clear All"), this);
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                                        "padding: 8px; }")
                             .arg(theme.primaryText.name(), theme.primaryBackground.name(), theme.secondaryBorder.name()));
    // Clearing leaves the sheet open, with its controls reset by the refresh that follows.
    connect(clear, &QPushButton::clicked, this, &FilterSheetView::clearAll);
    footer->addWidget(clear, 1);
    auto* generate = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("wand.and.stars"), 11, Qt::white, 2.0)),
                                     localized("Generate Clips"), this);
    generate->setObjectName(QStringLiteral("generateClips"));
    generate->setFont(scaledSystemFont(12, QFont::DemiBold));
    generate->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px; "
                                           "padding: 8px; }")
                                .arg(theme.accent.name()));
    connect(generate, &QPushButton::clicked, this, &FilterSheetView::generateClips);
    footer->addWidget(generate, 1);
    return footer;
}

FilterSheetView::~FilterSheetView() = default;

// Ties the switch to choices_.useDuration: the getter reads the current value at each call, and
// the setter goes through setDurationFilter() so that a flip also refreshes the rest of the sheet.
Binding<bool> FilterSheetView::durationBinding() {
    return {[this] { return choices_.useDuration; }, [this](bool on) { setDurationFilter(on); }};
}

// Wraps a body in a titled card. Title and line are looked up with localized() here, so callers
// pass the plain keys. The body may come without a parent, as adding it to the column gives it to
// the card.
QWidget* FilterSheetView::section(const char* title, const char* symbol, const char* line, QWidget* body,
                                  QWidget* lineTrailing) {
    const ThemeColors theme = ThemeColors::current();
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("filterCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#filterCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                       "#filterCard:hover { border-color: %3; }")
                            .arg(theme.surfaceBackground.name(), theme.secondaryBorder.name(),
                                 style::rgba(theme.accent, 0.3)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(style::symbol(QString::fromLatin1(symbol), 12, theme.accent, card));
    titleRow->addWidget(style::text(localized(title), 14, QFont::DemiBold, theme.primaryText, card));
    titleRow->addStretch();
    column->addLayout(titleRow);
    auto* lineText = style::text(localized(line), 11, QFont::Normal, theme.tertiaryText, card);
    // With a trailing widget the line becomes a row whose stretch pushes that widget to the right
    // edge; otherwise the text takes the line alone.
    if (lineTrailing) {
        auto* lineRow = new QHBoxLayout;
        lineRow->addWidget(lineText);
        lineRow->addStretch();
        lineTrailing->setParent(card);
        lineRow->addWidget(lineTrailing);
        column->addLayout(lineRow);
    } else {
        column->addWidget(lineText);
    }
    column->addWidget(body);
    return card;
}

// Creates a chip and registers it under its group and value, but gives it no colours: those come
// from refresh(), so a chip added later needs a refresh() after it.
QPushButton* FilterSheetView::chip(Group group, const std::string& value, const QString& label, const char* symbol,
                                   const char* colorHex) {
    auto* button = new QPushButton(label);
    button->setObjectName(QString::fromStdString("chip:" + value));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(scaledSystemFont(11, QFont::Medium));
    // The symbol and colour travel as dynamic properties so refresh() can restyle any chip without
    // knowing which section made it. A chip without them gets no icon and uses the accent colour.
    if (symbol) button->setProperty("chipSymbol", QString::fromLatin1(symbol));
    if (colorHex) button->setProperty("chipColor", QString::fromLatin1(colorHex));
    // Copies the value: for a player chip the argument refers to an entry of players_, which is
    // replaced at the next load.
    connect(button, &QPushButton::clicked, this, [this, group, value] { toggle(group, value); });
    chips_.push_back({button, {group, value}});
    return button;
}

// Runs on each show, so a sheet that is hidden and shown again picks up players tagged in the
// meantime.
void FilterSheetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadPlayers();
}

// Merges the players tagged in this project with the roster. Without a project id nothing is
// loaded, players_ stays empty and the players card stays hidden.
void FilterSheetView::loadPlayers() {
    if (!projectId_) return;
    players_ = PlaylistFilterPlayer::merged(PlaylistManager::taggedPlayers(*projectId_, games_, moments_),
                                            PlaylistManager::rosterPlayers());
    // Must precede refresh(), which gives the new chips their look.
    rebuildPlayers();
    refresh();
}

void FilterSheetView::rebuildPlayers() {
    // The entries go before the buttons do, because chips_ holds raw pointers and refresh() would
    // otherwise reach deleted widgets.
    std::erase_if(chips_, [](const auto& c) { return c.second.first == Group::player; });
    // takeAt(0) hands over the layout item only, so item and button are released separately.
    // Selected ids stay in choices_, so a player who is still listed shows as selected again.
    while (QLayoutItem* item = playerChips_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const PlaylistFilterPlayer& player : players_)
        playerChips_->addWidget(chip(Group::player, player.id,
                                     QString::fromStdString(ClipPickerRules::playerChipTitle(player)), nullptr));
}

void FilterSheetView::clearAll() {
    choices_.clear();
    refresh();
}

// Reads the choices as they stand at the click and passes the loaded players along, so the filters
// are built from both.
void FilterSheetView::generateClips() {
    if (onGenerate_) onGenerate_(choices_.filters(players_));
}

// Picks the set that belongs to the group by reference, so the change lands in choices_ itself.
// The last branch takes Group::player; a new group would need a branch here and in refresh().
void FilterSheetView::toggle(Group group, const std::string& value) {
    std::set<std::string>& set = group == Group::category  ? choices_.categories
                                 : group == Group::layer   ? choices_.layers
                                 : group == Group::outcome ? choices_.outcomes
                                                           : choices_.playerIds;
    // erase() returns how many entries it removed: 1 for a selected value, which is then gone, or
    // 0 for an unselected one, which is then inserted.
    if (!set.erase(value)) set.insert(value);
    refresh();
}

void FilterSheetView::toggleQuarter(int64_t quarter) {
    if (!choices_.quarters.erase(quarter)) choices_.quarters.insert(quarter);
    refresh();
}

void FilterSheetView::setDurationFilter(bool on) {
    choices_.useDuration = on;
    refresh();
}

// The value shown afterwards is the one choices_ holds, not the argument, because refresh() reads
// it back into both sliders and labels.
void FilterSheetView::setMinDuration(double seconds) {
    choices_.setMinDuration(seconds);
    refresh();
}

void FilterSheetView::setMaxDuration(double seconds) {
    choices_.setMaxDuration(seconds);
    refresh();
}

// Brings every control in line with choices_ and players_. It only reads that state, so it can be
// called after any change, but the widgets must already be built.
void FilterSheetView::refresh() {
    const ThemeColors theme = ThemeColors::current();
    const int active = activeFilterCount();
    badgeBox_->setVisible(active > 0);
    badge_->setText(localizedCount(active, "%lld active [one]", "%lld active"));
    // An empty player list hides the whole card, title included.
    playersCard_->setVisible(!players_.empty());
    for (const auto& [button, key] : chips_) {
        const auto& [group, value] = key;
        const bool on = group == Group::category  ? choices_.categories.contains(value)
                        : group == Group::layer   ? choices_.layers.contains(value)
                        : group == Group::outcome ? choices_.outcomes.contains(value)
                                                  : choices_.playerIds.contains(value);
        button->setProperty("selected", on);
        const QString colorHex = button->property("chipColor").toString();
        // "ff5252" becomes "#ff5252", the form QColor parses; a chip without its own colour falls
        // back to the accent.
        const QColor tint = colorHex.isEmpty() ? theme.accent : QColor(QStringLiteral("#") + colorHex);
        // Selected chips use white text. Unselected ones use their own colour if they have one,
        // else the primary text colour.
        QColor content = on ? QColor(Qt::white) : (colorHex.isEmpty() ? theme.primaryText : tint);
        // An outcome's own colour, or white on it, on the card: darkened or lightened where it would not read.
        if (!colorHex.isEmpty())
            content = ThemeColors::legibleOn(content, ThemeColors::laidOver(tint, on ? 1.0 : 0.1, theme.surfaceBackground));
        const QString symbolName = button->property("chipSymbol").toString();
        // The icon is drawn again each time because its colour follows the text, which changes
        // with selection.
        if (!symbolName.isEmpty()) button->setIcon(QIcon(Symbols::tinted(symbolName, 10, content, 2.0)));
        // The 0.1 tint matches the one used for the legibility test above; changing one alone
        // would test the text against a background that is not the one drawn.
        const QString fill = on ? tint.name() : (colorHex.isEmpty() ? theme.primaryBackground.name() : style::rgba(tint, 0.1));
        const QString outline = on ? QStringLiteral("transparent")
                                   : (colorHex.isEmpty() ? theme.secondaryBorder.name() : style::rgba(tint, 0.3));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                             "border-radius: 8px; padding: 8px 12px; }")
                                  .arg(content.name(), fill, outline));
    }
    for (const auto& [segment, quarter] : quarters_) {
        const bool on = choices_.quarters.contains(quarter);
        segment->setProperty("selected", on);
        segment->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                              "font-weight: bold; }")
                                   .arg(on ? QStringLiteral("white") : theme.primaryText.name(),
                                        on ? theme.accent.name() : theme.primaryBackground.name(),
                                        theme.secondaryBorder.name()));
    }
    // Gives the switch a fresh binding so it also follows changes made elsewhere, such as Clear
    // All.
    durationSwitch_->update(durationBinding());
    durationBlock_->setVisible(choices_.useDuration);
    // Without the blockers setValue() would emit valueChanged, which calls the setters and this
    // method again, and would write the shortened whole seconds back into choices_.
    const QSignalBlocker blockMin(minSlider_), blockMax(maxSlider_);
    // The cast drops any fraction, so 12.7 puts the handle at 12; the label below is cut the same
    // way and agrees with it.
    minSlider_->setValue(static_cast<int>(choices_.minDuration));
    maxSlider_->setValue(static_cast<int>(choices_.maxDuration));
    minValue_->setText(localized("%llds", {static_cast<long long>(choices_.minDuration)}));
    maxValue_->setText(localized("%llds", {static_cast<long long>(choices_.maxDuration)}));
}

} // namespace vantorel
