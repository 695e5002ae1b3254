/*
 * Shows the filtered moments as a scrolling list under a header with a dock button, and swaps the
 * list for an empty state when there are no rows. The model keeps no rows of its own: it reads
 * them from the shared table data, and the delegate paints straight from the Moment behind a row
 * number. A change in the table data runs refresh(), which resets the model, while a change in the
 * selection repaints and scrolls to the selected moment. Clicks and menu actions go out through
 * the bridge's closures. detach() has to run before the shared objects are destroyed.
 */
#include "screens/playback/table/PoppedOutEventLog.h"
#include "screens/playback/table/MomentsEmptyState.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "records/MomentPreview.h"
#include "records/TimeFormat.h"
#include "screens/compare/CompareView.h"
#include "state/FloatingPanelBridge.h"
#include "screens/playback/table/TableRules.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"
#include "state/TimelineStateManager.h"
#include "ui/ColorControls.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

// The event log's rows: the filtered moments as the table data holds them.
class PoppedOutEventLogModel : public QAbstractListModel {
public:
    // Holds a reference to the table data, so that object must outlive the model's use by a view.
    explicit PoppedOutEventLogModel(const MomentsTableData& data, QObject* parent) : QAbstractListModel(parent), data_(data) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(data_.eventLogRows->size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const Moment* m = moment(index.row());
        // Just the category text is offered here; the delegate fetches the whole Moment by row
        // instead of asking for roles.
        if (!m || role != Qt::DisplayRole) return {};
        return QString::fromStdString(localizedText(m->momentCategory));
    }
    // Gives a pointer into the live rows, not a copy, so it must not be kept once the rows can
    // change. A row out of range gives null, which covers the -1 of an invalid index.
    const Moment* moment(int row) const {
        return row >= 0 && row < rowCount() ? &data_.eventLogRows.get()[static_cast<size_t>(row)] : nullptr;
    }
    // Nothing happens between the two calls because the rows have already changed in the table
    // data; the pair tells attached views to drop what they knew and ask again.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const MomentsTableData& data_;
};

namespace {

// Paints a row by hand at fixed offsets from its left edge: number at 10, star at 34, category dot
// at 58, text from 70. The selection is read at paint time, so a repaint is enough to show a new
// one.
class EventLogDelegate : public QStyledItemDelegate {
public:
    EventLogDelegate(PoppedOutEventLogModel& model, const PlaybackSelection& selection, const FloatingPanelBridge& bridge,
                     QObject* parent)
        : QStyledItemDelegate(parent), model_(model), selection_(selection), bridge_(bridge) {}

    // The same size for every row, which setUniformItemSizes on the list relies on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {260, 48}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Moment* m = model_.moment(index.row());
        if (!m) return;
        const auto& theme = ThemeManager::shared().colors();
        const auto& selected = selection_.selectedMoment.get();
        const bool isSelected = selected && selected->id == m->id;
        const bool inSelection = selection_.selectedMomentIds->contains(m->id);
        // Numbers start at 1, so row 0 is number 1 and takes the odd-row stripe below.
        const int number = index.row() + 1;
        QColor background = Qt::transparent, bar = Qt::transparent;
        // The first match wins: the selected moment, then membership in the multiple selection at
        // about half the strength, then the stripe. The stripe leaves the bar transparent.
        if (isSelected) background = theme.accent, background.setAlphaF(0.15), bar = theme.accent;
        else if (inSelection) background = theme.accent, background.setAlphaF(0.08), bar = theme.accent, bar.setAlphaF(0.5);
        else if (number % 2 == 1) background = theme.hover, background.setAlphaF(0.3);
        // The view uses one painter for its rows, so pen, brush, font and render hint are put back
        // by restore() at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        painter->fillRect(r, background);
        painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), bar);
        QFont font = option.font;
        font.setPointSizeF(8);
        painter->setFont(font);
        painter->setPen(theme.quaternaryText);
        painter->drawText(QRect(r.left() + 10, r.top(), 24, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                          QString::number(number));
        // The star colour is stored as bare hex digits; QColor needs the leading # to parse them.
        painter->setPen(m->isStarred ? QColor(QStringLiteral("#") + QString::fromStdString(m->displayStarColor()))
                                     : theme.tertiaryText);
        painter->drawText(QRect(r.left() + 34, r.top(), 20, r.height()), Qt::AlignCenter,
                          m->isStarred ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
        // Without a colour closure from the host the dot is gray.
        painter->setBrush(bridge_.colorForCategory ? bridge_.colorForCategory(m->momentCategory) : QColor(Qt::gray));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(QRectF(r.left() + 58, r.center().y() - 3, 6, 6));
        const int x = r.left() + 70;
        QFont bold = option.font;
        bold.setPointSizeF(10);
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(theme.primaryText);
        // Leaves 60 pixels for the time. In a row 260 wide starting at 0, right() is 259, so the
        // name runs from 70 for 129 pixels and ends at 199, where the time's box begins.
        const QRect first(x, r.top() + 6, r.right() - x - 60, 18);
        painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(QString::fromStdString(localizedText(m->momentCategory)), Qt::ElideRight,
                                                        first.width()));
        painter->setFont(font);
        painter->setPen(theme.quaternaryText);
        painter->drawText(QRect(r.right() - 60, r.top() + 6, 50, 18), Qt::AlignRight | Qt::AlignVCenter,
                          QString::fromStdString(TimeFormat::clock(m->startTimestampMs)));
        // The layers' text comes first, and the note is asked for only when there is none. With
        // neither, the second line stays blank.
        auto preview = MomentPreview::layersText(m->layers);
        if (!preview && bridge_.noteText) preview = bridge_.noteText(*m);
        if (preview) {
            painter->setPen(theme.tertiaryText);
            const QRect second(x, r.top() + 25, r.right() - x - 10, 16);
            painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(font).elidedText(QString::fromStdString(*preview), Qt::ElideRight, second.width()));
        }
        painter->restore();
    }

private:
    PoppedOutEventLogModel& model_;
    const PlaybackSelection& selection_;
    const FloatingPanelBridge& bridge_;
};

} // namespace

// The model is made before the delegate, which takes it by reference, and refresh() comes last
// because it needs the model, the list and the empty state to exist.
PoppedOutEventLog::PoppedOutEventLog(MomentsTableData& tableData, PlaybackSelection& selection,
                                     FloatingPanelBridge& bridge, QWidget* parent)
    : QWidget(parent), tableData_(tableData), selection_(selection), bridge_(bridge) {
    setObjectName(QStringLiteral("poppedOutEventLog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(AppLanguage::string("Event Log"), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addStretch(1);
    auto* dock = new QToolButton(header);
    dock->setIcon(Symbols::icon(QStringLiteral("pip.exit")));
    dock->setText(AppLanguage::string("Dock In"));
    dock->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The closure is looked up at the click, so the host may set or replace it after this widget
    // is built.
    connect(dock, &QToolButton::clicked, this, [this] { FloatingPanelBridge::call(bridge_.onDockInEventLog); });
    row->addWidget(dock);
    column->addWidget(header);
    model_ = new PoppedOutEventLogModel(tableData_, this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setItemDelegate(new EventLogDelegate(*model_, selection_, bridge_, list_));
    // The view's own selection is off because PlaybackSelection holds the real one and the
    // delegate draws it; clicked is still emitted.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setUniformItemSizes(true);
    column->addWidget(list_, 1);
    empty_ = new MomentsEmptyState(this);
    column->addWidget(empty_, 1, Qt::AlignTop);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Hands over a copy, since the pointer leads into rows that selecting a moment may cause
        // to be replaced.
        if (const Moment* m = model_->moment(index.row())) FloatingPanelBridge::call(bridge_.selectMoment, Moment(*m));
    });
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last row gives an invalid index, hence a null moment and no menu.
        const Moment* m = model_->moment(list_->indexAt(at).row());
        if (!m) return;
        // exec() runs a nested event loop in which the rows can change, so the moment is copied
        // before the menu opens.
        const Moment clicked = *m;
        QMenu menu(this);
        fillRowMenu(menu, clicked);
        menu.exec(list_->viewport()->mapToGlobal(at));
    });
    connect(&tableData_, &SessionObject::changed, this, &PoppedOutEventLog::refresh);
    // The rows are the same after a selection change, so a repaint will do and the model is not
    // reset.
    connect(&selection_, &SessionObject::changed, this, [this] {
        list_->viewport()->update();
        if (const auto& selected = selection_.selectedMoment.get()) {
            const auto& rows = tableData_.eventLogRows.get();
            // Matched by id because the selection holds its own Moment object. One that the filter
            // has left out is not found, and the list stays where it is.
            const auto it = std::ranges::find(rows, selected->id, &Moment::id);
            // A selection made without stepping is centred; while stepping in a direction the list
            // scrolls just enough to show the row, so it does not jump at each step.
            if (it != rows.end())
                list_->scrollTo(model_->index(static_cast<int>(it - rows.begin())),
                                selection_.lastNavigationDirection.get() == NavigationDirection::none
                                    ? QAbstractItemView::PositionAtCenter
                                    : QAbstractItemView::EnsureVisible);
        }
    });
    refresh();
}

// Passing this as receiver cuts this widget's connections and leaves other listeners alone. Taking
// the model off the list stops later paints from reaching the shared data through the delegate.
void PoppedOutEventLog::detach() {
    disconnect(&tableData_, nullptr, this, nullptr);
    disconnect(&selection_, nullptr, this, nullptr);
    list_->setModel(nullptr);
}

// Runs once at construction and after each table data change. The list and the empty state have
// opposite visibility, so one of them fills the space.
void PoppedOutEventLog::refresh() {
    model_->reset();
    const bool empty = tableData_.eventLogRows->empty();
    list_->setVisible(!empty);
    // A missing closure counts as not loading.
    empty_->setLoading(bridge_.isLoadingMoments && bridge_.isLoadingMoments());
    empty_->setVisible(empty);
}

// The chosen moments are worked out once and copied into the actions, so an action works on the
// moments as they were when the menu was filled. Capturing b by reference binds to the bridge
// object, not to this function's local name, so the actions stay valid after the return.
void PoppedOutEventLog::fillRowMenu(QMenu& menu, const Moment& clicked) {
    const auto chosen = chosenMoments(clicked, selection_.selectedMomentIds.get(), tableData_.eventLogRows.get());
    const auto n = static_cast<long long>(chosen.size());
    // With three moments chosen, Copy reads "Copy 3 Moments"; with one, the plain wording without
    // a number is used.
    auto label = [n](const char* one, const char* many) {
        return n > 1 ? AppLanguage::string(many, std::nullopt, {n}) : AppLanguage::string(one);
    };
    auto& b = bridge_;
    menu.addAction(Symbols::icon(QStringLiteral("doc.on.doc")), label("Copy", "Copy %lld Moments"), this,
                   [&b, chosen] { FloatingPanelBridge::call(b.copyMoments, chosen); });
    menu.addAction(Symbols::icon(QStringLiteral("scissors")), label("Cut", "Cut %lld Moments"), this,
                   [&b, chosen] { FloatingPanelBridge::call(b.cutMoments, chosen); });
    if (!b.clipboardEmpty())
        menu.addAction(Symbols::icon(QStringLiteral("doc.on.clipboard")), AppLanguage::string("Paste"), this,
                       [&b] { FloatingPanelBridge::call(b.pasteMoments); });
    menu.addSeparator();
    menu.addAction(Symbols::icon(QStringLiteral("plus.square.on.square")), label("Duplicate", "Duplicate %lld Moments"),
                   this, [&b, chosen] { FloatingPanelBridge::call(b.duplicateMoments, chosen); });
    menu.addSeparator();
    // A mixed choice offers Star; Unstar appears when all are starred. Both run the same toggle
    // closure.
    const bool allStarred = std::ranges::all_of(chosen, [](const Moment& m) { return m.isStarred; });
    menu.addAction(Symbols::icon(allStarred ? QStringLiteral("star.slash") : QStringLiteral("star.fill")),
                   AppLanguage::string(allStarred ? "Unstar" : "Star"), this,
                   [&b, chosen] { FloatingPanelBridge::call(b.toggleStarForMoments, chosen); });
    QMenu* colours = menu.addMenu(label("Star Color", "Star Color (%lld)"));
    // No hex value is passed on as nullopt, not as an empty string.
    addStarColorItems(colours, [&b, chosen](std::optional<QString> hex) {
        FloatingPanelBridge::call(b.setStarColorForMoments, chosen, hex ? std::optional(hex->toStdString()) : std::nullopt);
    });
    menu.addAction(Symbols::icon(QStringLiteral("text.badge.plus")), AppLanguage::string("Add to Playlist\u2026"), this,
                   [&b, chosen] { FloatingPanelBridge::call(b.addMomentsToPlaylist, chosen); });
    // Takes the clicked moment alone, even when several are chosen.
    menu.addAction(Symbols::icon(QStringLiteral("play.rectangle")), AppLanguage::string("Open in Clip Player"), this,
                   [&b, clicked] { FloatingPanelBridge::call(b.openClipPlayer, clicked); });
    // Comparing counts as unavailable when the host gives no check for it.
    addCompareMenuItem(menu, b.canCompareMoments && b.canCompareMoments(chosen),
                       [&b, chosen] { FloatingPanelBridge::call(b.compareMoments, chosen); });
    menu.addSeparator();
    menu.addAction(Symbols::icon(QStringLiteral("trash")), label("Delete", "Delete %lld Moments"), this,
                   [&b, chosen] { FloatingPanelBridge::call(b.deleteMoments, chosen); });
}

} // namespace vantorel
