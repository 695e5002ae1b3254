#include "records/TextSlots.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Texts beyond the expected count make the table grow; every text keeps the number it was first
// given, and texts never stored are absent, the empty text included.
TEST(TextSlots, HoldsTheFirstNumberOfEveryTextThroughGrowth) {
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back("moment-" + std::to_string(i));
    TextSlots slots(1);
    EXPECT_TRUE(slots.empty());
    EXPECT_EQ(slots.find("moment-0"), TextSlots::kAbsent);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(slots.insert(texts[static_cast<size_t>(i)], i), i);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(slots.insert(texts[static_cast<size_t>(i)], -7 - i), i);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(slots.find(texts[static_cast<size_t>(i)]), i);
    EXPECT_EQ(slots.find("moment-300"), TextSlots::kAbsent);
    EXPECT_EQ(slots.find(""), TextSlots::kAbsent);
    EXPECT_EQ(slots.insert("", 5), 5);
    EXPECT_EQ(slots.find(""), 5);
}

} // namespace
