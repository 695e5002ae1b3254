/*
 * Checks what a note is considered to be about, and how its attachments are written and read. A
 * note can point to a player through its player id or through an attachment, and the questions
 * look at both. The JSON form is strict and throws on an unknown type or a missing list, whereas
 * the stored attachment text is lenient and yields an empty list when it cannot be read.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/Note.h"

using namespace vantorel;

namespace {

using T = NoteAttachmentType;

Note note(std::vector<NoteAttachment> attachments, std::optional<std::string> playerId) {
    // The moment id is left empty, so a note that counts as a moment note below does so through
    // its attachments or the lack of them.
    return Note{"N1", "", "G1", "text", std::move(attachments), std::move(playerId), Date::fromReferenceSeconds(1),
                std::nullopt};
}

} // namespace

TEST(Note, AttachmentQuestions) {
    struct Case {
        const char* description;
        Note n;
        bool aboutX, momentNote, playerNote;
    } cases[] = {
        {"layer attachment with the player's id", note({{T::layer, "X"}}, std::nullopt), false, false, false},
        {"no attachments, player X", note({}, "X"), true, false, true},
        {"no attachments, no player", note({}, std::nullopt), false, true, false},
        {"general attachment", note({{T::general, "G1"}}, std::nullopt), false, false, false},
        {"moment attachment and player X", note({{T::moment, "M"}}, "X"), true, true, true},
        {"player attachment X", note({{T::general, "G"}, {T::player, "X"}}, std::nullopt), true, false, true},
        {"player attachment in other case", note({{T::player, "x"}}, std::nullopt), false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.n.isAttached("X"), c.aboutX) << c.description;
        EXPECT_EQ(c.n.isMomentNote(), c.momentNote) << c.description;
        EXPECT_EQ(c.n.isPlayerNote(), c.playerNote) << c.description;
    }
}

TEST(Note, AttachmentTypesDecodeFromExactRawValues) {
    EXPECT_EQ((nlohmann::json{{"type", "velview_quick_edit"}, {"id", "Q"}}.get<NoteAttachment>()),
              (NoteAttachment{T::velviewQuickEdit, "Q"}));
    EXPECT_THROW((nlohmann::json{{"type", "Moment"}, {"id", "M"}}.get<NoteAttachment>()), nlohmann::json::exception);
    EXPECT_EQ(noteAttachmentTypeFromString("player"), T::player);
    // The raw value uses underscores. The enumerator's own spelling is not accepted.
    EXPECT_EQ(noteAttachmentTypeFromString("velviewQuickEdit"), std::nullopt);
}

TEST(Note, JsonNeedsAttachedToEvenWhenEmpty) {
    const Note n = note({{T::moment, "M1"}}, std::nullopt);
    nlohmann::json j = n;
    EXPECT_FALSE(j.contains("playerId"));
    EXPECT_EQ(j.get<Note>().attachedTo, n.attachedTo);
    // An empty list and a missing key differ: the first decodes to no attachments, the second
    // throws.
    j["attachedTo"] = nlohmann::json::array();
    EXPECT_TRUE(j.get<Note>().attachedTo.empty());
    j.erase("attachedTo");
    EXPECT_THROW(j.get<Note>(), nlohmann::json::exception);
}

TEST(Note, StoredAttachmentTextRoundTripsAndDamagedTextReadsAsNone) {
    const std::vector<NoteAttachment> attachments = {{T::moment, "M1"}, {T::player, "P1"}};
    const std::string text = Note::attachmentsText(attachments);
    // The text is written compactly, without spaces. Reading does not depend on the key order, as
    // the case with id before type shows.
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(Note::attachmentsFromText(text), attachments);
    EXPECT_EQ(Note::attachmentsFromText(R"([{"id":"M1","type":"moment"}])"),
              (std::vector<NoteAttachment>{{T::moment, "M1"}}));
    // Besides broken syntax, valid JSON of the wrong shape also reads as no attachments: an object
    // instead of a list, an unknown type, or a number as an entry.
    for (const char* damaged : {"not json", "", "{}", R"([{"type":"Moment","id":"M"}])", "[1]"})
        EXPECT_TRUE(Note::attachmentsFromText(damaged).empty()) << damaged;
}
