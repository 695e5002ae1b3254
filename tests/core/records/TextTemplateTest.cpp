/*
 * Checks that a template's placeholders are filled from a list of texts, either in sequence or by
 * a one-based position.
 */
#include <gtest/gtest.h>

#include "records/TextTemplate.h"

using namespace vantorel;

TEST(TextTemplate, FillsSequentialAndPositionalPlaceholders) {
    // A placeholder without an argument stays visible: one text fills the first of two, and
    // position 5 of a single argument is left as written. A doubled percent sign becomes one.
    struct Case {
        const char* format;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {"vs %@ · %@", {"Eagles", "Mar 5"}, "vs Eagles · Mar 5"},
        {"%2$@ — %1$@", {"a", "b"}, "b — a"},
        {"%d player(s), 100%%", {"2"}, "2 player(s), 100%"},
        {"%lld clips", {"7"}, "7 clips"},
        {"%@ and %@", {"only"}, "only and %@"},
        {"key.without.placeholders", {"x"}, "key.without.placeholders"},
        {"trailing %", {}, "trailing %"},
        {"%5$@", {"a"}, "%5$@"},
    };
    for (const auto& c : cases) EXPECT_EQ(fillTemplate(c.format, c.arguments), c.expected) << c.format;
}
