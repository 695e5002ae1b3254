/*
 * Shows the filter controls, a player menu and two sets of clickable chips, and keeps them in step
 * with the session. A change in the table data, the session or its filter model runs refresh,
 * which writes names, counts, colours and modes into the chip items as data roles. The delegate
 * paints from those roles, and the list rebuilds a filter key from them on a click. Clicks go to
 * the controller, and the chips change when a change signal leads back to refresh. The popover
 * arrangement adds a Clear All link, a divider and a footer.
 */
#include "screens/playback/FilterSidebar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "records/PlaybackRows.h"
#include "screens/playback/PlaybackController.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// The text comes without its "#", which is put in front here. Text that Qt can't parse as a colour
// falls back to a fixed blue, so a dot is still drawn.
QColor hexColor(const QString& hex) {
    const QColor colour(QStringLiteral("#") + hex);
    return colour.isValid() ? colour : QColor(QStringLiteral("#2979ff"));
}

QFont sized(QFont font, double points, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// One capsule: dot, label, count; accent when active, outlined when cross-referenced.
class ChipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kPadX = 8, kPadY = 3, kDot = 6;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A cell of the category grid has its size: the list lays it out, and measures its height, by it.
        if (const QVariant cell = index.data(Qt::SizeHintRole); cell.isValid()) return cell.toSize();
        const QFontMetrics label(sized(option.font, 11));
        const QFontMetrics count(sized(option.font, 9, QFont::Medium));
        // The colour role decides whether there is a dot. fillChips sets none on categories, so
        // those get no dot and the tighter spacing.
        const bool dot = index.data(FilterChipList::kColorRole).isValid();
        const int spacing = dot ? 4 : 3;
        // With a dot, a 40-pixel name and a 10-pixel count, 16 + 40 + 4 + 10 is 70, the dot and
        // its gap make 80, and the 2 pixels that paint trims off the edges make 82. labelRoom
        // takes the same parts away from 82 and gets 40 back, so the two must change together or
        // names are cut in chips sized to hold them.
        int width = kPadX * 2 + label.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + spacing +
                    count.horizontalAdvance(index.data(FilterChipList::kCountRole).toString());
        if (dot) width += kDot + spacing;
        return {width + 2, label.height() + kPadY * 2 + 2};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeColors theme = ThemeColors::current();
        const auto mode = static_cast<FilterChipMode>(index.data(FilterChipList::kModeRole).toInt());
        const bool active = mode != FilterChipMode::inactive;
        // The view uses the same painter for the next chip, so pen, brush and font are put back at
        // the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = QRectF(option.rect).adjusted(1, 1, -1, -1);
        const qreal radius = rect.height() / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(active ? theme.accent : theme.hover);
        painter->drawRoundedRect(rect, radius, radius);
        if (mode == FilterChipMode::reference) {
            painter->setPen(QPen(Qt::white, 1.5));
            painter->setBrush(Qt::NoBrush);
            // Inset by half the 1.5 pen width, which keeps the whole outline inside the capsule.
            painter->drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
        }
        qreal x = rect.left() + kPadX;
        const QVariant colour = index.data(FilterChipList::kColorRole);
        const qreal spacing = colour.isValid() ? 4 : 3;
        if (colour.isValid()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(hexColor(colour.toString()));
            painter->drawEllipse(QRectF(x, rect.center().y() - kDot / 2.0, kDot, kDot));
            x += kDot + spacing;
        }
        const QFont labelFont = sized(option.font, 11);
        painter->setFont(labelFont);
        painter->setPen(active ? Qt::white : theme.secondaryText);
        // A grid cell narrower than its chip ends the name in "…"; the tip holds it whole.
        const QString label = QFontMetrics(labelFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                                 labelRoom(option, index));
        // Measured after the name is shortened, so the count follows the text really drawn.
        const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(label);
        painter->drawText(QRectF(x, rect.top(), labelWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        x += labelWidth + spacing;
        painter->setFont(sized(option.font, 9, QFont::Medium));
        QColor countColour = active ? QColor(255, 255, 255, 178) : theme.tertiaryText;
        painter->setPen(countColour);
        painter->drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(FilterChipList::kCountRole).toString());
        painter->restore();
    }

    // The width the name has in a chip drawn in `option.rect`, its dot and count beside it.
    static int labelRoom(const QStyleOptionViewItem& option, const QModelIndex& index) {
        const bool dot = index.data(FilterChipList::kColorRole).isValid();
        const int spacing = dot ? 4 : 3;
        const QFontMetrics count(sized(option.font, 9, QFont::Medium));
        // An 89-pixel cell with no dot and a 12-pixel count leaves 89 - 2 - 16 - 3 - 12, which is
        // 56. At the least cell width of 10 the result is below zero.
        return option.rect.width() - 2 - 2 * kPadX - (dot ? kDot + spacing : 0) - spacing -
               count.horizontalAdvance(index.data(FilterChipList::kCountRole).toString());
    }
};

QPushButton* linkButton(const QString& text, double points, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(sized(button->font(), points));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; }")
                              .arg(ThemeColors::current().accent.name()));
    return button;
}

QLabel* sidebarCaption(const QString& text, double points, const QColor& colour, QWidget* parent,
                QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setFont(sized(label->font(), points, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

} // namespace

// ---- FilterChipList ----

FilterChipList::FilterChipList(bool twoColumns, QWidget* parent)
    : QListView(parent), model_(new QStandardItemModel(this)), twoColumns_(twoColumns) {
    setModel(model_);
    setItemDelegate(new ChipDelegate(this));
    setViewMode(QListView::ListMode);
    // Left-to-right flow with wrapping makes the chips run on like words, and the Adjust mode lays
    // them out again at a new width.
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(3);
    // Whether a chip looks active comes from its mode role, so the view's own selection is off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

FilterKey FilterChipList::keyOf(const QModelIndex& index) {
    // The value is the stored name and not the label, which may be translated or shortened. A kind
    // other than category is read as a layer value, so a third kind would need its own branch
    // here.
    const std::string value = index.data(kKeyValueRole).toString().toStdString();
    return index.data(kKeyKindRole).toInt() == static_cast<int>(FilterKey::Kind::category) ? FilterKey::category(value)
                                                                                           : FilterKey::layerValue(value);
}

QSize FilterChipList::sizeHint() const {
    // Tall enough for every chip at the current width, so the list never scrolls on its own.
    const int width = viewport()->width() > 0 ? viewport()->width() : 200;
    int x = 0, y = 0, rowHeight = 0;
    QStyleOptionViewItem option;
    option.initFrom(this);
    for (int row = 0; row < model_->rowCount(); ++row) {
        QSize size = itemDelegate()->sizeHint(option, model_->index(row, 0));
        // At a width of 200 and the spacing of 3, a cell is (200 - 18) / 2 - 2, or 89, and takes
        // 95 with its spacing. Two take 190 and fit; a third would reach 285 and wraps.
        // fitToContent uses the same formula, and the two must agree or the list gets the wrong
        // height.
        if (twoColumns_) size.setWidth(std::max(10, (width - 6 * spacing()) / 2 - 2));
        size += QSize(2 * spacing(), 2 * spacing());
        // Follows the list's own wrapping. The test for x > 0 keeps a chip wider than the list
        // from leaving an empty row above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    // The last row's height is not yet in y when the loop ends. An empty list comes to just the 4
    // spare pixels.
    return {width, y + rowHeight + 4};
}

bool FilterChipList::viewportEvent(QEvent* event) {
    // Qt reports the second press of a double click as its own event type, so both types are taken
    // and a double click on a chip emits chipClicked twice. Left presses end here, even between
    // chips, where nothing is emitted; other buttons go on to the list view.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = indexAt(mouse->position().toPoint());
            if (index.isValid()) emit chipClicked(keyOf(index), mouse->modifiers());
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

void FilterChipList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // This may fix a new height and so bring another resize event. The height depends on the chips
    // and the width, so the next pass finds it unchanged and stops.
    fitToContent();
}

void FilterChipList::fitToContent() {
    if (twoColumns_) {
        // Two cells and the list's spacing around each fit a row with room to spare: the list
        // wraps a row that its chips fill exactly.
        const QSize cell(std::max(10, (viewport()->width() - 6 * spacing()) / 2 - 2), 22);
        QStyleOptionViewItem option;
        option.initFrom(this);
        // labelRoom reads the option's rectangle, so the cell is put there to learn how much room
        // paint will have.
        option.rect = QRect(QPoint(0, 0), cell);
        const QFontMetrics label(sized(option.font, 11));
        for (int row = 0; row < model_->rowCount(); ++row) {
            QStandardItem* item = model_->item(row);
            // The delegate's sizeHint returns this size as it stands, so it has to be set before
            // the height is measured below.
            if (item->sizeHint() != cell) item->setSizeHint(cell);
            // A name the cell cuts short leads its tip, unless the tip holds it already.
            const QString name = item->data(Qt::DisplayRole).toString();
            const QString tip = item->data(Qt::ToolTipRole).toString();
            // Resizing runs this again on the same items, and the startsWith test keeps the name
            // from being put in front a second time. A label already ending in "…" is left alone,
            // as fillChips has put the full name in the tip of a label it cut.
            if (label.horizontalAdvance(name) > ChipDelegate::labelRoom(option, item->index()) &&
                !name.endsWith(QChar(0x2026)) && !tip.startsWith(name + QLatin1Char('\n')))
                item->setData(name + QLatin1Char('\n') + tip, Qt::ToolTipRole);
        }
    }
    // As tall as its chips: the sidebar scrolls, not the list.
    const int height = sizeHint().height();
    if (height != this->height()) setFixedHeight(height);
}

// ---- FilterSidebar ----

FilterSidebar::FilterSidebar(PlaybackController& controller, Arrangement arrangement, QWidget* parent)
    : QWidget(parent), controller_(controller), arrangement_(arrangement) {
    setObjectName(arrangement == Arrangement::popover ? QStringLiteral("filterSidebar") : QStringLiteral("filtersTab"));
    const ThemeColors theme = ThemeColors::current();
    const bool popover = arrangement == Arrangement::popover;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(popover ? 0 : 8, popover ? 0 : 8, popover ? 0 : 8, popover ? 0 : 8);
    column->setSpacing(popover ? 10 : 6);

    auto* title = new QHBoxLayout;
    title->addWidget(sidebarCaption(localized("Filters"), popover ? 13 : 12, theme.primaryText, this,
                             popover ? QFont::DemiBold : QFont::Normal));
    title->addStretch();
    if (popover) {
        // Created for the popover alone, so refresh tests the pointer before using it.
        clearAll_ = linkButton(localized("Clear All"), 11, this);
        clearAll_->setObjectName(QStringLiteral("clearAllFilters"));
        connect(clearAll_, &QPushButton::clicked, this, [this] {
            controller_.clearAllFilters();
            controller_.applyFilters();
        });
        title->addWidget(clearAll_);
    } else {
        QLabel* scope = sidebarCaption(localized("Affect timeline + log"), 11, theme.tertiaryText, this);
        scope->setWordWrap(true);
        scope->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        title->addWidget(scope, 1);
    }
    column->addLayout(title);

    auto* playerRow = new QHBoxLayout;
    playerRow->addWidget(sidebarCaption(localized("Player"), 11, theme.tertiaryText, this, popover ? QFont::Medium : QFont::Normal));
    playerRow->addStretch();
    if (!popover) playerRow->addWidget(sidebarCaption(localized("All"), 11, theme.tertiaryText, this));
    column->addLayout(playerRow);
    player_ = new QToolButton(this);
    player_->setObjectName(QStringLiteral("playerFilter"));
    player_->setPopupMode(QToolButton::InstantPopup);
    player_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    player_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    player_->setMenu(new QMenu(player_));
    // The menu is filled each time it is about to open, so it lists the players known at that
    // moment. The old actions are cleared first, or the names would repeat.
    connect(player_->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = player_->menu();
        menu->clear();
        menu->addAction(localized("Any player"), this, [this] { controller_.clearPlayerFilter(); });
        for (const PlayerInfo& player : controller_.tableData().allPlayers.get()) {
            QString text = QString::fromStdString(player.name);
            if (player.jerseyNumber) text += QStringLiteral(" \u00b7 #%1").arg(*player.jerseyNumber);
            // The player is captured by value: the action outlives the loop, and a reference into
            // the player list could dangle once the list changes.
            menu->addAction(text, this, [this, player] { controller_.selectFilterPlayer(player); });
        }
    });
    column->addWidget(player_);

    // Builds one section and hands its widgets back through the reference parameters. It can
    // capture locals by reference because it runs inside the constructor; the slots it connects
    // live on after that and so capture just the sidebar.
    auto section = [&](const char* name, QPushButton*& clear, QLabel*& empty, const char* emptyText,
                       FilterChipList*& list, bool grid) {
        auto* header = new QHBoxLayout;
        header->addWidget(sidebarCaption(localized(name), 11, theme.tertiaryText, this, popover ? QFont::Medium : QFont::Normal));
        header->addStretch();
        clear = linkButton(localized("Clear"), 10, this);
        connect(clear, &QPushButton::clicked, this, [this] {
            // Both sections share one filter model, so either Clear link empties the chips of
            // both.
            controller_.session().filterModel.clear();
            controller_.applyFilters();
        });
        header->addWidget(clear);
        column->addLayout(header);
        empty = sidebarCaption(localized(emptyText), 11, theme.tertiaryText, this);
        empty->setWordWrap(true); // the sidebar is narrow: a longer wording takes two lines
        column->addWidget(empty);
        list = new FilterChipList(grid, this);
        connect(list, &FilterChipList::chipClicked, this,
                [this](const FilterKey& key, Qt::KeyboardModifiers modifiers) {
                    controller_.handleFilterChipClick(key, modifiers);
                });
        column->addWidget(list);
    };
    section("Moments", clearMoments_, noCategories_, "No categories available", categories_, true);
    section("Layers", clearLayers_, noLayers_, "No layers tagged yet", layers_, false);
    categories_->setObjectName(QStringLiteral("categoryChips"));
    layers_->setObjectName(QStringLiteral("layerChips"));

    if (popover) {
        divider_ = new QFrame(this);
        static_cast<QFrame*>(divider_)->setFrameShape(QFrame::HLine);
        column->addWidget(divider_);
        footer_ = sidebarCaption(QString(), 10, theme.tertiaryText, this);
        footer_->setObjectName(QStringLiteral("filterFooter"));
        column->addWidget(footer_);
    }
    column->addStretch();

    // What is shown comes from three sources, and refresh reads them all again whichever one
    // changed. It uses the widgets built above, so the first call has to come last.
    connect(&controller_.tableData(), &SessionObject::changed, this, &FilterSidebar::refresh);
    connect(&controller_.session(), &SessionObject::changed, this, &FilterSidebar::refresh);
    connect(&controller_.session().filterModel, &SessionObject::changed, this, &FilterSidebar::refresh);
    refresh();
}

void FilterSidebar::fillChips(FilterChipList* list, bool categories) {
    const auto& data = controller_.tableData();
    const auto& names = categories ? data.cachedAvailableCategories.get() : data.cachedAvailableLayerValues.get();
    const auto& counts = categories ? data.cachedCategoryCounts.get() : data.cachedLayerValueCounts.get();
    const auto& model = controller_.session().filterModel;
    QStandardItemModel* chips = list->chips();
    // Items are reused while the number of names stays the same, and the loop below overwrites
    // them by position. A new role that depends on the name must be written there on each pass, or
    // a chip could keep the value of the name that stood there before.
    if (chips->rowCount() != static_cast<int>(names.size())) {
        chips->clear();
        for (size_t i = 0; i < names.size(); ++i) chips->appendRow(new QStandardItem);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        QStandardItem* item = chips->item(static_cast<int>(i));
        const FilterKey key = categories ? FilterKey::category(name) : FilterKey::layerValue(name);
        const auto count = counts.find(name);
        const auto mode = model.mode(key);
        const QString hint = mode == FilterChipMode::reference
                                 ? localized("Reference (intersect). Double-click to remove.")
                                 : localized("Click to add (union). Double-click to cross-reference (narrows the others).");
        // The chip shows the name in the chosen language; the filter keeps the stored name.
        const std::string shown = localizedText(name);
        item->setData(QString::fromStdString(chipLabelText(shown)), Qt::DisplayRole);
        // A shortened label has the full name as the first line of its tip, with the hint below
        // it.
        item->setData(chipLabelIsCut(shown) ? QString::fromStdString(shown) + QStringLiteral("\n") + hint : hint,
                      Qt::ToolTipRole);
        item->setData(static_cast<int>(key.kind), FilterChipList::kKeyKindRole);
        item->setData(QString::fromStdString(name), FilterChipList::kKeyValueRole);
        // A name missing from the counts shows 0.
        item->setData(AppLanguage::string("%lld", std::nullopt, {static_cast<long long>(count == counts.end() ? 0 : count->second)}),
                      FilterChipList::kCountRole);
        // A layer value without a stored colour gets the default one, so it still has a dot.
        // Categories leave the role unset, which is what tells the delegate to draw none.
        if (!categories) {
            const auto colour = data.cachedLayerValueColors->find(name);
            item->setData(QString::fromStdString(colour == data.cachedLayerValueColors->end()
                                                     ? std::string(kDefaultLayerColorHex)
                                                     : colour->second),
                          FilterChipList::kColorRole);
        }
        item->setData(static_cast<int>(mode), FilterChipList::kModeRole);
    }
    list->setVisible(!names.empty());
    // Comes after the loop because it measures the new labels and may add to the new tips.
    list->fitToContent();
    list->viewport()->update();
}

void FilterSidebar::refresh() {
    const auto& session = controller_.session();
    const bool anyFilter = controller_.activeFilterCount() > 0;
    // The two Clear links follow the chips alone, while Clear All and the footer follow the
    // controller's count of active filters.
    const bool chipsActive = session.filterModel.isActive();
    if (clearAll_) clearAll_->setVisible(anyFilter);
    clearMoments_->setVisible(chipsActive);
    clearLayers_->setVisible(chipsActive);
    // The chosen player's name is shown as it is, in every language.
    player_->setText(QString::fromStdString(session.selectedFilterPlayer.get()) + QStringLiteral("   \u25be"));
    fillChips(categories_, true);
    fillChips(layers_, false);
    // These test the same name lists as fillChips, so a section shows either its chips or its
    // caption.
    noCategories_->setVisible(controller_.tableData().cachedAvailableCategories->empty());
    noLayers_->setVisible(controller_.tableData().cachedAvailableLayerValues->empty());
    if (footer_) {
        divider_->setVisible(anyFilter);
        footer_->setVisible(anyFilter);
        const auto total = static_cast<long long>(session.allMoments->size());
        // The choice between the two wordings goes by the total, not by the number shown. In
        // English, 4 log rows out of 12 moments read "Showing 4 of 12 moments".
        footer_->setText(AppLanguage::string(countedKey(total, "Showing %lld of %lld moment", "Showing %lld of %lld moments"),
                                             std::nullopt,
                                             {static_cast<long long>(controller_.tableData().eventLogRows->size()), total}));
    }
}

} // namespace vantorel
