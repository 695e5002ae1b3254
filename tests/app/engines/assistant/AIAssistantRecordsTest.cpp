/*
 * Feeds hand-built JSON answers through decodeAssistantAnswer and checks the decoded records, or
 * the AIAssistantDecodingError a malformed answer must raise. Message and pending-tool fields are
 * read strictly, while a proposal whose type is readable but whose arguments are not becomes
 * Unsupported, so the rest of the reply survives. The helpers start from one valid message and lay
 * changes over it, which ties a failure to the field that was changed. Answers are dumped to text
 * first, so parsing is exercised together with the field readers.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engines/assistant/AIAssistantAnswers.h"
#include "engines/assistant/WireReading.h"

using namespace vantorel;
using nlohmann::json;

namespace {

// Lower case on purpose: the decoded id is expected in upper case, which shows that decoding
// normalises UUIDs.
constexpr const char* kMessageId = "6f1c2a5e-8b7d-4c3e-9a1f-2b3c4d5e6f70";

json message(json extra = json::object()) {
    json m = {{"id", kMessageId}, {"role", "assistant"}, {"content", "Twelve threes."},
              {"created_at", "2026-03-01T10:00:00Z"}};
    // Replaces whole top-level keys or adds new ones. A null in extra therefore leaves the key
    // present with a null value; it does not remove the key.
    m.update(extra);
    return m;
}

// The error an answer fails with, or "" when it decodes.
template <typename T>
std::string decodingFailure(const json& answer) {
    try {
        // An exception of another type is not caught here and fails the test, so decoding errors
        // must surface as AIAssistantDecodingError.
        decodeAssistantAnswer<T>(answer.dump());
        return "";
    } catch (const AIAssistantDecodingError& error) {
        return error.what();
    }
}

// Sends one proposal through a whole MessageSent answer, so it is read on the same path as a real
// reply. A proposal that made the message itself fail would throw here instead of returning.
ProposedAction action(const json& j) {
    auto m = decodeAssistantAnswer<MessageSent>(json{{"reply", message({{"actions", json::array({j})}})},
                                                     {"remaining_credit_usd", "1"}}
                                                     .dump());
    return m.reply->actions->at(0);
}

} // namespace

TEST(AIAssistantAnswers, AllowanceIsTextHeldAsAnExactDecimal) {
    // 3.07 has no exact binary form, so getting the same text back shows the amount never went
    // through a double.
    EXPECT_EQ(decodeAssistantAnswer<FactsReplaced>(R"({"remaining_credit_usd":"3.07"})").remainingCredit.toString(),
              "3.07");
    // Text that holds no number counts as a zero allowance, not as a decoding error.
    EXPECT_TRUE(decodeAssistantAnswer<FactsReplaced>(R"({"remaining_credit_usd":"none"})").remainingCredit.isZero());
    // A JSON number is refused even though it shows the same digits, and a missing key is refused
    // too.
    EXPECT_NE(decodingFailure<FactsReplaced>(json{{"remaining_credit_usd", 3.07}}), "");
    EXPECT_NE(decodingFailure<FactsReplaced>(json::object()), "");
}

TEST(AIAssistantAnswers, DatesReadWithAndWithoutFractionsAndOffsets) {
    // The fractions added below, 0.25 and 0.5, are exact in binary, so they bring no rounding of
    // their own into the expected seconds.
    const double base = Date::fromIso8601("2026-03-01T10:00:00Z")->unixSeconds();
    struct Case {
        const char* text;
        double unixSeconds;
    } cases[] = {
        {"2026-03-01T10:00:00.250Z", base + 0.25},
        {"2026-03-01T10:00:00Z", base},
        {"2026-03-01T11:00:00+01:00", base},
        {"2026-03-01T10:00:00.5+00:00", base + 0.5},
    };
    // The offset is subtracted to reach UTC: 11:00 at +01:00 is the same instant as 10:00Z, hence
    // plain base in that row.
    for (const auto& c : cases) {
        const auto m = decodeAssistantAnswer<ConversationHistory>(
            json{{"messages", {message({{"created_at", c.text}})}}, {"remaining_credit_usd", "0"}}.dump());
        EXPECT_DOUBLE_EQ(m.messages.at(0).createdAt.unixSeconds(), c.unixSeconds) << c.text;
    }
    // A space in place of the T is refused, and the error quotes the offending text unchanged.
    EXPECT_EQ(decodingFailure<ConversationHistory>(json{{"messages", {message({{"created_at", "2026-03-01 10:00:00"}})}},
                                                        {"remaining_credit_usd", "0"}}),
              "Invalid ISO8601 date: 2026-03-01 10:00:00");
}

TEST(AIAssistantAnswers, MessagesReadStrictlyButActionsAreOptional) {
    const auto read = [](const json& m) {
        return decodeAssistantAnswer<ConversationCreated>(
            json{{"conversation_id", "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"}, {"remaining_credit_usd", "2"}, {"reply", m}}
                .dump());
    };
    // A missing key and an explicit null both mean no actions, while an empty array stays a
    // present but empty list.
    EXPECT_FALSE(read(message()).reply->actions);
    EXPECT_FALSE(read(message({{"actions", nullptr}})).reply->actions);
    EXPECT_EQ(read(message({{"actions", json::array()}})).reply->actions, std::vector<ProposedAction>{});
    const auto created = read(message());
    EXPECT_EQ(created.conversationId, "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    EXPECT_EQ(created.reply->id, "6F1C2A5E-8B7D-4C3E-9A1F-2B3C4D5E6F70");
    EXPECT_FALSE(created.reply->isFromUser());

    // One defect per message: an id that is no UUID, null content, a numeric role, and proposals
    // with a missing or null type. Without a type there is nothing to keep in Unsupported, so the
    // whole answer fails.
    for (const json& broken : {message({{"id", "42"}}), message({{"content", nullptr}}), message({{"role", 1}}),
                               message({{"actions", json::array({{{"args", json::object()}}})}}),
                               message({{"actions", json::array({{{"type", nullptr}}})}})}) {
        EXPECT_THROW(read(broken), AIAssistantDecodingError) << broken.dump();
    }
}

TEST(AIAssistantAnswers, PendingToolsKeepTheTurnsStateAndRequireItsKeys) {
    const json pending = {{"calls", {{{"id", "t1"}, {"name", "query_moments"}, {"input", nullptr}}}},
                          {"assistant_blocks", {{{"type", "text"}, {"text", "Let me look."}}}},
                          {"user_text", "How many?"},
                          {"round_number", 3}};
    const auto sent = decodeAssistantAnswer<MessageSent>(json{{"pending", pending}, {"remaining_credit_usd", "1"}}.dump());
    ASSERT_TRUE(sent.pending);
    EXPECT_FALSE(sent.reply);
    // An explicit null input is a value and is kept. Further down, erasing the key makes the
    // answer fail.
    EXPECT_TRUE(sent.pending->calls.at(0).input.value.is_null());
    EXPECT_EQ(json(sent.pending->assistantBlocks.at(0)), pending["assistant_blocks"][0]);
    EXPECT_EQ(sent.pending->roundNumber, 3);

    EXPECT_EQ(decodingFailure<MessageSent>(json{{"remaining_credit_usd", "1"}}), ""); // neither reply nor pending
    // Each variant is a fresh copy of the complete payload, so only one key differs. An empty call
    // list is still a valid pending turn.
    auto noCalls = pending;
    noCalls["calls"] = json::array();
    EXPECT_EQ(decodingFailure<MessageSent>(json{{"pending", noCalls}, {"remaining_credit_usd", "1"}}), "");
    auto noRound = pending;
    noRound.erase("round_number");
    EXPECT_NE(decodingFailure<MessageSent>(json{{"pending", noRound}, {"remaining_credit_usd", "1"}}), "");
    auto noInput = pending;
    noInput["calls"][0].erase("input");
    EXPECT_NE(decodingFailure<MessageSent>(json{{"pending", noInput}, {"remaining_credit_usd", "1"}}), "");
    // Leaving reply out is fine, but a reply that is present with the wrong type is an error.
    EXPECT_NE(decodingFailure<MessageSent>(json{{"remaining_credit_usd", "1"}, {"reply", "text"}}), "");
    EXPECT_NE(decodingFailure<GlossaryPayload>(json{{"text", 5}}), "");
}

TEST(AIAssistantAnswers, AnyJSONKeepsKindsAndWritesBackTheSameValue) {
    const json original = json::parse(R"({"k":[1,2.5,true,null,"s"]})");
    const auto any = original.get<AnyJSON>();
    const auto& list = any.value.at("k");
    EXPECT_TRUE(list[0].is_number_integer());
    EXPECT_TRUE(list[1].is_number_float());
    EXPECT_TRUE(list[2].is_boolean());
    EXPECT_TRUE(list[3].is_null());
    EXPECT_EQ(list[4], "s");
    // nlohmann compares 1 and 1.0 as equal, so this check alone would miss a changed number kind;
    // the checks above cover that.
    EXPECT_EQ(json(any), original);
    // The parser reads 3.0 as a float, and AnyJSON turns it into an integer because it has no
    // fraction. 2.5 above stays a float.
    EXPECT_TRUE(json::parse("3.0").get<AnyJSON>().value.is_number_integer());
}

TEST(ProposedAction, KnownKindsReadTheirArguments) {
    using A = ProposedAction;
    EXPECT_EQ(action(json::parse(R"({"type":"create_playlist","args":{"name":"Threes","filters":{}}})")),
              (A{A::CreatePlaylist{"Threes", {}}}));
    ProposedActionFilters filters;
    filters.games = {{"vs Lakers"}};
    filters.quarters = {{1, 4}};
    filters.minDurationSeconds = 2;
    filters.descending = true;
    filters.limit = 5;
    // The null max_duration_s reads as unset and the unknown key extra is ignored, so neither
    // shows in the expected filters.
    EXPECT_EQ(action(json::parse(R"({"type":"play_moments","args":{"filters":{"games":["vs Lakers"],"quarters":[1,4],
              "min_duration_s":2,"max_duration_s":null,"descending":true,"limit":5,"extra":"x"}}})")),
              (A{A::PlayMoments{filters}}));
    // A whole number is accepted where a double is held: 95 becomes 95.0.
    EXPECT_EQ(action(json::parse(R"({"type":"jump_to_time","args":{"game":"G1","video_time_s":95}})")),
              (A{A::JumpToTime{"G1", 95.0}}));
    // Only the button's name is given: colour, hotkey and duration stay unset, and the missing
    // layer_buttons becomes an empty list.
    EXPECT_EQ(action(json::parse(R"({"type":"draft_blueprint","args":{"name":"Offense","moment_buttons":[{"name":"PnR"}]}})")),
              (A{A::DraftBlueprint{"Offense", {{"PnR", std::nullopt, std::nullopt, std::nullopt}}, {}}}));
    EXPECT_EQ(action(json::parse(R"({"type":"draft_blueprint","args":{"name":"O","moment_buttons":
              [{"name":"PnR","color":"FF0000","hotkey":"p","auto_duration_s":8.5}],
              "layer_buttons":[{"layer_type":"Result","for_moment":"PnR"}]}})")),
              (A{A::DraftBlueprint{"O", {{"PnR", "FF0000", "p", 8.5}}, {{"Result", "PnR"}}}}));
    EXPECT_EQ(action(json::parse(R"({"type":"add_game_note","args":{"game":"G2","text":"Box out"}})")),
              (A{A::AddGameNote{"G2", "Box out"}}));
}

TEST(ProposedAction, UnknownOrUnreadableProposalsDegradeToUnsupported) {
    // Pairs a proposal with the type that Unsupported must keep. One bad element spoils the whole
    // proposal, as with quarter 1.5, and types match by exact case, so Create_Playlist is unknown.
    const char* cases[][2] = {
        {R"({"type":"create_playlist","args":{"filters":{}}})", "create_playlist"},
        {R"({"type":"create_playlist"})", "create_playlist"},
        {R"({"type":"jump_to_time","args":{"game":"G1","video_time_s":"95"}})", "jump_to_time"},
        {R"({"type":"play_moments","args":{"filters":{"quarters":[1.5]}}})", "play_moments"},
        {R"({"type":"play_moments","args":{"filters":{"quarters":["1"]}}})", "play_moments"},
        {R"({"type":"draft_blueprint","args":{"name":"O"}})", "draft_blueprint"},
        {R"({"type":"draft_blueprint","args":{"name":"O","moment_buttons":[{"color":"FF0000"}]}})", "draft_blueprint"},
        {R"({"type":"add_game_note","args":null})", "add_game_note"},
        {R"({"type":"Create_Playlist","args":{"name":"x","filters":{}}})", "Create_Playlist"},
        {R"({"type":"share_clip","args":{"anything":[1,2]}})", "share_clip"},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(action(json::parse(text)), ProposedAction{ProposedAction::Unsupported{type}}) << text;
}
