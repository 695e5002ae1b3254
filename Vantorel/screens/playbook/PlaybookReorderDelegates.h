#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QRectF>
#include <QStringList>

#include "engines/playbook/PlaybookManager.h"
#include "screens/playbook/PlaybookDropIndicator.h"
#include "ui/Binding.h"

namespace vantorel {

// Drops on the open playlist's item list. The window starts a drag by setting `draggingID`,
// `arrangementBeforeDrag` and a frozen copy of the row frames; while the pointer moves only the
// indicator changes, and the manager's order changes once, on drop. Main thread only.
struct PlaybookItemListDropDelegate {
    static constexpr double kRowSpacing = 4;

    Binding<std::optional<PlaybookItemID>> draggingID;
    Binding<std::optional<PlaybookManager::ItemArrangement>> arrangementBeforeDrag;
    PlaybookDropIndicator* indicator = nullptr;
    PlaybookManager* manager = nullptr;
    std::map<PlaybookItemID, QRectF> rowFrames;
    double rowSpacing = kRowSpacing;
    // The new merged order and the arrangement before the drag: the window saves or restores.
    std::function<void(const std::vector<PlaybookItemID>&, const PlaybookManager::ItemArrangement&)> onCommitted;
    std::set<PlaybookItemID> selection;

    // Only drags that started in this list.
    bool validateDrop() const { return draggingID.get().has_value(); }
    void dropEntered() {}
    // Parts the rows under the pointer; the drop is always a move.
    void dropUpdated(double pointerY) { updateIndicator(pointerY); }
    void dropExited() { cancelDrag(); }
    // True when the order was applied.
    bool performDrop(double pointerY);

    // The rows now in merged order, and those the drag carries.
    std::vector<PlaybookItemID> currentRows() const;
    std::set<PlaybookItemID> movingRows(const PlaybookItemID& dragged) const;
    std::optional<PlaybookDropInsertion::Insertion> insertion(double pointerY) const;
    void updateIndicator(double pointerY);
    // A drag that leaves the list ends there.
    void cancelDrag();
    bool commit(double pointerY, const PlaybookItemID& dragged, const PlaybookManager::ItemArrangement& before);

private:
    // The running drag's geometry, taken at its first pointer move.
    std::optional<PlaybookDropInsertion::Partition<PlaybookItemID>> partition_;
    std::optional<PlaybookItemID> partitionOf_;
    std::optional<size_t> shownIndex_; // the place the indicator shows: the same place is no change
    PlaybookDropInsertion::Partition<PlaybookItemID>& partition(const PlaybookItemID& dragged);
};

// Drops on one playlist row of the sidebar: a playlist of this window moves there live; text from
// elsewhere goes to the window.
struct PlaylistRowDropDelegate {
    enum class Operation { move, copy };

    int targetIndex = 0;
    Binding<std::vector<PlaybookPlaylistEntry>> playlists;
    Binding<std::optional<std::string>> draggingId;
    Binding<bool> isTargeted;
    PlaybookManager* manager = nullptr;
    std::function<bool(const QStringList& texts)> onForeignDrop;

    void dropEntered() { moveDraggedEntry(); }
    Operation dropUpdated() const { return draggingId.get() ? Operation::move : Operation::copy; }
    void dropExited();
    bool performDrop(const QStringList& texts);
    // True when the dragged entry moved to this row (and the order was saved).
    bool moveDraggedEntry();
};

} // namespace vantorel
