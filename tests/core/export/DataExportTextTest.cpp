/*
 * Pins down the text written for clips and moments as CSV, JSON, XML and Sportscode, and the lines
 * of the printed report. Small builders make the clips, moments and labels, and
 * overlappingMoments() supplies a shared set whose times overlap while the labels differ, so a
 * label given to the wrong moment shows up. One test sends that set through the export and back
 * through the importer; others compare the output character by character. The escaping test checks
 * the fast writers against a plain loop, and the layout tests check positions, wrapping and
 * margins.
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "export/AnalysisReportLayout.h"
#include "export/DataExportText.h"
#include "import/AnalysisFileParser.h"
#include "import/Sportscode.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// Takes times in milliseconds. Tags and notes may be left out, as many tests look only at title
// and times.
Clip clip(std::string id, std::string title, int64_t start, int64_t end, std::vector<std::string> tags = {},
          std::string notes = "") {
    Clip c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.startTimeMs = start;
    c.endTimeMs = end;
    c.tags = std::move(tags);
    c.notes = std::move(notes);
    return c;
}

// An end of std::nullopt makes an open moment, which the exports write with an end of 0 and no
// duration. The game id is the same for each moment built here.
Moment moment(std::string id, std::string category, int64_t start, std::optional<int64_t> end,
              std::optional<std::string> notes = std::nullopt) {
    Moment m;
    m.id = std::move(id);
    m.gameId = "G";
    m.momentCategory = std::move(category);
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    m.notes = std::move(notes);
    return m;
}

// The id is built from moment and group, so two labels of one moment need different groups to have
// different ids.
Layer label(const std::string& momentId, std::string group, std::optional<std::string> value) {
    Layer l;
    l.id = momentId + group;
    l.momentId = momentId;
    l.layerType = std::move(group);
    l.value = std::move(value);
    return l;
}

// A foul overlapped by a timeout, each with labels of its own, and a moment without any.
std::vector<Moment> overlappingMoments() {
    auto foul = moment("m1", "Foul", 13000, 36000, "hard");
    foul.layers = {label("m1", "Foul Type", "Personal")};
    auto timeout = moment("m2", "Timeout", 20000, 41500);
    // "Assist" is the special case of the set: the exports below list it under "Ungrouped", with
    // its group name as the value.
    timeout.layers = {label("m2", "Shot Type", "3-Point"), label("m2", "Result", "Made"), label("m2", "Assist", "")};
    return {foul, timeout, moment("m3", "Turnover", 50000, 52000)};
}

using LabelList = std::vector<std::pair<std::string, std::string>>;

// The importer also returns the category as a layer. Those layers are left out here, because
// momentLabels does not count the category as a label. Sorting makes the comparison independent of
// the order in which a format stores its labels.
LabelList labelsOf(const ParsedEvent& event) {
    LabelList out;
    for (const auto& layer : event.layers)
        if (layer.group != "Title/Category" && layer.group != "category") out.emplace_back(layer.group, layer.value);
    std::ranges::sort(out);
    return out;
}

// The expected side of the comparison, sorted in the same way as labelsOf.
LabelList sortedLabels(const Moment& m) {
    auto labels = DataExportText::momentLabels(m);
    std::ranges::sort(labels);
    return labels;
}

} // namespace

// Writes one set of moments in three formats, reads each back and expects the same categories,
// times and labels. The moments must come back in their original order, since they are compared by
// index.
TEST(DataExportText, EveryFormatReadsBackThroughTheImporterWithEachMomentsOwnTimesAndLabels) {
    const auto moments = overlappingMoments();
    test::TempDir dir;
    const auto sportscodeFile = dir / "moments.xml";
    {
        std::map<std::string, std::vector<Layer>> layers;
        // Sportscode::document takes the labels separately, keyed by moment id, and not from the
        // moments themselves.
        for (const auto& m : moments) layers[m.id] = m.layers;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the parser opens it.
        std::ofstream(sportscodeFile) << Sportscode::document(moments, layers, {}, {}, {true, true}).xml;
    }
    const std::pair<std::string, std::expected<AnalysisImportResult, AnalysisImportError>> read[] = {
        {"csv", AnalysisFileParser::parseDelimited(DataExportText::csvText(moments, {}), ',')},
        {"json", AnalysisFileParser::parseJSON(DataExportText::jsonData("P", moments, {}, Date::now()))},
        {"sportscode", AnalysisFileParser::parseSportscodeXML(sportscodeFile)},
    };
    for (const auto& [format, result] : read) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(result.has_value());
        // Asserted and not just expected, because the loop below indexes events by the position of
        // the moment.
        ASSERT_EQ(result->events.size(), moments.size());
        for (size_t i = 0; i < moments.size(); ++i) {
            const auto& event = result->events[i];
            EXPECT_EQ(event.category, moments[i].momentCategory);
            EXPECT_EQ(event.startMs, moments[i].startTimestampMs);
            // Each moment in this set has an end, so the optional can be read without a check.
            EXPECT_EQ(event.endMs, *moments[i].endTimestampMs);
            EXPECT_EQ(labelsOf(event), sortedLabels(moments[i])) << moments[i].momentCategory;
        }
    }
}

TEST(DataExportText, MomentsCarryTheirLengthAndOnlyTheirOwnLabels) {
    const auto moments = overlappingMoments();
    const auto csv = DataExportText::csvText(moments, {});
    // The label columns follow the fixed ones in the order in which the moments first use a group:
    // "Foul Type" from m1, then the three of m2. A moment without a label in some group leaves
    // that field empty, so m3 ends in four commas. Durations drop the part below a second: 41500 -
    // 20000 is 21500 ms, written as 0:21.
    EXPECT_EQ(csv, "Type,ID,Title/Category,Start (ms),End (ms),Duration,Tags/Notes,\"Foul Type\",\"Shot Type\","
                   "\"Result\",\"Ungrouped\"\n"
                   "Moment,m1,\"Foul\",13000,36000,0:23,\"hard\",\"Personal\",,,\n"
                   "Moment,m2,\"Timeout\",20000,41500,0:21,\"\",,\"3-Point\",\"Made\",\"Assist\"\n"
                   "Moment,m3,\"Turnover\",50000,52000,0:02,\"\",,,,\n");

    const auto json = nlohmann::json::parse(DataExportText::jsonData("P", moments, {}, Date::now()));
    EXPECT_EQ(json["moments"][0]["labels"], (nlohmann::json{{"Foul Type", "Personal"}}));
    EXPECT_EQ(json["moments"][0]["duration"], "0:23");
    // Labels are a JSON object keyed by group, so this comparison does not depend on their order.
    EXPECT_EQ(json["moments"][1]["labels"],
              (nlohmann::json{{"Shot Type", "3-Point"}, {"Result", "Made"}, {"Ungrouped", "Assist"}}));

    const auto xml = DataExportText::xmlText("P", moments, {});
    EXPECT_NE(xml.find("            <duration>0:23</duration>\n            <notes>hard</notes>\n            <labels>\n"
                       "                <label group=\"Foul Type\">Personal</label>\n            </labels>"),
              std::string::npos)
        << xml;
}

TEST(DataExportText, CsvQuotesTextFieldsAndWritesClipsBeforeMoments) {
    const std::vector<Clip> clips{
        clip("c1", R"(The "big" stop)", 0, 59999, {"a", "b", "c"}),
        clip("c2", "Plain", 10000, 130000, {}),
        clip("c3", "Tagged", 0, 1000, {R"(say "hi")"}),
    };
    const std::vector<Moment> moments{
        moment("m1", "Rebound", 500, 2500, "left, then right"),
        moment("m2", "Open", 700, std::nullopt),
    };
    // Clips come first although moments are the first argument. Quotes inside a field are doubled,
    // tags are joined with "; ", and 59999 ms gives 0:59, as durations are cut and not rounded.
    // The open moment m2 has end 0 and an empty duration. No moment has a label here, so the
    // header has no columns beyond the fixed ones.
    EXPECT_EQ(DataExportText::csvText(moments, clips),
              "Type,ID,Title/Category,Start (ms),End (ms),Duration,Tags/Notes\n"
              "Clip,c1,\"The \"\"big\"\" stop\",0,59999,0:59,\"a; b; c\"\n"
              "Clip,c2,\"Plain\",10000,130000,2:00,\"\"\n"
              "Clip,c3,\"Tagged\",0,1000,0:01,\"say \"\"hi\"\"\"\n"
              "Moment,m1,\"Rebound\",500,2500,0:02,\"left, then right\"\n"
              "Moment,m2,\"Open\",700,0,,\"\"\n");
    EXPECT_EQ(DataExportText::csvText({}, {}), std::string(DataExportText::kCsvHeader) + "\n");
}

TEST(DataExportText, OwnXmlEscapesTextsAndLaysOutEveryElementOnItsLine) {
    const std::vector<Clip> clips{clip("c1", "Tom & Jerry's <set>", 1000, 96500, {"x\"y"}, "n")};
    const std::vector<Moment> moments{moment("m1", "A>B", 10, std::nullopt)};
    // The whole document is compared, so indentation counts, and so does the missing newline after
    // the last tag. The clip lasts 96500 - 1000 = 95500 ms, cut to 1:35. The open moment has no
    // duration element at all, unlike the CSV and JSON forms, which keep an empty one.
    EXPECT_EQ(DataExportText::xmlText("P-1", moments, clips),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<vantorel_export version=\"1.0\">\n"
              "    <project id=\"P-1\">\n"
              "        <clips count=\"1\">\n"
              "        <clip id=\"c1\">\n"
              "            <title>Tom &amp; Jerry&apos;s &lt;set&gt;</title>\n"
              "            <start_ms>1000</start_ms>\n"
              "            <end_ms>96500</end_ms>\n"
              "            <duration>1:35</duration>\n"
              "            <notes>n</notes>\n"
              "            <tags>\n"
              "                    <tag>x&quot;y</tag>\n"
              "            </tags>\n"
              "        </clip>\n"
              "        </clips>\n"
              "        <moments count=\"1\">\n"
              "        <moment id=\"m1\">\n"
              "            <category>A&gt;B</category>\n"
              "            <start_ms>10</start_ms>\n"
              "            <end_ms>0</end_ms>\n"
              "            <notes></notes>\n"
              "            <labels>\n"
              "            </labels>\n"
              "        </moment>\n"
              "        </moments>\n"
              "    </project>\n"
              "</vantorel_export>");

    // Empty lists: the opening line is followed directly by its closing line.
    const auto empty = DataExportText::xmlText("P", {}, {});
    EXPECT_NE(empty.find("        <clips count=\"0\">\n        </clips>\n"), std::string::npos);
    EXPECT_NE(empty.find("        <moments count=\"0\">\n        </moments>\n"), std::string::npos);
}

TEST(DataExportText, EscapesFindASpecialCharacterAtEveryPlaceOfALongText) {
    // Bytes beside the replaced ones, and UTF-8 bytes whose low seven bits are theirs: a search
    // a word at a time must take none of them for a replaced one.
    const std::string plain = "ab!#%(;=?\x7f\xa2\xa6\xa7\xbc\xbe"
                              "cdefghijklmnopqrstuvwxyz0123456789";
    // The loop below takes prefixes of up to 40 bytes. The literal is in two pieces because the c,
    // d, e and f that follow would otherwise be read as more digits of the last hex escape. As an
    // example of its bytes, 0xa6 without its top bit is 0x26, the ampersand.
    ASSERT_GE(plain.size(), 40u);
    // For each special character, first its XML form and then its CSV form. In CSV only the double
    // quote changes.
    const std::map<char, std::pair<std::string, std::string>> replaced = {
        {'&', {"&amp;", "&"}}, {'<', {"&lt;", "<"}}, {'>', {"&gt;", ">"}}, {'\'', {"&apos;", "'"}}, {'"', {"&quot;", "\"\""}}};
    // The reference result, built one byte at a time so that it shares no search logic with the
    // writers under test.
    const auto expected = [&](std::string_view text, bool xml) {
        std::string out = xml ? "" : "\"";
        for (const char c : text) {
            const auto found = replaced.find(c);
            out += found == replaced.end() ? std::string(1, c) : xml ? found->second.first : found->second.second;
        }
        return xml ? out : out + "\"";
    };
    // Read from and written into buffers of exactly the size and room the contracts name, so that
    // the sanitizer build sees a read past the text or a write past the room.
    const auto written = [](std::string_view text, size_t room, char* (*write)(char*, std::string_view)) {
        // Holds exactly the bytes of the text, with no terminating zero after them, so a writer
        // has to rely on the length of the view.
        const auto input = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), input.get());
        const auto output = std::make_unique<char[]>(room);
        // The writers return the position after the last byte written, and the result's length is
        // taken from that.
        const char* end = write(output.get(), std::string_view(input.get(), text.size()));
        return std::string(output.get(), static_cast<size_t>(end - output.get()));
    };
    const auto check = [&](const std::string& text) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // The longest XML replacements, &apos; and &quot;, have six characters, and a doubled CSV
        // quote has two, plus the pair around the field. Both contracts add 8 bytes of room. For
        // 40 characters that makes 248 and 90 bytes.
        EXPECT_EQ(written(text, 6 * text.size() + 8, DataExportText::writeXmlEscaped), expected(text, true));
        EXPECT_EQ(written(text, 2 * text.size() + 2 + 8, DataExportText::writeCsvQuoted), expected(text, false));
        EXPECT_EQ(DataExportText::xmlEscaped(text), expected(text, true));
        EXPECT_EQ(DataExportText::csvQuoted(text), expected(text, false));
    };
    // Trying each length from 0 to 40 covers texts shorter than a machine word, whole words and
    // words with a remainder. At size 0 the innermost loop does not run, so back() is not called
    // on an empty string.
    for (size_t size = 0; size <= 40; ++size) {
        const std::string text = plain.substr(0, size);
        check(text);
        for (const auto& [special, replacements] : replaced) {
            for (size_t at = 0; at < size; ++at) {
                // One at `at`, and one more at the end: the search goes on after a stop.
                std::string withSpecial = text;
                // When `at` is the last position both writes hit the same byte, which gives the
                // case of a single special character at the very end.
                withSpecial[at] = special;
                withSpecial.back() = special;
                check(withSpecial);
            }
            // Nothing but special characters: the text grows as much as it can, so this is the
            // hardest test of the room.
            check(std::string(size, special));
        }
    }
}

TEST(DataExportText, JsonHoldsTheProjectTheDateAndEveryMember) {
    const auto text = DataExportText::jsonData("P-1", {moment("m1", "Rebound", 5, std::nullopt)},
                                               {clip("c1", "a/b", 0, 75000, {"t"}, "note")},
                                               Date::fromUnixSeconds(1772373909)); // 2026-03-01T14:05:09Z
    const auto json = nlohmann::json::parse(text);
    // Project id, date, clips and moments; a further top-level member would fail here.
    EXPECT_EQ(json.size(), 4u);
    EXPECT_EQ(json["project_id"], "P-1");
    EXPECT_EQ(json["export_date"], "2026-03-01T14:05:09Z");
    EXPECT_EQ(json["clips"][0],
              (nlohmann::json{{"id", "c1"}, {"title", "a/b"}, {"start_ms", 0}, {"end_ms", 75000},
                              {"duration", "1:15"}, {"tags", {"t"}}, {"notes", "note"}}));
    // An open moment keeps each of its members: the end is 0, duration and notes are empty
    // strings, and labels is an empty object, not null.
    EXPECT_EQ(json["moments"][0],
              (nlohmann::json{{"id", "m1"},
                              {"category", "Rebound"},
                              {"start_ms", 5},
                              {"end_ms", 0},
                              {"duration", ""},
                              {"notes", ""},
                              {"labels", nlohmann::json::object()}}));
    EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty-printed";
}

// The heading counts the 25 clips, but only 20 are listed, after three heading lines.
TEST(AnalysisReportLayout, ListsTheFirstTwentyClipsUnderTheFullCount) {
    std::vector<Clip> clips;
    for (int i = 0; i < 25; ++i) clips.push_back(clip("c" + std::to_string(i), "Clip " + std::to_string(i), 75000, 95500));
    const auto lines = AnalysisReportLayout::lines(clips, {}, "March 1, 2026 2:05 PM");
    ASSERT_EQ(lines.size(), 3u + 20u);
    EXPECT_EQ(lines[0], (AnalysisReportLayout::TextLine{"Vantorel Analysis Report", 24, true, false, 50, 720}));
    EXPECT_EQ(lines[1], (AnalysisReportLayout::TextLine{"Generated: March 1, 2026 2:05 PM", 12, false, true, 50, 695}));
    EXPECT_EQ(lines[2], (AnalysisReportLayout::TextLine{"Clips (25)", 16, true, false, 50, 650}));
    // The times are cut to whole seconds: 95500 ms is shown as 1:35, and the length of 20500 ms as
    // 0:20.
    EXPECT_EQ(lines[3], (AnalysisReportLayout::TextLine{"Clip 0 - 1:15\u20131:35 (0:20)", 11, false, false, 70, 625}));
    EXPECT_EQ(lines.back().text, "Clip 19 - 1:15\u20131:35 (0:20)");
    // Items are 20 points apart, starting at 625, so the twentieth stands at 625 - 19 * 20 = 245.
    EXPECT_EQ(lines.back().y, 245);

    // Without clips and moments the report still has its three heading lines, with a count of
    // zero.
    const auto none = AnalysisReportLayout::lines({}, {}, "now");
    ASSERT_EQ(none.size(), 3u);
    EXPECT_EQ(none[2].text, "Clips (0)");
}

TEST(AnalysisReportLayout, MomentContentsListEachMomentWithItsTimesLengthAndOwnLabels) {
    const auto lines = AnalysisReportLayout::lines({}, overlappingMoments(), "now");
    ASSERT_EQ(lines.size(), 3u + 3u);
    // With moments and no clips, the moments heading takes the place of the clips heading, so no
    // "Clips (0)" line comes before it.
    EXPECT_EQ(lines[2], (AnalysisReportLayout::TextLine{"Moments (3)", 16, true, false, 50, 650}));
    EXPECT_EQ(lines[3].text, "Foul - 0:13\u20130:36 (0:23) \u00b7 Foul Type: Personal \u2014 hard");
    // Labels read "group: value" and are joined by commas; the ungrouped "Assist" stands alone.
    // The moment above also shows its note, after a dash.
    EXPECT_EQ(lines[4].text, "Timeout - 0:20\u20130:41 (0:21) \u00b7 Shot Type: 3-Point, Result: Made, Assist");
    EXPECT_EQ(lines[5].text, "Turnover - 0:50\u20130:52 (0:02)");
    // The third item stands two steps of 20 below the first, at 625 - 40.
    EXPECT_EQ(lines[5].y, 585);
}

// A line wider than the page wraps at its spaces below itself; what would reach the bottom margin
// is left out, so every line drawn lies on the page.
TEST(AnalysisReportLayout, WideItemsWrapAndNothingFallsOffThePage) {
    const auto width = [](const std::string& text, double pointSize, bool) { return text.size() * pointSize * 0.5; };
    // Sixty letters measure 330, and both words together 665.5, too wide for one line, so the
    // break falls on the space between them.
    std::vector<Clip> clips{clip("c0", std::string(60, 'a') + " " + std::string(60, 'b') + " end", 0, 4600)};
    // These titles have no space within their 200 letters, so they must be cut inside the word,
    // and their many pieces use up the height of the page.
    for (int i = 1; i < 20; ++i) clips.push_back(clip("c" + std::to_string(i), std::string(200, 'x'), 0, 1000));
    const auto lines = AnalysisReportLayout::lines(clips, {}, "now", width);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3].text, std::string(60, 'a'));
    EXPECT_EQ(lines[4].text, std::string(60, 'b') + " end - 0:00\u20130:04 (0:04)");
    // Pieces of one item are 14 points apart, closer than the 20 between items, so that they read
    // as one.
    EXPECT_EQ(lines[4].y, lines[3].y - 14);
    EXPECT_EQ(lines[5].y, lines[4].y - 20) << "the next item starts a whole step below the last piece";
    for (const auto& line : lines) {
        EXPECT_LE(line.x + width(line.text, line.pointSize, line.bold), AnalysisReportLayout::kPageWidth - 50) << line.text;
        EXPECT_GE(line.y, 50) << line.text;
    }
    EXPECT_EQ(lines[2].text, "Clips (20)") << "the count keeps every clip";
    // With the byte count as width and a limit of 2, a word without spaces is cut into pairs. In
    // the next case each letter takes two bytes and fills a piece by itself.
    EXPECT_EQ(AnalysisReportLayout::wrapped("abcdef", 2, [](const std::string& t) { return double(t.size()); }),
              (std::vector<std::string>{"ab", "cd", "ef"}));
    EXPECT_EQ(AnalysisReportLayout::wrapped("\xC3\xA9\xC3\xA9", 2, [](const std::string& t) { return double(t.size()); }),
              (std::vector<std::string>{"\xC3\xA9", "\xC3\xA9"}))
        << "cut between letters, never inside one";
}
