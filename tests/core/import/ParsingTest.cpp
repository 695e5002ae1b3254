/*
 * Checks how analysis files turn into events, from the bytes on disk to the messages a user reads.
 * Most parser tests feed a small CSV, JSON or XML text, either through a file written to a
 * temporary folder or straight to parseJSON and parseDelimited, and compare events, headings and
 * errors. Later tests take a parsed result further, to the naming of moments and the wording of
 * summaries. The last one covers how a folder is sorted into videos and data files before parsing.
 */
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "import/AnalysisFileParser.h"
#include "import/AnalysisFolderScan.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = AnalysisImportError::Kind;

// The stream is a temporary, so it is flushed and closed before the path is returned and the file
// can be read at once. Binary mode keeps line ends and odd bytes as given.
fs::path write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Keeps the order of the events and their duplicates, so one comparison shows which rows survived
// and under what name.
std::vector<std::string> categories(const AnalysisImportResult& r) {
    std::vector<std::string> out;
    for (const auto& e : r.events) out.push_back(e.category);
    return out;
}

TEST(AnalysisFileParser, DelimitedRowsBecomeEvents) {
    test::TempDir dir;
    // The upper-case extension must still be read as csv. The rows cover an end before the start,
    // a missing start, a missing end with a duration, and an empty category.
    const auto file = write(dir / "GAME.CSV",
                            "Start,End,Duration,Code,Notes,Player,Team\n"
                            "10,8,,Drive,good,\" Ann Lee , Bo Cruz ,\",Hawks\n"
                            "N/A,20,,Skipped,,,\n"
                            "30,N/A,4,Post,,,\n"
                            "40,,,,,,\n");
    const auto result = AnalysisFileParser::parse(file);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sourceFormat, "csv");
    ASSERT_EQ(result->events.size(), 2u); // N/A start and empty category are skipped
    // The end of 8 lies before the start of 10 and no duration is given, so the event gets 5
    // seconds: 10000 + 5000.
    EXPECT_EQ(result->events[0].endMs, 15000);
    EXPECT_EQ(result->events[0].notes, "good");
    // The quoted cell holds commas of its own; names are trimmed and the empty piece after the
    // last comma is dropped.
    EXPECT_EQ(AnalysisImportResult::playerNames(result->events[0].player), (std::vector<std::string>{"Ann Lee", "Bo Cruz"}));
    // N/A as an end falls back on the duration: 30 + 4 seconds.
    EXPECT_EQ(result->events[1].endMs, 34000);
    EXPECT_EQ(result->uniqueCategories, (std::vector<std::string>{"Drive", "Post"}));
    // The second event has an empty team cell, which adds no empty name to the set.
    EXPECT_EQ(result->rosterNames().teams, std::set<std::string>{"Hawks"});
}

TEST(AnalysisFileParser, FailuresSayWhatWasWrong) {
    test::TempDir dir;
    EXPECT_EQ(AnalysisFileParser::parse(dir / "none.csv").error().kind, Kind::fileNotFound);
    EXPECT_EQ(AnalysisFileParser::parse(write(dir / "x.md", "x")).error(),
              AnalysisImportError::withText(Kind::unsupportedFormat, "md"));
    // Headings without rows count as no events, not as a broken file.
    EXPECT_EQ(AnalysisFileParser::parse(write(dir / "h.csv", "Start,Code\n")).error().kind, Kind::noEventsFound);
    // Neither heading is one the parser can use, and the error hands back the headings it did
    // find.
    EXPECT_EQ(AnalysisFileParser::parse(write(dir / "c.csv", "Event,Who\nA,B\n")).error(),
              AnalysisImportError::noRequiredColumns({"Event", "Who"}));
    EXPECT_EQ(AnalysisFileParser::parse(write(dir / "bad.json", "{")).error(),
              AnalysisImportError::withText(Kind::parsingFailed, "not valid JSON"));
    // Well-formed XML with an empty instance list is reported as a parsing failure, unlike the CSV
    // without rows above.
    EXPECT_EQ(AnalysisFileParser::parse(write(dir / "none.xml", "<file><ALL_INSTANCES/></file>")).error().kind,
              Kind::parsingFailed);
    // UTF-16 without its byte-order mark: an encoding not recognised, said so, not headings of NULs.
    std::string utf16;
    // Puts a NUL after each character, which is how little-endian UTF-16 stores ASCII.
    for (const char c : std::string("Start,Code\n10,Drive\n")) utf16 += {c, '\0'};
    const auto unmarked = AnalysisFileParser::parse(write(dir / "u16.csv", utf16));
    ASSERT_FALSE(unmarked.has_value());
    EXPECT_EQ(unmarked.error().kind, Kind::unknownEncoding);
    EXPECT_EQ(unmarked.error().message("en").find('\0'), std::string::npos);
    EXPECT_NE(unmarked.error().message("fr"), unmarked.error().message("en"));
}

// A pipe named like a data file is refused at once; were the reader to wait on it, the test opens
// and closes the writing end so that it fails instead of hanging.
TEST(AnalysisFileParser, APipeNamedLikeADataFileIsRefusedWithoutWaiting) {
    test::TempDir dir;
    // One name for each kind of reader: delimited, JSON and XML.
    for (const char* name : {"a.csv", "a.json", "a.xml"}) {
        const auto pipe = dir / name;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // Parsed on a thread of its own so that this one can keep time; a plain call would hang
        // along with the reader.
        auto parsed = std::async(std::launch::async, [&] { return AnalysisFileParser::parse(pipe); });
        if (parsed.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // With a reader waiting, the open below succeeds and its close gives that reader end
            // of file, so get() can return. Without one, O_NONBLOCK makes the open fail at once
            // instead of blocking here too.
            ADD_FAILURE() << name << " blocked the reader";
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
        }
        const auto result = parsed.get();
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error().kind, Kind::parsingFailed) << name;
    }
}

TEST(AnalysisFileParser, SemicolonsTabsLatin1AndNoCategory) {
    test::TempDir dir;
    // The semicolon is found from the content, and the format is still named csv.
    EXPECT_EQ(AnalysisFileParser::parse(write(dir / "a.csv", "Start;Code\n1;A\n"))->sourceFormat, "csv");
    EXPECT_EQ(AnalysisFileParser::parse(write(dir / "a.tsv", "Start\tCode\n1\tA\n"))->sourceFormat, "tsv");
    // E9 is é in Latin-1 but not valid UTF-8 before a line end, so the text must be converted,
    // giving C3 A9.
    const auto latin = AnalysisFileParser::parse(write(dir / "l.csv", "Start,Code\n1,Caf\xE9\n"));
    EXPECT_EQ(latin->events[0].category, "Caf\xC3\xA9");
    EXPECT_EQ(categories(*AnalysisFileParser::parse(write(dir / "n.csv", "Start\n1\n2\n"))),
              (std::vector<std::string>{"Imported", "Imported"}));
    // The Synergy heading changes the fallback: a row with neither title nor play type is named
    // for the missing play type.
    EXPECT_EQ(categories(*AnalysisFileParser::parse(write(dir / "s.csv", "Synergy String,Title,Play Type,In Point\nx,,,1\n"))),
              std::vector<std::string>{"No Play Type"});
}

TEST(AnalysisFileParser, JsonArraysUnderKnownKeysAndPlaylists) {
    // The empty "events" array must not end the search; the rows come from "items".
    const auto items = AnalysisFileParser::parseJSON(
        R"({"events": [], "items": [{"start": 1.5, "code": "A", "done": true}, {"code": "B", "start": 3}]})");
    ASSERT_TRUE(items);
    // Keys come out sorted, not in the order written.
    EXPECT_EQ(items->headers, (std::vector<std::string>{"code", "done", "start"}));
    EXPECT_EQ(items->events[0].startMs, 1500);
    // The second object has no "done", so it gets no layer for it, and the start time is not a
    // layer either.
    EXPECT_EQ(items->events[1].layers, (std::vector<AnalysisLayerValue>{{"code", "B"}}));
    // A key in milliseconds is taken as it stands, where the plain "start" of 1.5 above became
    // 1500.
    EXPECT_EQ(AnalysisFileParser::parseJSON(R"([{"startTimeMs": 12500, "code": "A"}])")->events[0].startMs, 12500);
    const auto playlist = AnalysisFileParser::parseJSON(
        R"({"format": "vantorel-playlist", "clips": [{"start": 1, "title": "A", "tags": ["a", "b"]}]})");
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->sourceFormat, "vantorel-playlist");
    // An array of tags gives one layer for each tag, named "Tag" rather than after the key.
    EXPECT_EQ(playlist->events[0].layers,
              (std::vector<AnalysisLayerValue>{{"title", "A"}, {"Tag", "a"}, {"Tag", "b"}}));
    // A format name the parser doesn't know is ignored and the file is read as ordinary JSON.
    EXPECT_EQ(AnalysisFileParser::parseJSON(R"({"format": "x", "data": [{"start": 1}]})")->sourceFormat, "json");
    // Valid JSON without any objects means no events, while the broken "{" is a parsing failure.
    EXPECT_EQ(AnalysisFileParser::parseJSON("3").error().kind, Kind::noEventsFound);
}

// Objects that each bring keys of their own are read object by object (kept sparse); the
// result is what the same table as CSV gives.
TEST(AnalysisFileParser, JsonObjectsWithKeysOfTheirOwnReadAsTheSameTableAsCsv) {
    constexpr int kObjects = 400;
    // The JSON reader's columns: the first object's keys sorted, then each new key as it comes.
    std::vector<std::string> columns = {"code", "k0", "result", "start"};
    // Starts at 1 because k0 belongs to the first object and is already in the sorted part.
    for (int i = 1; i < kObjects; ++i) columns.push_back("k" + std::to_string(i));
    std::string json = "[", csv;
    for (const auto& column : columns) csv += (csv.empty() ? "" : ",") + column;
    csv += "\n";
    for (int i = 0; i < kObjects; ++i) {
        const std::string code = "C" + std::to_string(i % 3), result = i % 2 ? "Made" : "Miss";
        const std::string key = "k" + std::to_string(i), note = "note " + std::to_string(i);
        json += (i ? "," : "") + std::string("{\"start\": ") + std::to_string(i) + ", \"code\": \"" + code +
                "\", \"result\": \"" + result + "\", \"" + key + "\": \"" + note + "\"}";
        // Cells not set below stay empty, which is how the CSV says that an object lacks a key.
        std::vector<std::string> cells(columns.size());
        cells[0] = code;
        cells[2] = result;
        cells[3] = std::to_string(i);
        // k0 sits at 1, between code and result. The others follow the four first columns: k1 at 3
        // + 1 = 4, k399 at 402, the last of 403.
        cells[i == 0 ? 1 : 3 + i] = note;
        for (size_t c = 0; c < cells.size(); ++c) csv += (c ? "," : "") + cells[c];
        csv += "\n";
    }
    json += "]";
    const auto fromJson = AnalysisFileParser::parseJSON(json);
    const auto fromCsv = AnalysisFileParser::parseDelimited(csv, ',');
    ASSERT_TRUE(fromJson) << fromJson.error().message("en");
    ASSERT_TRUE(fromCsv);
    ASSERT_EQ(fromJson->events.size(), static_cast<size_t>(kObjects));
    EXPECT_TRUE(fromJson->events == fromCsv->events);
    EXPECT_EQ(fromJson->uniqueLayerTypes, fromCsv->uniqueLayerTypes);
    EXPECT_EQ(fromJson->headers, columns);
    // 7 % 3 = 1 gives C1 and an odd number gives Made. The hundreds of columns this object lacks
    // leave no empty layers.
    EXPECT_EQ(fromJson->events[7].layers,
              (std::vector<AnalysisLayerValue>{{"code", "C1"}, {"result", "Made"}, {"k7", "note 7"}}));
}

TEST(MomentNaming, SynergyExportsNameMomentsByTitleOrPlayType) {
    // "TITLE " has capitals and a trailing space, and must still be recognised as the title
    // column.
    const auto result = AnalysisFileParser::parseDelimited("Synergy String,TITLE ,Play Type,In Point\n"
                                                           "s1,,Pick and Roll,1\n"
                                                           "s2,,,2\n"
                                                           "s3,Drive,,3\n",
                                                           ',');
    ASSERT_TRUE(result);
    EXPECT_EQ(result->namingChoices(), (std::vector{MomentNaming::title, MomentNaming::playType}));
    const auto byTitle = result->named(MomentNaming::title);
    // An empty title falls back on the play type, and then on the fixed name: s1 takes Pick and
    // Roll, s2 has neither, s3 keeps Drive.
    EXPECT_EQ(categories(byTitle), (std::vector<std::string>{"Pick and Roll", "No Play Type", "Drive"}));
    EXPECT_EQ(byTitle.uniqueCategories, (std::vector<std::string>{"Drive", "No Play Type", "Pick and Roll"}));
    // The fallback doesn't run the other way: s3 has a title but no play type, so it goes unnamed.
    EXPECT_EQ(categories(result->named(MomentNaming::playType)),
              (std::vector<std::string>{"Pick and Roll", "No Play Type", "No Play Type"}));
    // Without the Synergy heading there is no choice to offer, and asking for a naming leaves the
    // categories as parsed.
    const auto plain = AnalysisFileParser::parseDelimited("Start,Title,Play Type\n1,a,b\n", ',');
    EXPECT_TRUE(plain->namingChoices().empty());
    EXPECT_EQ(categories(plain->named(MomentNaming::playType)), std::vector<std::string>{"a"});
}

TEST(AnalysisImportMessages, ErrorsAndSummariesInTheUsersLanguage) {
    // Four names are written out and the rest counted; with exactly four, as below, no tail is
    // added.
    EXPECT_EQ(AnalysisImportError::perClipCopyFailed({"a", "b", "c", "d", "e"}, 6).message("en"),
              "5 of 6 clips couldn’t be copied: a, b, c, d and 1 more");
    EXPECT_EQ(AnalysisImportError::perClipCopyFailed({"a", "b", "c", "d"}, 6).message("en"),
              "4 of 6 clips couldn’t be copied: a, b, c, d");
    // 4000 seconds are 1:06:40; the hours are left off for 3599 seconds.
    EXPECT_EQ(AnalysisImportError::momentsBeyondFootage(4000000, 3599000).message("en"),
              "The moments span 1:06:40, more than the game’s footage (59:59).");
    EXPECT_EQ(AnalysisImportSummary{}.report("en"), "Imported 0 moments.");
    // Filled by position, so the values must follow the order of the fields. Zero counts are left
    // out of the report, and a shift of 1500 ms is shown as 00:01, cut down to whole seconds.
    AnalysisImportSummary summary{3, 1, 2, 0, 0, false, "id", 1500, {}};
    EXPECT_EQ(summary.report("en"),
              "Imported 3 moments, 1 category, and 2 layers.\n\n"
              "A blueprint with the file’s categories is waiting in the blueprint editor.\n\n"
              "The moments were moved 00:01 earlier to fit the video.");
    EXPECT_NE(AnalysisImportError::of(Kind::fileNotFound), AnalysisImportError::of(Kind::alreadyImported));
}

TEST(AnalysisFileParser, TimesOutsideAGameLeaveTheirRowOutAndTheSummaryNamesIt) {
    // Rows are numbered from 1 after the headings. Row 3 wouldn't fit in 64 bits once turned into
    // milliseconds, row 4 ends at 25 hours, and row 5 ends at exactly 24 hours, which is still
    // allowed.
    const auto csv = AnalysisFileParser::parseDelimited("Start,End,Code\n"
                                                        "10,12,A\n"
                                                        "-100000,5,B\n"
                                                        "9223372036854775807,9223372036854775807,C\n"
                                                        "20,90000,D\n"
                                                        "86390,86400,E\n",
                                                        ',');
    ASSERT_TRUE(csv);
    EXPECT_EQ(categories(*csv), (std::vector<std::string>{"A", "E"}));
    EXPECT_EQ(csv->rowsOutsideAGame, (std::vector<int64_t>{2, 3, 4}));
    // The same limits for times already in milliseconds, at both extremes of int64_t; here the
    // count starts at the first object.
    const auto json = AnalysisFileParser::parseJSON(R"([{"start_ms": -9223372036854775808, "code": "A"},
                                                       {"start_ms": 5000, "code": "B"},
                                                       {"start_ms": 9223372036854775807, "code": "C"}])");
    ASSERT_TRUE(json);
    EXPECT_EQ(categories(*json), std::vector<std::string>{"B"});
    EXPECT_EQ(json->rowsOutsideAGame, (std::vector<int64_t>{1, 3}));

    AnalysisImportSummary summary;
    summary.momentsCreated = 2;
    summary.rowsOutsideAGame = {2, 3, 4, 9, 11};
    EXPECT_EQ(summary.report("en"), "Imported 2 moments.\n\nRows left out because a time lies outside a game (before 0 or "
                                    "past 24 hours): 2, 3, 4, 9 and 1 more.");
}

TEST(AnalysisFolderScan, VideosAndDataFilesByName) {
    test::TempDir dir;
    for (const char* name : {"data.csv", "clips/clip10.mp4", "clips/clip2.mp4", "clips/clip1.mp4", "._game.mp4",
                             ".data.csv", "a.json", "c.xml", "DATA.TSV", "deep/deeper/x.mp4", "notes.md"})
        write(dir / name, "x");
    const auto layout = AnalysisFolderScan::scan(dir.path());
    // Numbers in names are compared as numbers, so clip2 comes before clip10. The names starting
    // with a dot are passed over, and so is the video two folders down.
    EXPECT_EQ(layout.videos,
              (std::vector<fs::path>{dir / "clips/clip1.mp4", dir / "clips/clip2.mp4", dir / "clips/clip10.mp4"}));
    // The order goes by format before name: XML, then delimited files, then JSON, although a.json
    // would come first by name.
    EXPECT_EQ(layout.dataFiles, (std::vector<fs::path>{dir / "c.xml", dir / "data.csv", dir / "DATA.TSV", dir / "a.json"}));
    EXPECT_TRUE(layout.isPerClip());
    // A single video is footage of a game, not a set of clips.
    EXPECT_FALSE((AnalysisFolderScan::Layout{{dir / "game.mp4"}, {}}).isPerClip());
    EXPECT_FALSE(AnalysisFolderScan::Layout{}.isPerClip());

    // Works on lists of paths alone, so these cases need no files.
    const auto plan = [](std::vector<fs::path> root, std::vector<fs::path> sub) {
        return AnalysisFolderScan::plan(root, sub).videos;
    };
    // Two videos at the top win over the subfolder; a single one at the top gives way to the
    // subfolder's clip.
    EXPECT_EQ(plan({"a.mp4", "b.MOV"}, {"c.mp4"}), (std::vector<fs::path>{"a.mp4", "b.MOV"}));
    EXPECT_EQ(plan({"a.mp4"}, {"c.mp4"}), std::vector<fs::path>{"c.mp4"});
    // A folder that doesn't exist gives an empty layout instead of an exception.
    EXPECT_TRUE(AnalysisFolderScan::scan(dir / "missing").dataFiles.empty());
}

} // namespace
} // namespace vantorel
