/*
 * Forwards nearly every call, arguments unchanged, to the database object the store was given, and
 * hands the answer back as it came. Some calls take another path: removing and restoring whole
 * moments goes through `MomentRemoval`, the column edits go through `ColumnEdits`, and adding a
 * layer to a selection builds its transaction here. Errors come up from those calls inside
 * `std::expected`, and nothing here logs, retries or rewords them. No method tests the pointer
 * before following it, so a caller whose store may have no database tests the store first.
 */
#include "engines/tagging/MomentStore.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "support/Uuid.h"

namespace vantorel {

// A missing colour or button id is passed on as missing; no default is filled in here. Whether the
// game already has an open moment is not asked here either; `getOpenMoment` and `getActiveMoment`
// answer that.
std::expected<Moment, DatabaseError> MomentStore::startMoment(const std::string& gameId, const std::string& category,
                                                              const std::optional<std::string>& color,
                                                              int64_t timestampMs,
                                                              const std::optional<std::string>& momentButtonId) const {
    return database_->startMoment(gameId, category, color, timestampMs, momentButtonId);
}

std::expected<Moment, DatabaseError> MomentStore::endMoment(const std::string& momentId, int64_t endTimestampMs) const {
    return database_->endMoment(momentId, endTimestampMs);
}

std::expected<Moment, DatabaseError> MomentStore::createTag(const Moment& source, const std::string& gameId) const {
    return database_->createTag(source, gameId);
}

std::optional<Moment> MomentStore::getMoment(const std::string& momentId) const {
    return database_->getMoment(momentId);
}

std::vector<Moment> MomentStore::getMoments(const std::string& gameId) const { return database_->getMoments(gameId); }

std::optional<Moment> MomentStore::getOpenMoment(const std::string& gameId, const std::string& category) const {
    return database_->getOpenMoment(gameId, category);
}

std::optional<Moment> MomentStore::getActiveMoment(const std::string& gameId) const {
    return database_->getActiveMoment(gameId);
}

// Start and end are neighbouring integers of one type, so exchanged arguments would still compile.
// A moment from 12 s to 15.5 s is passed as 12000 and 15500; the values are neither compared nor
// clamped here.
std::expected<void, DatabaseError> MomentStore::updateMomentTimes(const std::string& momentId, int64_t startTimeMs,
                                                                  int64_t endTimeMs) const {
    return database_->updateMomentTimes(momentId, startTimeMs, endTimeMs);
}

std::expected<void, DatabaseError> MomentStore::setMomentStarred(const std::string& momentId, bool isStarred) const {
    return database_->setMomentStarred(momentId, isStarred);
}

std::expected<int64_t, DatabaseError> MomentStore::swapMomentCategories(const std::string& gameId,
                                                                        const std::string& a, const std::string& b,
                                                                        int64_t fromMs) const {
    return database_->swapMomentCategories(gameId, a, b, fromMs);
}

std::expected<void, DatabaseError> MomentStore::deleteAllMoments(const std::string& gameId) const {
    return database_->deleteAllMoments(gameId);
}

MomentStore::PlayersByMoment MomentStore::getMomentPlayers(const std::string& gameId) const {
    return database_->getMomentPlayers(gameId);
}

// Takes the moment, its layers and its player ids as separate arguments, with no place for note
// rows or cell colours. A moment taken out by `removeMoments` goes back through `restoreRemoved`
// instead, which carries those too.
std::expected<void, DatabaseError> MomentStore::restoreMoment(const Moment& moment, const std::vector<Layer>& layers,
                                                              const std::vector<std::string>& playerIds) const {
    return database_->restoreMoment(moment, layers, playerIds);
}

// The answer is the only record of the removed moments that this call gives, and it is just what
// `restoreRemoved` accepts, so a caller that offers an undo has to keep it.
std::expected<std::vector<RemovedMoment>, DatabaseError>
MomentStore::removeMoments(const std::vector<std::string>& ids) const {
    return MomentRemoval::remove(*database_, ids);
}

// The list is read and not changed, so the caller still holds it whole after an error and can pass
// it again.
std::expected<void, DatabaseError> MomentStore::restoreRemoved(const std::vector<RemovedMoment>& removed) const {
    return MomentRemoval::restore(*database_, removed);
}

std::expected<void, DatabaseError> MomentStore::setCategoryStates(const std::vector<MomentCategoryState>& states) const {
    return MomentRemoval::setCategoryStates(*database_, states);
}

std::expected<Layer, DatabaseError> MomentStore::addLayer(const std::string& momentId, const std::string& layerType,
                                                          const std::optional<std::string>& value,
                                                          std::optional<int64_t> timestampMs) const {
    return database_->addLayer(momentId, layerType, value, timestampMs);
}

void MomentStore::removeLayer(const std::string& momentId, const std::string& layerType,
                              const std::string& value) const {
    database_->removeLayer(momentId, layerType, value);
}

// Works in two steps inside one transaction: the loop reads each moment and decides, gathering new
// layers in memory, then a single insert stores them all. For ids A, B and C, where B no longer
// exists and C already has the layer, one layer is inserted and the answer is {A}.
std::expected<std::vector<std::string>, DatabaseError>
MomentStore::addLayerToMoments(const std::vector<std::string>& momentIds, const std::string& layerType,
                               const std::string& value) const {
    std::vector<std::string> received;
    // The body captures by reference and fills `received` as a side effect. The ids therefore
    // leave through that list, while the transaction's own result carries only success or an
    // error.
    auto added = database_->transaction(
        "add layer to selection", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            std::vector<Layer> layers;
            for (const auto& id : momentIds) {
                // The static forms take the handle that the transaction passes in, so these reads
                // and the insert below use the same connection. An id without a moment is skipped
                // and is not an error, so one stale id doesn't stop the rest of the selection.
                if (!DatabaseManager::getMoment(c, id)) continue;
                const auto existing = DatabaseManager::getLayers(c, id);
                // Type and value must both match; the layer's time plays no part. A layer of the
                // same type with another value doesn't count, so a moment can hold several values
                // of one type. An absent value never equals a present one, even when `value` is
                // the empty string.
                const bool has = std::ranges::any_of(existing, [&](const Layer& l) {
                    return l.layerType == layerType && l.value == std::optional(value);
                });
                if (has) continue;
                // The fields are given by position, so this line has to follow the order in which
                // `Layer` declares them. Each layer gets a fresh id of its own, and the moment's
                // id comes second.
                layers.push_back({newUuidString(), id, layerType, std::nullopt, value, Date::now()});
                // Added in step with `layers`, so both lists have the same length and order.
                received.push_back(id);
            }
            // The insert's result becomes the body's result, so a failed insert is reported to the
            // transaction. When no moment needed the layer, this is still called, with an empty
            // list.
            return DatabaseManager::insertLayers(layers, c);
        });
    // On an error the gathered ids are dropped, so the caller never gets a list of moments for
    // layers that were not stored.
    if (!added) return std::unexpected(added.error());
    return received;
}

std::expected<void, DatabaseError> MomentStore::deleteLayers(const std::vector<std::string>& ids) const {
    return database_->deleteLayers(ids);
}

// Takes whole layers, not ids. `deleteLayers` answers no rows, so a caller that wants to undo a
// deletion reads the layers before it deletes them.
std::expected<void, DatabaseError> MomentStore::restoreLayers(const std::vector<Layer>& layers) const {
    return database_->restoreLayers(layers);
}

std::expected<Clip, DatabaseError> MomentStore::createClip(const std::string& gameId, int64_t startTimeMs,
                                                           int64_t endTimeMs, const std::string& title,
                                                           const std::string& notes,
                                                           const std::vector<std::string>& tags) const {
    return database_->createClip(gameId, startTimeMs, endTimeMs, title, notes, tags);
}

std::string MomentStore::databasePath() const { return database_->databasePath(); }

std::vector<Moment> MomentStore::getMomentsForProject(const std::string& projectId) const {
    return database_->getMomentsForProject(projectId);
}

std::expected<std::vector<Moment>, DatabaseError> MomentStore::fetchMoments(const std::string& gameId) const {
    return database_->fetchMoments(gameId);
}

std::expected<void, DatabaseError> MomentStore::setMomentStarColor(const std::string& momentId,
                                                                   const std::optional<std::string>& colorHex) const {
    return database_->setMomentStarColor(momentId, colorHex);
}

// Only the moment's notes text is passed here, and no note row is named. `MomentNoteWrites` is
// what keeps that field in step with the moment's own notes, so a change to such a note belongs
// there.
std::expected<void, DatabaseError> MomentStore::updateMomentNotes(const std::string& momentId,
                                                                  const std::optional<std::string>& notes) const {
    return database_->updateMomentNotes(momentId, notes);
}

std::expected<void, DatabaseError> MomentStore::deleteMoment(const std::string& momentId) const {
    return database_->deleteMoment(momentId);
}

// Has to be called before `deleteMoment`, which answers nothing but success or an error. The
// snapshot is then what `restoreDeletedMoment` needs to bring the moment back.
std::expected<DeletedMoment, DatabaseError> MomentStore::deletedMomentSnapshot(const std::string& momentId) const {
    return database_->deletedMomentSnapshot(momentId);
}

std::expected<void, DatabaseError> MomentStore::restoreDeletedMoment(const DeletedMoment& snapshot) const {
    return database_->restoreDeletedMoment(snapshot);
}

std::vector<MomentTimes> MomentStore::momentTimes(const std::vector<std::string>& ids) const {
    return database_->momentTimes(ids);
}

// Accepts the same type that `momentTimes` answers, so times read before a change can be written
// back to undo it. No ids are passed beside the list, so each entry has to say which moment it
// belongs to.
std::expected<int64_t, DatabaseError> MomentStore::setMomentTimes(const std::vector<MomentTimes>& times) const {
    return database_->setMomentTimes(times);
}

std::expected<int64_t, DatabaseError> MomentStore::renameMomentCategory(const std::string& gameId,
                                                                        const std::string& from,
                                                                        const std::string& to) const {
    return database_->renameMomentCategory(gameId, from, to);
}

std::expected<void, DatabaseError>
MomentStore::setMomentCategories(const std::map<std::string, std::string>& categories) const {
    return database_->setMomentCategories(categories);
}

std::vector<std::string> MomentStore::timelineRowOrder(const std::string& projectId) const {
    return database_->timelineRowOrder(projectId);
}

// The order of the list is the data being stored, so the caller passes it already arranged. The
// list comes first and the project id second.
std::expected<void, DatabaseError> MomentStore::setTimelineRowOrder(const std::vector<std::string>& categories,
                                                                    const std::string& projectId) const {
    return database_->setTimelineRowOrder(categories, projectId);
}

std::expected<void, DatabaseError> MomentStore::deleteLayer(const std::string& id) const {
    return database_->deleteLayer(id);
}

std::vector<Layer> MomentStore::getLayers(const std::string& momentId) const {
    return database_->getLayers(momentId);
}

std::expected<void, DatabaseError> MomentStore::addPlayerToMoment(const std::string& momentId,
                                                                  const std::string& playerId) const {
    return database_->addPlayerToMoment(momentId, playerId);
}

std::expected<void, DatabaseError> MomentStore::removePlayerFromMoment(const std::string& momentId,
                                                                       const std::string& playerId) const {
    return database_->removePlayerFromMoment(momentId, playerId);
}

std::set<std::string> MomentStore::getMomentIdsForPlayer(const std::string& playerId) const {
    return database_->getMomentIdsForPlayer(playerId);
}

std::vector<Player> MomentStore::getPlayersForMoment(const std::string& momentId) const {
    return database_->getPlayersForMoment(momentId);
}

std::vector<Clip> MomentStore::getClips(const std::string& gameId) const {
    return database_->getClips(gameId);
}

std::map<std::string, std::vector<Clip>> MomentStore::getClipsForProject(const std::string& projectId) const {
    return database_->getClipsForProject(projectId);
}

std::expected<void, DatabaseError> MomentStore::updateClipTimes(const std::string& clipId, int64_t startTimeMs,
                                                                int64_t endTimeMs) const {
    return database_->updateClipTimes(clipId, startTimeMs, endTimeMs);
}

std::expected<void, DatabaseError> MomentStore::setClipStarred(const std::string& clipId, bool isStarred) const {
    return database_->setClipStarred(clipId, isStarred);
}

std::vector<Clip> MomentStore::getClipsForPlayer(const std::string& playerId) const {
    return database_->getClipsForPlayer(playerId);
}

int64_t MomentStore::countClipsForPlayer(const std::string& playerId) const {
    return database_->countClipsForPlayer(playerId);
}

std::vector<CustomColumn> MomentStore::getCustomColumns(const std::string& gameId) const {
    return database_->getCustomColumns(gameId);
}

std::expected<CustomColumn, DatabaseError> MomentStore::createCustomColumn(const std::string& gameId,
                                                                           const std::string& name,
                                                                           const std::string& colorHex) const {
    return database_->createCustomColumn(gameId, name, colorHex);
}

MomentStore::CellTextColors MomentStore::getCellTextColors(const std::string& gameId) const {
    return database_->getCellTextColors(gameId);
}

// An empty colour gets no special treatment here; taking a colour away is the work of
// `clearCellTextColor`.
std::expected<void, DatabaseError> MomentStore::setCellTextColor(const std::string& momentId,
                                                                 const std::string& columnKey,
                                                                 const std::string& colorHex) const {
    return database_->setCellTextColor(momentId, columnKey, colorHex);
}

std::expected<int64_t, DatabaseError> MomentStore::setCellTextColors(const std::vector<std::string>& momentIds,
                                                                     const std::string& columnKey,
                                                                     const std::string& colorHex) const {
    return database_->setCellTextColors(momentIds, columnKey, colorHex);
}

std::expected<void, DatabaseError> MomentStore::clearCellTextColor(const std::string& momentId,
                                                                   const std::string& columnKey) const {
    return database_->clearCellTextColor(momentId, columnKey);
}

std::expected<int64_t, DatabaseError> MomentStore::clearCellTextColors(const std::vector<std::string>& momentIds,
                                                                       const std::string& columnKey) const {
    return database_->clearCellTextColors(momentIds, columnKey);
}

// Goes by the column's name, while `deleteColumn` and `renameColumn` go by its id. Both are plain
// strings, so the compiler can't tell when one is passed for the other.
std::expected<ColumnSnapshot, DatabaseError> MomentStore::clearColumnCells(const std::string& columnName,
                                                                           const std::string& gameId) const {
    return ColumnEdits::clearColumnCells(*database_, columnName, gameId);
}

std::expected<ColumnSnapshot, DatabaseError> MomentStore::deleteColumn(const std::string& columnId,
                                                                       const std::string& gameId) const {
    return ColumnEdits::deleteCustomColumn(*database_, columnId, gameId);
}

// Serves both `clearColumnCells` and `deleteColumn`, since they answer the same snapshot type.
std::expected<void, DatabaseError> MomentStore::restoreColumn(const ColumnSnapshot& snapshot) const {
    return ColumnEdits::restore(*database_, snapshot);
}

// Answers no snapshot, so a caller that wants to undo the rename remembers the old name and calls
// this again with it. The new name stands between the column id and the game id.
std::expected<void, DatabaseError> MomentStore::renameColumn(const std::string& columnId, const std::string& to,
                                                             const std::string& gameId) const {
    return ColumnEdits::renameCustomColumn(*database_, columnId, to, gameId);
}

} // namespace vantorel
