#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// The kind of thing a note is attached to.
enum class NoteAttachmentType { moment, layer, player, general, velviewQuickEdit };

std::string toString(NoteAttachmentType type);
std::optional<NoteAttachmentType> noteAttachmentTypeFromString(std::string_view raw);
void to_json(nlohmann::json& j, NoteAttachmentType type);
void from_json(const nlohmann::json& j, NoteAttachmentType& type);

struct NoteAttachment {
    NoteAttachmentType type = NoteAttachmentType::moment;
    std::string id;
    bool operator==(const NoteAttachment&) const = default;
};

void to_json(nlohmann::json& j, const NoteAttachment& attachment);
void from_json(const nlohmann::json& j, NoteAttachment& attachment);

// A note on a moment, a layer, a player, a game or the VelView quick edit.
struct Note {
    std::string id;
    std::string momentId; // empty when the note belongs to no moment
    std::string gameId;
    std::string content;
    std::vector<NoteAttachment> attachedTo;
    std::optional<std::string> playerId;
    Date createdAt;
    std::optional<Date> modifiedAt;

    // A player attachment with this id, or else playerId equal to it.
    bool isAttached(std::string_view toPlayerId) const;
    // Any moment attachment; with no attachments at all, true unless a player is named.
    bool isMomentNote() const;
    bool isPlayerNote() const;

    // The compact JSON text in which storage keeps the attachments.
    static std::string attachmentsText(const std::vector<NoteAttachment>& attachments);
    // Stored attachment text read back; a text that does not decode gives no attachments, so a
    // damaged row never loses the note itself.
    static std::vector<NoteAttachment> attachmentsFromText(std::string_view text);
};

void to_json(nlohmann::json& j, const Note& note);
void from_json(const nlohmann::json& j, Note& note);

} // namespace vantorel
