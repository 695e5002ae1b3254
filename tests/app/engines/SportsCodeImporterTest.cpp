/*
 * Tests the import of Sportscode XML from text to database rows. parseDocument turns text into
 * instances, codes and label pairs, parse does the same for a file and can refuse it, and
 * importToProject writes the result into a game and can draft a blueprint from it. The fixture
 * gives each test a new project with one game, and the tests check what was written by running SQL
 * on the same database. Some tests also hold this importer against the other readers, which must
 * refuse the same files and round times alike.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "engines/tagging/SportsCodeImporter.h"
#include "import/AnalysisFileParser.h"
#include "import/ImportFileBytes.h"
#include "import/Sportscode.h"
#include "support/Date.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

class SportsCodeImporterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.openProjectConnection(path.string(), DatabaseManager::OpenMode::create));
        gameId = *db.createGame(*db.createProject("Team", "Basketball", std::nullopt), "Game", 0, Date::now(),
                                GameVideoMode::angles);
    }
    // The empty job waits its turn behind work already on the database queue, so that work is done
    // before the members below are destroyed.
    void TearDown() override { DatabaseManager::queue().sync([] {}); }
    // Runs on the database queue, like the other direct uses of the connection here. A query that
    // yields no value gives -1, so it can't pass for a count of 0.
    int64_t count(const std::string& sql) {
        return DatabaseManager::queue().sync(
            [&] { return SQLiteQuery::integer(DatabaseManager::openConnection(path.string()), sql).value_or(-1); });
    }

    test::TempDir dir;
    // Members are initialised in the order they are declared: path needs dir and creates the
    // folder, and db needs path. Moving one of them would use another before it exists.
    std::filesystem::path path = [this] {
        std::filesystem::create_directories(dir / "A.vantorel");
        return dir / "A.vantorel/project.db";
    }();
    DatabaseManager db{path.string()};
    std::string gameId;
};

// Each oddity here feeds a check below: blanks around a start, an empty free_text, an end before
// its start, a missing end, a label with no group, an instance outside ALL_INSTANCES, two colour
// rows for code a and none for b.
constexpr const char* kSportsCodeFile = R"(<file><ALL_INSTANCES>
    <instance><ID>1</ID><code>b</code><start> 12.5 </start><end>20</end>
        <label><group>Result</group><text>Made</text></label><free_text></free_text></instance>
    <instance><ID>2</ID><code>a</code><start>30</start><end>25</end>
        <label><group>Result</group><text>Miss</text></label><free_text>late</free_text></instance>
    <instance><ID>3</ID><code>a</code><start>40</start>
        <label><group>Result</group><text>Made</text></label><label><text>x</text></label></instance>
    </ALL_INSTANCES>
    <instance><code>outside</code></instance>
    <ROWS><row><code>a</code><R>255</R><G>128</G><B>0</B></row><row><code>a</code><R>0</R><G>0</G><B>255</B></row></ROWS>
    </file>)";

TEST_F(SportsCodeImporterTest, TheDocumentReaderKeepsTheFilesShape) {
    const auto parsed = SportsCodeImporter::parseDocument(kSportsCodeFile);
    ASSERT_EQ(parsed.instances.size(), 3u);
    EXPECT_EQ(parsed.instances[0].start, 12.5);
    // The third instance has no end element, which reads as 0; the import later raises it to the
    // start.
    EXPECT_EQ(parsed.instances[2].end, 0);
    EXPECT_EQ(parsed.instances[0].freeText, "");
    EXPECT_EQ(parsed.instances[2].labels[1].group, "Ungrouped");
    // Codes come back sorted and without repeats: the file has b, a, a.
    EXPECT_EQ(parsed.codes, (std::vector<std::string>{"a", "b"}));
    // There are four labels but three distinct pairs, because Result/Made occurs in two instances.
    EXPECT_EQ(parsed.labelPairs.size(), 3u);
    EXPECT_EQ(SportsCodeImporter::parse(dir / "none.xml").error().kind, SportsCodeImporter::ImportError::Kind::fileNotFound);
}

// A pipe named like an export, and a 2 GB one (sparse, so it costs no disk), are refused at once
// by every importer alike, with the reason; were a reader to wait on the pipe, the test opens and
// closes its writing end so that the reader fails instead of hanging.
TEST_F(SportsCodeImporterTest, EveryImporterRefusesAPipeAndAHugeFileAtOnce) {
    const auto pipe = dir / "pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = dir / "huge.xml";
    std::ofstream(huge) << kSportsCodeFile;
    // Growing the file keeps the valid XML at its front, so its content gives no reason for the
    // refusal; its size does.
    std::filesystem::resize_file(huge, 2ull << 30);
    struct Importer {
        const char* name;
        std::function<std::optional<std::string>(const std::filesystem::path&)> refusal; // none: read
    };
    // The importers report errors in different types. Each wrapper reduces them to one optional
    // text, where an empty optional means that the file was read.
    const std::vector<Importer> importers{
        {"tagging", [](const auto& file) -> std::optional<std::string> {
             const auto parsed = SportsCodeImporter::parse(file);
             if (parsed) return std::nullopt;
             return parsed.error().message("en");
         }},
        {"core", [](const auto& file) -> std::optional<std::string> {
             const auto parsed = Sportscode::parseFile(file);
             if (parsed) return std::nullopt;
             return parsed.error().detail;
         }},
        {"analysis file", [](const auto& file) -> std::optional<std::string> {
             const auto parsed = AnalysisFileParser::parse(file);
             if (parsed) return std::nullopt;
             return parsed.error().text;
         }},
    };
    for (const auto& importer : importers)
        for (const auto& [file, reason] : {std::pair{pipe, "not a regular file"}, std::pair{huge, "larger than 256 MB"}}) {
            const auto started = std::chrono::steady_clock::now();
            // The read runs on a thread of its own so that the test can stop waiting after 10 s
            // and release a blocked reader.
            auto read = std::async(std::launch::async, importer.refusal, file);
            if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                // O_NONBLOCK matters in the open below: with no reader on the pipe it fails at
                // once, where a plain open for writing would block the test itself.
                ADD_FAILURE() << importer.name << " waited on " << file.filename();
                ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
            }
            const auto refusal = read.get();
            ASSERT_TRUE(refusal) << importer.name << " read " << file.filename();
            // The analysis file parser only has to refuse; its wording is not compared with the
            // reason.
            if (std::string_view(importer.name) != "analysis file")
                EXPECT_NE(refusal->find(reason), std::string::npos) << importer.name << ": " << *refusal;
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << importer.name;
        }
    EXPECT_TRUE(readImportFile(dir / "none.xml").error() == std::errc::no_such_file_or_directory);
}

TEST_F(SportsCodeImporterTest, DeeplyNestedTextIsReadInDocumentOrderWithoutExhaustingTheStack) {
    // 100,000 elements inside one code: read through a walk of the tree, the text comes out in order.
    std::string xml = "<file><ALL_INSTANCES><instance><code>a<x>b<y/>c</x>d";
    constexpr int kDepth = 100000;
    for (int i = 0; i < kDepth; ++i) xml += "<n>";
    xml += "deep";
    for (int i = 0; i < kDepth; ++i) xml += "</n>";
    xml += "e</code><start>1</start></instance></ALL_INSTANCES></file>";
    {
        // The inner block closes the stream, which flushes the text to disk before parse opens the
        // file.
        std::ofstream(dir / "nested.xml", std::ios::binary) << xml;
    }
    const auto parsed = SportsCodeImporter::parse(dir / "nested.xml");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->instances.size(), 1u);
    // The pieces a, b, c, d, deep and e lie at different depths. Collecting a node's own text
    // before its children's would put them in another order.
    EXPECT_EQ(parsed->instances[0].code, "abcddeepe");
    EXPECT_EQ(parsed->instances[0].start, 1);
}

// The importer fuzzer's corpus, read here the way the fuzzer reads it, under the sanitizers.
TEST_F(SportsCodeImporterTest, TheFuzzCorpusReadsWithoutFailing) {
    size_t read = 0, withInstances = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::sourceRoot() / "tests/fuzz/corpus/sportscode")) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Stream buffer iterators copy each byte, whitespace included, where formatted reading
        // would skip blanks.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        withInstances += SportsCodeImporter::parseDocument(bytes).instances.empty() ? 0 : 1;
        ++read;
    }
    // Lower bounds let the corpus grow, while an empty folder still fails the test.
    EXPECT_GE(read, 5u);
    EXPECT_GE(withInstances, 4u);
}

TEST_F(SportsCodeImporterTest, ImportsEverythingWithOneColourPerCodeThenDraftsTheBlueprint) {
    SportsCodeImporter importer(db);
    const auto summary = importer.importToProject(SportsCodeImporter::parseDocument(kSportsCodeFile), gameId, true, "Imported", std::nullopt);
    ASSERT_TRUE(summary) << summary.error().message("en");
    // Three instances give three tags, the codes a and b give two moment types, and the three
    // distinct label pairs give three layers.
    EXPECT_EQ(summary->tagsCreated, 3);
    EXPECT_EQ(summary->momentsCreated, 2);
    EXPECT_EQ(summary->layersCreated, 3);
    EXPECT_FALSE(summary->shiftedByMs);
    // The first row of a code colours both its moments and its button.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE tag_category = 'a' AND color = 'FF8000'"), 2);
    // Code b has no row in the file, so it gets a colour from the importer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE tag_category = 'b' AND color = '4ECDC4'"), 1);
    const auto draft = db.loadDraftBlueprint();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->id, summary->blueprintId);
    // The first row's 255, 128, 0 written in hex; the second row for a, pure blue, is ignored.
    EXPECT_EQ(draft->moments[0].color, "FF8000");
    // Ends before starts are raised to the start; empty free text makes no note.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE end_timestamp_ms < start_timestamp_ms"), 0);
    EXPECT_EQ(count("SELECT start_timestamp_ms FROM tags WHERE tag_category = 'b'"), 12500);
    // Only the second instance has text in free_text, the word late.
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE notes IS NOT NULL"), 1);
}

TEST_F(SportsCodeImporterTest, SecondsBecomeTheSameMillisecondsAsInTheCoresImport) {
    // Seconds a program wrote with binary fractions: 68.3 s times 1000 is 68299.99…
    for (const double seconds : {68.3, 3.6, 103.6, 0.0015, 12.5, -1.0})
        EXPECT_EQ(SportsCodeImporter::milliseconds(seconds), Sportscode::milliseconds(seconds)) << seconds;
    // Agreement alone would also hold if both imports were off by the same amount, so two results
    // are pinned. Cutting 68299.99… down would give 68299; rounding gives 68300.
    EXPECT_EQ(SportsCodeImporter::milliseconds(68.3), 68300);
    EXPECT_EQ(SportsCodeImporter::milliseconds(3.6), 3600);
}

TEST_F(SportsCodeImporterTest, AFailingMomentLeavesNothingAndNoBlueprint) {
    // The trigger makes SQLite refuse the label Miss, which belongs to the second of the three
    // instances, so the import fails on a valid document.
    DatabaseManager::queue().sync([&] {
        sqlite3_exec(DatabaseManager::openConnection(path.string()),
                     "CREATE TRIGGER refuse BEFORE INSERT ON labels WHEN NEW.value = 'Miss' "
                     "BEGIN SELECT RAISE(ABORT, 'no'); END",
                     nullptr, nullptr, nullptr);
    });
    SportsCodeImporter importer(db);
    const auto failed = importer.importToProject(SportsCodeImporter::parseDocument(kSportsCodeFile), gameId, true, "Imported", std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, SportsCodeImporter::ImportError::Kind::writeFailed);
    // The first instance has nothing wrong with it, yet its tag must be gone too: the import is
    // all or nothing. The same holds for the blueprint, although the call asked for one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 0);
    EXPECT_FALSE(db.loadDraftBlueprint());
}

TEST_F(SportsCodeImporterTest, MomentsOutsideTheFootageAreShiftedOrRefused) {
    // The footage lasts 600,000 ms, ten minutes, while the moments below start at 60 and 65
    // minutes.
    ASSERT_TRUE(db.saveVideo(gameId, "videos/g.mp4", "Main", 600000, 30, 1, 1, "h264", std::nullopt, std::nullopt));
    SportsCodeImporter importer(db);
    const auto far = SportsCodeImporter::parseDocument(
        "<file><ALL_INSTANCES><instance><code>a</code><start>3600</start><end>3601</end></instance>"
        "<instance><code>a</code><start>3900</start><end>3901</end></instance></ALL_INSTANCES></file>");
    // With no shift given, the import can't place these moments and asks for a sync point before
    // it writes a tag.
    const auto refused = importer.importToProject(far, gameId, false, "", std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().refusal->kind, AnalysisImportError::Kind::needsSyncPoint);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 0);
    // The shift is subtracted: 3,600,000 - 3,360,000 = 240,000 ms for the first start, and 540,000
    // ms for the second. Both now fall inside the ten minutes.
    const auto shifted = importer.importToProject(far, gameId, false, "", 3360000);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->shiftedByMs, 3360000);
    EXPECT_FALSE(shifted->blueprintId);
    EXPECT_EQ(count("SELECT MIN(start_timestamp_ms) FROM tags"), 240000);
    // 3,360,000 ms is 3,360 s, shown as 56:00. Both clips share code a, hence one moment type, and
    // neither has a label.
    EXPECT_EQ(shifted->message("en"), "Imported 2 clips, 1 moment types, and 0 layer types.\n\n"
                                      "The moments were moved 56:00 earlier to fit the video.");
}

} // namespace
} // namespace vantorel
