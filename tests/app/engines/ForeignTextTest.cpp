// Files other tools write, in the encodings they write them, arrive whole through both importers
// and leave whole, with their colours and lengths, through every export.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <poppler-qt6.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "engines/export/AnalysisReportPDF.h"
#include "engines/export/ExportManager.h"
#include "engines/tagging/SportsCodeImporter.h"
#include "export/DataExportText.h"
#include "import/AnalysisFileParser.h"
#include "import/AnalysisImportWriter.h"
#include "import/DelimitedText.h"
#include "support/Date.h"
#include "support/TextDecoding.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

const std::string kPenalty = "P\xC3\x89NALT\xC3\x89";           // PÉNALTÉ
const std::string kRecovery = "RECUPERACI\xC3\x93N";            // RECUPERACIÓN
const std::string kGroup = "TIPO-PERDIDA/" + kRecovery;
// The literal is split because a hex escape takes in every hex digit after it: unsplit, the f and
// e of "fense" would become part of `\xA9`.
const std::string kNote = "D\xC3\xA9" "fense offensif";          // Défense offensif

// Two instances as another tool exports them: no declaration, a row colour of its own (0B238F as
// 16-bit channels), a 4.6-second instance.
std::string sportsCodeText() {
    // The channels are the 8-bit colour times 256: 0B is 11 and gives 2816, 23 is 35 and gives
    // 8960, 8F is 143 and gives 36608. Just the first code has a row, and the first instance alone
    // has a label and a note.
    return "<file><ALL_INSTANCES>"
           "<instance><ID>1</ID><code>" + kPenalty + "</code><start>10</start><end>14.6</end>"
           "<label><group>" + kGroup + "</group><text>" + kRecovery + "</text></label>"
           "<free_text>" + kNote + "</free_text></instance>"
           "<instance><ID>2</ID><code>" + kRecovery + "</code><start>20</start><end>25</end></instance>"
           "</ALL_INSTANCES><ROWS><row><code>" + kPenalty + "</code><R>2816</R><G>8960</G><B>36608</B></row>"
           "</ROWS></file>";
}

// UTF-8 text whose letters all lie below U+0100 as Latin-1 bytes.
std::string latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // ASCII is copied. Otherwise the lead byte's low five bits and the next byte's low six
        // make one value: C3 89 gives 0xC0 + 0x09 = 0xC9, the Latin-1 É. The input must be well
        // formed and stay below U+0100, as `++i` takes the second byte without a check.
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else out.push_back(static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
    }
    return out;
}

std::string utf16le(const std::string& utf8) {
    // The byte order mark for little-endian UTF-16.
    std::string out = "\xFF\xFE";
    // Latin-1 values equal the code points, so a zero high byte after each one completes the
    // UTF-16 unit. The braces build a string of two characters, which keeps the zero; a C string
    // would end at it.
    for (const char c : latin1(utf8)) out += std::string{c, '\0'};
    return out;
}

// Gives each test a temporary folder in which it creates analyses and input files. An import fills
// two analyses from the same file, one through each importer, so that both can be held to the same
// expectations.
class ForeignText : public testing::Test {
protected:
    // A new analysis with one game, in a folder of its own.
    struct Analysis {
        fs::path path;
        std::unique_ptr<DatabaseManager> db;
        std::string gameId;
    };
    // The name becomes the folder, so it must differ between the analyses of one test. The project
    // and the game are created here because both importers write into an existing game.
    Analysis analysis(const std::string& name) {
        Analysis a;
        fs::create_directories(dir / (name + ".vantorel"));
        a.path = dir / (name + ".vantorel") / "project.db";
        a.db = std::make_unique<DatabaseManager>(a.path.string());
        EXPECT_TRUE(a.db->openProjectConnection(a.path.string(), DatabaseManager::OpenMode::create));
        a.gameId = *a.db->createGame(*a.db->createProject(name, "Basketball", std::nullopt), "Game", 0, Date::now(),
                                     GameVideoMode::angles);
        return a;
    }
    fs::path file(const std::string& name, const std::string& bytes) {
        const auto path = dir / name;
        // Binary mode keeps the bytes as given. The stream is a temporary and closes at the end of
        // the statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Both importers, the application's SportsCode import and the analysis-file import.
    void importBoth(const fs::path& xml, Analysis& app, Analysis& core) {
        const auto parsed = SportsCodeImporter::parse(xml);
        // A failed ASSERT_* returns from this helper alone and the calling test goes on, so its
        // own checks of the counts must come before it indexes the results.
        ASSERT_TRUE(parsed) << parsed.error().message("en");
        // These are the colours handed to the importer; a code with a row colour in the file is
        // expected to keep that one instead.
        SportsCodeImporter importer(*app.db, {"FF6B6B", "4ECDC4"});
        ASSERT_TRUE(importer.importToProject(*parsed, app.gameId, false, "", std::nullopt));
        const auto result = AnalysisFileParser::parse(xml);
        ASSERT_TRUE(result) << result.error().text;
        ASSERT_TRUE(AnalysisImportWriter::apply(*core.db, *result, core.gameId, false, "",
                                                AnalysisRosterPolicy::make(false, false), {}, std::nullopt, nullptr));
    }
    static std::vector<Moment> momentsWithLayers(Analysis& a) {
        auto moments = a.db->getMoments(a.gameId);
        auto layers = a.db->getLayersForGame(a.gameId);
        // The layers come keyed by moment id, and `[]` gives an empty list for a moment that has
        // none.
        for (auto& moment : moments) moment.layers = layers[moment.id];
        // Sorted by start, so index 0 is the instance at 10 seconds and index 1 the one at 20,
        // whatever order the database returns.
        std::sort(moments.begin(), moments.end(), [](const Moment& x, const Moment& y) { return x.startTimestampMs < y.startTimestampMs; });
        return moments;
    }
    // Every text the importers write, read back as stored.
    static std::vector<std::string> storedTexts(const Analysis& a) {
        // Reads the tables with plain SQL on the database queue, past the model types, so the
        // bytes checked are those in the file.
        return DatabaseManager::queue().sync([&] {
            std::vector<std::string> texts;
            sqlite3* c = DatabaseManager::openConnection(a.path.string());
            // IFNULL turns a missing value into an empty text, so a row still counts when its
            // column is null.
            for (const char* sql : {"SELECT tag_category FROM tags", "SELECT IFNULL(notes, '') FROM tags",
                                    "SELECT IFNULL(color, '') FROM tags", "SELECT label_type FROM labels",
                                    "SELECT IFNULL(value, '') FROM labels", "SELECT content FROM notes"}) {
                const auto rows = SQLiteQuery::strings(c, sql);
                // EXPECT_* is used because this block returns a value, which ASSERT_* does not
                // allow.
                EXPECT_TRUE(rows.has_value()) << sql;
                if (rows) texts.insert(texts.end(), rows->begin(), rows->end());
            }
            return texts;
        });
    }
    // Waits on the database queue before the fixture, and with it `dir`, is destroyed.
    void TearDown() override { DatabaseManager::queue().sync([] {}); }

    test::TempDir dir;
};

// Runs one text in three encodings through both importers and expects identical results, so the
// expected values are written once, as UTF-8.
TEST_F(ForeignText, Latin1AndUtf16FilesArriveByteForByteThroughBothImporters) {
    const struct {
        const char* name;
        std::string bytes;
    } encodings[] = {{"utf8.xml", sportsCodeText()}, {"latin1.xml", latin1(sportsCodeText())},
                     {"utf16.xml", utf16le(sportsCodeText())}};
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        const auto xml = file(encoding.name, encoding.bytes);
        auto app = analysis(std::string("app-") + encoding.name);
        // The prefixes keep the two analyses of a turn in separate folders; the same name would
        // make them share a database.
        auto core = analysis(std::string("core-") + encoding.name);
        importBoth(xml, app, core);
        for (Analysis* a : {&app, &core}) {
            const auto moments = momentsWithLayers(*a);
            // Must come before the indexing below, which would read past the end if an import had
            // failed.
            ASSERT_EQ(moments.size(), 2u);
            EXPECT_EQ(moments[0].momentCategory, kPenalty);
            EXPECT_EQ(moments[1].momentCategory, kRecovery);
            EXPECT_EQ(moments[0].color, "0B238F") << "the file's own row colour";
            ASSERT_EQ(moments[0].layers.size(), 1u);
            // The group holds a slash and an accented letter, and must arrive as one layer type,
            // not split at the slash.
            EXPECT_EQ(moments[0].layers[0].layerType, kGroup);
            EXPECT_EQ(moments[0].layers[0].value, kRecovery);
        }
    }
}

TEST_F(ForeignText, EveryExportReadsBackTheSameTextsColoursAndLengths) {
    // Just `app` is exported; `core` is there because importBoth fills two analyses.
    auto app = analysis("exports");
    auto core = analysis("unused");
    // Latin-1 input means that a correct text in an export also shows it was decoded on the way
    // in.
    importBoth(file("game.xml", latin1(sportsCodeText())), app, core);
    const auto moments = momentsWithLayers(app);
    ASSERT_EQ(moments.size(), 2u);

    // CSV, by the delimited-text reader the importer uses.
    const auto csv = DelimitedText::rows(DataExportText::csvText(moments, {}), ',');
    // A header row and two moments. In the checks below, column 2 is the category, 5 the length
    // and 6 the note.
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[1][2], kPenalty);
    EXPECT_EQ(csv[1][5], "0:04") << "4.6 s is cut to whole seconds, as the table shows it";
    EXPECT_EQ(csv[1][6], kNote);
    EXPECT_EQ(csv[2][5], "0:05");

    const auto json = nlohmann::json::parse(DataExportText::jsonData("P", moments, {}, Date::now()));
    EXPECT_EQ(json["moments"][0]["category"], kPenalty);
    EXPECT_EQ(json["moments"][0]["duration"], "0:04");
    // Labels are an object with the group as key and the text as value.
    EXPECT_EQ(json["moments"][0]["labels"][kGroup], kRecovery);

    // SportsCode XML: codes, labels and each code's own colour (no blueprint is passed).
    pugi::xml_document document;
    const std::string sportscode = ExportManager::sportscodeXML(moments, std::nullopt, app.db.get());
    ASSERT_TRUE(document.load_string(sportscode.c_str()));
    EXPECT_EQ(std::string(document.select_node("//instance/code").node().text().get()), kPenalty);
    EXPECT_EQ(std::string(document.select_node("//instance/label/group").node().text().get()), kGroup);
    EXPECT_EQ(std::string(document.select_node("//instance/label/text").node().text().get()), kRecovery);
    // Looks the row up by its code and not by position, so the order of the rows does not matter.
    const auto row = document.select_node(("//ROWS/row[code='" + kPenalty + "']").c_str()).node();
    // The channel has to come back as 11 * 256 = 2816, just as it was read; scaling by 257, which
    // would reach the full 16-bit range, gives 2827 and fails.
    EXPECT_EQ(row.child("R").text().as_int(), 2816);
    EXPECT_EQ(row.child("G").text().as_int(), 8960);
    EXPECT_EQ(row.child("B").text().as_int(), 36608);

    // The PDF report: the same texts, as typed (no ligature), and every word on the page.
    Moment longOne = moments[1];
    // 300 letters without a space cannot fit on one line, so the report has to break inside the
    // word. The words after it show that the rest of the note is not cut off.
    longOne.notes = std::string(40, 'x') + " " + std::string(300, 'w') + " the last words of a long note";
    const auto pdf = renderAnalysisReport({}, {moments[0], longOne}, QDateTime::currentDateTime());
    ASSERT_TRUE(pdf);
    const std::unique_ptr<Poppler::Document> read(Poppler::Document::loadFromData(*pdf));
    ASSERT_TRUE(read);
    const std::unique_ptr<Poppler::Page> page(read->page(0));
    ASSERT_TRUE(page);
    const QString text = page->text(QRectF());
    // The note is looked for word by word, since a line break could fall between its two words.
    // "offensif" would not be found if its double f were drawn as a ligature.
    for (const auto& expected : {kPenalty, kRecovery, std::string("D\xC3\xA9" "fense"), std::string("offensif"),
                                  std::string("0:04"), std::string("last words")})
        EXPECT_TRUE(text.contains(QString::fromStdString(expected))) << expected << "\n" << text.toStdString();
    const QSizeF size = page->pageSizeF();
    // Page sizes and boxes are in points, so no word may reach into the last 40 points on the
    // right. The unbroken letters above are what would do so.
    for (const auto& box : page->textList())
        EXPECT_LE(box->boundingBox().right(), size.width() - 40) << box->text().toStdString();
}

// The code mixes a valid é with the lone byte D3 and with FF, which never occurs in UTF-8. 81 is a
// continuation byte without a lead, C0 AF an overlong form of the slash, and ED A0 80 an encoded
// surrogate. Strict UTF-8 rejects them all, so storing them unchanged would fail the check below.
TEST_F(ForeignText, StrayBytesNeverReachTheDatabaseAsAnythingButUtf8) {
    // Valid letters, a lone Latin-1 byte and bytes no encoding gives a letter, in one file.
    const std::string stray = "<file><ALL_INSTANCES><instance><code>Caf\xC3\xA9 \xD3\xFF</code><start>1</start><end>2</end>"
                              "<label><group>G\x81</group><text>t\xC0\xAF</text></label><free_text>n\xED\xA0\x80</free_text>"
                              "</instance></ALL_INSTANCES></file>";
    auto app = analysis("stray-app");
    auto core = analysis("stray-core");
    importBoth(file("stray.xml", stray), app, core);
    // The same kind of bytes as delimited text. It goes into `core` alone, on top of the XML
    // import, through the analysis-file parser.
    std::ofstream(dir / "stray.csv", std::ios::binary) << "Start,Code,Note\n1,Caf\xC3\xA9 \xD3,x\xFF\n";
    const auto csv = AnalysisFileParser::parse(dir / "stray.csv");
    ASSERT_TRUE(csv);
    ASSERT_TRUE(AnalysisImportWriter::apply(*core.db, *csv, core.gameId, false, "",
                                            AnalysisRosterPolicy::make(false, false), {}, std::nullopt, nullptr));
    for (const Analysis* a : {&app, &core}) {
        const auto texts = storedTexts(*a);
        // Keeps the loop below from passing on an empty list: one stored moment gives three texts,
        // and its label two more.
        EXPECT_GE(texts.size(), 4u);
        // Asks for valid UTF-8 and nothing else; which characters replace the stray bytes is left
        // open.
        for (const auto& text : texts) EXPECT_TRUE(isValidUtf8(text)) << text;
    }
}

} // namespace
} // namespace vantorel
