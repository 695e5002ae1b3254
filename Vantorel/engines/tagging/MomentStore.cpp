#include "engines/tagging/MomentStore.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "support/Uuid.h"

namespace vantorel {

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

std::expected<void, DatabaseError> MomentStore::restoreMoment(const Moment& moment, const std::vector<Layer>& layers,
                                                              const std::vector<std::string>& playerIds) const {
    return database_->restoreMoment(moment, layers, playerIds);
}

std::expected<std::vector<RemovedMoment>, DatabaseError>
MomentStore::removeMoments(const std::vector<std::string>& ids) const {
    return MomentRemoval::remove(*database_, ids);
}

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

std::expected<std::vector<std::string>, DatabaseError>
MomentStore::addLayerToMoments(const std::vector<std::string>& momentIds, const std::string& layerType,
                               const std::string& value) const {
    std::vector<std::string> received;
    auto added = database_->transaction(
        "add layer to selection", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            std::vector<Layer> layers;
            for (const auto& id : momentIds) {
                if (!DatabaseManager::getMoment(c, id)) continue;
                const auto existing = DatabaseManager::getLayers(c, id);
                const bool has = std::ranges::any_of(existing, [&](const Layer& l) {
                    return l.layerType == layerType && l.value == std::optional(value);
                });
                if (has) continue;
                layers.push_back({newUuidString(), id, layerType, std::nullopt, value, Date::now()});
                received.push_back(id);
            }
            return DatabaseManager::insertLayers(layers, c);
        });
    if (!added) return std::unexpected(added.error());
    return received;
}

std::expected<void, DatabaseError> MomentStore::deleteLayers(const std::vector<std::string>& ids) const {
    return database_->deleteLayers(ids);
}

std::expected<void, DatabaseError> MomentStore::restoreLayers(const std::vector<Layer>& layers) const {
    return database_->restoreLayers(layers);
}

std::expected<Clip, DatabaseError> MomentStore::createClip(const std::string& gameId, int64_t startTimeMs,
                                                           int64_t endTimeMs, const std::string& title,
                                                           const std::string& notes,
                                                           const std::vector<std::string>& tags) const {
    return database_->createClip(gameId, startTimeMs, endTimeMs, title, notes, tags);
}

} // namespace vantorel
