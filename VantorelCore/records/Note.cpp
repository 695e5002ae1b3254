/*
 * Converts notes and their attachments to JSON and back, and answers what a note belongs to. A
 * player can be linked in two ways, through an entry in attachedTo or through the separate
 * playerId, so the player questions look at both. One table of names serves the enum's text in
 * both directions. Attachments travel either inside the note's JSON or alone as text, through the
 * same element conversions.
 */
#include "records/Note.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "records/EnumText.h"
#include "records/RecordJson.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

using namespace std::string_view_literals;

// These strings are the written form of the types, and the last is not spelled like its
// enumerator. Writing and both ways of reading are handed this table, so a new type needs a row
// here.
constexpr std::pair<NoteAttachmentType, std::string_view> kAttachmentTypeNames[] = {
    {NoteAttachmentType::moment, "moment"sv},
    {NoteAttachmentType::layer, "layer"sv},
    {NoteAttachmentType::player, "player"sv},
    {NoteAttachmentType::general, "general"sv},
    {NoteAttachmentType::velviewQuickEdit, "velview_quick_edit"sv}};

} // namespace

std::string toString(NoteAttachmentType type) { return enumtext::toRaw<NoteAttachmentType>(kAttachmentTypeNames, type); }
std::optional<NoteAttachmentType> noteAttachmentTypeFromString(std::string_view raw) {
    return enumtext::fromRaw<NoteAttachmentType>(kAttachmentTypeNames, raw);
}
void to_json(nlohmann::json& j, NoteAttachmentType type) { j = toString(type); }
void from_json(const nlohmann::json& j, NoteAttachmentType& type) {
    type = enumtext::fromJson<NoteAttachmentType>(kAttachmentTypeNames, j);
}

// The inner lists are pairs that start with a string, so the JSON library builds an object here
// and not an array.
void to_json(nlohmann::json& j, const NoteAttachment& a) { j = {{"type", a.type}, {"id", a.id}}; }

void from_json(const nlohmann::json& j, NoteAttachment& a) {
    a.type = recordjson::required<NoteAttachmentType>(j, "type");
    a.id = recordjson::required<std::string>(j, "id");
}

bool Note::isAttached(std::string_view toPlayerId) const {
    const bool attached = std::any_of(attachedTo.begin(), attachedTo.end(), [&](const NoteAttachment& a) {
        // Both parts must match: a layer attachment that happens to carry the same id does not
        // count.
        return a.type == NoteAttachmentType::player && a.id == toPlayerId;
    });
    return attached || (playerId && *playerId == toPlayerId);
}

// A note can be a moment note and a player note at once, for example with one attachment of each
// type.
bool Note::isMomentNote() const {
    const bool onMoment = std::any_of(attachedTo.begin(), attachedTo.end(),
                                      [](const NoteAttachment& a) { return a.type == NoteAttachmentType::moment; });
    if (onMoment) return true;
    // Attachments exist but none is a moment, so a note on a layer alone is no moment note even
    // when playerId is unset.
    if (!attachedTo.empty()) return false;
    return !playerId.has_value();
}

bool Note::isPlayerNote() const {
    const bool onPlayer = std::any_of(attachedTo.begin(), attachedTo.end(),
                                      [](const NoteAttachment& a) { return a.type == NoteAttachmentType::player; });
    return onPlayer || playerId.has_value();
}

std::string Note::attachmentsText(const std::vector<NoteAttachment>& attachments) {
    return nlohmann::json(attachments).dump();
}

std::vector<NoteAttachment> Note::attachmentsFromText(std::string_view text) {
    const auto parsed = parseJson(text);
    if (!parsed) return {};
    // Text can be valid JSON and still have the wrong shape, such as a number where the list
    // should be; the JSON exception from that ends in the same empty result as unparsable text.
    try {
        return recordjson::read<std::vector<NoteAttachment>>(*parsed);
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

void to_json(nlohmann::json& j, const Note& n) {
    j = nlohmann::json::object();
    j["id"] = n.id;
    j["momentId"] = n.momentId;
    j["gameId"] = n.gameId;
    j["content"] = n.content;
    j["attachedTo"] = n.attachedTo;
    recordjson::put(j, "playerId", n.playerId);
    j["createdAt"] = n.createdAt;
    recordjson::put(j, "modifiedAt", n.modifiedAt);
}

void from_json(const nlohmann::json& j, Note& out) {
    using recordjson::required;
    // Decoding fills a local note first, so an exception halfway leaves the caller's note as it
    // was.
    Note n;
    n.id = required<std::string>(j, "id");
    n.momentId = required<std::string>(j, "momentId");
    n.gameId = required<std::string>(j, "gameId");
    n.content = required<std::string>(j, "content");
    n.attachedTo = required<std::vector<NoteAttachment>>(j, "attachedTo");
    n.playerId = recordjson::optional<std::string>(j, "playerId");
    n.createdAt = required<Date>(j, "createdAt");
    n.modifiedAt = recordjson::optional<Date>(j, "modifiedAt");
    out = std::move(n);
}

} // namespace vantorel
