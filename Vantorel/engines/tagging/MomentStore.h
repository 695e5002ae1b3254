#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/DatabaseError.h"
#include "database/MomentRemoval.h"
#include "records/Clip.h"
#include "records/Moment.h"

namespace vantorel {

class DatabaseManager;

// The way the tagging and timeline screens write and read a game's moments, so that the screens
// never reach the database themselves. Each call is one call of the store (one transaction where
// the store makes it one); it keeps nothing but the database it was given, which may be none.
class MomentStore {
public:
    using PlayersByMoment = std::unordered_map<std::string, std::vector<std::string>>;

    explicit MomentStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    // ---- Moments ----
    std::expected<Moment, DatabaseError> startMoment(const std::string& gameId, const std::string& category,
                                                     const std::optional<std::string>& color, int64_t timestampMs,
                                                     const std::optional<std::string>& momentButtonId) const;
    std::expected<Moment, DatabaseError> endMoment(const std::string& momentId, int64_t endTimestampMs) const;
    // A copy of `source` under a new id with its star, layers and player links; all or nothing.
    std::expected<Moment, DatabaseError> createTag(const Moment& source, const std::string& gameId) const;
    std::optional<Moment> getMoment(const std::string& momentId) const;
    std::vector<Moment> getMoments(const std::string& gameId) const;
    std::optional<Moment> getOpenMoment(const std::string& gameId, const std::string& category) const;
    std::expected<void, DatabaseError> updateMomentTimes(const std::string& momentId, int64_t startTimeMs,
                                                         int64_t endTimeMs) const;
    std::expected<void, DatabaseError> setMomentStarred(const std::string& momentId, bool isStarred) const;
    std::expected<int64_t, DatabaseError> swapMomentCategories(const std::string& gameId, const std::string& a,
                                                               const std::string& b, int64_t fromMs) const;
    std::expected<void, DatabaseError> deleteAllMoments(const std::string& gameId) const;
    PlayersByMoment getMomentPlayers(const std::string& gameId) const;
    std::expected<void, DatabaseError> restoreMoment(const Moment& moment, const std::vector<Layer>& layers,
                                                     const std::vector<std::string>& playerIds) const;
    // Whole moments with their layers, player links, notes and cell colours, and back.
    std::expected<std::vector<RemovedMoment>, DatabaseError> removeMoments(const std::vector<std::string>& ids) const;
    std::expected<void, DatabaseError> restoreRemoved(const std::vector<RemovedMoment>& removed) const;
    std::expected<void, DatabaseError> setCategoryStates(const std::vector<MomentCategoryState>& states) const;

    // ---- Layers ----
    std::expected<Layer, DatabaseError> addLayer(const std::string& momentId, const std::string& layerType,
                                                 const std::optional<std::string>& value,
                                                 std::optional<int64_t> timestampMs) const;
    void removeLayer(const std::string& momentId, const std::string& layerType, const std::string& value) const;
    // In one transaction: the layer on every existing moment of `momentIds` that lacks it; answers
    // the moments that received it, in the order given.
    std::expected<std::vector<std::string>, DatabaseError> addLayerToMoments(const std::vector<std::string>& momentIds,
                                                                             const std::string& layerType,
                                                                             const std::string& value) const;
    std::expected<void, DatabaseError> deleteLayers(const std::vector<std::string>& ids) const;
    std::expected<void, DatabaseError> restoreLayers(const std::vector<Layer>& layers) const;

    // ---- Clips ----
    std::expected<Clip, DatabaseError> createClip(const std::string& gameId, int64_t startTimeMs, int64_t endTimeMs,
                                                  const std::string& title, const std::string& notes,
                                                  const std::vector<std::string>& tags) const;

private:
    DatabaseManager* database_;
};

} // namespace vantorel
