/*
 * Checks that new ids are well formed, upper-case and distinct, and that ids are compared without
 * regard to case.
 */
#include <set>

#include <gtest/gtest.h>

#include "support/Uuid.h"

using namespace vantorel;

TEST(Uuid, NewIdsAreUpperCaseUuidTextAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto id = newUuidString();
        ASSERT_TRUE(isUuidString(id)) << id;
        for (char c : id) EXPECT_FALSE(c >= 'a' && c <= 'f') << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ShapeAndCaseInsensitiveComparison) {
    EXPECT_TRUE(isUuidString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    // The hyphens are required, and in the next line G is no hex digit.
    EXPECT_FALSE(isUuidString("E621E1F8C36C495A93FC0C247A3E6E5F"));
    EXPECT_FALSE(isUuidString("G621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_TRUE(idsEqual("e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_FALSE(idsEqual("abc", "abd"));
    // A shared prefix is not enough; the lengths must match too.
    EXPECT_FALSE(idsEqual("abc", "abcd"));
}
