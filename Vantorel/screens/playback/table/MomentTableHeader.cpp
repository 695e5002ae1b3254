/*
 * Draws the column header and the row gutter of the moments table and turns mouse input on them
 * into callbacks. In the column header, title measuring, eliding and painting share one font
 * helper and one room calculation, so a title ends before its sort mark. Both classes remember
 * where a press began and decide at release, or during a move, whether it was a click or a drag.
 * They change no sort order or selection themselves: the callbacks do that, and an unset one makes
 * the gesture do nothing.
 */
#include "screens/playback/table/MomentTableHeader.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "screens/playback/table/MomentTableModel.h"
#include "screens/playback/table/MomentTableRows.h"
#include "screens/playback/table/TableRules.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSession.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr int kChevronGap = 4;

QString chevron(bool ascending) { return ascending ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"); }

// Where a title sits in its section: after the inset (and a layer's dot), before the room kept for
// the sort mark, or for the mark and the sort-mode label.
constexpr int kTitleInset = 4, kLayerDotRoom = 10, kSortMarkRoom = 18, kSortModeRoom = 44;

QFont headerTitleFont(QFont font, const std::string& key) {
    font.setPointSizeF(isLayerColumnKey(key) ? 9 : 10);
    font.setWeight(QFont::Medium);
    return font;
}

// The part of a section of `width` that its title is drawn in, beside what surrounds it: a column
// that never sorts keeps no room for a mark.
int titleRoomBeside(int width, const std::string& key, bool showsMode) {
    // At width 100, a sortable plain column keeps 100 - 1 - 4 - 18 = 77 pixels, and a layer column
    // with a mode label keeps 100 - 1 - 4 - 10 - 44 = 41. The result can be negative in a narrow
    // section; drawing code limits it to 0.
    const int after = showsMode ? kSortModeRoom : sortColumnForKey(key) ? kSortMarkRoom : 0;
    return width - 1 - kTitleInset - (isLayerColumnKey(key) ? kLayerDotRoom : 0) - after;
}

} // namespace

MomentTableHeader::MomentTableHeader(MomentTableModel& model, const MomentsTableData& tableData,
                                     const PlaybackSession& session, bool showsSecondary, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), model_(model), tableData_(tableData), session_(session),
      showsSecondary_(showsSecondary) {
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumHeight(30);
}

// `poppedOut` picks the shorter wording where there is one. A key with no title of its own is
// shown as it is.
QString MomentTableHeader::title(const std::string& key, bool poppedOut) {
    if (isLayerColumnKey(key)) return QString::fromStdString(localizedText(layerTypeOfKey(key)));
    if (key == "starred") return QStringLiteral("\u2605");
    if (key == "moment") return AppLanguage::string("Moment");
    if (key == "originalMomentNum") return AppLanguage::string(poppedOut ? "Orig #" : "Original Moment #");
    if (key == "startTime") return AppLanguage::string("Start Time");
    if (key == "duration") return AppLanguage::string("Duration");
    if (key == "player") return AppLanguage::string("Player");
    if (key == "notes") return AppLanguage::string("Notes");
    if (key == "actions") return AppLanguage::string("Actions");
    return QString::fromStdString(key);
}

bool MomentTableHeader::showsModeLabel(const std::string& key) const {
    return showsSecondary_ && sortModeKeyForColumn(key).has_value();
}

QString MomentTableHeader::shownTitle(int section) const {
    const MomentRowColumn* column = model_.column(section);
    if (!column) return {};
    const std::string& key = column->def.id;
    const QString text = title(key, !showsSecondary_);
    // The star is returned uncut, since it would be lost to an ellipsis in a narrow section.
    if (key == "starred") return text;
    const int room = std::max(0, titleRoomBeside(sectionSize(section), key, showsModeLabel(key)));
    return QFontMetrics(headerTitleFont(font(), key)).elidedText(text, Qt::ElideRight, room);
}

// Widens the columns of `order` that are missing from `before` until their titles fit. Columns
// already present keep their width, and with it whatever size they were given earlier.
void MomentTableHeader::fitNewTitles(std::vector<TableColumnDef>& order, const std::vector<TableColumnDef>& before) {
    const QFont font = QApplication::font("QHeaderView");
    for (TableColumnDef& column : order) {
        const std::string& key = column.id;
        if (key == "starred" || std::ranges::find(before, key, &TableColumnDef::id) != before.end()) continue;
        // Rounded up, and a pixel over: the elision measures the laid-out line, not the sum of advances.
        const int needed =
            static_cast<int>(std::ceil(QFontMetricsF(headerTitleFont(font, key)).horizontalAdvance(title(key, false)))) + 1;
        const bool mode = sortModeKeyForColumn(key).has_value();
        // Room is reckoned for the long title and for the mode label wherever the column has a
        // sort mode, whether or not a header shows it.
        const int room = titleRoomBeside(static_cast<int>(column.width) + kCellTrailing, key, mode);
        // A column of width 80 whose title needs 90 but has room for 60 grows by 30 to 110, or to
        // `maxWidth` if that is less.
        if (needed > room) column.width = std::min(column.maxWidth, column.width + (needed - room));
    }
}

QRect MomentTableHeader::modeLabelRect(int section) const {
    const MomentRowColumn* column = model_.column(section);
    // The empty rectangle contains no point, so a click in a section without a label goes on to
    // sorting.
    if (!showsSecondary_ || !column || !sortModeKeyForColumn(column->def.id)) return {};
    // A section at 200 that is 120 wide has its label from 280 to 313, which ends before the
    // resize grip begins at 317.
    const int x = sectionViewportPosition(section) + sectionSize(section) - 40;
    return {x, 0, 34, height()};
}

void MomentTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const MomentRowColumn* column = model_.column(logicalIndex);
    if (!column) return;
    const auto& theme = ThemeManager::shared().colors();
    const bool light = ThemeManager::shared().isLightMode();
    painter->save();
    painter->fillRect(rect, theme.surfaceBackground);
    painter->setPen(theme.secondaryBorder);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const std::string& key = column->def.id;
    const QFont font = headerTitleFont(this->font(), key);
    painter->setFont(font);
    int x = rect.left() + kTitleInset;
    if (key == "starred") {
        painter->setPen(QColor(QStringLiteral("#ffd700")));
        // The star section is drawn apart from the rest: its arrow follows the session's
        // starred-first setting, not the sort stack. It restores the painter itself because it
        // returns early.
        const QString label = session_.sortStarredFirst ? QStringLiteral("\u2605\u2191") : QStringLiteral("\u2605");
        painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        painter->restore();
        return;
    }
    if (isLayerColumnKey(key)) {
        // Without a callback the dot takes the theme's muted text colour. Either colour is then
        // adjusted for contrast with the light or dark theme.
        QColor dot = layerDotColor ? layerDotColor(layerTypeOfKey(key)) : theme.tertiaryText;
        const auto adjusted = contrastAdjusted({dot.redF(), dot.greenF(), dot.blueF(), 1}, light);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(toQColor(adjusted));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(QRectF(x, rect.center().y() - 3, 6, 6));
        x += kLayerDotRoom;
    }
    painter->setPen(theme.tertiaryText);
    const QString shown = shownTitle(logicalIndex);
    const QRect textRect(x, rect.top(), std::max(0, titleRoomBeside(rect.width(), key, showsModeLabel(key))), rect.height());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    // The sort mark follows the title as shown, cut or not. The metrics are those of the title
    // font, so this must stay ahead of the change to the small font below.
    x += painter->fontMetrics().horizontalAdvance(shown) + kChevronGap;
    if (const auto sortKey = sortColumnForKey(key)) {
        const auto& stack = tableData_.sortStack.get();
        const auto it = std::ranges::find(stack, *sortKey, &MomentsTableData::SortKey::first);
        // For a column outside the stack this equals the stack's size, which is 0 for an empty
        // stack, so the test against `end` is needed as well as the position.
        const size_t position = static_cast<size_t>(it - stack.begin());
        // Without the secondary marks, the first sort key alone gets an arrow.
        if (it != stack.end() && (showsSecondary_ || position == 0)) {
            painter->setPen(position == 0 ? theme.accent : theme.quaternaryText);
            QString mark = chevron(it->second);
            // Numbers appear once two keys sort together: the second key in the stack gets its
            // arrow and a 2.
            if (showsSecondary_ && stack.size() >= 2) mark += QString::number(position + 1);
            painter->drawText(QRect(x, rect.top(), 30, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, mark);
        }
    }
    if (const auto modeKey = sortModeKeyForColumn(key); modeKey && showsSecondary_) {
        const auto it = session_.columnSortModes->find(*modeKey);
        // A column with no stored mode reads as A-Z.
        const bool frequency = it != session_.columnSortModes->end() && it->second == ColumnSortMode::frequency;
        QFont small = font;
        small.setPointSizeF(8);
        small.setWeight(QFont::Normal);
        painter->setFont(small);
        painter->setPen(theme.quaternaryText);
        const QString label = QStringLiteral("(") + (frequency ? AppLanguage::string("Freq") : QStringLiteral("A-Z")) +
                              QStringLiteral(")\u25BE");
        painter->drawText(QRect(rect.right() - 40, rect.top(), 38, rect.height()), Qt::AlignVCenter | Qt::AlignRight,
                          label);
    }
    painter->restore();
}

void MomentTableHeader::mousePressEvent(QMouseEvent* event) {
    // Noted before the base class sees the press, which may begin a resize or a section move.
    pressAt_ = event->position().toPoint();
    pressed_ = logicalIndexAt(pressAt_);
    QHeaderView::mousePressEvent(event);
}

// A click that did not drag or resize: the mode label opens its menu, anything else sorts.
void MomentTableHeader::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int section = pressed_;
    // Distance is the sum of both axes: 2 across and 1 down is 3 and counts as a click, while 2
    // and 2 is 4 and does not. The split cursor marks a press on a resize handle. These are read
    // before the base class handles the release.
    const bool click = event->button() == Qt::LeftButton && section >= 0 &&
                       (at - pressAt_).manhattanLength() < 4 && cursor().shape() != Qt::SplitHCursor;
    QHeaderView::mouseReleaseEvent(event);
    pressed_ = -1;
    // The release must land on the section that was pressed. This is asked after the base class
    // has finished, so it sees the sections in their final order.
    if (!click || logicalIndexAt(at) != section) return;
    // Near the right edge is the resize grip, not a click.
    if (at.x() > sectionViewportPosition(section) + sectionSize(section) - 4) return;
    // Tested ahead of sorting, because the label lies inside the section. A click on it does not
    // sort, even when no mode callback is set.
    if (modeLabelRect(section).contains(at)) {
        if (onModeClick) onModeClick(section, mapToGlobal(at));
        return;
    }
    if (onClick) onClick(section);
}

void MomentTableHeader::contextMenuEvent(QContextMenuEvent* event) {
    const int section = logicalIndexAt(event->pos());
    if (section >= 0 && onMenu) onMenu(section, event->globalPos());
}

// ---- Gutter ----

MomentTableGutter::MomentTableGutter(MomentTableModel& model, QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), model_(model) {
    setSectionsClickable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // The inset, number and star widths add up to the gutter; `sizeHint`, painting and the click
    // test use the same parts and must change together.
    setFixedWidth(kLeadingInset + kNumberWidth + kStarWidth);
}

QSize MomentTableGutter::sizeHint() const {
    return {kLeadingInset + kNumberWidth + kStarWidth, QHeaderView::sizeHint().height()};
}

void MomentTableGutter::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const MomentRowData* row = model_.row(logicalIndex);
    if (!row) return;
    const auto& theme = ThemeManager::shared().colors();
    painter->save();
    painter->fillRect(rect, theme.secondaryBackground);
    // Matched by id, not by row number, so the highlight stays with its moment if rows change
    // places.
    const bool dragged = draggedMomentId && *draggedMomentId == row->moment.id;
    QColor draggedTint = row->palette.accent;
    draggedTint.setAlphaF(0.22f);
    // The dragged tint wins over selection, and selection over the stripe. The stripe uses the
    // same colour and strength as the table's cells, so it runs on through the gutter.
    QColor tint = dragged                 ? draggedTint
                  : row->isSelected        ? row->palette.selectedBackground
                  : row->isInSelection   ? row->palette.inSelectionBackground
                  : logicalIndex % 2 == 1 ? [&] {
                        QColor c = theme.hover;
                        c.setAlphaF(0.3);
                        return c;
                    }()
                                         : QColor(Qt::transparent);
    painter->fillRect(rect, tint);
    // A bar 3 pixels wide at the left edge, painted over the tint.
    if (row->isSelected || dragged)
        painter->fillRect(QRect(rect.left(), rect.top(), 3, rect.height()), row->palette.accent);
    QFont font = painter->font();
    font.setPointSizeF(9);
    painter->setFont(font);
    painter->setPen(dragged ? row->palette.accent : row->palette.quaternaryText);
    painter->drawText(QRect(rect.left() + kLeadingInset, rect.top(), kNumberWidth, rect.height()), Qt::AlignCenter,
                      QString::number(row->rowNumber));
    font.setPointSizeF(11);
    painter->setFont(font);
    const bool starred = row->moment.isStarred;
    painter->setPen(starred ? QColor(QStringLiteral("#") + QString::fromStdString(row->moment.displayStarColor()))
                            : theme.tertiaryText);
    painter->drawText(QRect(rect.left() + kLeadingInset + kNumberWidth, rect.top(), kStarWidth, rect.height()),
                      Qt::AlignCenter, starred ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
    painter->restore();
}

void MomentTableGutter::mousePressEvent(QMouseEvent* event) {
    // The press is not passed to the base class; the gutter handles selecting and dragging itself.
    pressAt_ = event->position().toPoint();
    pressedRow_ = logicalIndexAt(pressAt_);
    dragged_ = false;
}

void MomentTableGutter::mouseMoveEvent(QMouseEvent* event) {
    // One press starts at most one drag. With no drag callback the flag stays false, so the
    // release still counts as a click.
    if (pressedRow_ < 0 || dragged_ || !(event->buttons() & Qt::LeftButton) || !onDragStart) return;
    // Moving 5 across and 3 down makes 8 and starts the drag; 5 and 2 does not.
    if ((event->position().toPoint() - pressAt_).manhattanLength() < 8) return;
    // Set before the callback, so events arriving while it runs find the drag already begun.
    dragged_ = true;
    onDragStart(pressedRow_);
}

void MomentTableGutter::mouseReleaseEvent(QMouseEvent* event) {
    // The row is the one pressed, even if the release is over another. The release's horizontal
    // position picks between starring and selecting.
    const int row = pressedRow_;
    // Cleared for any button and after a drag too, so later moves cannot act on an old press.
    pressedRow_ = -1;
    if (row < 0 || dragged_ || event->button() != Qt::LeftButton) return;
    if (event->position().x() >= kLeadingInset + kNumberWidth) {
        if (onStar) onStar(row);
    } else if (onSelect) {
        onSelect(row);
    }
}

} // namespace vantorel
