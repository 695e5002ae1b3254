/*
 * Checks the steps that turn delimited text into something importable: choosing a separator,
 * splitting rows and cells, recognising columns by their headers, and reading times. The parts
 * build on each other, as the separator decides the cells, the headers decide which cell is the
 * start, and a sample cell helps decide its notation. Unreadable times become 0 and oversized ones
 * stop at the limits of the type, whereas headers without a start column give no mapping.
 */
#include <clocale>
#include <limits>

#include <gtest/gtest.h>

#include "import/AnalysisColumns.h"
#include "import/DelimitedText.h"
#include "import/TimestampParsing.h"

namespace vantorel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A plain number up to 100000 counts as seconds and a larger one as milliseconds. With colons, the
// number of parts and a decimal fraction decide; text that is no number falls back to seconds.
TEST(TimestampParsing, DetectsTheNotationOfOneValue) {
    const std::pair<const char*, TimestampFormat> cases[] = {
        {"90", TimestampFormat::seconds},       {"100000", TimestampFormat::seconds},
        {"100001", TimestampFormat::milliseconds}, {"abc", TimestampFormat::seconds},
        {"1:30", TimestampFormat::mmss},        {"0:01:30", TimestampFormat::hhmmss},
        {"0:01:30.5", TimestampFormat::hhmmssmm}, {"1:02:03:04", TimestampFormat::hhmmss}};
    for (const auto& [text, format] : cases) EXPECT_EQ(TimestampParsing::detectFormat(text), format) << text;
}

// A comma is read as a decimal point, so 1,234.5 has two of them and gives 0. Digits beyond the
// millisecond are cut off, not rounded. An unreadable part counts as zero, as in x:30, but the
// wrong number of parts for mmss makes the whole value 0. For hhmmss, two parts are minutes and
// seconds, and a fourth is ignored: 1:02:03:12 is 3723 seconds.
TEST(TimestampParsing, ReadsEachNotationAndNeverFails) {
    using F = TimestampFormat;
    struct Case {
        const char* text;
        F format;
        int64_t ms;
    } cases[] = {{"12.5", F::seconds, 12500},       {"12,5", F::seconds, 12500},   {"-2", F::seconds, -2000},
                 {"nan", F::seconds, 0},            {"", F::seconds, 0},           {"1.2345", F::seconds, 1234},
                 {"1,234.5", F::seconds, 0},        {"1500", F::milliseconds, 1500}, {"+7", F::milliseconds, 7},
                 {"1500.7", F::milliseconds, 1500}, {"1:30", F::mmss, 90000},      {"1:30.5", F::mmss, 90500},
                 {"1:30,25", F::mmss, 90250},       {"x:30", F::mmss, 30000},      {"1:02:03", F::mmss, 0},
                 {"90", F::mmss, 0},                {"01:02:03", F::hhmmss, 3723000}, {"5:30", F::hhmmss, 330000},
                 {"1:02:03:12", F::hhmmss, 3723000}, {"01:02:03.4", F::hhmmssmm, 3723400},
                 {"01:02:03.4567", F::hhmmssmm, 3723456}, {" 1: 30", F::mmss, 60000}};
    for (const auto& c : cases) EXPECT_EQ(TimestampParsing::milliseconds(c.text, c.format), c.ms) << c.text;
}

// Qt takes the user's LC_NUMERIC on Linux; a French one must not turn 12.5 into an unreadable cell.
TEST(TimestampParsing, NumbersReadAlikeUnderADecimalCommaLocale) {
    // The name is copied because the buffer that setlocale returns may be overwritten by the next
    // call. The locale belongs to the whole process and must be put back for the tests that
    // follow.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.utf8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    // Skipping here needs no restore, because a setlocale call that fails leaves the locale
    // unchanged.
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(TimestampParsing::milliseconds("12.5", TimestampFormat::seconds), 12500);
    EXPECT_EQ(TimestampParsing::milliseconds("12,5", TimestampFormat::seconds), 12500);
    // A parser that followed the locale would stop at the point and read 100000, which still
    // counts as seconds. The fraction is what takes the value over the limit.
    EXPECT_EQ(TimestampParsing::detectFormat("100000.5"), TimestampFormat::milliseconds);
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(TimestampParsing, TimesPastSixtyFourBitsSaturate) {
    constexpr auto max = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(TimestampParsing::milliseconds("1e300", TimestampFormat::seconds), max);
    EXPECT_EQ(TimestampParsing::milliseconds("-1e300", TimestampFormat::seconds), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(TimestampParsing::milliseconds("99999999999999999999", TimestampFormat::milliseconds), max);
    // The hours alone fit in 64 bits, but not once multiplied by 3600000, so the arithmetic has to
    // saturate as well as the reading of digits.
    EXPECT_EQ(TimestampParsing::milliseconds("99999999999999999:00:00", TimestampFormat::hhmmss), max);
    // Infinity counts as unreadable and gives 0, unlike a finite number that is too large.
    EXPECT_EQ(TimestampParsing::milliseconds("inf", TimestampFormat::seconds), 0);
}

TEST(DelimitedText, QuotesSeparatorsAndBlankRows) {
    EXPECT_TRUE(DelimitedText::rows("", ',').empty());
    EXPECT_TRUE(DelimitedText::rows(" \n\r\n  \n", ',').empty());
    EXPECT_EQ(DelimitedText::rows("a\r\n\r\nb", ','), (Rows{{"a"}, {"b"}}));
    EXPECT_EQ(DelimitedText::rows("a\rb", ','), (Rows{{"a"}, {"b"}}));
    EXPECT_EQ(DelimitedText::rows("\"x,y\",z", ','), (Rows{{"x,y", "z"}}));
    EXPECT_EQ(DelimitedText::rows("\"a\"\"b\"", ','), (Rows{{"a\"b"}}));
    // A quote in the middle of a cell also opens a quoted stretch, so the comma inside it does not
    // split the cell.
    EXPECT_EQ(DelimitedText::rows("ab\"c,d\"e", ','), (Rows{{"abc,de"}}));
    EXPECT_EQ(DelimitedText::rows("\"\n\"", ','), (Rows{{"\n"}}));
    // The first row holds nothing but blank cells and is dropped. In the second, spaces around the
    // text are kept and the trailing separator adds an empty cell.
    EXPECT_EQ(DelimitedText::rows(", ,\n x ,", ','), (Rows{{" x ", ""}}));
    EXPECT_EQ(DelimitedText::rows("\xEF\xBB\xBFStart,Code\n1,A", ','), (Rows{{"Start", "Code"}, {"1", "A"}}));
    EXPECT_EQ(DelimitedText::rows("a\xEF\xBB\xBF", ','), (Rows{{"a\xEF\xBB\xBF"}}));
    EXPECT_EQ(DelimitedText::rows("a,b,c\n1,2", ','), (Rows{{"a", "b", "c"}, {"1", "2"}}));
    // An unclosed quote runs to the end of the text, taking separators and line breaks with it.
    EXPECT_EQ(DelimitedText::rows("\"open,\nnever closed", ','), (Rows{{"open,\nnever closed"}}));
}

TEST(DelimitedText, TheSeparatorComesFromTheFirstNonBlankLine) {
    EXPECT_EQ(DelimitedText::separator("a;b;c", "csv"), ';');
    EXPECT_EQ(DelimitedText::separator("a\tb", "txt"), '\t');
    EXPECT_EQ(DelimitedText::separator("abc", "TSV"), '\t');
    EXPECT_EQ(DelimitedText::separator("abc", "csv"), ',');
    // With one comma and one semicolon, the comma wins. The file extension matters when the line
    // contains no separator, as in the TSV case above, where its letter case is ignored.
    EXPECT_EQ(DelimitedText::separator("a,b;c", "txt"), ',');
    EXPECT_EQ(DelimitedText::separator("   \na;b", "csv"), ';');
}

TEST(AnalysisColumns, RecognisesTheColumnsOfCommonTools) {
    struct Case {
        std::vector<std::string> headers;
        size_t start;
        std::optional<size_t> end, category;
        std::vector<size_t> layers;
    } cases[] = {
        {{"Start", "End", "Code"}, 0, 1, 2, {2}},
        {{"Start Time (s)", "Stop", "Event"}, 0, 1, 2, {2}},
        {{"Restart", "Clock"}, 0, std::nullopt, std::nullopt, {}},
        {{"Start", "Event", "Title"}, 0, std::nullopt, 2, {1, 2}},
        {{"Synergy String", "Title", "Play Type", "In Point", "Out Point"}, 3, 4, 1, {0, 1, 2}},
        {{"Début", "Fin", "Catégorie", "Joueur", "#"}, 0, 1, 2, {2}},
    };
    // The category column is listed among the layers as well, while times, players and the #
    // column are not. Title is preferred to Event as the category, but Event serves when it stands
    // alone. Restart is accepted as a start column.
    for (const auto& c : cases) {
        const auto mapping = AnalysisColumns::detect(c.headers, std::nullopt);
        ASSERT_TRUE(mapping) << c.headers[0];
        EXPECT_EQ(mapping->startTime, c.start) << c.headers[0];
        EXPECT_EQ(mapping->endTime, c.end) << c.headers[0];
        EXPECT_EQ(mapping->category, c.category) << c.headers[0];
        EXPECT_EQ(mapping->layerColumns, c.layers) << c.headers[0];
    }
    EXPECT_EQ(AnalysisColumns::detect({"Synergy String", "Title", "Play Type", "In Point"}, std::nullopt)
                  ->emptyCategoryFallback,
              "No Play Type");
    EXPECT_FALSE(AnalysisColumns::detect({"Event", "Player"}, std::nullopt));
}

TEST(AnalysisColumns, TheStartNotationComesFromTheSampleThenTheHeader) {
    using Sample = std::optional<std::vector<std::string>>;
    EXPECT_EQ(AnalysisColumns::detect({"Start"}, Sample{{"00:01:30"}})->timestampFormat, TimestampFormat::hhmmss);
    // By itself 12.5 would be read as seconds; the ms in the header overrides that.
    EXPECT_EQ(AnalysisColumns::detect({"start_ms"}, Sample{{"12.5"}})->timestampFormat, TimestampFormat::milliseconds);
    EXPECT_EQ(AnalysisColumns::detect({"Start"}, Sample{{"n/a"}})->timestampFormat, TimestampFormat::seconds);
}

TEST(AnalysisColumns, FreeTextColumnsHoldMostlyDifferentValues) {
    const auto column = [](size_t cells, size_t distinct) {
        std::vector<std::vector<std::string>> rows;
        // The modulo repeats the values after the given number of distinct ones. Fifty cells with
        // 30 different values count as free text and with 20 they do not; thirty cells are too few
        // even when no value repeats.
        for (size_t i = 0; i < cells; ++i) rows.push_back({"v" + std::to_string(i % distinct)});
        return !AnalysisColumns::freeTextColumns({0}, rows).empty();
    };
    EXPECT_TRUE(column(50, 30));
    EXPECT_FALSE(column(50, 20));
    EXPECT_FALSE(column(30, 30));
    EXPECT_TRUE(column(61, 61));
}

} // namespace
} // namespace vantorel
