/*
 * Looks up and edits the per-moment data behind the moments table: linked players, the notes that
 * concern them, and the row copies of one stored moment. Links hold player ids only, and names
 * come from playersById, so rebuildPlayersById() has to run after the player list changes.
 */
#include "state/MomentsTableData.h"

#include <algorithm>
#include <unordered_set>

#include <QSignalBlocker>
#include <QUuid>


namespace vantorel {

namespace {

// Ids that parse as UUIDs compare in canonical upper-case form, others as written.
std::string comparableId(const std::string& id) {
    const QUuid uuid = QUuid::fromString(QString::fromStdString(id));
    if (uuid.isNull()) return id;
    return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

} // namespace

std::unordered_map<std::string, int> originalNumbers(const std::vector<Moment>& moments) {
    return originalMomentNumbers(moments);
}

void MomentsTableData::rebuildPlayersById() {
    playersById.clear();
    // try_emplace leaves an existing entry alone, which is what makes the first player win.
    for (const PlayerInfo& player : allPlayers.get()) playersById.try_emplace(player.id, player);
}

std::vector<std::string> MomentsTableData::players(const std::string& momentId) const {
    std::vector<std::string> names;
    const auto links = momentPlayerIds->find(momentId);
    if (links == momentPlayerIds->end()) return names;
    // A linked id with no known player is skipped, so there can be fewer names than links.
    for (const std::string& id : links->second)
        if (const auto it = playersById.find(id); it != playersById.end()) names.push_back(it->second.name);
    return names;
}

void MomentsTableData::linkPlayer(const std::string& playerId, const std::string& momentId) {
    const auto existing = momentPlayerIds->find(momentId);
    // Checked before modify(), so linking a player twice changes nothing.
    if (existing != momentPlayerIds->end() &&
        std::find(existing->second.begin(), existing->second.end(), playerId) != existing->second.end())
        return;
    momentPlayerIds.modify([&](auto& links) { links[momentId].push_back(playerId); });
}

void MomentsTableData::unlinkPlayer(const std::string& playerId, const std::string& momentId) {
    momentPlayerIds.modify([&](auto& links) {
        const auto it = links.find(momentId);
        if (it == links.end()) return;
        std::erase(it->second, playerId);
        // The entry goes with its last player, so unlinking leaves no empty list behind.
        if (it->second.empty()) links.erase(it);
    });
}

std::vector<Note> MomentsTableData::playerNotes(const std::string& momentId) const {
    std::vector<Note> found;
    const auto notes = momentNotesCache->find(momentId);
    const auto links = momentPlayerIds->find(momentId);
    if (notes == momentNotesCache->end() || links == momentPlayerIds->end()) return found;
    std::unordered_set<std::string> linked;
    for (const std::string& id : links->second)
        if (!id.empty()) linked.insert(comparableId(id));
    // An empty id matches no player.
    const auto names = [&](const std::string& id) { return !id.empty() && linked.contains(comparableId(id)); };
    for (const Note& note : notes->second) {
        // A note counts through its own player or through any player attachment, and is added once
        // however many of them match.
        bool concerns = note.playerId && names(*note.playerId);
        for (const NoteAttachment& attachment : note.attachedTo)
            concerns = concerns || (attachment.type == NoteAttachmentType::player && names(attachment.id));
        if (concerns) found.push_back(note);
    }
    return found;
}

void MomentsTableData::replaceMoment(const Moment& moment, std::map<std::string, int> layerValueCounts) {
    {
        // Holds back this object's signals while up to two row lists and the counts change. The
        // block ends with this scope, since momentReplaced below would be suppressed too.
        const QSignalBlocker quiet(this);
        // Each list is searched separately, because a moment may be filtered out of one or sit at
        // a different place in the other.
        for (auto* rows : {&eventLogRows, &tableRows})
            if (const auto it = std::ranges::find(rows->get(), moment.id, &Moment::id); it != rows->get().end()) {
                const auto index = static_cast<size_t>(it - rows->get().begin());
                rows->modify([&](std::vector<Moment>& list) { list[index] = moment; });
            }
        cachedLayerValueCounts = std::move(layerValueCounts);
    }
    emit momentReplaced(moment.id);
    notifyChanged();
}

} // namespace vantorel
