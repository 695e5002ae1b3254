/*
 * Moves the library and items panels between their slots on the screen and windows of their own.
 * The same widget is reparented each way, so a panel keeps its state. The session holds a
 * popped-out flag and a window pointer for each panel, and these must change together with the
 * place of the widget. Docking and closing a window both end in panelDidClose, which can run twice
 * for one closing, while teardown goes through closePanelWindows.
 */
#include "screens/playlists/PlaylistView.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include "screens/playlists/PlaylistItemsHeader.h"
#include "screens/playlists/PlaylistLibrarySidebar.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/shell/PanelWindow.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "services/AppLanguage.h"
#include "state/PlaylistSession.h"
#include "ui/DockButton.h"
#include "ui/ResizableSidebarLayout.h"

namespace vantorel {

namespace {

// Points into the session, so assigning through it changes the session itself. It must not be used
// once the session is gone.
struct PanelFields {
    Published<bool>* poppedOut;
    QPointer<QWidget>* window;
};

PanelFields fieldsOf(PlaylistSession& session, PlaylistView::SidePanel panel) {
    if (panel == PlaylistView::SidePanel::library) return {&session.isLeftSidebarPoppedOut, &session.leftSidebarWindow};
    return {&session.isRightSidebarPoppedOut, &session.rightSidebarWindow};
}

} // namespace

QWidget* PlaylistView::panelSlot(QWidget* panel) {
    // The regions show and hide the slot; the panel inside moves between it and its window.
    auto* slot = new QWidget;
    auto* column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panel);
    return slot;
}

// Null while the panel has no window, and also after its window was destroyed, because the session
// holds a QPointer.
QWidget* PlaylistView::panelWindow(SidePanel panel) const { return fieldsOf(session_, panel).window->data(); }

void PlaylistView::togglePopOut(SidePanel panel) {
    if (fieldsOf(session_, panel).poppedOut->get()) dockPanel(panel);
    else popOut(panel);
}

void PlaylistView::popOut(SidePanel panel) {
    PanelFields f = fieldsOf(session_, panel);
    // Both must hold to stop here. A set flag whose window no longer exists goes on and opens a
    // new one.
    if (f.poppedOut->get() && *f.window) return;
    const bool library = panel == SidePanel::library;
    QWidget* content = library ? libraryPanel_ : itemsPanel_;
    PanelWindowRequest request;
    request.title = localized(library ? "Playlists" : "Playlist Clips");
    request.placement = PanelWindowPlacement::centered(library ? QSize(320, 600) : QSize(380, 700));
    request.minSize = QSize(240, 300);
    // Undo in the panel undoes the project window's steps.
    request.localUndo = true;
    request.navigation = &navigation_;
    QPointer<PlaylistView> self(this);
    request.content = new PoppedOutPanelWrapper(localized(library ? "Playlists" : "Playlist Items"), [self, panel] {
        if (self) self->dockPanel(panel);
    }, content);
    request.onClose = [self, panel] {
        if (self) self->panelDidClose(panel);
    };
    // The field is cleared before the old window closes, so code that runs during the close finds
    // no window there.
    if (QPointer<QWidget> held = *f.window) {
        *f.window = nullptr;
        held->close();
        held->deleteLater();
    }
    // The window has no collapse: the header's collapse button stays on the screen's column only.
    QAbstractButton* collapse = library ? libraryHeader_->collapseButton() : itemsHeader_->collapseButton();
    if (collapse) collapse->hide();
    dockButton(panel)->setPoppedOut(true);
    *f.poppedOut = true;
    *f.window = openPanelWindow(std::move(request));
    // Qt hides a widget when it gets a new parent, so it has to be shown again explicitly.
    content->show();
    refreshItems();
}

void PlaylistView::dockPanel(SidePanel panel) {
    PanelFields f = fieldsOf(session_, panel);
    // Taken before panelDidClose, which clears the field. The panel has to be back in its slot
    // before the window goes, or it would be destroyed as the window's child.
    QPointer<QWidget> window = *f.window;
    panelDidClose(panel);
    if (window) {
        window->close();
        window->deleteLater();
    }
}

// Written to be run twice: the panel is moved only if it is not in its slot, the window is deleted
// only if one is held, and the flag is changed only if it is set.
void PlaylistView::panelDidClose(SidePanel panel) {
    PanelFields f = fieldsOf(session_, panel);
    const bool library = panel == SidePanel::library;
    QWidget* content = library ? libraryPanel_ : itemsPanel_;
    QWidget* slot = library ? librarySlot_ : itemsSlot_;
    if (content->parentWidget() != slot) {
        slot->layout()->addWidget(content);
        content->show();
    }
    // Deletion is deferred because this can be called from the window's own closing, where
    // deleting it at once would pull the object out from under the running code.
    if (QPointer<QWidget> window = *f.window) window->deleteLater();
    *f.window = nullptr;
    QAbstractButton* collapse = library ? libraryHeader_->collapseButton() : itemsHeader_->collapseButton();
    if (collapse) collapse->show();
    dockButton(panel)->setPoppedOut(false);
    if (f.poppedOut->get()) *f.poppedOut = false;
    refreshItems();
}

void PlaylistView::closePanelWindows() {
    // The panels are this screen's own widgets: they come home before the screen goes, and their
    // windows go without telling a screen that is being taken down.
    for (SidePanel panel : {SidePanel::library, SidePanel::items}) {
        QWidget* content = panel == SidePanel::library ? libraryPanel_ : itemsPanel_;
        QWidget* slot = panel == SidePanel::library ? librarySlot_ : itemsSlot_;
        if (!content || !slot) continue;
        QWidget* window = content->parentWidget() != slot ? content->window() : nullptr;
        // Must come before either delete below, since Qt deletes a window's children with it.
        if (window) slot->layout()->addWidget(content);
        // The session's fields can't be touched once it is gone, so only the window found through
        // the panel's parent is deleted.
        if (!sessionAlive_) {
            delete window;
            continue;
        }
        PanelFields f = fieldsOf(session_, panel);
        // Covers a panel already in its slot while the session still holds a window. Deleting a
        // null pointer does nothing, so no further check is needed.
        if (!window) window = f.window->data();
        *f.window = nullptr;
        if (f.poppedOut->get()) *f.poppedOut = false;
        delete window;
    }
}

} // namespace vantorel
