/*
 * Checks the text form in which dragged playbook items, playlists and clip positions are put on
 * the pasteboard. `pasteboardString` writes it and `fromString` reads it, and the first test sends
 * payloads through both. The second gives hand-written text to the reader alone, to fix what it
 * accepts, skips and refuses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "playbook/PlaybookDragPayload.h"

using namespace vantorel;
using testing::ElementsAre;
using Kind = PlaybookItemID::Kind;
using Payload = PlaybookDragPayload;

TEST(PlaybookDragPayload, WritesAndReadsBackEveryKind) {
    // The playlist id may hold colons because it is the last field: the reader takes what follows
    // the playbook id's colon as a whole.
    const std::vector<Payload> payloads = {
        {Payload::Items{"P", {{Kind::clip, 2}, {Kind::custom, 0}, {Kind::clip, 5}}}},
        {Payload::Playlist{"P", "L:with:colons"}},
        {Payload::ClipIndex{"P", 7}},
        {Payload::ClipIndex{std::nullopt, 12}},
    };
    for (const auto& payload : payloads) {
        const auto text = payload.pasteboardString();
        EXPECT_EQ(Payload::fromString(text), payload) << text;
    }
    EXPECT_EQ(payloads[0].pasteboardString(), "playbookitem:P:clip-2,custom-0,clip-5");
    // Clips only: custom-0 is part of the payload but adds no id.
    EXPECT_THAT(payloads[0].itemIds(), ElementsAre(2, 5));
    EXPECT_TRUE(payloads[1].itemIds().empty());
    EXPECT_NE((Payload{Payload::ClipIndex{"P", 3}}), (Payload{Payload::ClipIndex{std::nullopt, 3}}));
    // A playbook id with ":" does not survive: the reader splits at its first ":".
    EXPECT_NE(Payload::fromString(Payload{Payload::Playlist{"A:B", "L"}}.pasteboardString()),
              (Payload{Payload::Playlist{"A:B", "L"}}));
}

TEST(PlaybookDragPayload, ReadsOnlyWhatAPayloadCanBe) {
    struct Case {
        const char* text;
        std::optional<Payload> read;
    };
    // Unreadable items in a list are skipped and the rest kept, so
    // "clip-1,,custom-x,slide-2,custom-3" gives two items; with none left, the whole text is
    // refused. A bare number in place of items is a clip index. The kind ends at the first dash,
    // so "clip--3" is clip −3. One sign is accepted, as in "+4", but not two, and a number too
    // large for 64 bits is refused, not clamped.
    const std::vector<Case> cases = {
        {"playbookitem:P:7", Payload{Payload::ClipIndex{"P", 7}}},
        {"playbookclip:P:clip-1", Payload{Payload::Items{"P", {{Kind::clip, 1}}}}},
        {"playbookitem:P:clip-1,,custom-x,slide-2,custom-3",
         Payload{Payload::Items{"P", {{Kind::clip, 1}, {Kind::custom, 3}}}}},
        {"playbookitem:P:clip--3", Payload{Payload::Items{"P", {{Kind::clip, -3}}}}},
        {"playbookitem::P:+4", Payload{Payload::ClipIndex{"P", 4}}},
        {"clip:12", Payload{Payload::ClipIndex{std::nullopt, 12}}},
        {"clip:-3", Payload{Payload::ClipIndex{std::nullopt, -3}}},
        {"playbookplaylist:P:L", Payload{Payload::Playlist{"P", "L"}}},
        {"playbookitem:P:slide-2", std::nullopt},
        {"playbookitem:P:", std::nullopt},
        {"playbookitem:P", std::nullopt},
        {"clip:", std::nullopt},
        {"clip:x", std::nullopt},
        {"clip:+-3", std::nullopt},
        {"clip:99999999999999999999", std::nullopt},
        {"playbookplaylist:P", std::nullopt},
        {"something else", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Payload::fromString(c.text), c.read) << c.text;
}
