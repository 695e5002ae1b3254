/*
 * Flattens playlist entries into self-contained facts and converts those facts to and from JSON.
 * byClipId looks up each entry's moment number and hands entry and number to of, which copies the
 * moment, layer, player and star data by way of two local helpers. The JSON functions mirror each
 * other key by key, so a member added to one must be added to the other to survive a round trip.
 */
#include "playlist/ClipFacts.h"

#include "playlist/PlaylistEntryIdentity.h"
#include "records/MomentPreview.h"
#include "records/RecordJson.h"

namespace vantorel {

namespace {

// A layer with a value is a cell of its type's column; one without is its type listed ungrouped.
ClipFacts::LayerFact layerFact(const Layer& layer) {
    // An empty value counts as none. A layer of type "Assist" without a value therefore becomes
    // the column kLayerUngroupedName with the value "Assist".
    if (layer.value && !layer.value->empty()) return {layer.layerType, *layer.value};
    return {std::string(kLayerUngroupedName), layer.layerType};
}

// The override's player alone when it is among the entry's players, else everyone.
std::vector<std::string> playerNames(const PlaylistClipWithMetadata& entry) {
    std::vector<std::string> names;
    // An override whose player is not among the entry's players does not empty the result: the
    // search falls through to the full list below.
    if (entry.override && entry.override->playerId) {
        for (const Player& player : entry.players)
            if (canonicalPlayerId(player.id) == *entry.override->playerId) return {player.name};
    }
    for (const Player& player : entry.players) names.push_back(player.name);
    return names;
}

} // namespace

ClipFacts ClipFacts::of(const PlaylistClipWithMetadata& entry, std::optional<int64_t> momentNumber) {
    ClipFacts facts;
    if (entry.moment) {
        facts.momentCategory = entry.moment->momentCategory;
        facts.momentColorHex = entry.moment->color;
    }
    facts.momentNumber = momentNumber;
    facts.quarter = entry.quarter;
    facts.outcome = entry.outcome;
    // The list is set even when nothing will fill it, so an entry without a covering moment has an
    // empty list here, not an absent one.
    facts.layers.emplace();
    // Only the covering moment's own labels: another moment that merely overlaps the clip
    // describes another action.
    if (entry.moment)
        for (const Layer& layer : entry.layers)
            if (layer.momentId == entry.moment->id) facts.layers->push_back(layerFact(layer));
    facts.players = playerNames(entry);
    facts.isStarred = entry.clip.isStarred;
    return facts;
}

std::map<std::string, ClipFacts> ClipFacts::byClipId(const std::vector<PlaylistClipWithMetadata>& entries,
                                                     const std::map<std::string, int64_t>& momentNumbers) {
    std::map<std::string, ClipFacts> facts;
    for (const auto& entry : entries) {
        std::optional<int64_t> number;
        // The number stays empty when the entry has no covering moment or the map lacks that
        // moment's id; the entry still gets its facts.
        if (entry.moment)
            if (const auto it = momentNumbers.find(entry.moment->id); it != momentNumbers.end()) number = it->second;
        // Assignment replaces what is there, so if two entries share a clip id, the later one's
        // facts remain.
        facts[entry.clip.id] = of(entry, number);
    }
    return facts;
}

void to_json(nlohmann::json& j, const ClipFacts::LayerFact& fact) {
    j = nlohmann::json{{"column", fact.column}, {"value", fact.value}};
}

void from_json(const nlohmann::json& j, ClipFacts::LayerFact& fact) {
    fact.column = recordjson::required<std::string>(j, "column");
    fact.value = recordjson::required<std::string>(j, "value");
}

void to_json(nlohmann::json& j, const ClipFacts& facts) {
    j = nlohmann::json::object();
    using recordjson::put;
    put(j, "momentCategory", facts.momentCategory);
    put(j, "momentColorHex", facts.momentColorHex);
    put(j, "momentNumber", facts.momentNumber);
    put(j, "quarter", facts.quarter);
    put(j, "outcome", facts.outcome);
    put(j, "layers", facts.layers);
    put(j, "players", facts.players);
    put(j, "isStarred", facts.isStarred);
}

void from_json(const nlohmann::json& j, ClipFacts& facts) {
    using namespace recordjson;
    // No key is required below, so a missing key cannot reveal a value of the wrong kind; the type
    // is checked before anything is read.
    if (!j.is_object()) wrongType(j, "object");
    facts.momentCategory = optional<std::string>(j, "momentCategory");
    facts.momentColorHex = optional<std::string>(j, "momentColorHex");
    facts.momentNumber = optional<int64_t>(j, "momentNumber");
    facts.quarter = optional<int64_t>(j, "quarter");
    facts.outcome = optional<std::string>(j, "outcome");
    facts.layers = optional<std::vector<ClipFacts::LayerFact>>(j, "layers");
    facts.players = optional<std::vector<std::string>>(j, "players");
    facts.isStarred = optional<bool>(j, "isStarred");
}

} // namespace vantorel
