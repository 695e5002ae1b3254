/*
 * Gives callers a small value that wraps one database pointer and offers the moment operations on
 * it. Copies share that database, so a change made through one is made for all of them. The return
 * type shows how failure reaches the caller: `std::expected` carries an error, while a plain list,
 * map or optional has no room for one, so an empty answer gives no reason. Where an undo is
 * wanted, the snapshot or old values are obtained first and handed to the matching restore or set
 * method later.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/ColumnEdits.h"
#include "database/DatabaseError.h"
#include "database/DeletedMoment.h"
#include "database/MomentRemoval.h"
#include "database/MomentTimes.h"
#include "records/Clip.h"
#include "records/CustomColumn.h"
#include "records/Moment.h"
#include "records/Player.h"

namespace vantorel {

// Declared and not included, because this header needs only a pointer to it; the source file that
// follows the pointer includes the full definition.
class DatabaseManager;

// The way the screens write and read a game's moments, with their layers, players, clips and table
// cells, so that the screens never reach the database themselves. Each call is one call of the store
// (one transaction where the store makes it one); it keeps nothing but the database it was given,
// which may be none.
class MomentStore {
public:
    using PlayersByMoment = std::unordered_map<std::string, std::vector<std::string>>;
    // Per moment, per column key: the cell's text colour.
    using CellTextColors = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;

    // Takes no ownership: the store never deletes the database, which has to outlive the store and
    // its copies. Being explicit, it keeps a bare pointer, null included, from turning into a
    // store unnoticed.
    explicit MomentStore(DatabaseManager* database) : database_(database) {}
    // False for a store built on a null pointer. Test it before any other call, `databasePath`
    // included, since all of them go through the pointer.
    explicit operator bool() const { return database_ != nullptr; }
    // The file the moments live in.
    std::string databasePath() const;

    // ---- Moments ----
    std::expected<Moment, DatabaseError> startMoment(const std::string& gameId, const std::string& category,
                                                     const std::optional<std::string>& color, int64_t timestampMs,
                                                     const std::optional<std::string>& momentButtonId) const;
    std::expected<Moment, DatabaseError> endMoment(const std::string& momentId, int64_t endTimestampMs) const;
    // A copy of `source` under a new id with its star, layers and player links; all or nothing.
    std::expected<Moment, DatabaseError> createTag(const Moment& source, const std::string& gameId) const;
    // The answer is an object of the caller's own; a change to it reaches the database only
    // through one of the writing methods.
    std::optional<Moment> getMoment(const std::string& momentId) const;
    std::vector<Moment> getMoments(const std::string& gameId) const;
    // Asks for a game and one category, while `getActiveMoment` asks for the game alone.
    std::optional<Moment> getOpenMoment(const std::string& gameId, const std::string& category) const;
    std::optional<Moment> getActiveMoment(const std::string& gameId) const;
    std::expected<void, DatabaseError> updateMomentTimes(const std::string& momentId, int64_t startTimeMs,
                                                         int64_t endTimeMs) const;
    std::expected<void, DatabaseError> setMomentStarred(const std::string& momentId, bool isStarred) const;
    // The number inside the answer is separate from success: an answer holding 0 is still true in
    // `if (result)`, which tests only for an error. The same goes for the other methods here that
    // answer an `int64_t` in a `std::expected`.
    std::expected<int64_t, DatabaseError> swapMomentCategories(const std::string& gameId, const std::string& a,
                                                               const std::string& b, int64_t fromMs) const;
    // Hands back nothing to restore from. A caller that needs a way back uses `removeMoments`,
    // which answers what it took.
    std::expected<void, DatabaseError> deleteAllMoments(const std::string& gameId) const;
    PlayersByMoment getMomentPlayers(const std::string& gameId) const;
    std::expected<void, DatabaseError> restoreMoment(const Moment& moment, const std::vector<Layer>& layers,
                                                     const std::vector<std::string>& playerIds) const;
    // Whole moments with their layers, player links, notes and cell colours, and back.
    std::expected<std::vector<RemovedMoment>, DatabaseError> removeMoments(const std::vector<std::string>& ids) const;
    std::expected<void, DatabaseError> restoreRemoved(const std::vector<RemovedMoment>& removed) const;
    std::expected<void, DatabaseError> setCategoryStates(const std::vector<MomentCategoryState>& states) const;
    // Takes a project id where `getMoments` takes a game id. Both are strings, so a mix-up
    // compiles and has to be avoided by the caller.
    std::vector<Moment> getMomentsForProject(const std::string& projectId) const;
    // Unlike `getMoments`, can answer an error, so a caller can tell a failed read from a game
    // without moments. Use it where an empty list would lead to a wrong decision.
    std::expected<std::vector<Moment>, DatabaseError> fetchMoments(const std::string& gameId) const;
    std::expected<void, DatabaseError> setMomentStarColor(const std::string& momentId,
                                                          const std::optional<std::string>& colorHex) const;
    // The text is optional, so "no notes" can be passed as an absent value, distinct from an empty
    // string.
    std::expected<void, DatabaseError> updateMomentNotes(const std::string& momentId,
                                                         const std::optional<std::string>& notes) const;
    std::expected<void, DatabaseError> deleteMoment(const std::string& momentId) const;
    std::expected<DeletedMoment, DatabaseError> deletedMomentSnapshot(const std::string& momentId) const;
    std::expected<void, DatabaseError> restoreDeletedMoment(const DeletedMoment& snapshot) const;
    std::vector<MomentTimes> momentTimes(const std::vector<std::string>& ids) const;
    std::expected<int64_t, DatabaseError> setMomentTimes(const std::vector<MomentTimes>& times) const;
    std::expected<int64_t, DatabaseError> renameMomentCategory(const std::string& gameId, const std::string& from,
                                                               const std::string& to) const;
    // A map holds each key once, so a single call can't ask for two categories under the same key.
    std::expected<void, DatabaseError> setMomentCategories(const std::map<std::string, std::string>& categories) const;
    std::vector<std::string> timelineRowOrder(const std::string& projectId) const;
    std::expected<void, DatabaseError> setTimelineRowOrder(const std::vector<std::string>& categories,
                                                           const std::string& projectId) const;

    // ---- Layers ----
    std::expected<Layer, DatabaseError> addLayer(const std::string& momentId, const std::string& layerType,
                                                 const std::optional<std::string>& value,
                                                 std::optional<int64_t> timestampMs) const;
    // The only writing method here that reports nothing. It finds the layer by moment, type and
    // value; where the caller has to know about a failure, `deleteLayer` takes the layer's id and
    // answers an error.
    void removeLayer(const std::string& momentId, const std::string& layerType, const std::string& value) const;
    // In one transaction: the layer on every existing moment of `momentIds` that lacks it; answers
    // the moments that received it, in the order given.
    std::expected<std::vector<std::string>, DatabaseError> addLayerToMoments(const std::vector<std::string>& momentIds,
                                                                             const std::string& layerType,
                                                                             const std::string& value) const;
    // These are ids of layers, not the moment ids that `addLayerToMoments` answers.
    std::expected<void, DatabaseError> deleteLayers(const std::vector<std::string>& ids) const;
    std::expected<void, DatabaseError> restoreLayers(const std::vector<Layer>& layers) const;
    std::expected<void, DatabaseError> deleteLayer(const std::string& id) const;
    std::vector<Layer> getLayers(const std::string& momentId) const;

    // ---- Moment players ----
    std::expected<void, DatabaseError> addPlayerToMoment(const std::string& momentId,
                                                         const std::string& playerId) const;
    std::expected<void, DatabaseError> removePlayerFromMoment(const std::string& momentId,
                                                              const std::string& playerId) const;
    // A set, so the ids come sorted and without duplicates, and testing whether a moment is among
    // them is a quick lookup.
    std::set<std::string> getMomentIdsForPlayer(const std::string& playerId) const;
    std::vector<Player> getPlayersForMoment(const std::string& momentId) const;

    // ---- Clips ----
    std::expected<Clip, DatabaseError> createClip(const std::string& gameId, int64_t startTimeMs, int64_t endTimeMs,
                                                  const std::string& title, const std::string& notes,
                                                  const std::vector<std::string>& tags) const;
    std::vector<Clip> getClips(const std::string& gameId) const;
    std::map<std::string, std::vector<Clip>> getClipsForProject(const std::string& projectId) const;
    std::expected<void, DatabaseError> updateClipTimes(const std::string& clipId, int64_t startTimeMs,
                                                       int64_t endTimeMs) const;
    std::expected<void, DatabaseError> setClipStarred(const std::string& clipId, bool isStarred) const;
    // The ended moments linked to a roster player, as clips, and how many there are.
    std::vector<Clip> getClipsForPlayer(const std::string& playerId) const;
    // Answers the number alone, so a caller that shows only a count need not take the whole list
    // of clips.
    int64_t countClipsForPlayer(const std::string& playerId) const;

    // ---- Custom columns and cell text colours ----
    std::vector<CustomColumn> getCustomColumns(const std::string& gameId) const;
    std::expected<CustomColumn, DatabaseError> createCustomColumn(const std::string& gameId, const std::string& name,
                                                                  const std::string& colorHex) const;
    // Two lookups lead to a colour, first the moment and then the column key. Use `find` for both,
    // as `operator[]` would add an empty entry for a cell that has none.
    CellTextColors getCellTextColors(const std::string& gameId) const;
    std::expected<void, DatabaseError> setCellTextColor(const std::string& momentId, const std::string& columnKey,
                                                        const std::string& colorHex) const;
    std::expected<int64_t, DatabaseError> setCellTextColors(const std::vector<std::string>& momentIds,
                                                            const std::string& columnKey,
                                                            const std::string& colorHex) const;
    std::expected<void, DatabaseError> clearCellTextColor(const std::string& momentId,
                                                          const std::string& columnKey) const;
    // The column key applies to all the moments listed, so cells in two columns take two calls.
    std::expected<int64_t, DatabaseError> clearCellTextColors(const std::vector<std::string>& momentIds,
                                                              const std::string& columnKey) const;
    // The moments table's column edits (`ColumnEdits`), each one transaction; a clear or delete
    // answers what it took, for an undo.
    std::expected<ColumnSnapshot, DatabaseError> clearColumnCells(const std::string& columnName,
                                                                  const std::string& gameId) const;
    std::expected<ColumnSnapshot, DatabaseError> deleteColumn(const std::string& columnId,
                                                              const std::string& gameId) const;
    std::expected<void, DatabaseError> restoreColumn(const ColumnSnapshot& snapshot) const;
    std::expected<void, DatabaseError> renameColumn(const std::string& columnId, const std::string& to,
                                                    const std::string& gameId) const;

private:
    // Null when the store has no database. The methods are `const` and can still write, because
    // `const` protects this pointer and not the database it points to.
    DatabaseManager* database_;
};

} // namespace vantorel
