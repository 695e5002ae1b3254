/*
 * Shows a game's moments as a searchable, sortable table from which they can be starred, played,
 * added to a playlist or exported. Clicks and typing change the shared sorter state rather than
 * the widgets; the state's change signal then runs stateChanged, which rebuilds the rows if needed
 * and repaints. The table model holds only row positions and reads the moments from that state.
 * Star edits go to the moment store first and reach the state only once the store has accepted
 * them.
 */
#include "screens/sorter/SorterView.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "engines/export/ExportManager.h"
#include "engines/export/ExportOptions.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/tagging/MomentStore.h"
#include "log/DiagnosticLog.h"
#include "project/ProjectSource.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/sorter/SorterRules.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/SorterScreenState.h"
#include "state/WindowServices.h"
#include "state/WindowState.h"
#include "support/Uuid.h"
#include "ui/Alerts.h"
#include "ui/ColorControls.h"
#include "ui/HexColor.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// Indexed by model column, so it needs an entry for each one. Zero marks the column that stretches
// over the remaining width.
constexpr int kSorterWidths[] = {30, 120, 100, 80, 0, 80};

// Prefers the window's own sorter state, so the search text, order and selection do not depend on
// this view's lifetime. Without a window state it makes a private one, which the owner deletes as
// its parent.
SorterScreenState& sorterStateFor(ProjectContext& context, QObject* owner) {
    if (WindowState* state = WindowState::of(context.services())) return state->screens().sorter();
    return *new SorterScreenState(owner);
}

// A colour that cannot be parsed turns gray instead of failing.
QColor sorterHex(const std::string& hex) { return HexColor::parse(QString::fromStdString(hex)).value_or(QColor(Qt::gray)); }

// The star and play buttons of a row, drawn in its last cell.
class SorterActionsDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base class goes first: it paints the cell's background, including the fill of a
        // selected row, and the icons must lie on top of it.
        QStyledItemDelegate::paint(p, option, index);
        // Needs the sorter's model directly on the view. With a proxy model in between the cast
        // would give null and the cell would show no buttons.
        const auto* model = qobject_cast<const SorterTableModel*>(index.model());
        const Moment* m = model ? model->moment(index.row()) : nullptr;
        if (!m) return;
        const ThemeColors c = ThemeColors::current();
        const QRect r = option.rect;
        // Icons are rendered at the device's pixel ratio to stay sharp on high-density screens.
        const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        const QPixmap star =
            m->isStarred ? Symbols::tinted(QStringLiteral("star.fill"), 14, sorterHex(m->displayStarColor()), ratio)
                         : Symbols::tinted(QStringLiteral("star"), 14, c.tertiaryText, ratio);
        const QPixmap play = Symbols::tinted(QStringLiteral("play.circle.fill"), 16, c.accent, ratio);
        // The star spans from 18 to 4 pixels left of the centre and the play icon from 4 to 20
        // pixels right of it. The table's click handler splits the cell at this same centre, so
        // the two must be changed together.
        const int x = r.center().x();
        if (!star.isNull()) p->drawPixmap(x - 4 - 14, r.center().y() - 7, star);
        if (!play.isNull()) p->drawPixmap(x + 4, r.center().y() - 8, play);
    }
};

// The project's playlists to choose from, opened over the Add to Playlist button: a pick hands the
// playlist on and closes the list, as a click outside it does.
class SorterPlaylistPicker final : public QFrame {
public:
    // The anchor is the parent, so the picker cannot outlive the button it was opened from. A list
    // without playlists gets a hint instead of rows, and the constructor ends early.
    SorterPlaylistPicker(const std::vector<Playlist>& playlists, std::function<void(const Playlist&)> onPick, QWidget* anchor)
        : QFrame(anchor) {
        const ThemeColors c = ThemeColors::current();
        setWindowFlags(Qt::Popup);
        // Closing deletes the picker, whether through a pick or a click outside, so each opening
        // builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("sorterPlaylistPicker"));
        setStyleSheet(QStringLiteral("#sorterPlaylistPicker { background: %1; border: 1px solid %2; }")
                          .arg(c.cardBackground.name(), c.primaryBorder.name()));
        setFixedWidth(240);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* title = themedText(AppLanguage::string("Add to Playlist"), 13, QFont::DemiBold, c.primaryText, this);
        title->setContentsMargins(16, 14, 16, 8);
        column->addWidget(title);
        auto* divider = new QFrame(this);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(c.primaryBorder.name()));
        column->addWidget(divider);
        if (playlists.empty()) {
            auto* hint = themedText(AppLanguage::string("No playlists yet.\nCreate one in the Playlists tab."), 12, QFont::Normal,
                                    c.tertiaryText, this);
            hint->setObjectName(QStringLiteral("sorterNoPlaylists"));
            hint->setAlignment(Qt::AlignCenter);
            hint->setContentsMargins(20, 20, 20, 20);
            column->addWidget(hint);
            return;
        }
        auto* scroll = clearScrollArea(this);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 4, 0, 4);
        rows->setSpacing(2);
        for (const Playlist& playlist : playlists) {
            auto* row = new QPushButton(list);
            row->setObjectName(QStringLiteral("sorterPlaylistRow"));
            row->setProperty("playlistId", QString::fromStdString(playlist.id));
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(14, 8, 14, 8);
            line->setSpacing(10);
            auto* icon = new QLabel(row);
            icon->setFixedWidth(20);
            icon->setPixmap(Symbols::tinted(QString::fromStdString(iconName(playlist.purpose)), 13,
                                            sorterHex(colorHex(playlist.purpose)), devicePixelRatioF()));
            line->addWidget(icon);
            auto* words = new QVBoxLayout;
            words->setSpacing(2);
            words->addWidget(themedText(QString::fromStdString(playlist.name), 12, QFont::Medium, c.primaryText, row));
            words->addWidget(themedText(localizedCount(static_cast<long long>(playlist.clipIds.size()), "%lld clip", "%lld clips"), 10,
                                        QFont::Normal, c.tertiaryText, row));
            line->addLayout(words);
            line->addStretch();
            // A push button's own size hint counts its text and icon but not a layout placed
            // inside it, so the row would be too low without this.
            row->setMinimumHeight(line->sizeHint().height());
            // The row keeps its own copy, because the list it was built from can be reloaded
            // before the pick is delivered.
            const Playlist chosen = playlist;
            // The timer hangs on the parent and not on the picker: close() marks the picker for
            // deletion, and a timer bound to it could be dropped before it fires. The lambda
            // carries copies for the same reason.
            connect(row, &QPushButton::clicked, this, [this, onPick, chosen] {
                close();
                // After the click is over: the question about duplicates is a dialog of its own.
                QTimer::singleShot(0, parentWidget(), [onPick, chosen] { onPick(chosen); });
            });
            rows->addWidget(row);
        }
        scroll->setWidget(list);
        // Equal maximum and minimum fix the height: a list 150 pixels high gets 152, one of 600
        // gets 280 and scrolls.
        scroll->setMaximumHeight(std::min(280, list->sizeHint().height() + 2));
        scroll->setMinimumHeight(std::min(280, list->sizeHint().height() + 2));
        column->addWidget(scroll);
    }

    // Above the button, its leading edges in line, kept on the button's screen.
    void popUpOver(QWidget* anchor) {
        // The height must be settled before the position is worked out from it.
        adjustSize();
        const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
        // A button whose top is at y 900 and a picker 300 high put the picker at y 596, leaving a
        // gap of 4 pixels.
        QPoint at(topLeft.x(), topLeft.y() - height() - 4);
        if (const QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            // The inner max keeps the upper bound from falling below the lower one when the picker
            // is wider than the screen; std::clamp is undefined for reversed bounds.
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
            // With too little room above the button, the picker opens below it with the same gap.
            if (at.y() < area.top()) at.setY(anchor->mapToGlobal(QPoint(0, anchor->height())).y() + 4);
        }
        move(at);
        show();
    }
};

} // namespace

SorterTableModel::SorterTableModel(SorterScreenState& state, QObject* parent) : QAbstractTableModel(parent), state_(state) {}

// A full reset, since a change of search, order or moments can move any row. Row positions are
// stale from the moment the state's list changes until this has run.
void SorterTableModel::refresh() {
    beginResetModel();
    rows_ = SorterRules::rows(state_.moments, state_.searchText, state_.sortColumn, state_.sortAscending);
    endResetModel();
}

int SorterTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
// A table has no child rows or columns, so a valid parent gets zero here as in rowCount.
int SorterTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

// Returns null for the row -1 of an invalid index, and for a stored position past the end of a
// list that shrank before the next refresh. The pointer leads into the state's own list and must
// not be kept across a change to it.
const Moment* SorterTableModel::moment(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const auto& moments = state_.moments.get();
    const size_t at = rows_[static_cast<size_t>(row)];
    return at < moments.size() ? &moments[at] : nullptr;
}

QVariant SorterTableModel::data(const QModelIndex& index, int role) const {
    const Moment* m = moment(index.row());
    if (!m) return {};
    const ThemeColors c = ThemeColors::current();
    const bool selected = state_.selectedMomentIds->contains(m->id);
    // Selection is a set of moment ids in the state and not Qt's own selection, so the model has
    // to supply the highlight itself.
    if (role == Qt::BackgroundRole && selected) {
        QColor fill = c.accent;
        fill.setAlphaF(0.2f);
        return fill;
    }
    switch (index.column()) {
    case selectionColumn:
        if (role == Qt::DecorationRole)
            return Symbols::tintedIcon(selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                       selected ? c.accent : c.tertiaryText);
        break;
    case momentColumn:
        if (role == Qt::DisplayRole) return QString::fromStdString(localizedText(m->momentCategory));
        if (role == Qt::DecorationRole) {
            // The sides are worked out from the whole list of moments, not only the rows that pass
            // the search, so typing a search does not change a dot's colour.
            const auto hex = SorterRules::categoryColor(m->momentCategory, SorterRules::exactSides(state_.moments));
            QPixmap dot(8, 8);
            dot.fill(Qt::transparent);
            QPainter p(&dot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // A category without a colour of its own gets the dim text colour.
            p.setBrush(hex ? sorterHex(*hex) : c.tertiaryText);
            p.drawEllipse(0, 0, 8, 8);
            return dot;
        }
        if (role == Qt::ForegroundRole) return c.primaryText;
        break;
    case startTimeColumn:
        if (role == Qt::DisplayRole) return QString::fromStdString(SorterRules::formatTime(m->startTimestampMs));
        if (role == Qt::ForegroundRole) return c.secondaryText;
        break;
    case durationColumn:
        // A moment without an end has no length to show and reads "Active", in amber; sorting
        // treats it as zero long.
        if (role == Qt::DisplayRole)
            return m->endTimestampMs ? QString::fromStdString(SorterRules::formatDuration(
                                           static_cast<double>(*m->endTimestampMs - m->startTimestampMs) / 1000.0))
                                     : AppLanguage::string("Active");
        if (role == Qt::ForegroundRole) return m->endTimestampMs ? c.secondaryText : QColor(QStringLiteral("#f5c14e"));
        break;
    case notesColumn:
        // Line breaks and runs of spaces are folded into single spaces so that a note fits on one
        // line; a missing or empty note shows a dash.
        if (role == Qt::DisplayRole)
            return m->notes && !m->notes->empty() ? QString::fromStdString(*m->notes).simplified() : QStringLiteral("-");
        if (role == Qt::ForegroundRole) return c.tertiaryText;
        break;
    case actionsColumn:
        if (role == Qt::ToolTipRole) return AppLanguage::string("Play moment");
        break;
    default: break;
    }
    // Reached by the roles the column's case did not answer, so one font serves the whole table.
    if (role == Qt::FontRole) return scaledSystemFont(12);
    return {};
}

QVariant SorterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DecorationRole && section == selectionColumn) {
        // The same test as SorterView::allSelected, so the box in the header agrees with what a
        // click on it will do. An empty table is never shown as fully ticked.
        const bool all = !state_.moments->empty() && state_.selectedMomentIds->size() == state_.moments->size();
        return Symbols::tintedIcon(all ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                   ThemeColors::current().tertiaryText);
    }
    if (role == Qt::FontRole) return scaledSystemFont(11, QFont::Medium);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case momentColumn: return AppLanguage::string("Moment");
    case startTimeColumn: return AppLanguage::string("Start Time");
    case durationColumn: return AppLanguage::string("Duration");
    case notesColumn: return AppLanguage::string("Notes");
    case actionsColumn: return AppLanguage::string("Actions");
    default: return {};
    }
}

// Builds the bar, table and footer from top to bottom, then connects the state and navigation
// signals. The handlers only change the state; stateChanged is the one place that carries it back
// into the table and footer.
SorterView::SorterView(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), state_(sorterStateFor(context, this)),
      model_(new SorterTableModel(state_, this)) {
    const ThemeColors c = ThemeColors::current();
    setObjectName(QStringLiteral("sorterScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sorterScreen { background: %1; }").arg(c.primaryBackground.name()));
    // Installs the screen's layout, so it has to come before anything is added to the column.
    QVBoxLayout* column = placeNavigationBar(this, navigation_);
    column->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("sorterBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    titleBar->setStyleSheet(QStringLiteral("#sorterBar { background: %1; }").arg(c.surfaceBackground.name()));
    auto* bar = new QHBoxLayout(titleBar);
    bar->setContentsMargins(24, 16, 24, 16);
    auto* title = new QLabel(AppLanguage::string("Sorter"), titleBar);
    title->setFont(scaledSystemFont(16, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(c.primaryText.name()));
    bar->addWidget(title);
    bar->addStretch();
    search_ = new QLineEdit(titleBar);
    search_->setObjectName(QStringLiteral("sorterSearch"));
    search_->setPlaceholderText(AppLanguage::string("Search moments..."));
    search_->setFixedWidth(200 + 24);
    search_->setFont(scaledSystemFont(12));
    search_->addAction(Symbols::tintedIcon(QStringLiteral("magnifyingglass"), c.tertiaryText), QLineEdit::LeadingPosition);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; "
                                          "padding: 6px 12px; }")
                               .arg(c.primaryBorder.name(), c.primaryText.name()));
    // Restores the search kept in the state. The connection below uses textEdited, which reports
    // only the user's typing, so text set from code is not written back.
    search_->setText(QString::fromStdString(state_.searchText));
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.searchText = text.toStdString(); });
    bar->addWidget(search_);
    column->addWidget(titleBar);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("sorterTable"));
    table_->setModel(model_);
    table_->setItemDelegateForColumn(SorterTableModel::actionsColumn, new SorterActionsDelegate(table_));
    // Qt's selection is off because selected moments are tracked by id in the state, which lets
    // them stay selected when the rows are sorted or filtered.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setShowGrid(false);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(scaledSystemFont(12)).height() + 16);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumHeight(QFontMetrics(scaledSystemFont(11)).height() + 24);
    for (int i = 0; i < SorterTableModel::columnCount_; ++i) {
        if (kSorterWidths[i] > 0) {
            header->setSectionResizeMode(i, QHeaderView::Fixed);
            // Never narrower than its title, its 8-point inset and the sort mark: "Heure de début" is
            // wider than the 100 points "Start Time" is given.
            const QString title = model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            const int titled = title.isEmpty() ? 0 : QFontMetrics(scaledSystemFont(11, QFont::Medium)).horizontalAdvance(title) + 8 + 20;
            // The start time column asks for 100 + 16 = 116; a title 95 wide needs 95 + 8 + 20 =
            // 123 and wins. Column 0 has only an icon and keeps its plain 30.
            header->resizeSection(i, std::max(kSorterWidths[i] + (i == 0 ? 0 : 16), titled));
        } else {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        }
    }
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setStyleSheet(QStringLiteral("QTableView { background: %1; color: %2; } QHeaderView::section { background: %3; "
                                         "color: %4; border: none; border-bottom: 1px solid %5; padding-left: 8px; }")
                              .arg(c.primaryBackground.name(), c.primaryText.name(), c.cardBackground.name(),
                                   c.tertiaryText.name(), c.primaryBorder.name()));
    // Clicks on the actions header are dropped here, as that column has no order to sort by.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == SorterTableModel::selectionColumn) toggleSelectAll();
        else if (section != SorterTableModel::actionsColumn) selectSortColumn(section);
    });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const Moment* m = model_->moment(index.row());
        if (!m) return;
        // Copied because the handlers below change the state, and the pointer leads into the very
        // list they change.
        const Moment clicked = *m;
        if (index.column() != SorterTableModel::actionsColumn) {
            toggleSelection(clicked.id);
            return;
        }
        // The clicked signal carries no position, so the cursor is asked for it and mapped to the
        // viewport, the coordinates visualRect uses. Left of the cell's centre is the star, the
        // rest is play.
        const int x = table_->viewport()->mapFromGlobal(QCursor::pos()).x();
        if (x < table_->visualRect(index).center().x()) toggleStar(clicked.id);
        else playMoment(clicked);
    });
    connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = table_->indexAt(at);
        // A point below the last row gives an invalid index, whose row of -1 yields null here.
        const Moment* m = model_->moment(index.row());
        if (!m || index.column() != SorterTableModel::actionsColumn) return;
        // The menu runs its own event loop, during which the moments may be reloaded, so only the
        // id is carried over and not the pointer.
        const std::string id = m->id;
        QMenu menu(this);
        QMenu* colours = menu.addMenu(AppLanguage::string("Star Color"));
        // An item without a colour passes nullopt, which removes the chosen colour but still
        // leaves the moment starred.
        addStarColorItems(colours, [this, id](std::optional<QString> hex) {
            setStarColor(hex ? std::optional(hex->toStdString()) : std::nullopt, id);
        });
        menu.exec(table_->viewport()->mapToGlobal(at));
    });
    column->addWidget(table_, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sorterFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#sorterFooter { background: %1; }").arg(c.surfaceBackground.name()));
    footer->setProperty(kKeepsFloatingClear, true);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 16, 24, 16);
    count_ = new QLabel(footer);
    count_->setFont(scaledSystemFont(11));
    count_->setStyleSheet(QStringLiteral("color: %1;").arg(c.tertiaryText.name()));
    footerRow->addWidget(count_);
    footerRow->addStretch();
    addButton_ = new QPushButton(AppLanguage::string("Add to Playlist"), footer);
    addButton_->setObjectName(QStringLiteral("sorterAddToPlaylist"));
    exportButton_ = new QPushButton(AppLanguage::string("Export Selected"), footer);
    exportButton_->setObjectName(QStringLiteral("sorterExport"));
    for (QPushButton* button : {addButton_, exportButton_}) {
        button->setFont(scaledSystemFont(12, QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
        footerRow->addWidget(button);
    }
    addButton_->setIcon(Symbols::tintedIcon(QStringLiteral("plus.rectangle.on.folder"), Qt::white));
    exportButton_->setIcon(Symbols::tintedIcon(QStringLiteral("square.and.arrow.up"), c.primaryText));
    connect(addButton_, &QPushButton::clicked, this, &SorterView::showAddToPlaylist);
    connect(exportButton_, &QPushButton::clicked, this, &SorterView::exportSelected);
    column->addWidget(footer);

    connect(&state_, &SessionObject::changed, this, &SorterView::stateChanged);
    // Both lists depend on the project; a change of game alone leaves the playlists as they are.
    connect(&navigation_, &NavigationState::currentProjectChanged, this, [this] {
        loadMoments();
        loadPlaylists();
    });
    connect(&navigation_, &NavigationState::currentGameChanged, this, &SorterView::loadMoments);
    // The notification centre is shared by the whole application, so a view reloads only if its
    // own window is the active one.
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String("TagCreated") && ProjectContext::isActive(navigation_)) loadMoments();
    });
    // The navigation handlers write to the state, so they are cut off as soon as it is gone.
    connect(&state_, &QObject::destroyed, this, [this] { navigation_.disconnect(this); });
    // The signal reports only later changes, so the footer and table are brought in line with what
    // the state already holds.
    stateChanged();
}

// Moments are fetched only if the state has none, so coming back to the screen keeps the list it
// had; playlists are read again at each showing.
void SorterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (state_.moments->empty()) loadMoments();
    loadPlaylists();
}

void SorterView::stateChanged() {
    // The four values that decide the rows are watched as one sum, which relies on a revision only
    // ever growing. The selection is left out on purpose: ticking a row must not reset the model.
    const uint64_t revision = state_.moments.revision() + state_.searchText.revision() + state_.sortColumn.revision() +
                              state_.sortAscending.revision();
    if (revision != shownRevision_) {
        shownRevision_ = revision;
        model_->refresh();
        // Section 0 holds the tick boxes, so sort columns sit one section further right;
        // selectSortColumn takes the one off again.
        const int sorted = static_cast<int>(state_.sortColumn.get()) + 1;
        table_->horizontalHeader()->setSortIndicatorShown(true);
        // The header draws ascending as a downward arrow; the sorter shows it pointing up.
        table_->horizontalHeader()->setSortIndicator(sorted, state_.sortAscending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // A change of selection resets nothing in the model, so the rows and the header's tick box
    // have to be repainted explicitly.
    table_->viewport()->update();
    table_->horizontalHeader()->viewport()->update();
    const ThemeColors c = ThemeColors::current();
    const auto selected = static_cast<long long>(state_.selectedMomentIds->size());
    // Counts against the whole list of the game, not just the rows the search leaves visible.
    count_->setText(localized("%lld of %lld selected", {selected, static_cast<long long>(state_.moments->size())}));
    const bool any = selected > 0;
    addButton_->setEnabled(any);
    exportButton_->setEnabled(any);
    // The colours depend on whether anything is selected, so the sheet is set anew with each state
    // change. The export button leaves its dimmed text to the :disabled rule instead.
    addButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                             "padding: 8px 16px; }")
                                  .arg(any ? QStringLiteral("white") : c.tertiaryText.name(),
                                       any ? c.accent.name() : c.primaryBorder.name()));
    exportButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %2; "
                                                "border-radius: 6px; padding: 8px 16px; } QPushButton:disabled { color: %3; }")
                                     .arg(c.primaryText.name(), c.primaryBorder.name(), c.tertiaryText.name()));
}

// Without a project or game it logs a warning and leaves the moments already in the state
// untouched.
void SorterView::loadMoments() {
    const auto gameId = navigation_.currentGameId();
    if (!navigation_.currentProject() || !gameId) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::moments, "SorterView: No project or game available");
        return;
    }
    // Assigning to the state is enough: its change signal leads to stateChanged, which refreshes
    // the model.
    state_.moments = context_.momentStore().getMoments(*gameId);
}

// With no manager or project the last loaded playlists stay in place.
void SorterView::loadPlaylists() {
    PlaylistManager* manager = context_.services().playlistManager();
    const auto& project = navigation_.currentProject();
    if (!manager || !project) return;
    playlists_ = manager->loadPlaylists(project->id);
}

// Compares counts instead of ids, and an empty list does not count as fully selected, so a click
// on the header box then takes the selecting branch.
bool SorterView::allSelected() const {
    return !state_.moments->empty() && state_.selectedMomentIds->size() == state_.moments->size();
}

void SorterView::toggleSelection(const std::string& momentId) {
    state_.selectedMomentIds.modify([&](std::set<std::string>& ids) {
        // erase returns 0 for an id that was not in the set, which is the case in which it has to
        // be added.
        if (!ids.erase(momentId)) ids.insert(momentId);
    });
}

// A partial selection is completed first: with 3 of 10 ticked, one click selects 10 and the next
// clears them. Moments hidden by the search are included, as the ids come from the state's whole
// list.
void SorterView::toggleSelectAll() {
    if (allSelected()) {
        state_.selectedMomentIds = {};
        return;
    }
    std::set<std::string> ids;
    for (const Moment& m : state_.moments.get()) ids.insert(m.id);
    state_.selectedMomentIds = std::move(ids);
}

void SorterView::selectSortColumn(int column) {
    // Section 2 becomes sort column value 1. The column must have one, so the header handler keeps
    // the tick box and actions sections away from here.
    const auto chosen = static_cast<SorterColumn>(column - 1);
    const auto [next, ascending] = SorterRules::afterHeaderClick(state_.sortColumn, state_.sortAscending, chosen);
    // Next and ascending were both worked out beforehand, so a change signal from the first
    // assignment cannot affect the second.
    state_.sortColumn = next;
    state_.sortAscending = ascending;
}

// The store is asked first, and if it refuses, the state keeps its old value, so the table does
// not show a star that was not saved.
void SorterView::toggleStar(const std::string& momentId) {
    const auto& moments = state_.moments.get();
    const auto it = std::ranges::find(moments, momentId, &Moment::id);
    if (it == moments.end()) return;
    const bool starred = !it->isStarred;
    if (!context_.momentStore().setMomentStarred(momentId, starred)) return;
    state_.moments.modify([&](std::vector<Moment>& all) {
        // Searched again because the earlier iterator is read-only and belongs to the list as it
        // was before the store call.
        const auto m = std::ranges::find(all, momentId, &Moment::id);
        if (m == all.end()) return;
        m->isStarred = starred;
        // Removing the star drops its chosen colour too, so a star set again later starts without
        // one.
        if (!starred) m->starColor.reset();
    });
}

// Choosing a colour also stars the moment, so a plain star can be coloured and an unstarred moment
// gets its star in one step. As in toggleStar, a refusal by the store leaves the state alone.
void SorterView::setStarColor(const std::optional<std::string>& hex, const std::string& momentId) {
    if (!context_.momentStore().setMomentStarColor(momentId, hex)) return;
    state_.moments.modify([&](std::vector<Moment>& all) {
        const auto m = std::ranges::find(all, momentId, &Moment::id);
        if (m == all.end()) return;
        m->isStarred = true;
        m->starColor = hex;
    });
}

void SorterView::playMoment(const Moment& moment) {
    SyncedVideoPlayerManager& players = context_.playerManager();
    // The player takes seconds: a start of 83450 ms seeks to 83.45.
    players.seek(static_cast<double>(moment.startTimestampMs) / 1000.0);
    players.play();
}

// Follows the order of the state's list, not the table's sorting, and takes in selected moments
// that the search hides. An id with no moment in the list is passed over.
std::vector<Moment> SorterView::selectedMoments() const {
    std::vector<Moment> chosen;
    for (const Moment& m : state_.moments.get())
        if (state_.selectedMomentIds->contains(m.id)) chosen.push_back(m);
    return chosen;
}

void SorterView::showAddToPlaylist() {
    if (state_.selectedMomentIds->empty()) return;
    // At most one picker is open; an earlier one is closed before its replacement is made.
    if (picker_) picker_->close();
    loadPlaylists(); // a playlist made on another screen since this one was shown is offered too
    QPointer<SorterView> self(this);
    // The pick arrives on a later turn of the event loop, when the view may already be gone, hence
    // the guarded pointer.
    auto* picker = new SorterPlaylistPicker(playlists_, [self](const Playlist& playlist) {
        if (self) self->addSelectedMoments(playlist);
    }, addButton_);
    picker_ = picker;
    picker->popUpOver(addButton_);
}

void SorterView::addSelectedMoments(const Playlist& playlist) {
    const auto& project = navigation_.currentProject();
    PlaylistManager* manager = context_.services().playlistManager();
    if (!project || !manager) return;
    // The closing false makes the manager hand back the moments already in the playlist instead of
    // adding them twice; confirmAddAgain repeats the call with true for just those.
    const auto [added, already] = manager->addMomentsToPlaylist(selectedMoments(), playlist, project->id, false);
    (void)added;
    // Cleared before the question is asked, so cancelling the duplicates does not bring the
    // selection back.
    state_.selectedMomentIds = {};
    if (already.empty()) return;
    // Holds its own copies of the moments and playlist for as long as the question is open, since
    // the selection they came from has just been cleared.
    pending_ = std::make_pair(already, playlist);
    askAboutDuplicates();
}

void SorterView::askAboutDuplicates() {
    Alert alert;
    alert.title = AppLanguage::string("Already in Playlist");
    alert.text = duplicateMessage();
    alert.buttons = {AppLanguage::string("Cancel"), AppLanguage::string("Add Again")};
    alert.defaultButton = 1;
    alert.parent = window();
    // The result is the index of the pressed button, with "Add Again" at 1. Any other result
    // counts as a cancel.
    if (Alerts::present(alert) == 1) confirmAddAgain();
    else cancelAddAgain();
}

QString SorterView::duplicateMessage() const {
    if (!pending_) return {};
    const std::string name = pending_->second.name;
    // One duplicate gets its own wording without a number; with 3 the text starts "3 clips are
    // already in".
    if (pending_->first.size() == 1)
        return localized("This clip is already in \"%@\". Add it again as an independent copy?", {name});
    return localized("%lld clips are already in \"%@\". Add them again as independent copies?",
                     {static_cast<long long>(pending_->first.size()), name});
}

void SorterView::confirmAddAgain() {
    const auto pending = std::move(pending_);
    // A moved-from optional still counts as filled, so it has to be emptied explicitly. Doing so
    // before the checks means that a failed attempt leaves nothing waiting either.
    pending_.reset();
    // Looked up again instead of passed along, because the project can have changed while the
    // question was open.
    const auto& project = navigation_.currentProject();
    PlaylistManager* manager = context_.services().playlistManager();
    if (!pending || !project || !manager) return;
    (void)manager->addMomentsToPlaylist(pending->first, pending->second, project->id, true);
}

void SorterView::cancelAddAgain() { pending_.reset(); }

// Does nothing without a project or a selected moment. The moments to write are handed over as an
// explicit list, the same one used for playlists.
void SorterView::exportSelected() {
    const auto& project = navigation_.currentProject();
    const std::vector<Moment> moments = selectedMoments();
    if (!project || moments.empty()) return;
    ExportOptions options;
    options.format = VideoExportFormat::xml;
    options.content = ExportContent::allMoments;
    const ProjectSource source = context_.projectSource();
    const std::string projectId = project->id;
    // The closure captures copies and no part of the view, so it can run after the screen has
    // closed or the selection has changed.
    ExportManager::shared().begin([options, moments, projectId, source] {
        ExportManager::shared().exportXML(options, {}, moments, projectId, source);
    });
}

} // namespace vantorel
