/*
 * Draws the cells of the moments table, measures their height and answers their tooltips. Each
 * call looks up the row and column in the model by index and branches on the column's key.
 * Painting and hit testing share the same geometry helpers and fonts, so a glyph and its tip stay
 * at the same place when those helpers change. The cell's content is laid out inside
 * `contentRect`, while the background tint fills the full cell.
 */
#include "screens/playback/table/MomentCellDelegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "screens/playback/table/MomentNoteCell.h"
#include "screens/playback/table/MomentTableModel.h"
#include "screens/playback/table/TableRules.h"
#include "services/AppLanguage.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr int kRowHeight = 30;

// The columns whose text can make a row taller. Other columns also draw with word wrap when the
// row wraps, but they keep the fixed height.
bool wrapsIn(const std::string& key) { return key == "notes" || key == "player" || isLayerColumnKey(key); }

} // namespace

MomentCellDelegate::MomentCellDelegate(MomentTableModel& model, QAbstractItemView* view)
    : QStyledItemDelegate(view), model_(model), view_(view) {}

QRect MomentCellDelegate::contentRect(const QRect& cell) { return cell.adjusted(4, 0, -6, 0); }

QRect MomentCellDelegate::playRect(const QRect& cell) {
    const QRect r = contentRect(cell);
    // Play takes the 20 pixels left of the centre and trash starts 4 pixels right of it. A cell
    // 100 wide at x 0 has its content from 4 to 93 and its centre at 48, so play starts at 28 and
    // trash at 52.
    return {r.center().x() - 20, r.top(), 20, r.height()};
}

QRect MomentCellDelegate::trashRect(const QRect& cell) {
    const QRect r = contentRect(cell);
    return {r.center().x() + 4, r.center().y() - 7, 14, 14};
}

QFont MomentCellDelegate::textFont(const std::string& key) const {
    QFont font = view_->font();
    font.setPointSizeF(key == "moment" || key == "originalMomentNum" ? 10 : 9);
    return font;
}

std::optional<QRect> MomentCellDelegate::noteSymbolRect(const QModelIndex& index, const QRect& cell) const {
    const MomentRowData* row = model_.row(index.row());
    const MomentRowColumn* column = model_.column(index.column());
    if (!row || !column || column->def.id != "notes" || !row->noteText || row->noteText->empty()) return std::nullopt;
    const QFontMetrics metrics(textFont("notes"));
    // Uses the same font, content area and wrap flag as `paint`, so the answer is where the symbol
    // is really drawn. Change the inputs in both places together.
    return MomentNoteCell::layout(QString::fromStdString(*row->noteText), metrics, contentRect(cell), row->wrapsText).symbol;
}

QString MomentCellDelegate::tipAt(const QModelIndex& index, const QRect& cell, const QPoint& at) const {
    const MomentRowData* row = model_.row(index.row());
    const MomentRowColumn* column = model_.column(index.column());
    if (!row || !column) return {};
    const std::string& key = column->def.id;
    if (key == "actions") {
        // The halves of the cell are where a click plays or deletes.
        if (at.x() < contentRect(cell).center().x()) return AppLanguage::string("Play moment");
        // The plural needs a row that is itself selected and part of the selection, and a count
        // above one. With no `selectedCount` callback set, the tip stays singular.
        const bool several = row->isSelected && row->isInSelection && selectedCount && selectedCount() > 1;
        return AppLanguage::string(several ? "Delete selected moments" : "Delete moment");
    }
    // The hit area is larger than the symbol, by 2 pixels at each side and 4 above and below: a 12
    // by 12 symbol answers over 16 by 20.
    if (const auto symbol = noteSymbolRect(index, cell); symbol && symbol->adjusted(-2, -4, 2, 4).contains(at))
        return AppLanguage::string("Show the whole note");
    return {};
}

bool MomentCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = tipAt(index, option.rect, event->pos());
    // No tip here also takes down one still showing from another part of the cell, such as the
    // note symbol the pointer has just left.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

QSize MomentCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const MomentRowData* row = model_.row(index.row());
    const MomentRowColumn* column = model_.column(index.column());
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    if (!row || !column || !row->wrapsText || !wrapsIn(column->def.id)) return size;
    // Wrapped text makes its row as tall as its lines.
    const QFontMetrics metrics(textFont(column->def.id));
    // At least 1, so a very narrow column still gives a usable rectangle. The height of 100000
    // leaves the wrapped text room to grow downwards.
    const int width = std::max(1, static_cast<int>(column->def.width) - 4);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                              MomentTableModel::cellText(*row, *column));
    // Text 40 high gives a row of 52; text 15 high would give 27, so the row stays at 30.
    size.setHeight(std::max(kRowHeight, needed.height() + 12));
    return size;
}

void MomentCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const MomentRowData* row = model_.row(index.row());
    const MomentRowColumn* column = model_.column(index.column());
    // Leaving before `save` keeps the painter's save and restore calls paired.
    if (!row || !column) return;
    const auto& theme = ThemeManager::shared().colors();
    painter->save();
    // The first match wins: selected, then in the selection, then the stripe of odd rows.
    QColor tint = row->isSelected        ? row->palette.selectedBackground
                  : row->isInSelection   ? row->palette.inSelectionBackground
                  : index.row() % 2 == 1 ? theme.hover
                                         : QColor(Qt::transparent);
    // Thins the stripe alone. Without the condition the selection colours would fade too, and even
    // rows would turn grey, because transparent is black with zero alpha.
    if (!row->isSelected && !row->isInSelection && index.row() % 2 == 1) tint.setAlphaF(0.3);
    painter->fillRect(option.rect, tint);
    const std::string& key = column->def.id;
    QRect r = contentRect(option.rect);
    const QFont font = textFont(key);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setRenderHint(QPainter::Antialiasing);
    if (key == "starred") {
        const bool starred = row->moment.isStarred;
        painter->setPen(starred ? QColor(QStringLiteral("#") + QString::fromStdString(row->moment.displayStarColor()))
                                : row->palette.quaternaryText);
        painter->drawText(r, Qt::AlignCenter, starred ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
    } else if (key == "actions") {
        painter->setPen(row->palette.accent);
        painter->drawText(playRect(option.rect), Qt::AlignCenter, QStringLiteral("\u25B6"));
        const QRect trash = trashRect(option.rect);
        const QIcon icon = Symbols::icon(QStringLiteral("trash"));
        // A text cross stands in when the trash icon cannot be loaded.
        if (icon.isNull()) {
            painter->setPen(row->palette.quaternaryText);
            painter->drawText(trash, Qt::AlignCenter, QStringLiteral("\u2715"));
        } else {
            icon.paint(painter, trash);
        }
    } else if (key == "notes" && row->noteText && !row->noteText->empty()) {
        // `shown` is already cut to leave room for the symbol, so it is drawn without further
        // eliding. A notes cell with no text goes to the general branch below.
        const auto note = MomentNoteCell::layout(QString::fromStdString(*row->noteText), metrics, r, row->wrapsText);
        painter->setPen(MomentTableModel::cellColor(*row, *column));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | (row->wrapsText ? Qt::TextWordWrap : 0), note.shown);
        if (note.symbol) {
            // The symbol is rendered for the device's pixel ratio, which keeps it sharp on
            // high-density screens.
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            painter->drawPixmap(*note.symbol, Symbols::tinted(QStringLiteral("note.text"), note.symbol->width(),
                                                              row->palette.accent, ratio));
        }
    } else {
        if (key == "moment" || key == "originalMomentNum") {
            painter->setBrush(row->categoryColor);
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(QRectF(r.left(), r.center().y() - 4, 8, 8));
            // The dot's 8 pixels and a gap of 6. The left edge moves before the text is measured,
            // so eliding below uses the narrower width.
            r.setLeft(r.left() + 14);
        }
        const QString text = MomentTableModel::cellText(*row, *column);
        painter->setPen(MomentTableModel::cellColor(*row, *column));
        QString shown = text;
        // Without wrapping, a text of several lines shows its first line alone, cut to the width.
        // The player column gives up 12 pixels for the arrow drawn at its right edge.
        if (!row->wrapsText)
            shown = metrics.elidedText(text.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight, r.width() - (key == "player" ? 12 : 0));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | (row->wrapsText ? Qt::TextWordWrap : 0), shown);
        if (key == "player") {
            painter->setPen(row->palette.quaternaryText);
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("\u02C5"));
        }
    }
    painter->restore();
}

} // namespace vantorel
