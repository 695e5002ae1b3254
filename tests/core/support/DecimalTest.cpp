/*
 * Reads a decimal number from the start of a text and prints it back without going through binary
 * rounding. Leading spaces and trailing words are ignored, exponents are worked out, trailing
 * zeros are dropped, and text without a number gives 0.
 */
#include <gtest/gtest.h>

#include "support/Decimal.h"

namespace vantorel {
namespace {

TEST(Decimal, ReadsTheNumberAtTheStartOfTheTextExactly) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"12.34", "12.34"}, {"4.50", "4.5"}, {"0.10", "0.1"},       {"7.25 USD", "7.25"},
        {"-0.5", "-0.5"},   {"", "0"},       {"plenty", "0"},       {"  3", "3"},
        {"1e2", "100"},     {"2.5e-3", "0.0025"}, {"0.000", "0"}, {"19.99999999999999999999", "19.99999999999999999999"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal::fromLeadingNumber(c.text).toString(), c.expected) << c.text;
    EXPECT_EQ(Decimal::fromLeadingNumber("4.50"), Decimal::fromLeadingNumber("4.5"));
    // Both texts parse to the same double, so this inequality holds only if the digits themselves
    // are kept.
    EXPECT_NE(Decimal::fromLeadingNumber("0.1"), Decimal::fromLeadingNumber("0.10000000000000001"));
    EXPECT_DOUBLE_EQ(Decimal::fromLeadingNumber("12.34").toDouble(), 12.34);
}

} // namespace
} // namespace vantorel
