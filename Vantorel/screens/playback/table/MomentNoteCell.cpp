/*
 * Works out how a note fits its table cell, and shows the whole note in a popup. `layout` is pure
 * measurement: it returns the text to draw and, for a cut note, the rectangle of the symbol beside
 * it. The popup sets its size from the text when built, is placed by `popUp`, and tells its gate
 * when it is shown and hidden. It deletes itself on closing, so it must be created with `new` and
 * not used afterwards.
 */
#include "screens/playback/table/MomentNoteCell.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 10 && u <= 13) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

bool MomentNoteCell::hasLineBreak(const QString& note) { return std::ranges::any_of(note, isLineBreak); }

QString MomentNoteCell::firstLine(const QString& note) {
    const auto it = std::ranges::find_if(note, isLineBreak);
    // Without a break the search ends at the end of the note, which gives the whole note back.
    return note.first(it - note.begin());
}

MomentNoteCell MomentNoteCell::layout(const QString& note, const QFontMetrics& metrics, const QRect& area, bool wraps) {
    MomentNoteCell cell;
    if (wraps) {
        cell.form = Form::wrapped;
        cell.shown = note;
        return cell;
    }
    const bool broken = hasLineBreak(note);
    if (!broken && metrics.horizontalAdvance(note) <= area.width()) {
        cell.form = Form::plain;
        cell.shown = note;
        return cell;
    }
    cell.form = Form::truncated;
    // The symbol and its gap take 16 pixels: an area 100 wide leaves 84 for text, and one narrower
    // than 16 leaves 0, not a negative width.
    const int room = std::max(0, area.width() - kSymbolSpacing - kSymbolSize);
    // A note of several lines shows its first line and the mark that more follows.
    const QString line = broken ? firstLine(note) + QChar(0x2026) : note;
    cell.shown = metrics.elidedText(line, Qt::ElideRight, room);
    // Placed after the text as cut, not at the cell's edge: with the area at 4 and 80 pixels of
    // shown text, the symbol starts at 88.
    const int x = area.left() + metrics.horizontalAdvance(cell.shown) + kSymbolSpacing;
    cell.symbol = QRect(x, area.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize);
    return cell;
}

MomentWholeNote::MomentWholeNote(const QString& note, const QColor& color, QWidget* parent)
    : QFrame(parent, Qt::Popup), gate_(OpenDialogs::of(parent)) {
    setObjectName(QStringLiteral("momentWholeNote"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    const auto& theme = ThemeManager::shared().colors();
    setStyleSheet(QStringLiteral("#momentWholeNote { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(theme.secondaryBackground.name(), theme.primaryBorder.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("wholeNoteText"));
    // Markup typed into a note is shown as written instead of being interpreted.
    text_->setTextFormat(Qt::PlainText);
    text_->setText(note);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setMargin(kPadding);
    text_->setFont(scaledSystemFont(12));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFocusPolicy(Qt::StrongFocus);
    text_->installEventFilter(this); // the selectable text would keep Escape
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    text_->setPalette(palette);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the label here; `text_` remains a plain pointer to it.
    scroll_->setWidget(text_);
    scroll_->viewport()->setAutoFillBackground(false);
    text_->setAutoFillBackground(false);
    scroll_->setFixedWidth(kWidth);
    // A short note makes the popover shorter; a long one scrolls.
    const int wanted = text_->heightForWidth(kWidth);
    // A text needing 200 pixels gets a popup 200 high; one needing 500 gets 320 and a scroll bar
    // that stays visible.
    scroll_->setFixedHeight(std::min(kMaxHeight, wanted));
    scroll_->setVerticalScrollBarPolicy(wanted > kMaxHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    layout->addWidget(scroll_);
    setAccessibleName(note);
}

void MomentWholeNote::popUp(const QRect& anchor) {
    // The size must be settled first, since the position below is worked out from `width()` and
    // `height()` before the popup is shown.
    adjustSize();
    QPoint at(anchor.center().x() - width() / 2, anchor.top() - height() - 4);
    if (const QScreen* screen = QApplication::screenAt(anchor.center())) {
        const QRect room = screen->availableGeometry();
        if (at.y() < room.top()) at.setY(anchor.bottom() + 4);
        // The inner `max` keeps the upper bound from falling below the lower one on a screen
        // narrower than the popup, which `std::clamp` does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    }
    move(at);
    show();
    text_->setFocus();
}

void MomentWholeNote::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    gate_.setOpen(true);
    gate_.cameOnScreen();
}

void MomentWholeNote::hideEvent(QHideEvent* event) {
    // Escape and a click outside both end in a hide, so the gate is released on either route.
    gate_.setOpen(false);
    gate_.leftScreen();
    QFrame::hideEvent(event);
}

bool MomentWholeNote::eventFilter(QObject* watched, QEvent* event) {
    // Catches Escape while the label has the focus, as it does after `popUp`; `keyPressEvent`
    // covers the frame itself.
    if (watched == text_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void MomentWholeNote::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace vantorel
