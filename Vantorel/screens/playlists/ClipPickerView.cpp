/*
 * Draws a two-column picker: source playlists on the left, the chosen source's clips with tick
 * boxes on the right. Showing the widget loads the sources and picks the first; a choice clears
 * the ticks and asks the host for clips, whose callback fills entries_ and runs refilter.
 * filtered_ holds positions in entries_, and the list model reads both through the picker, so the
 * two must change together. Each action alters the state first and then calls the refresh methods,
 * which redraw from it. Adding and dismissing are handed to the host.
 */
#include "screens/playlists/ClipPickerView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "screens/playlists/ClipSheetStyle.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

namespace style = ClipSheetStyle;

constexpr int kPickerWidth = 760;
constexpr int kPickerHeight = 560;
constexpr int kSourcesWidth = 220;
// Shared by the header's select-all button and the row delegate, so the two tick columns line up;
// kTimeColumn below is shared the same way.
constexpr int kTickWidth = 36;
constexpr int kTimeColumn = 68; // "Duration" fits at the largest font step
const QColor kPickerStar(QStringLiteral("#ffd700"));

// One pair of symbols for the header's select-all box and the rows, so both show a tick alike.
QString tickSymbol(bool ticked) { return ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"); }

QIcon tickIcon(bool ticked) {
    const ThemeColors theme = ThemeColors::current();
    return QIcon(Symbols::tinted(tickSymbol(ticked), 13, ticked ? theme.accent : theme.tertiaryText, 2.0));
}

QPushButton* plainButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    return button;
}

// Builds a page with a symbol above a line of text, held in the middle by a stretch at each end.
// With a non-null hint it adds a second line and hands that label back, so the caller can show or
// hide it later; with null there is no such line.
QWidget* centredMessage(const char* symbolName, const QString& line, QLabel** hint, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    column->setSpacing(8);
    column->addWidget(style::symbol(QString::fromLatin1(symbolName), 28, theme.tertiaryText, box), 0, Qt::AlignHCenter);
    column->addWidget(style::text(line, 13, QFont::Normal, theme.tertiaryText, box), 0, Qt::AlignHCenter);
    if (hint) {
        *hint = style::text(localized("Try adjusting your filters"), 11, QFont::Normal, theme.tertiaryText, box);
        column->addWidget(*hint, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return box;
}

} // namespace

// ---- Model and delegate ----

ClipPickerListModel::ClipPickerListModel(const ClipPickerView& picker, QObject* parent)
    : QAbstractListModel(parent), picker_(picker) {}

// The model keeps no rows of its own, so the pair has nothing between its calls: it only makes the
// views drop their indexes and read the picker's current state again. Call it after filtered_,
// entries_ or the ticks have changed.
void ClipPickerListModel::reset() {
    beginResetModel();
    endResetModel();
}

// A flat list: only the invalid root index has children, as Qt expects of a list model.
int ClipPickerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(picker_.filteredClips().size());
}

QVariant ClipPickerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // Two steps: the view's row picks a position from the filtered list, and that position picks
    // the entry. With filtered positions 2 and 5, row 1 shows entry 5.
    const auto& entry = picker_.clipsForSelectedPlaylist()[picker_.filteredClips()[static_cast<size_t>(index.row())]];
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(entry.row.title);
    case idRole: return QString::fromStdString(entry.id);
    case startRole: return QString::fromStdString(entry.startText);
    case tickedRole: return picker_.selectedClipIds().contains(entry.id);
    case rowRole: {
        // The delegate gets a row's texts in one list, by position: 0 title, 1 subtitle, 2
        // duration, 3 star flag, 4 subtitle flag. A flag is "1" or empty. paint reads the same
        // positions, so a change in the order must be made in both places.
        QStringList parts{QString::fromStdString(entry.row.title),
                          entry.row.subtitle ? QString::fromStdString(*entry.row.subtitle) : QString(),
                          QString::fromStdString(entry.row.durationText)};
        // The subtitle has its own flag because a missing one and an empty one both give an empty
        // string at position 1.
        parts << (entry.row.isStarred ? QStringLiteral("1") : QString()) << (entry.row.subtitle ? QStringLiteral("1") : QString());
        return parts;
    }
    default: return {};
    }
}

ClipPickerRowDelegate::ClipPickerRowDelegate(bool showsStart, QObject* parent)
    : QStyledItemDelegate(parent), showsStart_(showsStart) {}

// Each row has the same height, which the list's uniform item sizes rely on: the view measures one
// row and uses the result for the rest.
QSize ClipPickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), 44};
}

// Lays a row out by hand from both edges: tick and title from the left, time columns from the
// right, the title taking what is left. For a row 500 wide at x 0 with the start column, r runs
// from 16 to 483, the title from 52 to 339, the duration from 347 and the start from 415.
void ClipPickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors theme = ThemeColors::current();
    const QStringList parts = index.data(ClipPickerListModel::rowRole).toStringList();
    const bool ticked = index.data(ClipPickerListModel::tickedRole).toBool();
    const bool starred = !parts.value(3).isEmpty(), hasSubtitle = !parts.value(4).isEmpty();
    painter->save();
    QRect r = option.rect;
    if (ticked) {
        QColor fill = theme.accent;
        fill.setAlphaF(0.12);
        painter->fillRect(r, fill);
    }
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), theme.primaryBorder);
    // The same 16 as the side margins of the list header, so the header's captions stand above
    // their columns.
    r.adjust(16, 0, -16, 0);
    const int dpr = static_cast<int>(painter->device()->devicePixelRatioF());
    const QPixmap tick = Symbols::tinted(tickSymbol(ticked), 13, ticked ? theme.accent : theme.tertiaryText, dpr);
    painter->drawPixmap(QPoint(r.left() + 4, r.center().y() - 7), tick);
    int x = r.left() + kTickWidth;
    const int timeColumns = showsStart_ ? 2 * kTimeColumn : kTimeColumn;
    const int textRight = r.right() - timeColumns - 8;
    // With a subtitle the two lines fill the 44 pixels together: title from 6 to 24, subtitle from
    // 26 to 40. Alone, the title's 18 pixels are centred.
    const int titleY = hasSubtitle ? r.top() + 6 : r.center().y() - 9;
    if (starred) {
        painter->drawPixmap(QPoint(x, titleY + 4), Symbols::tinted(QStringLiteral("star.fill"), 9, kPickerStar, dpr));
        // Only the title moves aside for the star; the subtitle below starts at the tick column's
        // edge either way.
        x += 15;
    }
    painter->setFont(scaledSystemFont(12, QFont::Medium));
    painter->setPen(theme.primaryText);
    // The width is held at 0 or more, because a long star and time area in a narrow row would
    // otherwise make it negative.
    const QRect titleRect(x, titleY, std::max(0, textRight - x), 18);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(parts.value(0), Qt::ElideRight, titleRect.width()));
    if (hasSubtitle) {
        painter->setFont(scaledSystemFont(10));
        painter->setPen(theme.tertiaryText);
        const QRect sub(r.left() + kTickWidth, titleY + 20, std::max(0, textRight - r.left() - kTickWidth), 14);
        painter->drawText(sub, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(parts.value(1), Qt::ElideRight, sub.width()));
    }
    painter->setFont(scaledSystemFont(11));
    painter->setPen(theme.secondaryText);
    // Without the start column the duration takes the rightmost place; with it, the duration moves
    // one column to the left.
    const int durationLeft = r.right() - timeColumns;
    painter->drawText(QRect(durationLeft, r.top(), kTimeColumn, r.height()), Qt::AlignRight | Qt::AlignVCenter, parts.value(2));
    if (showsStart_) {
        painter->setPen(theme.tertiaryText);
        painter->drawText(QRect(durationLeft + kTimeColumn, r.top(), kTimeColumn, r.height()),
                          Qt::AlignRight | Qt::AlignVCenter, index.data(ClipPickerListModel::startRole).toString());
    }
    painter->restore();
}

// ---- Picker ----

ClipPickerView::ClipPickerView(Host host, Options options, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), options_(std::move(options)) {
    // The style sheet set in build selects the widget by this name, so that the background does
    // not spread to its children.
    setObjectName(QStringLiteral("clipPicker"));
    setFixedSize(kPickerWidth, kPickerHeight);
    build();
}

ClipPickerView::~ClipPickerView() = default;

// The refresh calls come last because they write to widgets that the four build methods create:
// the source rows, the page stack, the list model and the footer's label and button. No source is
// loaded yet, so the picker starts on its no-source page.
void ClipPickerView::build() {
    const ThemeColors theme = ThemeColors::current();
    // A QWidget subclass paints a style-sheet background only with this attribute or a paint event
    // of its own.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#clipPicker { background: %1; }").arg(theme.primaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(style::rule(theme.primaryBorder, this));
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(buildSources());
    body->addWidget(style::rule(theme.primaryBorder, this, true));
    body->addWidget(buildClips(), 1);
    column->addLayout(body, 1);
    column->addWidget(style::rule(theme.primaryBorder, this));
    column->addWidget(buildFooter());
    refreshSources();
    refreshClips();
    refreshFooter();
}

QWidget* ClipPickerView::buildHeader() {
    const ThemeColors theme = ThemeColors::current();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(style::text(localized(options_.title), 16, QFont::DemiBold, theme.primaryText, header));
    // The title is looked up as a translation key, the subtitle is shown as given.
    if (!options_.subtitle.isEmpty())
        titles->addWidget(style::text(options_.subtitle, 11, QFont::Normal, theme.tertiaryText, header));
    row->addLayout(titles);
    row->addStretch();

    auto* search = new QWidget(header);
    search->setObjectName(QStringLiteral("pickerSearch"));
    search->setAttribute(Qt::WA_StyledBackground);
    search->setStyleSheet(QStringLiteral("#pickerSearch { background: %1; border-radius: 6px; }").arg(theme.cardBackground.name()));
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(10, 6, 10, 6);
    searchRow->setSpacing(6);
    searchRow->addWidget(style::symbol(QStringLiteral("magnifyingglass"), 11, theme.tertiaryText, search));
    searchField_ = new QLineEdit(search);
    searchField_->setObjectName(QStringLiteral("searchClips"));
    searchField_->setPlaceholderText(localized("Search clips..."));
    searchField_->setFont(scaledSystemFont(12));
    searchField_->setFixedWidth(160);
    searchField_->setFrame(false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                                    .arg(theme.primaryText.name()));
    // Typing and calls from code both end in setSearchText, which keeps the field and searchText_
    // equal.
    connect(searchField_, &QLineEdit::textChanged, this, &ClipPickerView::setSearchText);
    searchRow->addWidget(searchField_);
    row->addWidget(search);

    if (options_.offersStarredFilter) {
        starButton_ = plainButton(header);
        starButton_->setObjectName(QStringLiteral("starredOnly"));
        starButton_->setToolTip(localized("Starred only"));
        // The button is not checkable: the state lives in starredOnly_, and refreshClips picks the
        // filled or the hollow star from it.
        connect(starButton_, &QPushButton::clicked, this, [this] { setStarredOnly(!starredOnly_); });
        row->addWidget(starButton_);
    }
    auto* close = plainButton(header);
    close->setObjectName(QStringLiteral("closePicker"));
    close->setIcon(QIcon(Symbols::tinted(QStringLiteral("xmark.circle.fill"), 18, theme.tertiaryText, 2.0)));
    close->setIconSize(QSize(18, 18));
    connect(close, &QPushButton::clicked, this, &ClipPickerView::dismiss);
    row->addWidget(close);
    return header;
}

QWidget* ClipPickerView::buildSources() {
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("pickerSources"));
    column->setFixedWidth(kSourcesWidth);
    column->setAttribute(Qt::WA_StyledBackground);
    column->setStyleSheet(QStringLiteral("#pickerSources { background: %1; }").arg(theme.cardBackground.name()));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 12, 0, 8);
    layout->setSpacing(8);
    auto* caption = style::caption(localized(options_.sourcesCaption), column, 10);
    caption->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(caption);
    // Page 0 is the message for no sources and page 1 the scrolling rows; refreshSources switches
    // by these numbers. Both pages are made without a parent, since the stack takes ownership when
    // they are added.
    sourceStates_ = new QStackedWidget(column);
    auto* none = new QWidget;
    auto* noneColumn = new QVBoxLayout(none);
    noneColumn->setContentsMargins(16, 0, 16, 0);
    if (options_.noSources) {
        auto* text = style::text(localized(options_.noSources), 11, QFont::Normal, theme.tertiaryText, none);
        text->setObjectName(QStringLiteral("noSources"));
        text->setWordWrap(true);
        noneColumn->addWidget(text);
    }
    noneColumn->addStretch();
    sourceStates_->addWidget(none);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rows = new QWidget;
    // The chosen row is coloured through a dynamic property. Qt does not restyle a widget when
    // such a property changes later, which is why refreshSources builds new buttons and sets the
    // property before they join this parent.
    rows->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 6px; }"
                                       "QPushButton[chosen=\"true\"] { background: %1; }")
                            .arg(theme.accent.name()));
    sourceRows_ = new QVBoxLayout(rows);
    sourceRows_->setContentsMargins(8, 0, 8, 0);
    sourceRows_->setSpacing(2);
    // This stretch stays the last item for good: it pushes the rows to the top, and refreshSources
    // removes and inserts only in front of it.
    sourceRows_->addStretch();
    scroll->setWidget(rows);
    sourceStates_->addWidget(scroll);
    layout->addWidget(sourceStates_, 1);
    return column;
}

QWidget* ClipPickerView::buildClips() {
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(column);
    header->setObjectName(QStringLiteral("pickerListHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#pickerListHeader { background: %1; }").arg(theme.cardBackground.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->setSpacing(0);
    selectAll_ = plainButton(header);
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    selectAll_->setFixedWidth(kTickWidth);
    // The icon of this button is set by refreshClips, which ticks it only when each listed clip is
    // ticked.
    connect(selectAll_, &QPushButton::clicked, this, &ClipPickerView::toggleSelectAll);
    headerRow->addWidget(selectAll_);
    headerRow->addWidget(style::text(localized("Clip"), 11, QFont::Medium, theme.tertiaryText, header), 1);
    auto* duration = style::text(localized("Duration"), 11, QFont::Medium, theme.tertiaryText, header);
    duration->setFixedWidth(kTimeColumn);
    duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerRow->addWidget(duration);
    if (options_.showsStart) {
        auto* start = style::text(localized("Start"), 11, QFont::Medium, theme.tertiaryText, header);
        start->setFixedWidth(kTimeColumn);
        start->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        headerRow->addWidget(start);
    }
    layout->addWidget(header);
    layout->addWidget(style::rule(theme.primaryBorder, column));

    // refreshClips uses the Content value as the page number, so pages must be added in the order
    // of that enum: no source, loading, empty, list.
    clipStates_ = new QStackedWidget(column);
    clipStates_->addWidget(centredMessage(options_.noSourceSymbol, localized(options_.noSourceChosen), nullptr, column));
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    // Equal bounds of 0 make the progress bar a busy indicator, since how long a load takes is not
    // known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 4);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    clipStates_->addWidget(loading);
    // Only with hintsFilters does emptyHint_ get a label; refreshClips tests the pointer before
    // using it.
    clipStates_->addWidget(centredMessage("tray", localized("No clips found"), options_.hintsFilters ? &emptyHint_ : nullptr,
                                          column));
    list_ = new QListView(column);
    list_->setObjectName(QStringLiteral("pickerClips"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    // Ticks come from selectedClipIds_, so the view's own selection is switched off and cannot add
    // a second highlight.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Model and delegate are children of the list and are deleted with it.
    model_ = new ClipPickerListModel(*this, list_);
    list_->setModel(model_);
    list_->setItemDelegate(new ClipPickerRowDelegate(options_.showsStart, list_));
    // A click anywhere on a row toggles it. The id is copied out of the index first, because the
    // toggle resets the model and makes that index invalid.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        toggleSelection(index.data(ClipPickerListModel::idRole).toString().toStdString());
    });
    clipStates_->addWidget(list_);
    layout->addWidget(clipStates_, 1);
    return column;
}

QWidget* ClipPickerView::buildFooter() {
    const ThemeColors theme = ThemeColors::current();
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("pickerFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#pickerFooter { background: %1; }").arg(theme.surfaceBackground.name()));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(10);
    status_ = new QLabel(footer);
    status_->setObjectName(QStringLiteral("pickerStatus"));
    status_->setFont(scaledSystemFont(12));
    row->addWidget(status_);
    row->addStretch();
    auto* cancel = new QPushButton(localized("Cancel"), footer);
    cancel->setObjectName(QStringLiteral("cancelPicker"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFont(scaledSystemFont(12, QFont::Medium));
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                         "padding: 8px 16px; }")
                              .arg(theme.primaryText.name(), theme.secondaryBorder.name()));
    connect(cancel, &QPushButton::clicked, this, &ClipPickerView::dismiss);
    row->addWidget(cancel);
    addButton_ = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("plus.circle.fill"), 12, Qt::white, 2.0)),
                                 localized("Add to Playlist"), footer);
    addButton_->setObjectName(QStringLiteral("addPickedClips"));
    addButton_->setCursor(Qt::PointingHandCursor);
    addButton_->setFont(scaledSystemFont(12, QFont::DemiBold));
    connect(addButton_, &QPushButton::clicked, this, &ClipPickerView::addSelectedClips);
    row->addWidget(addButton_);
    return footer;
}

// ---- State ----

bool ClipPickerView::allFilteredSelected() const {
    // all_of is true for an empty range, so without this test the select-all box would look ticked
    // above an empty list.
    if (filtered_.empty()) return false;
    return std::ranges::all_of(filtered_, [&](size_t i) { return selectedClipIds_.contains(entries_[i].id); });
}

// The order of the tests matters: while a new source loads, filtered_ still holds the previous
// source's rows, and testing isLoading_ first keeps them off the screen.
ClipPickerView::Content ClipPickerView::content() const {
    if (!selectedSourceId_) return Content::noSource;
    if (isLoading_) return Content::loading;
    return filtered_.empty() ? Content::empty : Content::list;
}

// The count takes in ticked clips that the search hides now, so it can be larger than the number
// of ticks in view.
QString ClipPickerView::statusText() const {
    if (selectedClipIds_.empty()) return localized(options_.prompt);
    return ClipPickerRules::clipCountText(static_cast<int64_t>(selectedClipIds_.size()), true);
}

// ---- Actions ----

void ClipPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    appear();
}

// Runs at each show. The sources are loaded anew, but a source chosen earlier stays chosen and its
// clips are not loaded again; with no sources nothing is chosen and the message page appears.
void ClipPickerView::appear() {
    sources_ = host_.loadSources ? host_.loadSources() : std::vector<ClipPickerSource>{};
    // The first source is chosen before the rows are built, so they are built once.
    const bool choosing = !selectedSourceId_ && !sources_.empty();
    if (choosing) selectedSourceId_ = sources_.front().id;
    refreshSources();
    if (choosing) startLoading(sources_.front().id);
}

void ClipPickerView::selectSource(const std::string& id) {
    selectedSourceId_ = id;
    // Ticks belong to one source, since onAddClips passes a single source id along with the clip
    // ids.
    selectedClipIds_.clear();
    refreshSources();
    startLoading(id);
}

// The loading state is set and drawn before the host is called, so a host that answers at once,
// inside loadClips, still ends with the indicator off.
void ClipPickerView::startLoading(const std::string& id) {
    isLoading_ = true;
    refreshClips();
    refreshFooter();
    if (!host_.loadClips) return;
    // The answer may come after the picker is gone; the QPointer is null then and the callback
    // returns without touching it. The id is captured by value for the same reason.
    QPointer<ClipPickerView> self(this);
    host_.loadClips(id, [self, id](std::vector<Entry> entries) {
        // A newer choice supersedes this one; its own load clears the indicator.
        if (!self || self->selectedSourceId_ != id) return;
        // New entries make the old positions in filtered_ meaningless, so refilter has to follow
        // before the list is drawn again.
        self->entries_ = std::move(entries);
        self->isLoading_ = false;
        self->refilter();
    });
}

void ClipPickerView::setSearchText(const QString& text) {
    // Stops the echo: setText below emits textChanged, which calls this method again with the same
    // text, and that inner call returns here. The list is therefore filtered once per change.
    if (text == searchText_) return;
    searchText_ = text;
    if (searchField_->text() != text) searchField_->setText(text);
    refilter();
}

void ClipPickerView::setStarredOnly(bool on) {
    starredOnly_ = on;
    refilter();
}

// Applies the star switch and the search together and then redraws; a clip must pass both. The
// ticks are left alone, so a clip that drops out of view stays ticked and shows its tick when the
// filter is lifted.
void ClipPickerView::refilter() {
    filtered_.clear();
    filtered_.reserve(entries_.size());
    const QString query = searchText_.toLower();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ClipPickerRow& row = entries_[i].row;
        if (starredOnly_ && !row.isStarred) continue;
        if (!query.isEmpty() && !QString::fromStdString(row.searchText).toLower().contains(query)) continue;
        filtered_.push_back(i);
    }
    refreshClips();
    refreshFooter();
}

void ClipPickerView::toggleSelection(const std::string& id) {
    ClipPickerRules::toggle(id, selectedClipIds_);
    refreshClips();
    refreshFooter();
}

void ClipPickerView::toggleSelectAll() {
    // During a load filtered_ still lists the previous source's clips, and their ids would end up
    // among the new source's ticks.
    if (isLoading_) return;
    std::vector<std::string> listed;
    listed.reserve(filtered_.size());
    // Only the clips in view are handed to the rule, so ticks on clips hidden by the search stay
    // as they are.
    for (size_t i : filtered_) listed.push_back(entries_[i].id);
    ClipPickerRules::toggleAll(listed, selectedClipIds_);
    refreshClips();
    refreshFooter();
}

// Ids go out in the order of the entries, not in the order they were ticked. With entries A, B, C,
// ticks on A and C and a search that shows only C, the host gets C alone under addsOnlyShownClips,
// else A and C. The ticks are kept and the picker does not close itself.
void ClipPickerView::addSelectedClips() {
    if (!selectedSourceId_ || selectedClipIds_.empty()) return;
    std::vector<std::string> ids;
    if (options_.addsOnlyShownClips) {
        for (size_t i : filtered_)
            if (selectedClipIds_.contains(entries_[i].id)) ids.push_back(entries_[i].id);
    } else {
        for (const Entry& entry : entries_)
            if (selectedClipIds_.contains(entry.id)) ids.push_back(entry.id);
    }
    if (host_.onAddClips) host_.onAddClips(ids, *selectedSourceId_);
}

void ClipPickerView::dismiss() {
    if (host_.onDismiss) host_.onDismiss();
}

// ---- Views ----

void ClipPickerView::refreshSources() {
    const ThemeColors theme = ThemeColors::current();
    sourceStates_->setCurrentIndex(sources_.empty() ? 0 : 1);
    while (sourceRows_->count() > 1) {
        QLayoutItem* item = sourceRows_->takeAt(0);
        // This can run inside the clicked signal of one of these buttons, by way of selectSource.
        // Deleting at once would destroy the sender and its lambda in the middle of the call, so
        // deletion waits for the event loop. Taking the item from the layout does not delete its
        // widget.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // Colours by palette, not per-widget style sheets: a hundred games rebuild in a blink.
    const auto label = [](const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setFont(scaledSystemFont(size, weight));
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, color);
        l->setPalette(palette);
        // Clicks pass through the label to the button beneath it; otherwise the text would be a
        // dead area in the row.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    QColor faint(Qt::white);
    faint.setAlphaF(0.7);
    int at = 0;
    for (const ClipPickerSource& source : sources_) {
        const bool chosen = selectedSourceId_ == source.id;
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("source:") + QString::fromStdString(source.id));
        button->setProperty("chosen", chosen);
        button->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = label(QString::fromStdString(source.name), 12, chosen ? QFont::DemiBold : QFont::Normal,
                           chosen ? QColor(Qt::white) : theme.primaryText, button);
        name->setWordWrap(true);
        // Holds a long name to two lines: a line spacing of 15 allows 32 pixels, and the rest is
        // cut off.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(name);
        texts->addWidget(label(ClipPickerRules::clipCountText(source.clipCount), 10, QFont::Normal,
                               chosen ? faint : theme.tertiaryText, button));
        line->addLayout(texts, 1);
        if (chosen) line->addWidget(style::symbol(QStringLiteral("chevron.right"), 9, faint, button));
        // A push button takes its size from its own text and icon, not from a layout put inside
        // it, and this one has neither. Of the 30 added, 16 are the margins and 2 the gap, which
        // leaves 12 for the count line.
        button->setMinimumHeight(name->sizeHint().height() + 30);
        // The lambda owns a copy, because appear replaces sources_ while the button may still
        // exist.
        const std::string id = source.id;
        connect(button, &QPushButton::clicked, this, [this, id] { selectSource(id); });
        sourceRows_->insertWidget(at++, button);
    }
}

// Redraws the right-hand side from the state and decides nothing itself; it must follow each
// change to the ticks, the filters or the loading flag.
void ClipPickerView::refreshClips() {
    const Content shown = content();
    clipStates_->setCurrentIndex(static_cast<int>(shown));
    // The hint to adjust the filters makes sense only when a search or the star switch is
    // narrowing the list, not for a source that has no clips.
    if (emptyHint_) emptyHint_->setVisible(!searchText_.isEmpty() || starredOnly_);
    selectAll_->setEnabled(!isLoading_);
    selectAll_->setIcon(tickIcon(allFilteredSelected()));
    if (starButton_) {
        const ThemeColors theme = ThemeColors::current();
        starButton_->setIcon(QIcon(Symbols::tinted(starredOnly_ ? QStringLiteral("star.fill") : QStringLiteral("star"), 13,
                                                   starredOnly_ ? kPickerStar : theme.tertiaryText, 2.0)));
    }
    model_->reset();
}

// The add button is enabled and coloured by the same test that chooses the status text, so the
// prompt always goes with a grey, disabled button.
void ClipPickerView::refreshFooter() {
    const ThemeColors theme = ThemeColors::current();
    const bool any = !selectedClipIds_.empty();
    status_->setText(statusText());
    status_->setStyleSheet(QStringLiteral("color: %1;").arg((any ? theme.secondaryText : theme.tertiaryText).name()));
    addButton_->setEnabled(any);
    addButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px; "
                                             "padding: 8px 16px; }")
                                  .arg((any ? theme.accent : theme.tertiaryText).name()));
}

} // namespace vantorel
