/*
 * Converts playlists and their two enums to and from JSON, and supplies the enums' stored texts,
 * localised names, colours and icons. Both enums are parsed through tables of value and text
 * pairs; purposes have a second, wider table that also holds what is displayed. The playlist
 * converters reach the enum converters through nlohmann's argument-dependent lookup, so a stored
 * playlist holds words such as "Teaching" and "reference" and not enum numbers.
 */
#include "records/Playlist.h"

#include <nlohmann/json.hpp>

#include "records/EnumText.h"
#include "records/LocalizedPair.h"
#include "records/Localized.h"
#include "records/RecordJson.h"

namespace vantorel {

namespace {

using namespace std::string_view_literals;

constexpr std::pair<PlaylistType, std::string_view> kTypeNames[] = {{PlaylistType::reference, "reference"sv},
                                                                    {PlaylistType::standalone, "standalone"sv}};

// The views point at string literals, which live as long as the program, so the table can be
// constexpr and the accessors below copy out of it. The key is a localisation key and not display
// text; the colour is six hex digits without a leading "#".
struct PurposeRow {
    PlaylistPurpose purpose;
    std::string_view raw, key, color, icon;
};

constexpr PurposeRow kPurposes[] = {
    {PlaylistPurpose::teaching, "Teaching", "playlist.purpose.teaching", "2979ff", "book.fill"},
    {PlaylistPurpose::development, "Development", "playlist.purpose.development", "5adc8c", "arrow.up.right"},
    {PlaylistPurpose::scouting, "Scouting", "playlist.purpose.scouting", "ff9800", "magnifyingglass"},
    {PlaylistPurpose::situational, "Situational", "playlist.purpose.situational", "9c27b0", "target"},
};

// Repeats the raw column of kPurposes in the pair form that enumtext takes. Writing uses kPurposes
// and reading uses this table, so a purpose that is added or renamed must change in both, or its
// written text would not be found on reading.
constexpr std::pair<PlaylistPurpose, std::string_view> kPurposeNames[] = {
    {PlaylistPurpose::teaching, "Teaching"sv},
    {PlaylistPurpose::development, "Development"sv},
    {PlaylistPurpose::scouting, "Scouting"sv},
    {PlaylistPurpose::situational, "Situational"sv}};

// A value outside the table, such as an integer cast to the enum, gets the teaching row, so
// callers can use the reference without a check. An enumerator added without a row would thus be
// stored as "Teaching".
const PurposeRow& row(PlaylistPurpose purpose) {
    for (const auto& r : kPurposes) {
        if (r.purpose == purpose) return r;
    }
    return kPurposes[0];
}

} // namespace

std::string toString(PlaylistType type) { return enumtext::toRaw<PlaylistType>(kTypeNames, type); }
std::optional<PlaylistType> playlistTypeFromString(std::string_view raw) {
    return enumtext::fromRaw<PlaylistType>(kTypeNames, raw);
}
std::string localizedName(PlaylistType type, std::string_view locale) {
    return localizedPair("playlist.storage.reference", "playlist.storage.standalone", type == PlaylistType::reference,
                         locale);
}
std::string localizedName(PlaylistType type) {
    return localizedPair("playlist.storage.reference", "playlist.storage.standalone", type == PlaylistType::reference);
}
std::string localizedDescription(PlaylistType type, std::string_view locale) {
    return localizedPair("playlist.storage.reference.description", "playlist.storage.standalone.description",
                         type == PlaylistType::reference, locale);
}
std::string localizedDescription(PlaylistType type) {
    return localizedPair("playlist.storage.reference.description", "playlist.storage.standalone.description",
                         type == PlaylistType::reference);
}
std::string iconName(PlaylistType type) { return type == PlaylistType::reference ? "link" : "tray.full.fill"; }
void to_json(nlohmann::json& j, PlaylistType type) { j = toString(type); }
void from_json(const nlohmann::json& j, PlaylistType& type) { type = enumtext::fromJson<PlaylistType>(kTypeNames, j); }

std::string toString(PlaylistPurpose purpose) { return std::string(row(purpose).raw); }
std::optional<PlaylistPurpose> playlistPurposeFromString(std::string_view raw) {
    return enumtext::fromRaw<PlaylistPurpose>(kPurposeNames, raw);
}
std::string localizedName(PlaylistPurpose purpose, std::string_view locale) {
    return Localized::string(row(purpose).key, locale);
}
std::string localizedName(PlaylistPurpose purpose) { return Localized::string(row(purpose).key); }
std::string colorHex(PlaylistPurpose purpose) { return std::string(row(purpose).color); }
std::string iconName(PlaylistPurpose purpose) { return std::string(row(purpose).icon); }
void to_json(nlohmann::json& j, PlaylistPurpose purpose) { j = toString(purpose); }
void from_json(const nlohmann::json& j, PlaylistPurpose& purpose) {
    purpose = enumtext::fromJson<PlaylistPurpose>(kPurposeNames, j);
}

void to_json(nlohmann::json& j, const Playlist& p) {
    using recordjson::put;
    // Starting from an empty object drops whatever the caller's value held before, so no stale key
    // survives.
    j = nlohmann::json::object();
    j["id"] = p.id;
    j["projectId"] = p.projectId;
    j["name"] = p.name;
    j["purpose"] = p.purpose;
    j["playlistType"] = p.playlistType;
    put(j, "description", p.description);
    put(j, "filterCriteria", p.filterCriteria);
    // Written even when the list is empty, as an empty array, because reading requires the key.
    // The order of the ids is kept.
    j["clipIds"] = p.clipIds;
    put(j, "overlayConfig", p.overlayConfig);
    j["sortOrder"] = p.sortOrder;
    j["createdAt"] = p.createdAt;
    put(j, "modifiedAt", p.modifiedAt);
}

// The required keys are the ones to_json assigns directly, and the optional ones are those it
// passes to put. A member moved from one group to the other must move in both functions.
void from_json(const nlohmann::json& j, Playlist& out) {
    using recordjson::optional;
    using recordjson::required;
    Playlist p;
    p.id = required<std::string>(j, "id");
    p.projectId = required<std::string>(j, "projectId");
    p.name = required<std::string>(j, "name");
    p.purpose = required<PlaylistPurpose>(j, "purpose");
    p.playlistType = required<PlaylistType>(j, "playlistType");
    p.description = optional<std::string>(j, "description");
    p.filterCriteria = optional<PlaylistFilters>(j, "filterCriteria");
    p.clipIds = required<std::vector<std::string>>(j, "clipIds");
    p.overlayConfig = optional<OverlayConfig>(j, "overlayConfig");
    p.sortOrder = required<int64_t>(j, "sortOrder");
    p.createdAt = required<Date>(j, "createdAt");
    p.modifiedAt = optional<Date>(j, "modifiedAt");
    // Assigned last, so an exception from one of the reads above leaves the caller's playlist as
    // it was.
    out = std::move(p);
}

} // namespace vantorel
