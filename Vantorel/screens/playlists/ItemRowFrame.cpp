/*
 * Builds the controls that item rows share and ties them to the row's actions. The closures ask
 * rowActions() at each press, so actions the row replaces later work without new wiring. Enter and
 * leave events, and the menu opening or closing, meet in syncControls, which decides what shows.
 * buildControls must come before any of these, since controls_ and overflow_ are null until then.
 */
#include "screens/playlists/ItemRowFrame.h"

#include <QBoxLayout>

#include "screens/playlists/RowFrameParts.h"
#include "screens/playlists/RowMenus.h"

namespace vantorel {

ItemRowFrame::ItemRowFrame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_Hover); }

QColor ItemRowFrame::withOpacity(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

ReorderHandle* ItemRowFrame::buildHandle() {
    handle_ = new ReorderHandle(this);
    handle_->onMoveUp = [this] {
        if (rowActions().onMoveUp) rowActions().onMoveUp();
    };
    handle_->onMoveDown = [this] {
        if (rowActions().onMoveDown) rowActions().onMoveDown();
    };
    return handle_;
}

RowIndexBadge* ItemRowFrame::buildIndex(int side, double radius, double fontSize) {
    index_ = new RowIndexBadge(side, radius, fontSize, this);
    connect(index_, &QAbstractButton::clicked, this, [this] {
        if (rowActions().onSelect) rowActions().onSelect();
    });
    return index_;
}

RowHoverControls* ItemRowFrame::buildControls(bool hasNotes) {
    controls_ = new RowHoverControls(this);
    notes_ = new RowNotesButton(hasNotes, [this] { focusThen(rowActions().onEditNotes); }, controls_);
    controls_->layout()->addWidget(notes_);
    overflow_ = new RowOverflowButton({}, [this] { focusThen({}); }, controls_);
    // The menu may close after the pointer has left the row; no further leave event comes then, so
    // this signal is what hides the controls.
    connect(overflow_, &RowOverflowButton::presentedChanged, this, [this] { syncControls(); });
    controls_->layout()->addWidget(overflow_);
    return controls_;
}

void ItemRowFrame::addOwnControl(QWidget* control) {
    auto* line = static_cast<QBoxLayout*>(controls_->layout());
    // Taking the overflow button's own index pushes it back by one, so it stays last and own
    // controls keep the order of the calls.
    line->insertWidget(line->indexOf(overflow_), control);
}

bool ItemRowFrame::controlsShown() const { return controls_->isShown(); }

void ItemRowFrame::refreshOverflow() { overflow_->setItems(rowActions().overflow); }

void ItemRowFrame::syncControls() {
    // An empty menu gets no button, while the notes button can still show on hover.
    overflow_->setVisible(!rowActions().overflow.empty());
    controls_->setShown(hoveringRow_ || overflow_->isPresented());
}

void ItemRowFrame::focusThen(const std::function<void()>& action) {
    // The flag the row was last drawn with decides, so a row focused by this press acts once.
    focusRowThen(rowSelected(), rowActions().onFocus, rowActions().onSelect, action);
}

void ItemRowFrame::enterEvent(QEnterEvent*) {
    hoveringRow_ = true;
    syncControls();
}

void ItemRowFrame::leaveEvent(QEvent*) {
    hoveringRow_ = false;
    syncControls();
}

} // namespace vantorel
