/*
 * Checks the text keys of annotation records and the rule for when an annotation is shown. Ids are
 * built from a fixed prefix plus a value and read back by stripping it, with nullopt for text that
 * does not fit. The tests share no state.
 */
#include "records/AnnotationKeys.h"

#include <gtest/gtest.h>

using namespace vantorel;

// Leading zeros pass, so angle_007 gives 7, while a number one above INT64_MAX gives nullopt
// instead of wrapping.
TEST(AnnotationAngleId, ReadsOnlyThePrefixFollowedByDigits) {
    struct Case {
        const char* text;
        std::optional<int64_t> index;
    } cases[] = {
        {"angle_3", 3},        {"angle_007", 7},   {"angle_", std::nullopt},  {"angle_3a", std::nullopt},
        {"angle_+3", std::nullopt}, {"angle_-3", std::nullopt}, {"Angle_3", std::nullopt}, {"angle_ 3", std::nullopt},
        {"angle_9223372036854775807", INT64_MAX}, {"angle_9223372036854775808", std::nullopt},
        {"angle_\xd9\xa3", std::nullopt}, // an Arabic-Indic digit
    };
    for (const auto& c : cases) EXPECT_EQ(AnnotationAngleId::index(c.text), c.index) << c.text;
}

TEST(AnnotationAngleId, WrittenIdsReadBack) {
    EXPECT_EQ(AnnotationAngleId::string(12), "angle_12");
    EXPECT_EQ(AnnotationAngleId::index(AnnotationAngleId::string(12)), 12);
    // The writer accepts a negative number, but the reader refuses a sign, so this id does not
    // read back.
    EXPECT_EQ(AnnotationAngleId::string(-1), "angle_-1");
}

TEST(AnnotationSharedFields, ItemKeysNameTheirItems) {
    EXPECT_EQ(AnnotationSharedFields::playlistItemKey("A1"), "item_playlist_A1");
    EXPECT_EQ(AnnotationSharedFields::playbookItemKey("B2"), "item_playbook_B2");
    EXPECT_EQ(AnnotationSharedFields::playlistItemId("item_playlist_A1"), "A1");
    EXPECT_EQ(AnnotationSharedFields::playlistItemId("item_playlist_"), std::nullopt);
    EXPECT_EQ(AnnotationSharedFields::playlistItemId("item_playbook_B2"), std::nullopt);
    // item_other counts as well: the check is wider than the playlist and playbook prefixes.
    for (const char* key : {"item_playlist_A1", "item_playbook_B2", "item_other"})
        EXPECT_TRUE(AnnotationSharedFields::isItemKey(key)) << key;
    EXPECT_FALSE(AnnotationSharedFields::isItemKey("angle_0"));
    EXPECT_EQ(AnnotationSharedFields::Key::shared, "_shared");
}

// A false visible flag wins over the range, so 600 within 500 to 800 stays hidden.
TEST(AnnotationVisibility, BothEndsAreInclusiveAndZeroEndMeansOpen) {
    struct Case {
        bool visible;
        int64_t start, end, at;
        bool shown;
    } cases[] = {
        {true, 500, 0, 499, false}, {true, 500, 0, 500, true},  {true, 500, 0, 1'000'000, true},
        {true, 500, 800, 800, true}, {true, 500, 800, 801, false}, {false, 500, 800, 600, false},
        {true, 0, 0, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnnotationVisibility::isShown(c.visible, c.start, c.end, c.at), c.shown) << c.start << "-" << c.end << "@" << c.at;
}
