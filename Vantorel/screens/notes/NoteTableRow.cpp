/*
 * Turns the session's notes into table rows and paints them. The model keeps positions into the
 * session's note list instead of copies: refresh() recomputes them from the notes, filter, index
 * and search text, and note() resolves a row back to the note for both data() and paint(). The
 * positions are as fresh as the last refresh(), so it has to run again when one of those inputs
 * changes. Selection is read from the session at each data() call, so a repaint is enough to show
 * a new one.
 */
#include "screens/notes/NoteTableRow.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "screens/notes/NoteBrowse.h"
#include "state/NotesSession.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

NoteTableModel::NoteTableModel(NotesSession& session, QObject* parent) : QAbstractListModel(parent), session_(session) {
    refresh();
}

void NoteTableModel::refresh() {
    beginResetModel();
    // Replacing the positions has to stay between the begin and end calls: the reset is what makes
    // attached views drop the indexes and row count they hold.
    rows_ = NoteBrowse::filtered(session_.notes, session_.filterState.filter, session_.index, session_.searchText);
    endResetModel();
}

// The list is flat, so a valid parent, which would be a row, has no children.
int NoteTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

// The pointer leads into the session's own vector, so use it at once and copy the note if the
// session may change meanwhile. The second bounds check covers a list that shrank since the last
// refresh(): with positions {0, 4} and three notes left, row 1 gives nullptr.
const Note* NoteTableModel::note(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const auto& notes = session_.notes.get();
    const size_t at = rows_[static_cast<size_t>(row)];
    return at < notes.size() ? &notes[at] : nullptr;
}

QVariant NoteTableModel::data(const QModelIndex& index, int role) const {
    const Note* shown = note(index.row());
    if (!shown) return {};
    switch (role) {
    case Qt::DisplayRole: return NoteTableRow::contentText(shown->content);
    case placeRole:
        if (const auto place = NoteBrowse::place(*shown, session_.index)) return QString::fromStdString(*place);
        return {};
    // Compared by id, because the selected note is a separate copy whose other fields may differ
    // from the listed one.
    case selectedRole: return session_.selectedNote->has_value() && session_.selectedNote.get()->id == shown->id;
    default: return {};
    }
}

QString NoteTableRow::contentText(const std::string& content) {
    if (content.empty()) return QStringLiteral("\u2014");
    const QString text = QString::fromStdString(content);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        // The cut is a UTF-16 offset at a grapheme boundary, so an emoji or accented letter is not
        // split. With 61 plain letters the 60th boundary is at 60, short of the end, and the text
        // is cut; with exactly 60 it is the end and the text is returned whole.
        if (++count == kContentLimit) {
            const int cut = graphemes.position();
            if (cut < text.size()) return text.left(cut) + QStringLiteral("...");
            break;
        }
    }
    return text;
}

QString NoteTableRow::dateText(const Date& date) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(date.unixMilliseconds()), QLocale::NarrowFormat);
}

// The height follows the scaled font: a line height of 16 gives rows of 36. It does not depend on
// the index, which is what lets the table use uniform item sizes.
QSize NoteTableRow::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {600, QFontMetrics(scaledSystemFont(13)).height() + 20};
}

// Draws the whole row itself without calling the base class, so no style selection or hover
// appears. The cast needs the index to come straight from a NoteTableModel; behind a proxy model
// nothing would be painted.
void NoteTableRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const NoteTableModel*>(index.model());
    const Note* note = model ? model->note(index.row()) : nullptr;
    if (!note) return;
    const ThemeColors c = ThemeColors::current();
    p->save();
    const QRect r = option.rect;
    if (index.data(NoteTableModel::selectedRole).toBool()) {
        QColor fill = c.secondaryBorder;
        fill.setAlphaF(0.5f);
        p->fillRect(r, fill);
    } else if (index.row() % 2 == 0) {
        QColor fill = c.surfaceBackground;
        fill.setAlphaF(0.3f);
        p->fillRect(r, fill);
    }
    // Columns are placed from the right edge and the content takes what is left. In a row from 0
    // that is 800 wide, inner.right() is 783, so the mark starts at 759, modified at 639, created
    // at 519 and attached at 369, leaving 345 for the content.
    const QRect inner = r.adjusted(kSidePadding, 0, -kSidePadding, 0);
    const int markLeft = inner.right() - kMarkWidth;
    const int modifiedLeft = markLeft - kDateWidth;
    const int createdLeft = modifiedLeft - kDateWidth;
    const int attachedLeft = createdLeft - kAttachedWidth;

    p->setFont(scaledSystemFont(13));
    p->setPen(c.primaryText);
    const QRect contentRect(inner.left(), r.top(), std::max(0, attachedLeft - inner.left() - 8), r.height());
    p->drawText(contentRect, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, contentRect.width()));

    // The attached-to chip: the kind's icon and the place, else the kind's title.
    const NoteKind kind = NoteBrowse::kind(*note);
    const QVariant place = index.data(NoteTableModel::placeRole);
    const QString chipText = place.isValid() ? place.toString() : NoteBrowse::kindTitle(kind);
    const QFont chipFont = scaledSystemFont(11);
    const QFontMetrics chipMetrics(chipFont);
    const int iconSize = QFontInfo(scaledSystemFont(9)).pixelSize();
    // Padding, icon, gap, text, 4 spare pixels and padding: a 9 pixel icon and 50 pixel text make
    // 77. The cap of 146 keeps a gap before the created column, and longer text is elided below.
    const int chipWidth =
        std::min(kAttachedWidth - 4, 5 + iconSize + 4 + chipMetrics.horizontalAdvance(chipText) + 4 + 5);
    const int chipHeight = chipMetrics.height() + 6;
    const QRect chip(attachedLeft, r.center().y() - chipHeight / 2, chipWidth, chipHeight);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(c.secondaryBackground);
    p->drawRoundedRect(chip, 4, 4);
    const QPixmap icon = Symbols::tinted(QString::fromLatin1(NoteBrowse::kindSymbol(kind)), iconSize, c.primaryText,
                                         p->device() ? p->device()->devicePixelRatioF() : 1.0);
    if (!icon.isNull()) p->drawPixmap(chip.left() + 5, chip.center().y() - iconSize / 2, icon);
    p->setFont(chipFont);
    p->setPen(c.primaryText);
    const QRect chipTextRect = chip.adjusted(5 + iconSize + 4, 0, -5, 0);
    p->drawText(chipTextRect, Qt::AlignVCenter | Qt::AlignLeft,
                chipMetrics.elidedText(chipText, Qt::ElideRight, chipTextRect.width()));

    p->setFont(scaledSystemFont(12));
    p->setPen(c.primaryText);
    // Elides with the painter's current font, so the font has to be set before the first call.
    const auto dateCell = [&](int left, const Date& date) {
        p->drawText(QRect(left, r.top(), kDateWidth - 6, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    p->fontMetrics().elidedText(dateText(date), Qt::ElideRight, kDateWidth - 6));
    };
    dateCell(createdLeft, note->createdAt);
    if (note->modifiedAt) {
        dateCell(modifiedLeft, *note->modifiedAt);
    } else {
        p->setPen(c.tertiaryText);
        p->drawText(QRect(modifiedLeft, r.top(), kDateWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    QStringLiteral("\u2014"));
    }
    const int markSize = QFontInfo(scaledSystemFont(11)).pixelSize();
    const QPixmap mark = Symbols::tinted(QStringLiteral("eye.fill"), markSize, c.tertiaryText,
                                         p->device() ? p->device()->devicePixelRatioF() : 1.0);
    if (!mark.isNull()) p->drawPixmap(markLeft + (kMarkWidth - markSize) / 2, r.center().y() - markSize / 2, mark);
    p->restore();
}

} // namespace vantorel
