/*
 * Shows the moments of the event log as a narrow list with a search field, row drags for
 * reordering and a placeholder when there are no rows. Rows flow one way: the table data signals a
 * change, the model updates its own copy in shown_, and the delegate paints from that copy. User
 * actions go the other way, through the controller (star, move, search) or as signals of the panel
 * (click, context menu), and come back as new table data. The highlighted rows come from the
 * controller's selection, as the view's own selection is switched off.
 */
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/table/MomentsEmptyState.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "records/MomentPreview.h"
#include "records/TimeFormat.h"
#include "screens/playback/PlaybackController.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "ui/Badges.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Carries the sender's process id beside the moment id, so that a drop can tell a drag of this
// process from one of another running copy.
const char* const kProcessMime = "application/x-vantorel-process";

// Shared by the painting and the mouse hit test, so a change here moves both. From the row's left
// edge the number column ends at 10 + 24 = 34 and the star's area runs from 34 up to 58.
constexpr int kPad = 10, kNumberWidth = 24, kStarWidth = 20, kDot = 6;

QByteArray processTag() { return QByteArray::number(QCoreApplication::applicationPid()); }

QColor alpha(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// Paints the whole row itself without calling the base class, and takes the moment from the model
// by row instead of going through data().
class EventLogDelegate : public QStyledItemDelegate {
public:
    EventLogDelegate(PlaybackController& controller, EventLogModel& model, QObject* parent)
        : QStyledItemDelegate(parent), controller_(controller), model_(model) {}

    // One text line needs 20 pixels of padding plus the font height; a second adds another height
    // and a 2 pixel gap. With a height of 16 that gives 36 or 54. The second line is decided by
    // the same secondLine() that paint() asks, so room and text agree.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Moment* moment = model_.momentAt(index.row());
        const int lines = moment && !model_.secondLine(*moment).isEmpty() ? 2 : 1;
        const QFontMetrics metrics(option.font);
        return {option.rect.width(), kPad * 2 + lines * metrics.height() + (lines - 1) * 2};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Moment* moment = model_.momentAt(index.row());
        if (!moment) return;
        const ThemeColors theme = ThemeColors::current();
        const auto& selection = controller_.selection();
        // Compared by id, so the match does not depend on the selection and the row sharing one
        // Moment object.
        const bool isSelected = selection.selectedMoment.get() && selection.selectedMoment.get()->id == moment->id;
        const bool inSelection = selection.selectedMomentIds->contains(moment->id);
        const int rowNumber = index.row() + 1;
        // The painter is shared with the other rows, so pen, brush and fonts must be restored at
        // the end. The early return for a missing moment comes before this save and needs no
        // restore.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect rect = option.rect;
        // The strongest state wins: the selected moment, then the other members of the selection,
        // then the stripe on even row numbers. A highlighted row therefore has no stripe.
        if (isSelected) painter->fillRect(rect, alpha(theme.accent, 0.15));
        else if (inSelection) painter->fillRect(rect, alpha(theme.accent, 0.08));
        else if (rowNumber % 2 == 0) painter->fillRect(rect, alpha(theme.hover, 0.3));
        if (isSelected || inSelection)
            painter->fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), isSelected ? theme.accent : alpha(theme.accent, 0.5));
        // Drawn after the fills so they do not cover it. QRect::bottom() is the last pixel row
        // inside the rectangle, so the line stays within this row.
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), theme.primaryBorder);

        QFont small = option.font;
        small.setPointSizeF(10);
        QFont title = option.font;
        title.setPointSizeF(12);
        title.setWeight(QFont::DemiBold);
        const QFontMetrics titleMetrics(title);
        const int top = rect.top() + kPad;
        // The title font sets the height of the first line; number, star, dot and time are all
        // centred on it despite their smaller sizes.
        const int lineHeight = titleMetrics.height();
        int x = rect.left() + kPad;
        painter->setFont(small);
        painter->setPen(theme.quaternaryText);
        painter->drawText(QRect(x, top, kNumberWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(rowNumber));
        // x walks along the line as parts are drawn. For a row starting at 0: number 10 to 34,
        // star 38 to 50, dot 58 to 64, and the texts from 70.
        x += kNumberWidth;
        const QString star = moment->isStarred ? QStringLiteral("star.fill") : QStringLiteral("star");
        const QColor starColour = moment->isStarred ? QColor(QStringLiteral("#") + QString::fromStdString(moment->displayStarColor()))
                                                    : theme.tertiaryText;
        painter->drawPixmap(x + 4, top + (lineHeight - 12) / 2, Symbols::tinted(star, 12, starColour));
        x += kStarWidth + 4;
        painter->setPen(Qt::NoPen);
        // The colour helper takes and returns hex digits without the leading mark: mid(1) strips
        // it from the accent's name and the "#" is put back for QColor.
        painter->setBrush(QColor(QStringLiteral("#") +
                                 QString::fromStdString(categoryColorHex(moment->momentCategory, theme.accent.name().mid(1).toStdString()))));
        painter->drawEllipse(QRectF(x, top + (lineHeight - kDot) / 2.0, kDot, kDot));
        x += kDot + 6;
        const int right = rect.right() - kPad;
        const QString time = QString::fromStdString(TimeFormat::clock(moment->startTimestampMs)) + QStringLiteral("\"");
        // The time is measured first because it is drawn whole; the category name gets what
        // remains and is elided. In a row 240 wide, right is 229, so a time of 50 leaves 229 - 50
        // - 6 - 70 = 103 pixels.
        const int timeWidth = timeRoom(small, time);
        painter->setPen(theme.quaternaryText);
        painter->setFont(small);
        painter->drawText(QRect(right - timeWidth, top, timeWidth, lineHeight), Qt::AlignVCenter, time);
        painter->setFont(title);
        painter->setPen(theme.primaryText);
        const QString category = categoryName(*moment);
        painter->drawText(QRect(x, top, right - timeWidth - 6 - x, lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                          titleMetrics.elidedText(category, Qt::ElideRight, right - timeWidth - 6 - x));
        const QString second = model_.secondLine(*moment);
        if (!second.isEmpty()) {
            painter->setFont(small);
            painter->setPen(theme.tertiaryText);
            // Starts under the name and may run to the right padding, since the time occupies just
            // the first line. The 2 pixel gap is the one counted in sizeHint().
            painter->drawText(QRect(x, top + lineHeight + 2, right - x, QFontMetrics(small).height()),
                              Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(small).elidedText(second, Qt::ElideRight, right - x));
        }
        painter->restore();
    }

private:
    static QString categoryName(const Moment& moment) {
        return QString::fromStdString(localizedText(moment.momentCategory));
    }
    // The time's room: its drawn extent, which for the closing mark can pass its advance.
    static int timeRoom(const QFont& font, const QString& time) {
        const QFontMetrics metrics(font);
        // right() is the last pixel covered, hence the inner + 1; the outer one is a spare pixel.
        // An advance of 50 with ink up to pixel 51 gives max(50, 52) + 1 = 53.
        return std::max(metrics.horizontalAdvance(time), metrics.boundingRect(time).right() + 1) + 1;
    }

    PlaybackController& controller_;
    EventLogModel& model_;
};

// Drags start on the row number only; a click on the star stars the moment.
class EventLogList : public QListView {
public:
    EventLogList(PlaybackController& controller, EventLogModel& model, QWidget* parent)
        : QListView(parent), controller_(controller), model_(model) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        // Measured from the row's left edge, the same origin paint() uses, so the column constants
        // apply directly.
        const int x = at.x() - visualRect(index).left();
        if (index.isValid() && event->button() == Qt::LeftButton && x >= kPad + kNumberWidth &&
            x < kPad + kNumberWidth + kStarWidth + 4) {
            // A left press on the star ends here and is not passed on to the view's own press
            // handling.
            if (const Moment* moment = model_.momentAt(index.row())) controller_.toggleStar(*moment);
            return;
        }
        // Set anew for each press, and before the base class handles it, so that dragging is
        // allowed or refused by where this press landed. The left padding counts as part of the
        // handle.
        setDragEnabled(index.isValid() && x < kPad + kNumberWidth + 4);
        // Becomes -1 for a press outside the rows; momentAt() then gives null and startDrag()
        // stops.
        pressedRow_ = index.row();
        QListView::mousePressEvent(event);
    }

    // The moment's category under the pointer. The list's own drag would also try to take the
    // moved row out of the model once the drop is done; the drop reorders it already.
    void startDrag(Qt::DropActions actions) override {
        const Moment* moment = model_.momentAt(pressedRow_);
        QMimeData* mime = moment ? model_.mimeData({model_.index(pressedRow_)}) : nullptr;
        if (!mime) return;
        auto* drag = new QDrag(this);
        // The drag takes ownership of the mime data, and Qt disposes of the drag itself once it is
        // over.
        drag->setMimeData(mime);
        // The preview is made before exec(), which runs its own event loop: the rows may change
        // during it, so the moment pointer must not be used afterwards.
        showReorderDragPreview(*drag, QString::fromStdString(moment->momentCategory), this);
        drag->exec(actions, Qt::MoveAction);
    }

private:
    PlaybackController& controller_;
    EventLogModel& model_;
    int pressedRow_ = -1;
};

} // namespace

// ---- EventLogModel ----

EventLogModel::EventLogModel(PlaybackController& controller, QObject* parent)
    : QAbstractListModel(parent), controller_(controller) {
    connect(&controller_.tableData(), &MomentsTableData::momentReplaced, this,
            [this](const std::string& momentId) { shown_.noteReplaced(momentId); });
    connect(&controller_.tableData(), &SessionObject::changed, this, &EventLogModel::rowsChanged);
    // A selection change alters no row data, but the highlights are painted from it, so the full
    // range is announced to get a repaint. The check keeps an empty list from announcing rows 0 to
    // -1.
    connect(&controller_.selection(), &SessionObject::changed, this, [this] {
        if (!shown_.rows().empty()) emit dataChanged(index(0), index(static_cast<int>(shown_.rows().size()) - 1));
    });
    // The signals report later changes only; this call takes over the rows that already exist.
    rowsChanged();
}

void EventLogModel::rowsChanged() {
    // Every change of the table data comes here: only the rows that differ are copied and
    // announced, so an edit of one moment costs one row.
    const auto& rows = controller_.tableData().eventLogRows;
    // Three outcomes: a range such as (3, 3) announces that row, a negative first means nothing
    // needs announcing, and no value means the rows could not be followed in place and the model
    // resets.
    if (const auto changed = shown_.follow(rows, ShownMoments::Shape::sameCount)) {
        if (changed->first >= 0) emit dataChanged(index(changed->first), index(changed->second));
        return;
    }
    // The copy must be replaced between the begin and end calls, so that views drop their old
    // indexes. The reset also makes the panel check its placeholder.
    beginResetModel();
    shown_.adopt(rows);
    endResetModel();
}

int EventLogModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.rows().size());
}

// Gives null for a row out of range, including the -1 of an invalid index. The pointer leads into
// shown_, so it must not be kept across a change of the rows.
const Moment* EventLogModel::momentAt(int row) const {
    const auto& rows = shown_.rows();
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(row)] : nullptr;
}

int EventLogModel::rowOf(const std::string& momentId) const {
    const auto& rows = shown_.rows();
    const auto it = std::ranges::find(rows, momentId, &Moment::id);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// The first source with text wins: the layers, then the first non-empty moment note in the cache,
// then the moment's own notes. A moment without layers whose cached notes are "" and "Good press"
// shows "Good press". An empty result keeps the row at one line.
QString EventLogModel::secondLine(const Moment& moment) const {
    if (const auto layers = MomentPreview::layersText(moment.layers)) return QString::fromStdString(*layers);
    const auto& cache = controller_.tableData().momentNotesCache.get();
    if (const auto notes = cache.find(moment.id); notes != cache.end())
        for (const Note& note : notes->second)
            if (note.isMomentNote() && !note.content.empty()) return QString::fromStdString(note.content);
    return moment.notes ? QString::fromStdString(*moment.notes) : QString();
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const {
    const Moment* moment = momentAt(index.row());
    if (!moment) return {};
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(localizedText(moment->momentCategory));
    case Qt::ToolTipRole: {
        // The row's name and second line may be cut short with "…": the tip holds them whole.
        const QString second = secondLine(*moment);
        const QString name = QString::fromStdString(localizedText(moment->momentCategory));
        return second.isEmpty() ? name : name + QLatin1Char('\n') + second;
    }
    case kMomentIdRole: return QString::fromStdString(moment->id);
    default: return {};
    }
}

Qt::ItemFlags EventLogModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    // The invalid index stands for the space outside the rows; it accepts drops too, so a row can
    // be dropped below the last one.
    return index.isValid() ? base | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
}

QStringList EventLogModel::mimeTypes() const { return {QString::fromUtf8(kReorderMime)}; }

QMimeData* EventLogModel::mimeData(const QModelIndexList& indexes) const {
    // A drag carries one moment, that of the first index. The caller owns the returned object.
    if (indexes.isEmpty()) return nullptr;
    const Moment* moment = momentAt(indexes.front().row());
    if (!moment) return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QString::fromUtf8(kReorderMime), QByteArray::fromStdString(moment->id));
    mime->setData(QString::fromUtf8(kProcessMime), processTag());
    return mime;
}

// Data without the process entry reads as empty bytes, which cannot equal a process id, so it is
// refused as well.
bool EventLogModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
    // Row drags are for this process only.
    return data && data->hasFormat(QString::fromUtf8(kReorderMime)) &&
           data->data(QString::fromUtf8(kProcessMime)) == processTag();
}

bool EventLogModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const std::string dragged = data->data(QString::fromUtf8(kReorderMime)).toStdString();
    // A drop on a row arrives as parent, a drop between rows as row, and one in free space with
    // row -1. With 5 rows, a drop after the last gives min(5, 4) = 4, and -1 gives 4 too. An empty
    // list gives -1, hence no target.
    const Moment* target = parent.isValid() ? momentAt(parent.row())
                                            : momentAt(row >= 0 ? std::min(row, rowCount() - 1) : rowCount() - 1);
    if (!target) return false;
    controller_.moveMoment(dragged, target->id);
    return false; // the rows follow the new order; nothing for the view to remove
}

// ---- EventLogPanel ----

EventLogPanel::EventLogPanel(PlaybackController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("eventLogPanel"));
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(AppLanguage::string("EVENT LOG"), this);
    QFont font = title->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    title->setWordWrap(true); // the panel is narrow: a longer title takes two lines
    header_ = new QHBoxLayout;
    header_->setContentsMargins(8, 0, 8, 0);
    header_->setSpacing(8);
    header_->addWidget(title, 1);
    column->addLayout(header_);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("eventLogSearch"));
    search_->setPlaceholderText(AppLanguage::string("Search moments..."));
    search_->addAction(Symbols::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    search_->setFocusPolicy(Qt::ClickFocus); // as the header's search: out of the Tab chain
    // textEdited, unlike textChanged, is not emitted by setText(), so the update from the session
    // below does not run the filters again. The search text is stored before they are applied.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_.session().searchText = text.toStdString();
        controller_.applyFilters();
    });
    connect(&controller_.session(), &SessionObject::changed, this, [this] {
        const QString text = QString::fromStdString(controller_.session().searchText.get());
        // Equal text is left alone because setText() moves the cursor to the end, which would
        // disturb typing in the middle of the field.
        if (search_->text() != text) search_->setText(text);
    });
    column->addWidget(search_);

    model_ = new EventLogModel(controller_, this);
    list_ = new EventLogList(controller_, *model_, this);
    list_->setObjectName(QStringLiteral("eventLog"));
    list_->setModel(model_);
    list_->setItemDelegate(new EventLogDelegate(controller_, *model_, list_));
    // The controller holds the selection and the delegate paints it; a second one kept by the view
    // could disagree with it.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setDragDropMode(QAbstractItemView::DragDrop);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setDropIndicatorShown(true);
    list_->setAcceptDrops(true);
    // Rows are one or two lines high, so the view has to ask for the size of each.
    list_->setUniformItemSizes(false);
    list_->setFocusPolicy(Qt::ClickFocus);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const Moment* moment = model_->momentAt(index.row()))
            emit rowClicked(Moment(*moment), QApplication::keyboardModifiers());
    });
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position is in viewport coordinates, as usual for scroll areas, so the viewport maps
        // it. Below the rows the index is invalid and no menu is requested.
        if (const Moment* moment = model_->momentAt(list_->indexAt(at).row()))
            emit contextMenuRequested(Moment(*moment), list_->viewport()->mapToGlobal(at));
    });
    column->addWidget(list_, 1);
    empty_ = new MomentsEmptyState(list_->viewport());
    connect(model_, &QAbstractItemModel::modelReset, this, &EventLogPanel::refreshEmptyState);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &EventLogPanel::refreshEmptyState);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &EventLogPanel::refreshEmptyState);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &EventLogPanel::refreshEmptyState);
    // The session matters even when the rows stay the same: a game that finishes loading without
    // moments must switch from loading to empty.
    connect(&controller_.session(), &SessionObject::changed, this, &EventLogPanel::refreshEmptyState);
    // The model filled itself before these connections were made, so the first state is set by
    // hand.
    refreshEmptyState();

    // Arrow-key moves scroll just enough; a reveal request centres the row.
    connect(&controller_.selection(), &SessionObject::changed, this, [this] {
        // With no navigation direction the list stays where the user scrolled it.
        if (controller_.selection().lastNavigationDirection.get() != NavigationDirection::none) revealSelection(false);
    });
}

// Without rows: loading while the current game's moments are still to come, else empty.
void EventLogPanel::refreshEmptyState() {
    const bool none = model_->rowCount() == 0;
    if (none) {
        // currentGameId is a callable that may be unset, so it is tested before it is called;
        // unset counts as no game.
        const auto gameId = controller_.environment().currentGameId ? controller_.environment().currentGameId() : std::nullopt;
        // With game A open and B the last one loaded, this shows loading; once A is loaded, or
        // with no game open, it shows empty.
        empty_->setLoading(gameId && controller_.session().momentsLoadedForGameId.get() != gameId);
        empty_->setGeometry(0, 60, list_->viewport()->width(), MomentsEmptyState::kHeight);
    }
    empty_->setVisible(none);
}

void EventLogPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages a child of the viewport, so its width is followed by hand. While hidden it
    // can be skipped, as refreshEmptyState() sets the geometry before showing it.
    if (empty_->isVisible()) empty_->setGeometry(0, 60, list_->viewport()->width(), MomentsEmptyState::kHeight);
    // The title row breathes as the panel widens.
    const int padding = static_cast<int>(std::lround(eventLogPadding(width())));
    header_->setContentsMargins(padding, 0, padding, 0);
}

void EventLogPanel::revealSelection(bool centre) {
    const auto& selected = controller_.selection().selectedMoment.get();
    if (!selected) return;
    // Looked up by id at each call, since a moment's row changes with filters and reordering. A
    // selected moment that is not among the rows leaves the scroll position alone.
    const int row = model_->rowOf(selected->id);
    if (row < 0) return;
    list_->scrollTo(model_->index(row), centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

} // namespace vantorel
