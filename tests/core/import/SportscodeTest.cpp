/*
 * Checks the Sportscode XML exchange in both directions, first as text and then against a
 * database. The writer turns moments, layers, notes and colours into instances and rows, and the
 * reader turns such XML back into instances, labels and row colours, filling in defaults where a
 * value is missing or unreadable. The database tests feed a parsed file into a game, export that
 * game again, and check that a failed import adds no moments. Times are milliseconds in memory and
 * seconds in the XML.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "ImportDatabase.h"
#include "import/AnalysisFileParser.h"
#include "import/Sportscode.h"
#include "import/SportscodeDatabase.h"

namespace vantorel {
namespace {

Moment moment(std::string id, std::string category, int64_t start, std::optional<int64_t> end,
              std::optional<std::string> color = std::nullopt) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    m.color = std::move(color);
    return m;
}

Note note(std::string content, std::optional<std::string> player = std::nullopt) {
    Note n;
    n.content = std::move(content);
    n.playerId = std::move(player);
    return n;
}

// Colour channels are written as the 8-bit value times 256: 5A is 90, so R is 90 * 256 = 23040. A
// category without a colour gets 128 * 256 = 32768 in all three channels.
TEST(SportscodeWriter, TheExactTextOfASmallGame) {
    Layer layer;
    layer.layerType = "Result";
    layer.value = "Made";
    Layer empty;
    empty.layerType = "Shot";
    // This input covers the writer's special cases. A layer without a value is written with its
    // type as the text and no group; the note that names a player stays out of free_text, while
    // the other two are joined by a line break; and m2, which has no end, repeats its start as its
    // end.
    const auto doc = Sportscode::document(
        {moment("m1", "b", 1500, 12500, "#5ADC8C"), moment("m2", "A&<1>", 125, std::nullopt)},
        {{"m1", {layer, empty}}}, {{"m1", {note("a"), note("by player", "P"), note("b")}}}, {{"b", " #5adc8c "}},
        {true, true});
    EXPECT_EQ(doc.xml, R"(<?xml version="1.0" encoding="UTF-8"?>
<file>
    <ALL_INSTANCES>
    <instance>
        <ID>m1</ID>
        <code>b</code>
        <start>1.500</start>
        <end>12.500</end>
    <label>
        <group>Result</group>
        <text>Made</text>
    </label>
    <label>
        <text>Shot</text>
    </label>
    <free_text>a
b</free_text>
    </instance>
    <instance>
        <ID>m2</ID>
        <code>A&amp;&lt;1&gt;</code>
        <start>0.125</start>
        <end>0.125</end>
    </instance>
    </ALL_INSTANCES>
    <ROWS>
    <row>
        <code>A&amp;&lt;1&gt;</code>
        <sort_order>0</sort_order>
        <R>32768</R>
        <G>32768</G>
        <B>32768</B>
    </row>
    <row>
        <code>b</code>
        <sort_order>1</sort_order>
        <R>23040</R>
        <G>56320</G>
        <B>35840</B>
    </row>
    </ROWS>
</file>)");
    EXPECT_EQ(doc.summary, (Sportscode::ExportSummary{2, 2}));
    EXPECT_EQ(Sportscode::document({}, {}, {}, {}, {}).xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file>\n    <ALL_INSTANCES>\n    </ALL_INSTANCES>\n"
              "    <ROWS>\n    </ROWS>\n</file>");
}

TEST(SportscodeWriter, CharactersXmlForbidsAreDroppedSoTheFileParses) {
    // The NUL is appended as a char because a string literal passed on its own would end there.
    // The last three bytes encode U+FFFF, which is valid UTF-8 but not allowed in XML.
    const auto doc = Sportscode::document({moment("m\x01", std::string("bell\x07 and nul") + '\0' + "\xEF\xBF\xBF", 0, 1)},
                                          {}, {}, {}, {});
    pugi::xml_document parsed;
    EXPECT_TRUE(parsed.load_string(doc.xml.c_str()));
    const auto back = Sportscode::parse(std::string_view(doc.xml));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->instances[0].code, "bell and nul");
    // Five digits, or six characters that are not hexadecimal, give the same middle grey as a
    // missing colour.
    EXPECT_EQ(Sportscode::channels("12345"), (std::array{32768, 32768, 32768}));
    EXPECT_EQ(Sportscode::channels("zzzzzz"), (std::array{32768, 32768, 32768}));
}

TEST(SportscodeReader, TheLabelVocabularyListsGroupsAndTheirTextsInOrderOfFirstAppearance) {
    const auto file = Sportscode::parse(std::string_view(R"(<file><ALL_INSTANCES>
        <instance><code>A</code><start>0</start><end>1</end>
            <label><group>Result</group><text>Made</text></label><label><group>Player</group><text>#7</text></label></instance>
        <instance><code>B</code><start>2</start><end>3</end>
            <label><group>Result</group><text>Missed</text></label><label><group>Result</group><text>Made</text></label>
            <label><group>Zone</group><text>Paint</text></label></instance>
        <instance><code>C</code><start>4</start><end>5</end></instance>
        </ALL_INSTANCES></file>)"));
    ASSERT_TRUE(file);
    using Group = Sportscode::ParsedFile::LabelGroup;
    // The second Made adds nothing, since its group already lists it from instance A. Missed joins
    // Result even though Player appeared in between.
    EXPECT_EQ(file->labelVocabulary(),
              (std::vector<Group>{{"Result", {"Made", "Missed"}}, {"Player", {"#7"}}, {"Zone", {"Paint"}}}));
    // Instances directly under the root are read too, without an ALL_INSTANCES element around
    // them.
    const auto bare = Sportscode::parse(std::string_view("<file><instance><code>A</code></instance></file>"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->labelVocabulary().empty());
}

TEST(SportscodeReader, ReadsWhatTheWriterWroteAndToleratesTheRest) {
    // The colour survives the round trip because reading undoes the scaling: 80 is 128, written as
    // 32768 and read back as 128.
    const auto written = Sportscode::document({moment("id-1", "Drive", 1234, 5678, "FF8000")}, {}, {}, {{"Drive", "FF8000"}}, {});
    const auto back = Sportscode::parse(std::string_view(written.xml));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->instances[0], (Sportscode::ParsedInstance{"id-1", "Drive", 1234, 5678, {}, std::nullopt}));
    EXPECT_EQ(back->rows[0].hex(), "FF8000");

    // In the first instance the start is trimmed and read as 12500, and the end of 3 seconds,
    // being earlier, is raised to that start. Its empty group becomes Ungrouped, and the label
    // without text is counted as skipped. In the second, a code given as CDATA does not count as a
    // name, so the instance becomes Unknown.
    const auto file = Sportscode::parse(std::string_view(R"(<file><ALL_INSTANCES>
        <instance><code> A </code><start>
            12.5 </start><end>3</end><label><group></group><text>x</text></label><label><text></text></label></instance>
        <instance><start>abc</start><code><![CDATA[hidden]]></code></instance>
        <instance><code>B</code><start>-4</start><start>1e400</start></instance>
        </ALL_INSTANCES><ROWS><row><R>300</R><G>0</G><B>0</B><code>R</code></row><row><code>R</code><R>1</R></row>
        <row><sort_order>x</sort_order></row></ROWS></file>)"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->instances.size(), 3u);
    EXPECT_EQ(file->instances[0].startMs, 12500);
    EXPECT_EQ(file->instances[0].endMs, 12500);
    EXPECT_EQ(file->instances[0].labels, (std::vector<Sportscode::ParsedLabel>{{"Ungrouped", "x"}}));
    EXPECT_EQ(file->skippedLabels, 1);
    EXPECT_EQ(file->instances[1].code, "Unknown");
    EXPECT_EQ(file->unnamedInstances, 1);
    EXPECT_EQ(file->instances[2].startMs, 0); // past 64 bits reads as 0
    // The row without a code is dropped, while both rows named R are kept in the list. The colour
    // map then has one entry for that name.
    EXPECT_EQ(file->rows.size(), 2u);
    EXPECT_EQ(file->colors().at("R"), "010000");
    EXPECT_EQ(file->labelVocabulary(), (std::vector<Sportscode::ParsedFile::LabelGroup>{{"Ungrouped", {"x"}}}));
    // Text that is not XML and XML without instances are told apart, so a caller can report them
    // differently.
    EXPECT_EQ(Sportscode::parse(std::string_view("not xml")).error().kind, Sportscode::ImportError::Kind::notXML);
    EXPECT_EQ(Sportscode::parse(std::string_view("<file/>")).error().kind, Sportscode::ImportError::Kind::noInstances);
    // An external entity is never fetched: its reference stays as written.
    const auto entity = Sportscode::parse(std::string_view(
        "<!DOCTYPE f [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><file><instance><code>&x;</code></instance></file>"));
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->instances[0].code, "&x;");
}

// Bytes that are not UTF-8 are read as CSV reads them (as Latin-1), so every text stored is UTF-8.
TEST(SportscodeReader, BytesThatAreNotUtf8AreReadAsTheDelimitedReaderReadsThem) {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. The whole text is
    // therefore read as Latin-1: FF becomes C3 BF, FE becomes C3 BE, C3 becomes C3 83, and 28
    // stays an opening parenthesis.
    const std::string code = "\xff\xfe\xc3\x28";
    const auto file = Sportscode::parse(std::string_view(
        "<file><ALL_INSTANCES><instance><code>" + code + "</code><start>1</start><label><group>G\xe9</group>"
        "<text>t\xe9</text></label></instance></ALL_INSTANCES></file>"));
    ASSERT_TRUE(file);
    const auto& read = file->instances[0];
    EXPECT_EQ(read.code, "\xc3\xbf\xc3\xbe\xc3\x83(");
    EXPECT_EQ(read.labels, (std::vector<Sportscode::ParsedLabel>{{"G\xc3\xa9", "t\xc3\xa9"}}));
    // With its default settings dump throws on a string that is not valid UTF-8, so this fails if
    // raw bytes get through.
    EXPECT_NO_THROW((void)nlohmann::json(read.code).dump());
    test::TempDir dir;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the parser opens the file.
    std::ofstream(dir / "game.csv", std::ios::binary) << "Start,Code\n1," + code + "\n";
    const auto csv = AnalysisFileParser::parse(dir / "game.csv");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->events[0].category, read.code);
}

class SportscodeDatabaseTest : public test::ImportDatabase {};

TEST_F(SportscodeDatabaseTest, ExportsTheGamesMomentsAndImportsAllOrNothing) {
    EXPECT_EQ(SportscodeDatabase::document(*db, gameId, {}, std::nullopt).error().kind,
              SportscodeDatabase::ExportError::Kind::noMoments);
    const auto file = Sportscode::parse(std::string_view(R"(<file><ALL_INSTANCES>
        <instance><ID>1</ID><code>A</code><start>1</start><end>2</end>
            <label><group>G</group><text>x</text></label><label><group>G</group><text>y</text></label>
            <free_text>first</free_text></instance>
        <instance><ID>2</ID><code>A</code><start>3</start><end>4</end>
            <label><group>G</group><text>z</text></label><label><group>H</group><text>w</text></label>
            <free_text>second</free_text></instance>
        <instance><ID>3</ID><code>B</code><start>5</start><end>6</end></instance>
        </ALL_INSTANCES><ROWS><row><code>A</code><R>255</R><G>0</G><B>0</B></row></ROWS></file>)"));
    ASSERT_TRUE(file);
    const auto summary = SportscodeDatabase::importFile(*db, *file, gameId);
    ASSERT_TRUE(summary);
    // The counts follow from the file above: three instances, two different codes, four labels and
    // two free texts.
    EXPECT_EQ(*summary, (SportscodeDatabase::ImportSummary{3, 2, 4, 2, 0}));
    // Labels take the start time of the moment they belong to; the join counts the ones that do.
    EXPECT_EQ(count("SELECT COUNT(*) FROM labels l JOIN tags t ON t.tag_id = l.tag_id WHERE l.timestamp_ms = t.start_timestamp_ms"), 4);
    // Channel values of 255, 0 and 0 are taken as 8-bit here, although the writer scales its own
    // by 256. Both moments with code A receive the row's colour.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE color = 'FF0000'"), 2);

    const auto doc = SportscodeDatabase::document(*db, gameId, {false, false}, std::nullopt);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->summary, (Sportscode::ExportSummary{3, 2}));
    EXPECT_EQ(doc->xml.find("<label>"), std::string::npos);

    EXPECT_EQ(SportscodeDatabase::importFile(*db, *file, "").error().kind, SportscodeDatabase::ImportError::Kind::noGame);
    // B is the last code in the file, so the refusal comes at its third instance. The count must
    // still be 3, the moments of the first import, which shows that the second one left no A
    // moments behind.
    execute("CREATE TRIGGER refuse BEFORE INSERT ON tags WHEN NEW.tag_category = 'B' BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_EQ(SportscodeDatabase::importFile(*db, *file, gameId).error().kind,
              SportscodeDatabase::ImportError::Kind::writeFailed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 3);
}

} // namespace
} // namespace vantorel
