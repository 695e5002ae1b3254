#include "screens/playback/PlaybackView.h"
#include "screens/playback/table/TableColumnOperations.h"

namespace vantorel {

// Column operations of both moments tables and of "Configure Columns"; each one asks where it
// destroys data, is one undo step and says when it fails (TableColumnOperations).

bool PlaybackView::hasCustomColumn(const std::string& name) const { return columnOps_->hasCustomColumn(name); }

void PlaybackView::toggleColumnVisibility(const std::string& columnKey) {
    columnOps_->toggleColumnVisibility(columnKey);
}

void PlaybackView::clearColumnData(const std::string& columnName) { columnOps_->clearColumnData(columnName); }

void PlaybackView::deleteCustomColumn(const std::string& columnName) { columnOps_->deleteCustomColumn(columnName); }

void PlaybackView::renameColumn(const std::string& oldName, const std::string& newText) {
    columnOps_->renameColumn(oldName, newText);
}

std::optional<std::string> PlaybackView::createCustomColumn(const std::string& name) {
    return columnOps_->createCustomColumn(name);
}

void PlaybackView::applyColumnColor(const std::string& columnKey, const std::string& colorHex) {
    columnOps_->applyColumnColor(columnKey, colorHex);
}

void PlaybackView::resetColumnColor(const std::string& columnKey) { columnOps_->resetColumnColor(columnKey); }

} // namespace vantorel
