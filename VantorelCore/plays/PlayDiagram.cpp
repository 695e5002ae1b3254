/*
 * Turns plays, their categories and their moment links into text and JSON and back, tests a play
 * against search text, and decides where a play is listed. One name table serves both directions
 * of the category conversion, and its names also feed the localization keys and the filing hash.
 * Reading is strict about the category: an unknown name throws instead of falling back to a
 * default.
 */
#include "plays/PlayDiagram.h"

#include <array>
#include <functional>
#include <utility>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include "plays/PlayText.h"
#include "records/Localized.h"
#include "support/Json.h"

namespace vantorel {

namespace {

// These names are stored in saved plays and built into the localization keys, so changing one
// makes from_json reject plays saved under the old name. Row order is the order all() returns. A
// new enum value needs a row here, or toString writes it as "other" and it reads back as that.
constexpr std::array<std::pair<PlayCategory, std::string_view>, 8> kNames = {{
    {PlayCategory::offense, "offense"},
    {PlayCategory::defense, "defense"},
    {PlayCategory::blob, "blob"},
    {PlayCategory::slob, "slob"},
    {PlayCategory::press, "press"},
    {PlayCategory::transition, "transition"},
    {PlayCategory::drill, "drill"},
    {PlayCategory::other, "other"},
}};

std::string lookUp(const std::string& key, const std::optional<std::string>& locale) {
    return locale ? Localized::string(key, *locale) : Localized::string(key);
}

// Composed (NFC) and lower-cased without locale rules, so that containment compares characters
// as written, accents included.
icu::UnicodeString searchForm(std::string_view text) {
    // Composing first makes an "e" followed by a combining accent equal to the single character
    // "é", whichever way the text was typed.
    icu::UnicodeString unicode = playtext::composed(playtext::fromUtf8(text));
    // Under Turkish rules "I" lowers to a dotless "ı", so "PICK" would stop matching "pick"; the
    // root locale gives the same result whatever the user's language.
    unicode.toLower(icu::Locale::getRoot());
    return unicode;
}

// The needle must already be in search form, since just the haystack is converted here; matches
// converts it once and reuses it for each field.
bool contains(std::string_view haystack, const icu::UnicodeString& needle) {
    return searchForm(haystack).indexOf(needle) >= 0;
}

} // namespace

std::string toString(PlayCategory category) {
    for (const auto& [value, name] : kNames)
        if (value == category) return std::string(name);
    return "other";
}

std::optional<PlayCategory> playCategoryFromString(std::string_view raw) {
    for (const auto& [value, name] : kNames)
        if (name == raw) return value;
    // Returning nothing, not PlayCategory::other, lets from_json tell an unknown name from a real
    // "other".
    return std::nullopt;
}

namespace PlayCategories {

std::vector<PlayCategory> all() {
    std::vector<PlayCategory> out;
    for (const auto& entry : kNames) out.push_back(entry.first);
    return out;
}

std::string title(PlayCategory category, const std::optional<std::string>& locale) {
    return lookUp("play.category." + toString(category), locale);
}

std::string spokenTitle(PlayCategory category, const std::optional<std::string>& locale) {
    // These two have a separate key for speech: blob looks up "play.category.blob.spoken", while
    // offense uses the same "play.category.offense" as title.
    const bool inbound = category == PlayCategory::blob || category == PlayCategory::slob;
    return lookUp("play.category." + toString(category) + (inbound ? ".spoken" : ""), locale);
}

} // namespace PlayCategories

bool PlayDiagram::matches(std::string_view search) const {
    const icu::UnicodeString needle = playtext::trimmed(searchForm(search));
    if (needle.isEmpty()) return true;
    if (contains(name, needle)) return true;
    if (formation && contains(*formation, needle)) return true;
    for (const auto& tag : tags)
        if (contains(tag, needle)) return true;
    return false;
}

void to_json(nlohmann::json& j, const PlayDiagram& play) {
    j = nlohmann::json::object();
    j["id"] = play.id;
    j["name"] = play.name;
    j["category"] = toString(play.category);
    json::setOptional(j, "formation", play.formation);
    j["tags"] = play.tags;
    json::setOptional(j, "notes", play.notes);
    j["sortOrder"] = play.sortOrder;
    j["createdAt"] = play.createdAt;
    j["updatedAt"] = play.updatedAt;
    json::setOptional(j, "folderId", play.folderId);
}

void from_json(const nlohmann::json& j, PlayDiagram& play) {
    // Filled as a local and moved out at the end, so a throw halfway leaves the caller's play
    // unchanged.
    PlayDiagram out;
    out.id = json::getRequired<std::string>(j, "id");
    out.name = json::getRequired<std::string>(j, "name");
    // Kept as a reference into j because the exception below takes the address of the offending
    // element.
    const auto& categoryText = j.at("category");
    const auto category = playCategoryFromString(categoryText.get<std::string>());
    if (!category)
        throw nlohmann::json::type_error::create(302, "category names no play category", &categoryText);
    out.category = *category;
    out.formation = json::getOptional<std::string>(j, "formation");
    out.tags = json::getRequired<std::vector<std::string>>(j, "tags");
    out.notes = json::getOptional<std::string>(j, "notes");
    out.sortOrder = json::getRequired<int64_t>(j, "sortOrder");
    out.createdAt = json::getRequired<Date>(j, "createdAt");
    out.updatedAt = json::getRequired<Date>(j, "updatedAt");
    out.folderId = json::getOptional<std::string>(j, "folderId");
    play = std::move(out);
}

void to_json(nlohmann::json& j, const PlayMomentLink& link) {
    j = nlohmann::json::object();
    j["id"] = link.id;
    j["playId"] = link.playId;
    j["momentId"] = link.momentId;
    j["createdAt"] = link.createdAt;
}

void from_json(const nlohmann::json& j, PlayMomentLink& link) {
    // Values are matched to members by position, and four of the members include three strings, so
    // swapping two ids would still compile. All reads finish before the assignment, so a throw
    // leaves link as it was.
    link = {json::getRequired<std::string>(j, "id"), json::getRequired<std::string>(j, "playId"),
            json::getRequired<std::string>(j, "momentId"), json::getRequired<Date>(j, "createdAt")};
}

PlayFiling PlayFiling::of(const PlayDiagram& play, const std::vector<PlayFolder>& folders) {
    return of(play.category, play.folderId, folders);
}

PlayFiling PlayFiling::of(PlayCategory kind, const std::optional<std::string>& folderId,
                          const std::vector<PlayFolder>& folders) {
    // A folder id counts only if the list holds it: with folderId "f1" and just a folder "f2", the
    // play is filed under its category and stays reachable.
    if (folderId)
        for (const auto& folder : folders)
            if (folder.id == *folderId) return {Folder{*folderId}};
    return {kind};
}

size_t PlayFilingHash::operator()(const PlayFiling& filing) const {
    // Mixing in which alternative is held separates a folder whose id is "press" from the press
    // category, since both give the same payload text. Equal filings share index and payload, so
    // they hash alike, as unordered containers require.
    const size_t kindHash = std::hash<size_t>{}(filing.value.index());
    const std::string payload = std::holds_alternative<PlayCategory>(filing.value)
                                    ? toString(std::get<PlayCategory>(filing.value))
                                    : std::get<PlayFiling::Folder>(filing.value).id;
    return kindHash ^ (std::hash<std::string>{}(payload) + 0x9e3779b97f4a7c15ULL + (kindHash << 6) + (kindHash >> 2));
}

} // namespace vantorel
