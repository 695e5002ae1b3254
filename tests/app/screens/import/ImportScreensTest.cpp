/*
 * Exercises imports from the chosen file to the stored moments: the questions an import may ask,
 * the home screen's import of CSV, ZIP and coded XML, and the sheet that picks a target game. The
 * question tests put scripted answers in the static present hooks and restore them afterwards. The
 * home screen tests install the importers, hand a file to importChosenFile and read the opened
 * project's database. There moments() relies on the id that onOpenProject recorded last and also
 * fills videos, so it has to run after a successful import and before a check of videos.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "../home/HomeTestSupport.h"
#include "database/DatabaseManager.h"
#include "import/AnalysisImport.h"
#include "engines/tagging/ImportStore.h"
#include "window/ProjectImportExport.h"
#include "screens/home/HomeScreenView.h"
#include "screens/import/ImportFlow.h"
#include "screens/import/ImportQuestions.h"
#include "support/Date.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/TeamsAnalysisRoster.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"
#include "testing/ZipWriter.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {

// Returns the path so a call can stand as the argument of an import. The stream is a temporary
// that closes at the end of its statement, so the file is complete on return; binary mode keeps
// the line ends as given.
fs::path write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string synergyCsv() {
    // Twelve titles: Smith five times, Jones four, Lee three, then nine names once.
    std::string csv = "Synergy String,Title,Play Type,In Point\n";
    int at = 1;
    const auto add = [&](const std::string& title, const std::string& type, int times) {
        for (int i = 0; i < times; ++i) csv += "s," + title + "," + type + "," + std::to_string(at++) + "\n";
    };
    add("Smith", "Drive", 5);
    add("Jones", "Post", 4);
    add("Lee", "Drive", 3);
    // By play type the rows count Spot Up 9, Drive 5 + 3 = 8 and Post 4, so the question lists
    // Spot Up first although it comes last in the file.
    for (int i = 0; i < 9; ++i) add("Name" + std::to_string(i), "Spot Up", 1);
    return csv;
}

TEST(MomentNamingQuestion, ListsEachNamingWithItsCountAndCommonestNames) {
    TempDir dir;
    auto prepared = AnalysisImport::prepare(write(dir / "synergy.csv", synergyCsv()));
    ASSERT_TRUE(prepared);
    const auto question = MomentNamingQuestion::make(**prepared);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), "Name the moments by Title or Play Type?");
    EXPECT_EQ(question->message().toStdString(),
              "This Synergy export can name each moment by either column. Every column stays on each moment whichever "
              "you choose.\n\nBy Title — 12 names: “Smith”, “Jones”, “Lee”, …\n"
              "By Play Type — 3 names: “Spot Up”, “Drive”, “Post”\n\n"
              "Choose Play Type when the Titles are only players' names.");
    const auto previous = Alerts::present;
    Alerts::present = [](const Alert& alert) {
        EXPECT_EQ(alert.buttons, (QStringList{"Title", "Play Type"}));
        // The alert answers with a button index, so 1 picks the second button, Play Type.
        return 1;
    };
    EXPECT_EQ(question->runAlert(), MomentNaming::playType);
    Alerts::present = previous;

    auto plain = AnalysisImport::prepare(write(dir / "plain.csv", "Start,Code\n1,A\n"));
    EXPECT_FALSE(MomentNamingQuestion::make(**plain));
}

TEST(SyncPointQuestion, TheAlertComesBackWithTheProblemUntilAnAnswerFits) {
    // The accepted answer is taken off 3600000: 4:00 is 240000 ms, which gives 3360000. 5:00 would
    // give 3300000, one millisecond under the limit of 3300001, while 04:59 gives 3301000 and
    // still fits.
    const SyncPointQuestion question{3600000, 3300001, 3600000};
    std::vector<QString> answers{"", "abc", "5:00", "4:00"};
    std::vector<QString> texts;
    const auto previous = SyncPointAsker::present;
    SyncPointAsker::present = [&](const SyncPointPrompt& prompt) -> std::optional<QString> {
        // Each prompt carries the complaint about the answer before it: texts[2] speaks of
        // answers[1], and the first prompt has no complaint.
        texts.push_back(prompt.text);
        const QString answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    EXPECT_EQ(askForSyncPoint(question), 3360000);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_FALSE(texts[0].contains("\n\n"));
    EXPECT_TRUE(texts[1].startsWith("Enter a video time."));
    EXPECT_TRUE(texts[2].startsWith("“abc” isn’t a time."));
    EXPECT_TRUE(texts[3].startsWith("That’s too late for the video: the latest possible time is 04:59."));
    // An empty optional ends the asking with no sync point, where an unfit answer would bring the
    // prompt back.
    SyncPointAsker::present = [](const SyncPointPrompt&) { return std::optional<QString>(); };
    EXPECT_FALSE(askForSyncPoint(question));
    SyncPointAsker::present = previous;
}

// The home screen's import, as a new user runs it, with the importers the application installs.
struct HomeImport : HomeFixture {
    std::vector<std::string> opened;
    TempDir dir;
    // Both are read when the fixture is constructed, before SetUp installs the importers, and
    // TearDown puts them back because they are static and outlive the test.
    ProjectImportExport::Importer previousAnalysis = ProjectImportExport::analysisImporter;
    ProjectImportExport::Importer previousSportscode = ProjectImportExport::sportscodeImporter;

    void SetUp() override {
        HomeFixture::SetUp();
        ImportFlow::install();
    }
    void TearDown() override {
        ProjectImportExport::analysisImporter = previousAnalysis;
        ProjectImportExport::sportscodeImporter = previousSportscode;
        ProjectImportExport::presenter = nullptr;
        AnalysisImport::mediaFacts = nullptr;
        HomeFixture::TearDown();
    }
    std::unique_ptr<HomeScreenView> makeView() {
        HomeScreenView::Actions actions;
        actions.onOpenProject = [this](const std::string& id) { opened.push_back(id); };
        return std::make_unique<HomeScreenView>(std::move(actions));
    }
    // The one game's moments of the analysis last opened, as "category start-end".
    std::vector<std::string> moments() {
        // Needs an import that has opened a project, since it takes the last opened id, and a
        // project with at least one game. An end of -1 in the text means the moment has none.
        const auto bundle = ProjectManager::readBundle(*ProjectManager::shared().findProjectBundlePath(opened.back()));
        DatabaseManager database(bundle->databasePath.string());
        EXPECT_TRUE(database.openProjectConnection(bundle->databasePath.string()));
        const auto games = database.getGames(opened.back());
        std::vector<std::string> out;
        for (const auto& m : database.getMoments(games->front().id))
            out.push_back(m.momentCategory + " " + std::to_string(m.startTimestampMs) + "-" +
                          std::to_string(m.endTimestampMs.value_or(-1)));
        // Kept as a side effect for the tests that look at the clips; a failed read leaves an
        // empty list.
        videos = database.getVideosForGame(games->front().id).value_or(std::vector<DatabaseManager::VideoInfo>{});
        return out;
    }
    std::vector<DatabaseManager::VideoInfo> videos;
};

TEST_F(HomeImport, ACsvBecomesANewAnalysisWithItsMoments) {
    makeView()->importChosenFile(write(dir / "game.csv", "Start,End,Code,Result\n1,3,Drive,Made\n5,6,Post,\n"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Import Successful");
    EXPECT_TRUE(alerts[0].text.startsWith("Imported 2 moments, 2 categories, and 3 layers.")) << alerts[0].text.toStdString();
    EXPECT_EQ(moments(), (std::vector<std::string>{"Drive 1000-3000", "Post 5000-6000"}));
}

TEST_F(HomeImport, AZipWithClipsLaysTheProbedClipsEndToEnd) {
    ZipWriter zip;
    // The three lengths differ, so the positions reveal the order. As text, clip10 sorts before
    // clip2, which would put B at 10000-25000; by number, B takes the 20 seconds of clip2 and C
    // starts at 10000 + 20000 = 30000.
    const std::pair<const char*, int> clips[] = {{"clip1.mp4", 10}, {"clip2.mp4", 20}, {"clip10.mp4", 15}};
    for (const auto& [name, seconds] : clips) {
        const auto media = TestMedia::make(std::string("import-") + std::to_string(seconds) + "s.mp4",
                                           "-f lavfi -i testsrc2=size=160x90:rate=10:duration=" + std::to_string(seconds) +
                                               " -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
        std::ifstream in(media, std::ios::binary);
        zip.add(std::string("game/clips/") + name, std::string(std::istreambuf_iterator<char>(in), {}), 0);
    }
    // Every row starts at 0 and has no end, so the start and end of each moment have to come from
    // its clip.
    zip.add("game/game.csv", "Start,Code\n0,A\n0,B\n0,C\n");
    zip.write(dir / "game.zip");
    makeView()->importChosenFile(dir / "game.zip");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Import Successful") << alerts[0].text.toStdString();
    EXPECT_EQ(moments(), (std::vector<std::string>{"A 0-10000", "B 10000-30000", "C 30000-45000"}));
    ASSERT_EQ(videos.size(), 3u);
    EXPECT_EQ(videos[0].cameraAngle, "Clip 1");
    EXPECT_EQ(videos[0].width, 160);
    EXPECT_EQ(videos[2].sequenceOrder, 2);
}

TEST_F(HomeImport, ASportsCodeFileImportsAndExportsAgain) {
    // The start is padded with blanks and the end, 10, lies before it. The import drops the blanks
    // and lifts the end to the start, so the moment is stored as 12500-12500.
    const auto xml = write(dir / "coded.xml", R"(<file><ALL_INSTANCES>
        <instance><ID>1</ID><code>Drive</code><start> 12.5 </start><end>10</end>
            <label><group>Result</group><text>Made</text></label><free_text>nice</free_text></instance>
        </ALL_INSTANCES><ROWS><row><code>Drive</code><R>255</R><G>128</G><B>0</B></row></ROWS></file>)");
    makeView()->importChosenFile(xml);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "Imported 1 clips, 1 moment types, and 1 layer types.");
    EXPECT_EQ(moments(), std::vector<std::string>{"Drive 12500-12500"});

    const auto bundle = ProjectManager::readBundle(*ProjectManager::shared().findProjectBundlePath(opened.back()));
    DatabaseManager database(bundle->databasePath.string());
    ASSERT_TRUE(database.openProjectConnection(bundle->databasePath.string()));
    const auto game = database.getGames(opened.back())->front().id;
    const auto document = SportsCodeExport::writer(ImportStore(&database), game, {true, true}, {{"Drive", "FF8000"}});
    ASSERT_TRUE(document);
    EXPECT_EQ(document->instanceCount, 1);
    EXPECT_NE(document->xml.find("<start>12.500</start>"), std::string::npos);
    EXPECT_NE(document->xml.find("<free_text>nice</free_text>"), std::string::npos);
    // The exported channel is on a larger scale than the imported one: FF is 255, and 255 × 256 =
    // 65280.
    EXPECT_NE(document->xml.find("<R>65280</R>"), std::string::npos);
}

// Only a request that offers roster additions asks; every other import links the people already
// in the roster and adds nobody.
TEST_F(HomeImport, OnlyARequestThatOffersRosterAdditionsAsksAboutTheRoster) {
    GlobalTeamsManager teams{dir / "teams.db"};
    TeamsAnalysisRoster roster(teams);
    // The static now points at a local object, so the former value has to be back before roster
    // goes out of scope.
    const auto usual = std::exchange(ImportFlow::roster, &roster);
    DatabaseManager database((dir / "analysis.db").string());
    ASSERT_TRUE(database.openProjectConnection((dir / "analysis.db").string(), DatabaseManager::OpenMode::create));
    const auto project = database.createProject("P", "basketball", std::nullopt);
    ASSERT_TRUE(project);
    const auto game = database.createGame(*project, "G", 0, Date::now(), GameVideoMode::angles);
    ASSERT_TRUE(game);
    // Ann and Eagles are not in the new roster, so both rounds have additions to offer and only
    // the asks flag decides whether the question appears.
    const auto csv = write(dir / "game.csv", "Start,End,Code,Player,Team\n1,3,Drive,Ann,Eagles\n");
    for (const bool asks : {false, true}) {
        SCOPED_TRACE(asks ? "asks" : "does not ask");
        // The fixture gathers alerts across imports; without the clear, the second round would
        // also count those of the first.
        alerts.clear();
        answers = {1}; // "Analysis Only"
        EXPECT_TRUE(ImportFlow::importAnalysis(ImportStore(&database), csv, *game, "Imported", asks, nullptr));
        std::vector<QString> titles;
        for (const auto& shown : alerts) titles.push_back(shown.title);
        EXPECT_EQ(std::ranges::count(titles, QStringLiteral("Add teams & players to your roster?")), asks ? 1 : 0);
        EXPECT_TRUE(teams.getTeams().empty());
    }
    ImportFlow::roster = usual;
    database.closeConnection((dir / "analysis.db").string());
}

TEST_F(HomeImport, AFailureIsShownAndLeavesNoScratchFolder) {
    ZipWriter zip;
    zip.add("../evil.csv", "Start,Code\n1,A\n");
    zip.write(dir / "evil.zip");
    // A scratch parent of this test's own: other test programs import at the same time.
    const fs::path scratch = dir / "scratch";
    fs::create_directories(scratch);
    // The lambda holds its own copy of the path. Whatever the import creates there must be gone
    // after the failure, as the check for an empty folder shows.
    const auto usual = std::exchange(AnalysisImport::scratchParent, [scratch] { return scratch; });
    makeView()->importChosenFile(dir / "evil.zip");
    AnalysisImport::scratchParent = usual;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Import Failed");
    EXPECT_TRUE(alerts[0].text.contains("outside its folder")) << alerts[0].text.toStdString();
    EXPECT_TRUE(fs::is_empty(scratch));
}

} // namespace

#include <QAbstractButton>
#include <QLabel>

#include "screens/import/ImportGamePickerSheet.h"

namespace {

TEST(ImportGamePickerSheet, EachChoiceCallsExactlyOneCallback) {
    std::vector<Game> games(2);
    games[0].id = "G1";
    games[0].name = "First";
    games[1].id = "G2";
    games[1].name = "Second";
    std::vector<std::string> selected;
    int cancelled = 0;
    ImportGamePickerSheet sheet(games, "G2", "Choose which game to import into:",
                                [&](const std::string& id) { selected.push_back(id); }, [&] { ++cancelled; });
    ASSERT_EQ(sheet.rows().size(), 2u);
    const auto hasCurrent = [](QAbstractButton* row) {
        for (auto* label : row->findChildren<QLabel*>())
            if (label->text() == "Current") return true;
        return false;
    };
    EXPECT_FALSE(hasCurrent(sheet.rows()[0]));
    EXPECT_TRUE(hasCurrent(sheet.rows()[1]));
    sheet.rows()[0]->click();
    EXPECT_EQ(selected, std::vector<std::string>{"G1"});
    EXPECT_EQ(cancelled, 0);

    // This second sheet shares selected and cancelled with the first, so selected still holds the
    // one G1 click and a size of 1 proves that cancelling chose nothing.
    ImportGamePickerSheet none(games, "", "", [&](const std::string& id) { selected.push_back(id); }, [&] { ++cancelled; });
    EXPECT_FALSE(hasCurrent(none.rows()[0]) || hasCurrent(none.rows()[1]));
    none.cancelButton()->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(selected.size(), 1u);
}

} // namespace
