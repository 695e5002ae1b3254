#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QColor>
#include <QWidget>

#include "screens/playlists/PlaylistRowRules.h"

class QBoxLayout;

namespace vantorel {

class ReorderHandle;
class RowHoverControls;
class RowIndexBadge;
class RowNotesButton;
class RowOverflowButton;

// What the parts every item-list row shares call; every one is the caller's.
struct ItemRowActions {
    std::function<void()> onSelect;
    std::function<void()> onFocus; // before a hover control acts on an unselected row; none: onSelect
    std::function<void()> onEditNotes;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
    std::vector<PlaylistRowRules::RowMenuItem> overflow;
};

// What a clip row and a slide or video row share: the reorder handle, the index badge that
// selects, and the hover controls (notes, the row's own buttons, "More actions") shown while the
// pointer is over the row or its menu is open. The row keeps its model and actions.
class ItemRowFrame : public QWidget {
public:
    // For tests: the frame's controls and whether they show.
    bool controlsShown() const;
    ReorderHandle* reorderHandle() const { return handle_; }
    RowIndexBadge* indexBadge() const { return index_; }
    RowNotesButton* notesButton() const { return notes_; }
    RowOverflowButton* overflowButton() const { return overflow_; }

    static QColor withOpacity(QColor color, double opacity);

protected:
    explicit ItemRowFrame(QWidget* parent);
    // The row's actions as they stand, and whether it was last drawn selected.
    virtual const ItemRowActions& rowActions() const = 0;
    virtual bool rowSelected() const = 0;

    ReorderHandle* buildHandle();
    RowIndexBadge* buildIndex(int side, double radius, double fontSize);
    // The hover controls with the notes button and "More actions"; the row's own buttons go in
    // between with addOwnControl.
    RowHoverControls* buildControls(bool hasNotes);
    void addOwnControl(QWidget* control);

    // Takes a new model: false when it equals the shown one (nothing redrawn); else the shown
    // one is replaced and `refresh` redraws, told whether `sameBadges` found the badges changed.
    template <class Model, class Same, class Refresh>
    bool takeModel(Model& shown, Model model, Same sameBadges, Refresh refresh) {
        refreshOverflow();
        if (model == shown) {
            syncControls();
            return false;
        }
        const bool badges = !sameBadges(model, shown);
        shown = std::move(model);
        refresh(badges);
        return true;
    }
    void refreshOverflow();
    void syncControls();
    // A hover control acts on the selected row: an unselected one is focused first.
    void focusThen(const std::function<void()>& action);

    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

    ReorderHandle* handle_ = nullptr;
    RowIndexBadge* index_ = nullptr;
    RowHoverControls* controls_ = nullptr;
    RowNotesButton* notes_ = nullptr;
    RowOverflowButton* overflow_ = nullptr;

private:
    bool hoveringRow_ = false;
};

} // namespace vantorel
