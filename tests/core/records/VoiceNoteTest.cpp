/*
 * Pins down how a voice note and its pauses are stored and measured. Timing text is read
 * leniently, so malformed input turns into no start and no holds, whereas the record JSON throws
 * when a required part is absent; both drop values outside the same limits. The pause tests open
 * and close a hold on a clock in seconds and expect whole milliseconds. The level tests turn
 * decibels into a meter from 0 to 1 and a flag that stays set once sound was heard.
 */
#include "records/VoiceNote.h"
#include "records/VoiceNotePauses.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantorel;

TEST(VoiceNote, TimingTextIsCompactWithSortedKeys) {
    // The start is left out of the text when absent, but the holds array is written even when
    // empty, because reading requires it.
    EXPECT_EQ(VoiceNote::timingJSON({{2000, 750}}, 1500), R"({"fromMs":1500,"holds":[{"atMs":2000,"durMs":750}]})");
    EXPECT_EQ(VoiceNote::timingJSON({}, std::nullopt), R"({"holds":[]})");
}

TEST(VoiceNote, TimingTextRoundTrips) {
    // These values stay inside the read limits, or they would not come back: the durations add up
    // to 700752 ms, under an hour, and a negative position is allowed.
    const std::vector<VoiceNoteHold> holds = {{0, 1}, {2000, 750}, {-5, 700'000}, {9'000'000'000, 1}};
    for (const auto fromMs : {std::optional<int64_t>{}, std::optional<int64_t>{1500}}) {
        const auto [readFrom, readHolds] = VoiceNote::timing(VoiceNote::timingJSON(holds, fromMs));
        EXPECT_EQ(readFrom, fromMs);
        EXPECT_EQ(readHolds, holds);
    }
}

TEST(VoiceNote, ReadingTimingNeverFails) {
    // One bad part discards the whole text: where a hold lacks durMs, the valid start of 1500 is
    // lost as well.
    struct Case {
        std::optional<std::string> text;
        std::optional<int64_t> fromMs;
        size_t holds;
    } cases[] = {
        {std::nullopt, std::nullopt, 0},
        {R"({"holds":[]})", std::nullopt, 0},
        {R"([{"atMs":10,"durMs":20}])", std::nullopt, 1},          // the older bare array
        {R"({"fromMs":1500})", std::nullopt, 0},                    // no holds: unreadable
        {R"({"fromMs":1500,"holds":[{"atMs":1}]})", std::nullopt, 0}, // a hold lacks durMs
        {R"({"fromMs":"x","holds":[]})", std::nullopt, 0},
        {"not json", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto [fromMs, holds] = VoiceNote::timing(c.text);
        EXPECT_EQ(fromMs, c.fromMs) << c.text.value_or("<none>");
        EXPECT_EQ(holds.size(), c.holds) << c.text.value_or("<none>");
    }
}

TEST(VoiceNote, TimingsPastTheirBoundsAreDroppedOnRead) {
    // This is 31622400000 ms, the largest distance accepted on either side of zero. The LL suffix
    // matters because the product does not fit in 32 bits.
    constexpr int64_t kYear = 366LL * 24 * 3'600'000;
    // A value out of range is dropped alone, unlike malformed text. In the third case 3000000 +
    // 600001 passes 3600000 by one and is skipped without using up any time, so 3000000 + 600000
    // then fits exactly.
    struct Case {
        const char* text;
        std::optional<int64_t> fromMs;
        std::vector<VoiceNoteHold> holds;
    } cases[] = {
        {R"({"fromMs":-9223372036854775808,"holds":[{"atMs":0,"durMs":9223372036854775807}]})", std::nullopt, {}},
        {R"({"fromMs":31622400000,"holds":[{"atMs":-31622400001,"durMs":5},{"atMs":9,"durMs":-1}]})", kYear, {}},
        // The holds together stay within an hour: the one that would pass it goes, later short ones stay.
        {R"({"holds":[{"atMs":1,"durMs":3000000},{"atMs":2,"durMs":600001},{"atMs":3,"durMs":600000}]})",
         std::nullopt, {{1, 3'000'000}, {3, 600'000}}},
        {R"([{"atMs":10,"durMs":3600001}])", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto [fromMs, holds] = VoiceNote::timing(std::string(c.text));
        EXPECT_EQ(fromMs, c.fromMs) << c.text;
        EXPECT_EQ(holds, c.holds) << c.text;
        // A playbook's record of the note is read the same way.
        const auto stored = nlohmann::json::parse(c.text);
        // The bare array becomes the holds member, since a record is an object in either case.
        // Reading a key from a const json does not insert it, so each object in the table must
        // contain holds.
        nlohmann::json record = {{"path", "v.m4a"}, {"holds", stored.is_array() ? stored : stored["holds"]}};
        if (stored.is_object() && stored.contains("fromMs")) record["fromMs"] = stored["fromMs"];
        const auto note = record.get<VoiceNote>();
        EXPECT_EQ(note.fromMs, c.fromMs) << c.text;
        EXPECT_EQ(note.holds, c.holds) << c.text;
    }
}

TEST(VoiceNote, RecordJsonRequiresPathAndHolds) {
    const VoiceNote note{"voice/a.m4a", {{1, 2}}, 3};
    const nlohmann::json j = note;
    EXPECT_EQ(j.get<VoiceNote>(), note);
    const VoiceNote noStart{"v.m4a", {}, std::nullopt};
    EXPECT_FALSE(nlohmann::json(noStart).contains("fromMs"));
    // A null start reads the same as an absent one.
    EXPECT_EQ(nlohmann::json::parse(R"({"path":"v.m4a","holds":[],"fromMs":null})").get<VoiceNote>(), noStart);
    for (const char* text : {R"({"holds":[]})", R"({"path":"p"})", R"({"path":"p","holds":[{"atMs":1}]})"})
        EXPECT_THROW(nlohmann::json::parse(text).get<VoiceNote>(), nlohmann::json::exception) << text;
}

TEST(VoiceNote, EqualityComparesHoldsInOrder) {
    const VoiceNote a{"p", {{1, 2}, {3, 4}}, std::nullopt};
    const VoiceNote b{"p", {{3, 4}, {1, 2}}, std::nullopt};
    EXPECT_NE(a, b);
    // A start of 0 is a real value and differs from having none.
    EXPECT_NE(a, (VoiceNote{"p", {{1, 2}, {3, 4}}, 0}));
}

TEST(VoiceNotePauses, FirstOpeningWinsAndCloseRoundsToWholeMilliseconds) {
    VoiceNotePauses pauses;
    // The first argument is the position stored in the hold, the second the clock time. The second
    // open is ignored, so the length is 10.25 - 10.0, or 250 ms, at position 400.
    pauses.open(400, 10.0);
    pauses.open(900, 11.0);
    pauses.close(10.25);
    EXPECT_EQ(pauses.holds, (std::vector<VoiceNoteHold>{{400, 250}}));
    EXPECT_FALSE(pauses.isOpen());
    pauses.close(20.0); // nothing open
    EXPECT_EQ(pauses.holds.size(), 1u);

    // 0.4 ms rounds to 0 and leaves no hold, 0.6 ms rounds to 1, and 2.5 ms goes up to 3. A clock
    // that ran backwards records nothing, but the pause is closed all the same.
    struct Case {
        double opened, closed;
        std::optional<int64_t> durMs;
    } cases[] = {{2.0, 2.0004, std::nullopt}, {2.0, 2.0006, 1}, {0.0, 0.0025, 3}, {5.0, 4.0, std::nullopt}};
    for (const auto& c : cases) {
        VoiceNotePauses p;
        p.open(7, c.opened);
        p.close(c.closed);
        EXPECT_FALSE(p.isOpen());
        if (c.durMs)
            EXPECT_EQ(p.holds, (std::vector<VoiceNoteHold>{{7, *c.durMs}})) << c.closed;
        else
            EXPECT_TRUE(p.holds.empty()) << c.closed;
    }
}

TEST(VoiceNoteLevels, MeterRunsFromFloorToZeroDecibelsAndRemembersSound) {
    // The level follows the average alone, as (average + 50) / 50 held between 0 and 1, so -25
    // gives 0.5. The flag follows the peak alone and needs more than -100, which is why the third
    // case shows a full meter but no sound.
    struct Case {
        float peak, average;
        double level;
        bool heard;
    } cases[] = {{-100.0f, -50.0f, 0.0, false}, {-99.9f, -25.0f, 0.5, true}, {-120.0f, 3.0f, 1.0, false},
                 {-120.0f, -60.0f, 0.0, false}};
    for (const auto& c : cases) {
        VoiceNoteLevels levels;
        levels.hear(c.peak, c.average);
        EXPECT_DOUBLE_EQ(levels.now, c.level) << c.average;
        EXPECT_EQ(levels.heardSound, c.heard) << c.peak;
    }
    VoiceNoteLevels levels;
    levels.hear(-10.0f, -10.0f);
    // Silence brings the meter back to 0 but must not clear the flag.
    levels.hear(-200.0f, -200.0f);
    EXPECT_TRUE(levels.heardSound);
    EXPECT_EQ(levels.now, 0.0);
}
