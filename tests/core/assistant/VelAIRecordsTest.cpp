/*
 * Reads proposals, whole messages, free-form JSON values and pending tool calls from JSON text and
 * checks the records that come out. Two helpers supply the input: one decodes a proposal straight
 * from text, the other builds a complete message whose actions the tests vary. Together the tests
 * fix the border between input that is tolerated, such as a proposal with unusable arguments, and
 * input that throws VelAIDecodingError, such as a proposal without a type.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assistant/VelAIDecodingError.h"
#include "assistant/VelAIMessage.h"
#include "assistant/VelAIPendingTools.h"

namespace vantorel {
namespace {

using nlohmann::json;

VelAIProposal proposal(const char* text) { return VelAIProposal::decode(json::parse(text)); }

json message(json actions) {
    json m = {{"id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"},
              {"role", "assistant"},
              {"content", "Here"},
              {"created_at", "2026-03-01T10:00:00Z"}};
    // A discarded value means "leave the key out", so one helper can build absent, null and
    // present actions. Passing nullptr is different: it writes a real JSON null.
    if (!actions.is_discarded()) m["actions"] = std::move(actions);
    return m;
}

TEST(VelAIProposal, DecodesKnownTypesAndKeepsOthersAsUnsupported) {
    using P = VelAIProposal;
    struct Case {
        const char* wire;
        P expected;
    };
    // A known type whose arguments do not decode falls back to Unsupported, holding the type text
    // exactly as sent. An empty filters object is enough for a playlist, but a missing one is not,
    // and one wrong element such as the text "2" among the quarters spoils the whole proposal.
    // Type names match by exact case.
    const Case cases[] = {
        {R"({"type":"create_playlist","args":{"name":"Pick and roll","filters":{}}})",
         {P::CreatePlaylist{"Pick and roll", VelAIFilters{}}}},
        {R"({"type":"create_playlist","args":{"name":"No filters"}})", {P::Unsupported{"create_playlist"}}},
        {R"({"type":"create_playlist","args":{"name":"Q","filters":{"quarters":[1,"2"]}}})",
         {P::Unsupported{"create_playlist"}}},
        {R"({"type":"create_playlist","args":{"name":"Q","filters":{"limit":2.5}}})", {P::Unsupported{"create_playlist"}}},
        {R"({"type":"jump_to_time","args":{"game":"Final","video_time_s":754}})", {P::JumpToTime{"Final", 754.0}}},
        {R"({"type":"jump_to_time","args":{"game":"Final","video_time_s":"754"}})", {P::Unsupported{"jump_to_time"}}},
        {R"({"type":"jump_to_time"})", {P::Unsupported{"jump_to_time"}}},
        {R"({"type":"Create_Playlist","args":{"name":"x","filters":{}}})", {P::Unsupported{"Create_Playlist"}}},
        {R"({"type":"","args":"never read"})", {P::Unsupported{""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(proposal(c.wire), c.expected) << c.wire;
}

TEST(VelAIProposal, ReadsEveryFilterAndTakesNullAsUnset) {
    // The quarter 4.0 is whole and so reads as the integer 4, and unknown_key is passed over
    // without an error.
    const auto read = proposal(R"({"type":"create_playlist","args":{"name":"All","filters":{
        "games":["Final"],"moment_categories":["Offense"],"layer_values":["Result = Made"],"quarters":[1,4.0],
        "player_names":["Jo"],"min_duration_s":2,"max_duration_s":9.5,"sort_by":"duration","descending":false,
        "limit":5,"unknown_key":true}}})");
    const VelAIFilters expected{std::vector<std::string>{"Final"}, std::vector<std::string>{"Offense"},
                                std::vector<std::string>{"Result = Made"}, std::vector<int64_t>{1, 4},
                                std::vector<std::string>{"Jo"}, 2.0, 9.5, "duration", false, 5};
    EXPECT_EQ(std::get<VelAIProposal::CreatePlaylist>(read.kind).filters, expected);

    // A null filter must give the same record as a filter that was never sent.
    const auto nulls = VelAIFilters::decode(json::parse(R"({"limit":null,"sort_by":null})"));
    EXPECT_EQ(nulls, VelAIFilters{});
}

TEST(VelAIMessage, ReadsActionsAbsentNullOrEmpty) {
    // Absent and null both leave actions unset, while [] gives a list that is set and empty.
    // Callers can tell the two apart.
    EXPECT_FALSE(VelAIMessage::decode(message(json(json::value_t::discarded))).actions);
    EXPECT_FALSE(VelAIMessage::decode(message(nullptr)).actions);
    const auto empty = VelAIMessage::decode(message(json::array()));
    ASSERT_TRUE(empty.actions);
    EXPECT_TRUE(empty.actions->empty());
    // The id was sent in lower case and comes back in upper case.
    EXPECT_EQ(empty.id, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(VelAIMessage, ProposalWithoutTypeOrUnreadableDateFailsTheMessage) {
    // One action without a type fails the whole message, unlike an action of an unknown type,
    // which is kept as Unsupported.
    EXPECT_THROW(VelAIMessage::decode(message(json::parse(R"([{"args":{}}])"))), VelAIDecodingError);
    auto badDate = message(json::array());
    // A space in place of the T is enough to make the date unreadable, and the error text quotes
    // the date as it was sent.
    badDate["created_at"] = "2026-03-01 10:00:00";
    try {
        VelAIMessage::decode(badDate);
        // Without this line the test would pass silently if the decode did not throw.
        FAIL() << "decoded";
    } catch (const VelAIDecodingError& error) {
        EXPECT_STREQ(error.what(), "Unparseable date: 2026-03-01 10:00:00");
    }
    auto fractional = message(json::array());
    // The fraction must survive: .250 puts this message a quarter of a second after the one built
    // with whole seconds.
    fractional["created_at"] = "2026-03-01T10:00:00.250Z";
    EXPECT_DOUBLE_EQ(VelAIMessage::decode(fractional).createdAt.unixSeconds(),
                     VelAIMessage::decode(message(json::array())).createdAt.unixSeconds() + 0.25);
}

TEST(VelAIMessage, OnlyTheExactAssistantRoleIsTheAssistant) {
    auto m = VelAIMessage::fromUser("hi");
    EXPECT_FALSE(m.isAssistant());
    m.role = "Assistant";
    EXPECT_FALSE(m.isAssistant());
    m.role = "assistant";
    EXPECT_TRUE(m.isAssistant());
}

TEST(VelAIJSON, NumbersReadAsIntegersWhenWholeAndInRange) {
    using V = VelAIJSON;
    struct Case {
        const char* text;
        V expected;
    };
    // 9223372036854775808 is 2^63, one more than int64_t can hold, so it becomes a double; -2^63
    // still fits and stays an integer. 1.0 and 3.0 turn into integers because nothing is lost.
    const Case cases[] = {
        {"true", {true}},
        {"1", {int64_t{1}}},
        {"1.0", {int64_t{1}}},
        {"3.0", {int64_t{3}}},
        {"1.5", {1.5}},
        {"2.5", {2.5}},
        {"9223372036854775808", {9223372036854775808.0}},
        {"-9223372036854775808", {std::numeric_limits<int64_t>::min()}},
        {"\"1\"", {std::string("1")}},
        {"{}", {V::Object{}}},
        {"[]", {V::Array{}}},
        {"null", {V::Null{}}},
    };
    for (const auto& c : cases) EXPECT_EQ(V::decode(json::parse(c.text)), c.expected) << c.text;
    // Equality looks at the kind as well as the amount, so a double 1.0 built by hand differs from
    // the integer that decoding "1.0" gives. Between doubles the usual floating-point rules hold:
    // the two zeros are equal and NaN differs from itself.
    EXPECT_NE(V{int64_t{1}}, V{1.0});
    EXPECT_EQ(V{0.0}, V{-0.0});
    EXPECT_NE(V{std::nan("")}, V{std::nan("")});
}

TEST(VelAIJSON, WritesBackWhatItRead) {
    const auto value = VelAIJSON::decode(json::parse(R"({"a":[1,null,"x",2.5,{"b":false}]})"));
    EXPECT_EQ(value.plainValue().dump(), R"({"a":[1,null,"x",2.5,{"b":false}]})");
    EXPECT_EQ(value.encoded(), R"({"a":[1,null,"x",2.5,{"b":false}]})");
    // JSON cannot express infinity, so one such number inside an array leaves the whole value
    // without encoded text.
    const VelAIJSON infinite{VelAIJSON::Array{VelAIJSON{std::numeric_limits<double>::infinity()}}};
    EXPECT_FALSE(infinite.encoded());
}

TEST(VelAIPendingTools, RequiresEveryKey) {
    const auto pending = VelAIPendingTools::decode(json::parse(
        R"({"calls":[{"id":"c1","name":"query_moments","input":{"limit":3}}],"assistant_blocks":[{"type":"text"}],
            "user_text":"How many?","round_number":2})"));
    ASSERT_EQ(pending.calls.size(), 1u);
    EXPECT_EQ(pending.calls[0].input, VelAIJSON::decode(json::parse(R"({"limit":3})")));
    EXPECT_EQ(pending.roundNumber, 2);
    // This input lacks round_number alone; the two empty lists are present and would be no reason
    // to refuse it.
    EXPECT_THROW(VelAIPendingTools::decode(json::parse(R"({"calls":[],"assistant_blocks":[],"user_text":"x"})")),
                 VelAIDecodingError);
}

} // namespace
} // namespace vantorel
