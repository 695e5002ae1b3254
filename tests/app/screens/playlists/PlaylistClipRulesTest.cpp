// The plain rules of the clip pickers, the playlist rows and the clip-data documents, as tables.
#include <gmock/gmock.h>

#include <fstream>
#include <limits>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

#include "screens/playlists/ClipPickerRules.h"
#include "screens/playlists/CustomItemMediaImport.h"
#include "screens/playlists/MediaImportPipeline.h"
#include "screens/playlists/PlaylistSheets.h"
#include "screens/playlists/PlaylistClipDocuments.h"
#include "screens/playlists/PlaylistItemList.h"
#include "screens/playlists/PlaylistRowRules.h"
#include "testing/TempDir.h"

#include <libheif/heif.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using namespace PlaylistRowRules;
using test::TempDir;

// Fills in the clip and leaves the entry's moment and override unset. Start and end are taken as
// given, so a test can make an entry that ends before it starts. The default game "G1" is the one
// that ClipData names "Lakers".
PlaylistClipWithMetadata entry(std::string id, std::string title, int64_t start, int64_t end, std::string game = "G1") {
    PlaylistClipWithMetadata e;
    e.clip.id = std::move(id);
    e.clip.title = std::move(title);
    e.clip.gameId = std::move(game);
    e.clip.startTimeMs = start;
    e.clip.endTimeMs = end;
    return e;
}

// The id is what the number map is keyed by; the category is the word written before the number,
// as in "Shot 3".
Moment momentOf(std::string id, std::string category) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    return m;
}

// Holds the data that the documents are written from. Tests change these fields directly and ask
// for a new source() afterwards.
struct ClipData : ::testing::Test {
    std::optional<Playlist> playlist = Playlist{};
    std::vector<PlaylistClipWithMetadata> entries;
    std::map<std::string, int64_t> numbers;
    std::map<std::string, Game> games;

    // Sets up three entries: an ordinary one, one with an unknown game and a negative length, and
    // a repeat of the first clip with an override. Several expected texts below depend on these
    // exact values.
    void SetUp() override {
        playlist->name = "A & B";
        Game game;
        game.id = "G1";
        game.name = "Lakers";
        games["G1"] = game;
        auto first = entry("c1", "Say \"hi\"", 1000, 3500);
        first.moment = momentOf("m1", "Shot");
        // The comma would split the CSV row into an extra column if the notes weren't quoted.
        first.clip.notes = "Good, spacing";
        // "G9" has no entry in the games map, so the documents fall back to the id itself. An end
        // of 4000 before a start of 5000 gives a duration of -1000 rather than 0.
        auto second = entry("c2", "Other", 5000, 4000, "G9");
        auto again = entry("c1", "Say \"hi\"", 1000, 3500);
        // This moment has the number 7, yet the expected row says "Shot 3": a repeated clip id
        // takes the number of its first entry.
        again.moment = momentOf("m2", "Rebound");
        again.override = PlaylistClipOverride{};
        // An empty custom title is still a set one, so it replaces the clip's title and the cell
        // comes out empty.
        again.override->customTitle = "";
        // Only the start is trimmed; the end stays at the clip's 3500, which gives a duration of
        // 2000.
        again.override->trimStartMs = 1500;
        entries = {first, second, again};
        numbers = {{"m1", 3}, {"m2", 7}};
    }
    // Source is handed the addresses of the fixture's fields, so it must not outlive the fixture.
    // Resetting the playlist leaves the pointer valid but pointing at an empty optional.
    PlaylistClipDocuments::Source source() const { return {&playlist, &entries, &numbers, &games}; }
};

// Text cells are quoted even when empty, with inner quotes doubled, while the index and the times
// stay bare. The third row shows the override at work: empty title, start 1500, duration 2000.
TEST_F(ClipData, CsvHoldsEveryEntryQuotedWithTheFirstOccurrencesNumber) {
    EXPECT_EQ(PlaylistClipDocuments::csv(source()),
              "Index,Title,Game,Original Moment #,Start (ms),End (ms),Duration (ms),Notes\n"
              "1,\"Say \"\"hi\"\"\",\"Lakers\",\"Shot 3\",1000,3500,2500,\"Good, spacing\"\n"
              "2,\"Other\",\"G9\",\"\",5000,4000,-1000,\"\"\n"
              "3,\"\",\"Lakers\",\"Shot 3\",1500,3500,2000,\"\"\n");
}

TEST_F(ClipData, XmlEscapesAndLeavesEmptyNotesOut) {
    // Drops the repeated entry. The second one remains to show that empty notes leave out their
    // element, whereas an empty moment number still gets an empty element.
    entries.resize(2);
    EXPECT_EQ(PlaylistClipDocuments::xml(source()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<playlist name=\"A &amp; B\">\n"
              "  <clip index=\"1\">\n"
              "    <title>Say &quot;hi&quot;</title>\n"
              "    <game>Lakers</game>\n"
              "    <originalMomentNumber>Shot 3</originalMomentNumber>\n"
              "    <start>1000</start>\n"
              "    <end>3500</end>\n"
              "    <duration>2500</duration>\n"
              "    <notes>Good, spacing</notes>\n"
              "  </clip>\n"
              "  <clip index=\"2\">\n"
              "    <title>Other</title>\n"
              "    <game>G9</game>\n"
              "    <originalMomentNumber></originalMomentNumber>\n"
              "    <start>5000</start>\n"
              "    <end>4000</end>\n"
              "    <duration>-1000</duration>\n"
              "  </clip>\n"
              "</playlist>\n");
    // The name now comes from an empty optional, and the root element falls back to "Untitled"
    // while the clips are still written.
    playlist.reset();
    EXPECT_THAT(PlaylistClipDocuments::xml(source()), ::testing::HasSubstr("<playlist name=\"Untitled\">"));
}

// Each case: its entries and the lines both documents give for them, CSV header and XML root aside.
struct ClipDataCase {
    // Goes into the scoped trace, so that a failing comparison names its case.
    const char* what;
    std::vector<PlaylistClipWithMetadata> entries;
    std::string csvLines;
    std::string xmlClips;
};

TEST_F(ClipData, TrickyTextsEmptyFieldsAndRepeatsComeOutByteForByte) {
    Game odd;
    // The game has no id of its own; it is found by the key "G&" under which it is stored in the
    // map.
    odd.name = "R&D \"<Gym>\"";
    games["G&"] = odd;
    Game accented;
    accented.name = "Équipe";
    games["GU"] = accented;
    // Replaces the numbers from SetUp. The id "mx", used further down, is left out on purpose to
    // get a moment without a number.
    numbers = {{"m1", 3}, {"m2", 7}, {"mq", 4}, {"mu", 12}};

    // Puts &, <, >, double and single quotes into the texts. XML has to escape all five of them,
    // while CSV has to double only the double quotes.
    auto special = entry("s", "<a href='x'>&\"", 0, 10, "G&");
    special.moment = momentOf("mq", "O'Neil <\"&\">");
    special.clip.notes = "1 > 0 & 'q'";
    // The title already looks like an XML entity. It must come out as "&amp;amp;", so that a
    // reader gets back the literal text "&amp;".
    auto escapedAlready = entry("e", "&amp;", 0, 10, "G1");
    auto breaks = entry("b", "t", 0, 10, "G1");
    // Holds a comma, quotes, a bare line feed and a carriage return with line feed. Both documents
    // must keep the line breaks as they are instead of unifying them.
    breaks.clip.notes = "a,b\nc \"d\"\r\n";
    // The empty game id matches no game, and the fallback to the id then gives an empty cell.
    auto empty = entry("z", "", 0, 0, "");
    auto overridden = entry("o", "Clip's", 0, 10, "G1");
    overridden.clip.notes = "clip notes";
    overridden.override = PlaylistClipOverride{};
    // Notes set to empty by the override win over "clip notes", so the CSV cell is empty and the
    // XML has no notes element.
    overridden.override->notesOverride = "";
    overridden.override->customTitle = "Mine";
    // Trims the end alone: the entry runs from 0 to 4, with a duration of 4.
    overridden.override->trimEndMs = 4;
    auto momentNotes = entry("n", "t", 0, 10, "G1");
    momentNotes.moment = momentOf("mx", "Shot"); // not numbered
    // Neither an override nor the clip has notes here, so the moment's are used. Its category
    // "Shot" isn't written, since without a number the whole moment cell stays empty.
    momentNotes.moment->notes = "from the moment";
    auto firstBare = entry("d1", "t", 0, 10, "G1");
    // Copies the entry with its clip id "d1". The earlier entry has no moment, so this one gets no
    // number either, although "m1" is numbered.
    auto secondNumbered = firstBare;
    secondNumbered.moment = momentOf("m1", "Shot");
    auto numbered = entry("d2", "t", 0, 10, "G1");
    numbered.moment = momentOf("m1", "Shot");
    // The reverse case: the repeat of "d2" has a moment numbered 7, but keeps the "Shot 3" of the
    // first occurrence.
    auto renumbered = numbered;
    renumbered.moment = momentOf("m2", "Rebound");
    // The start is 2^53 + 1, which a double can't hold. Passing through floating point would turn
    // ...993 into ...992 and the duration of -993 into -992.
    auto unicode = entry("u", "Café – 速攻 🏀", 9007199254740993, 9007199254740000, "GU");
    unicode.moment = momentOf("mu", "Tir à 3");
    unicode.clip.notes = "naïve";

    const std::vector<ClipDataCase> cases = {
        {"every XML special character in every text", {special},
         "1,\"<a href='x'>&\"\"\",\"R&D \"\"<Gym>\"\"\",\"O'Neil <\"\"&\"\"> 4\",0,10,10,\"1 > 0 & 'q'\"\n",
         "  <clip index=\"1\">\n"
         "    <title>&lt;a href=&apos;x&apos;&gt;&amp;&quot;</title>\n"
         "    <game>R&amp;D &quot;&lt;Gym&gt;&quot;</game>\n"
         "    <originalMomentNumber>O&apos;Neil &lt;&quot;&amp;&quot;&gt; 4</originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n"
         "    <notes>1 &gt; 0 &amp; &apos;q&apos;</notes>\n"
         "  </clip>\n"},
        {"escaped text escaped again; commas and line breaks as they are", {escapedAlready, breaks},
         "1,\"&amp;\",\"Lakers\",\"\",0,10,10,\"\"\n"
         "2,\"t\",\"Lakers\",\"\",0,10,10,\"a,b\nc \"\"d\"\"\r\n\"\n",
         "  <clip index=\"1\">\n    <title>&amp;amp;</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber></originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n  </clip>\n"
         "  <clip index=\"2\">\n    <title>t</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber></originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n"
         "    <notes>a,b\nc &quot;d&quot;\r\n</notes>\n  </clip>\n"},
        {"empty fields; an empty override beats the clip; the moment's notes last", {empty, overridden, momentNotes},
         "1,\"\",\"\",\"\",0,0,0,\"\"\n"
         "2,\"Mine\",\"Lakers\",\"\",0,4,4,\"\"\n"
         "3,\"t\",\"Lakers\",\"\",0,10,10,\"from the moment\"\n",
         "  <clip index=\"1\">\n    <title></title>\n    <game></game>\n"
         "    <originalMomentNumber></originalMomentNumber>\n"
         "    <start>0</start>\n    <end>0</end>\n    <duration>0</duration>\n  </clip>\n"
         "  <clip index=\"2\">\n    <title>Mine</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber></originalMomentNumber>\n"
         "    <start>0</start>\n    <end>4</end>\n    <duration>4</duration>\n  </clip>\n"
         "  <clip index=\"3\">\n    <title>t</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber></originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n"
         "    <notes>from the moment</notes>\n  </clip>\n"},
        {"a repeated clip takes its first entry's number, none included", {firstBare, numbered, secondNumbered, renumbered},
         "1,\"t\",\"Lakers\",\"\",0,10,10,\"\"\n"
         "2,\"t\",\"Lakers\",\"Shot 3\",0,10,10,\"\"\n"
         "3,\"t\",\"Lakers\",\"\",0,10,10,\"\"\n"
         "4,\"t\",\"Lakers\",\"Shot 3\",0,10,10,\"\"\n",
         "  <clip index=\"1\">\n    <title>t</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber></originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n  </clip>\n"
         "  <clip index=\"2\">\n    <title>t</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber>Shot 3</originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n  </clip>\n"
         "  <clip index=\"3\">\n    <title>t</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber></originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n  </clip>\n"
         "  <clip index=\"4\">\n    <title>t</title>\n    <game>Lakers</game>\n"
         "    <originalMomentNumber>Shot 3</originalMomentNumber>\n"
         "    <start>0</start>\n    <end>10</end>\n    <duration>10</duration>\n  </clip>\n"},
        {"unicode passes untouched; 64-bit times and a negative length", {unicode},
         "1,\"Café – 速攻 🏀\",\"Équipe\",\"Tir à 3 12\",9007199254740993,9007199254740000,-993,\"naïve\"\n",
         "  <clip index=\"1\">\n    <title>Café – 速攻 🏀</title>\n    <game>Équipe</game>\n"
         "    <originalMomentNumber>Tir à 3 12</originalMomentNumber>\n"
         "    <start>9007199254740993</start>\n    <end>9007199254740000</end>\n    <duration>-993</duration>\n"
         "    <notes>naïve</notes>\n  </clip>\n"},
    };
    // The playlist's name appears only in the XML root, so this doesn't affect the expected CSV.
    playlist->name = "It's \"<B&A>\"";
    const std::string header = "Index,Title,Game,Original Moment #,Start (ms),End (ms),Duration (ms),Notes\n";
    const std::string root = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<playlist name=\"It&apos;s &quot;&lt;B&amp;A&gt;&quot;\">\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // source() points at the fixture's entries, so each case is copied in there before the
        // documents are made.
        entries = c.entries;
        EXPECT_EQ(PlaylistClipDocuments::csv(source()), header + c.csvLines);
        EXPECT_EQ(PlaylistClipDocuments::xml(source()), root + c.xmlClips + "</playlist>\n");
    }
}

TEST_F(ClipData, NumbersOfEveryLengthAreWrittenInFull) {
    // Every count of digits, each at its ends, with and without a minus sign, as the index, the
    // times, the duration and the moment number.
    std::vector<int64_t> values = {0, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    // Each power of ten adds four values around a change in the number of digits. For 100 these
    // are 100, -100, 99 and -99.
    for (int64_t power = 1;; power *= 10) {
        values.insert(values.end(), {power, -power, power - 1, 1 - power});
        // The check comes before the next multiplication. The largest int64_t divided by 10 is
        // about 9.2 * 10^17, so the loop stops after 10^18; going on to 10^19 would overflow.
        if (power > std::numeric_limits<int64_t>::max() / 10) break;
    }
    entries.clear();
    numbers.clear();
    // Past 100 entries, so that the index has three digits too.
    for (size_t i = 0; i < 2 * values.size() + 60; ++i) {
        // The start moves through the values at each entry and the end at every second one, so the
        // pairs vary. The clip ids are all different, which keeps the first-occurrence rule for
        // moment numbers out of this test.
        auto e = entry("c" + std::to_string(i), "t", values[i % values.size()], values[(i / 2) % values.size()]);
        e.moment = momentOf("m" + std::to_string(i), "Shot");
        // Shifted by one from the start's value, so a document that wrote the start in place of
        // the moment number would be noticed.
        numbers[e.moment->id] = values[(i + 1) % values.size()];
        entries.push_back(e);
    }
    ASSERT_GT(entries.size(), 100u);
    std::string csv = "Index,Title,Game,Original Moment #,Start (ms),End (ms),Duration (ms),Notes\n";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist name=\"A &amp; B\">\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        // The written index counts from 1. std::to_string serves as the plain reference for how
        // each number should look.
        const std::string index = std::to_string(i + 1), number = std::to_string(numbers[e.moment->id]);
        const std::string start = std::to_string(e.clip.startTimeMs), end = std::to_string(e.clip.endTimeMs);
        // The expected duration comes from the entry itself, so this test checks how a duration is
        // written out, not how it is worked out.
        const std::string duration = std::to_string(e.effectiveDurationMs());
        csv += index + ",\"t\",\"Lakers\",\"Shot " + number + "\"," + start + "," + end + "," + duration + ",\"\"\n";
        xml += "  <clip index=\"" + index + "\">\n    <title>t</title>\n    <game>Lakers</game>\n"
               "    <originalMomentNumber>Shot " + number + "</originalMomentNumber>\n"
               "    <start>" + start + "</start>\n    <end>" + end + "</end>\n"
               "    <duration>" + duration + "</duration>\n  </clip>\n";
    }
    xml += "</playlist>\n";
    // The documents are compared as whole strings, so a single wrong, lost or extra byte in one of
    // the more than 200 entries fails the test.
    EXPECT_EQ(PlaylistClipDocuments::csv(source()), csv);
    EXPECT_EQ(PlaylistClipDocuments::xml(source()), xml);
}

TEST_F(ClipData, APlaylistWithoutClipsIsRefusedAndNothingIsWritten) {
    entries.clear();
    TempDir dir;
    for (auto kind : {PlaylistClipDocuments::Kind::xml, PlaylistClipDocuments::Kind::csv}) {
        // Written as try and catch rather than EXPECT_THROW because the message is checked too. An
        // exception of another type isn't caught here and fails the test.
        try {
            PlaylistClipDocuments::write(kind, source(), dir / "out.txt");
            // Reached only when write() returns normally, which would mean that the empty playlist
            // was accepted.
            ADD_FAILURE() << "wrote a document without clips";
        } catch (const PlaylistClipDocuments::NoClipData& error) {
            EXPECT_EQ(error.message(), "This format exports clip data and the playlist has no clips. Use the Video "
                                       "format to export slides and videos.");
        }
        // The refusal has to come before the file is created; otherwise an empty document would be
        // left behind.
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
    }
    // Called by hand to bring back the three entries cleared above, so that the same fixture can
    // also show a successful write.
    SetUp();
    PlaylistClipDocuments::write(PlaylistClipDocuments::Kind::csv, source(), dir / "out.csv");
    // Opened in binary mode so that line ends aren't translated and the comparison covers the
    // exact bytes.
    std::ifstream in(dir / "out.csv", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, PlaylistClipDocuments::csv(source()));
    // The folder "gone" doesn't exist. write() doesn't create it but reports the failure as an
    // exception, unlike NoClipData, which is about the contents.
    EXPECT_THROW(PlaylistClipDocuments::write(PlaylistClipDocuments::Kind::csv, source(), dir / "gone" / "out.csv"),
                 std::system_error);
}

TEST(ClipPickerRules, CountsAndTotalsFollowTheirFormats) {
    EXPECT_EQ(ClipPickerRules::clipCountText(0), "0 clips");
    EXPECT_EQ(ClipPickerRules::clipCountText(1), "1 clip");
    EXPECT_EQ(ClipPickerRules::clipCountText(2), "2 clips");
    EXPECT_EQ(ClipPickerRules::clipCountText(1, true), "1 clip selected");
    EXPECT_EQ(ClipPickerRules::clipCountText(3, true), "3 clips selected");

    // Sets just the end, so the clip's length is the given number of milliseconds, counted from
    // the default start.
    auto clip = [](int64_t ms) {
        Clip c;
        c.endTimeMs = ms;
        return c;
    };
    // 65 s and 70 s make 135 s, shown as 2:15. The next line shows that part seconds are cut off,
    // not rounded: 59,999 ms stays at 0:59.
    EXPECT_EQ(ClipPickerRules::totalDurationText({clip(65'000), clip(70'000)}), "2:15");
    EXPECT_EQ(ClipPickerRules::totalDurationText({clip(59'999)}), "0:59");
    EXPECT_EQ(ClipPickerRules::totalDurationText({}), "0:00");

    PlaylistCustomItem slide;
    slide.durationSeconds = 5;
    PlaylistCustomItem broken;
    // A duration that isn't finite has to count as nothing, or it would spoil the whole sum.
    broken.durationSeconds = std::numeric_limits<double>::infinity();
    // 3660 s for the clip and 5 s for the slide make 3665 s. Minutes don't roll over into hours,
    // so the text is 61:05 and not 1:01:05.
    EXPECT_EQ(ClipPickerRules::exportDurationText({entry("a", "", 0, 3'660'000)}, {slide, broken}), "61:05");
}

TEST(ClipPickerRules, SearchIgnoresCaseButNotAccentsAndKeepsOrder) {
    std::vector<ClipPickerRow> rows(4);
    rows[0].searchText = "Pick and roll";
    rows[1].searchText = "PICK play";
    rows[2].searchText = "café";
    rows[3].searchText = "cafe";
    // The result holds row positions, not the rows themselves, in the order of the rows.
    EXPECT_THAT(ClipPickerRules::filtered(rows, "pick"), ElementsAre(0, 1));
    EXPECT_THAT(ClipPickerRules::filtered(rows, "CAFÉ"), ElementsAre(2));
    // A single space is searched for as it stands rather than trimmed away. It matches the two
    // texts that contain one, while the empty search on the next line keeps every row.
    EXPECT_THAT(ClipPickerRules::filtered(rows, " "), ElementsAre(0, 1));
    EXPECT_THAT(ClipPickerRules::filtered(rows, ""), ElementsAre(0, 1, 2, 3));

    // "hidden" stands for a row that is ticked but not in the list passed in, for instance because
    // a search has filtered it out. Toggling the listed rows must leave its tick alone.
    std::set<std::string> ticked{"hidden"};
    ClipPickerRules::toggleAll({"a", "b"}, ticked);
    EXPECT_EQ(ticked, (std::set<std::string>{"a", "b", "hidden"}));
    // Now both listed ids are ticked, so the same call unticks them.
    ClipPickerRules::toggleAll({"a", "b"}, ticked);
    EXPECT_EQ(ticked, std::set<std::string>{"hidden"});
    ClipPickerRules::toggleAll({}, ticked);
    // An empty list doesn't count as fully selected, even though no row in it is unticked.
    EXPECT_FALSE(ClipPickerRules::allSelected({}, ticked));
    // Gives the positions of the ticked ids within the given list: "hidden" is at position 1.
    EXPECT_THAT(ClipPickerRules::chosen({"x", "hidden", "y"}, ticked), ElementsAre(1));
}

TEST(ClipPickerRules, EntriesAreDescribedByTheirEffectiveValues) {
    auto e = entry("c", "Own", 0, 75'000);
    e.moment = momentOf("m", "Shot");
    // The clip has no notes of its own, so the moment's become part of the search text, after the
    // title and a space. The subtitle takes the moment's category.
    e.moment->notes = "from the moment";
    const auto row = ClipPickerRules::describe(e);
    EXPECT_EQ(row.title, "Own");
    EXPECT_EQ(row.subtitle, "Shot");
    EXPECT_EQ(row.durationText, "1:15");
    EXPECT_EQ(row.searchText, "Own from the moment");
    // Without a moment there is no subtitle at all, which is different from an empty one.
    EXPECT_EQ(ClipPickerRules::describe(entry("d", "Bare", 0, 1000)).subtitle, std::nullopt);

    Clip c;
    c.title = "Drive";
    c.notes = "weak SIDE";
    c.tags = {"zone", "press"};
    // Only the tags go into the line, joined by a spaced middle dot; the title and notes set above
    // play no part.
    EXPECT_EQ(ClipPickerRules::tagLine(c), "zone \u00b7 press");
}

TEST(ClipPickerRules, FilterChoicesMakeFiltersAndCountGroups) {
    ClipPickerRules::FilterChoices choices;
    // Untouched choices must equal default filters, with each unused group left unset. An empty
    // set in its place could be read as a filter that matches nothing.
    EXPECT_EQ(choices.filters({}), PlaylistFilters{});
    EXPECT_EQ(choices.activeCount(), 0);

    choices.layers = {"Shot", "3-Point"};
    // Groups are counted, not the values in them: two layers make one active filter.
    EXPECT_EQ(choices.activeCount(), 1);
    EXPECT_THAT(*choices.filters({}).layerTypes, ::testing::UnorderedElementsAre("Shot", "3-Point"));

    // One player can be known under several ids. Choosing "P1" has to expand to both "p1" and
    // "P1", or clips stored under the other spelling would be lost. That is why filters() needs
    // the list of players.
    PlaylistFilterPlayer player{"P1", {"p1", "P1"}, "Ann", 7};
    choices.playerIds = {"P1"};
    choices.categories = {"Offense"};
    choices.outcomes = {"Made"};
    choices.quarters = {2};
    choices.useDuration = true;
    // Layers, players, categories, outcomes, quarters and duration make six groups, each counted
    // once.
    EXPECT_EQ(choices.activeCount(), 6);
    const auto filters = choices.filters({player});
    EXPECT_THAT(*filters.playerIds, ElementsAre("p1", "P1"));
    // The range from 0 to 60 was not set here; it is the default that takes effect as soon as
    // useDuration is on.
    EXPECT_EQ(filters.minDuration, 0);
    EXPECT_EQ(filters.maxDuration, 60);
    EXPECT_EQ(filters.sets, std::nullopt);
    EXPECT_EQ(ClipPickerRules::playerChipTitle(player), "#7 Ann");

    choices.setMaxDuration(30);
    // A minimum above the maximum pushes the maximum up to 45, so the range never turns upside
    // down. Further down, a maximum of 10 pulls the minimum from 20 down to 10 in the same way.
    choices.setMinDuration(45);
    EXPECT_EQ(choices.maxDuration, 45);
    choices.setMinDuration(20);
    choices.setMaxDuration(10);
    EXPECT_EQ(choices.minDuration, 10);
    choices.clear();
    EXPECT_EQ(choices.filters({player}), PlaylistFilters{});
}

TEST(PlaylistRowRules, ClicksTellDoubleFromSingle) {
    struct Click {
        ClickTarget target;
        double at;
        bool modifier;
        ClickResult expected;
    };
    // The cases in order: a double click on the row, one on the title, a change of target, a
    // modifier key on the second click, a pause longer than the window, and a third quick click.
    // The last one selects, because a completed double click uses up both of its clicks.
    const std::vector<std::vector<Click>> cases = {
        {{ClickTarget::row, 0, false, ClickResult::select}, {ClickTarget::row, 0.1, false, ClickResult::play}},
        {{ClickTarget::title, 0, false, ClickResult::select}, {ClickTarget::title, 0.1, false, ClickResult::editTitle}},
        {{ClickTarget::row, 0, false, ClickResult::select}, {ClickTarget::title, 0.1, false, ClickResult::select}},
        {{ClickTarget::row, 0, false, ClickResult::select}, {ClickTarget::row, 0.1, true, ClickResult::select}},
        {{ClickTarget::row, 0, false, ClickResult::select}, {ClickTarget::row, 0.5, false, ClickResult::select}},
        {{ClickTarget::row, 0, false, ClickResult::select},
         {ClickTarget::row, 0.1, false, ClickResult::play},
         {ClickTarget::row, 0.2, false, ClickResult::select}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A new window for each case, since it remembers the previous click; a shared one could
        // pair the last click of one case with the first of the next.
        DoubleClickWindow<ClickTarget> clicks;
        // Set explicitly so that the results don't depend on a system setting: a gap of 0.1 lies
        // inside the window and 0.5 outside.
        clicks.window = 0.4;
        for (const Click& c : cases[i]) EXPECT_EQ(clipRowClick(clicks, c.target, c.at, c.modifier), c.expected) << "case " << i;
    }
}

TEST(PlaylistRowRules, MenusPaletteAndDetails) {
    // An empty callback leaves its entry out of the menu, so only "Remove" is left. Nothing stands
    // above it, hence no divider.
    const auto removeOnly = standardItems({}, {}, [] {});
    ASSERT_EQ(removeOnly.size(), 1u);
    EXPECT_FALSE(dividerBefore(removeOnly, 0));
    const auto all = standardItems([] {}, [] {}, [] {});
    std::vector<std::string> titles;
    for (const auto& item : all) titles.push_back(item.title);
    EXPECT_THAT(titles, ElementsAre("Play", "Rename\u2026", "Remove"));
    // "Remove" is at index 2 here and is set apart from the entries above it. The divider follows
    // from the position in the finished menu, not from the entry alone.
    EXPECT_TRUE(dividerBefore(all, 2));
    EXPECT_EQ(rowColorPalette().size(), 8u);
    EXPECT_STREQ(rowColorPalette()[3].hex, "4caf50");

    EXPECT_EQ(outcomeBadge(std::nullopt), std::nullopt);
    EXPECT_EQ(outcomeBadge("Made")->tintHex, "5adc8c");
    // Only the exact spelling "Made" counts as a success; "made" falls through to the cross icon.
    // An empty outcome still gets a badge with empty text, whereas an absent one gets none.
    EXPECT_EQ(outcomeBadge("made")->icon, "xmark.circle.fill");
    EXPECT_EQ(outcomeBadge("")->text, "");
    // A lone dash in the players' place means that there are none and is dropped like an empty
    // text, so no "Players" line appears.
    EXPECT_TRUE(detailLines("", "\u2014", "").empty());
    EXPECT_THAT(detailLines("Shot", "Ann", "n"),
                ElementsAre(ClipDetailLine{"Layers", "Shot"}, ClipDetailLine{"Players", "Ann"}, ClipDetailLine{"Notes", "n"}));
}

TEST(PlaylistRowRules, TitleTargetsNameTheirClips) {
    auto a = entry("c1", "Same", 0, 1);
    auto b = entry("c2", "Same", 0, 1);
    PlaylistClipTitleTarget single{PlaylistClipTitleTarget::Single{a}};
    PlaylistClipTitleTarget bulk{PlaylistClipTitleTarget::Bulk{{a, b}}};
    EXPECT_EQ(single.id(), "single-c1");
    // The id combines the sort of target with the clip ids, joined by "+", so a single and a bulk
    // edit of the same clip stay apart.
    EXPECT_EQ(bulk.id(), "bulk-c1+c2");
    EXPECT_EQ(bulk.commonTitle(), "Same");
    // Titles are compared exactly, so a different first letter is enough to leave no common title,
    // and the result is empty.
    b.clip.title = "same";
    EXPECT_EQ((PlaylistClipTitleTarget{PlaylistClipTitleTarget::Bulk{{a, b}}}.commonTitle()), "");
    a.override = PlaylistClipOverride{};
    // The effective title counts: an empty custom title hides the clip's "Same".
    a.override->customTitle = "";
    EXPECT_EQ((PlaylistClipTitleTarget{PlaylistClipTitleTarget::Single{a}}.commonTitle()), "");
    // This form carries pairs of id and title instead of whole entries, yet it builds its id in
    // the same way as Bulk.
    PlaylistClipTitleTarget titles{PlaylistClipTitleTarget::BulkTitles{{{"x", "X"}, {"y", "X"}}}};
    EXPECT_EQ(titles.id(), "bulk-x+y");

    // Blanks are removed at both ends only; the two spaces inside the title stay.
    EXPECT_EQ(savedTitle(single, "  A  b \n"), "A  b");
    EXPECT_EQ(savedTitle(single, "   "), "");
    // A blank title for several clips means that nothing is saved, while a blank title for a
    // single clip is saved as an empty one. The optional result is what keeps the two apart.
    EXPECT_EQ(savedTitle(bulk, " \t "), std::nullopt);
}

TEST(PlaylistRowRules, DropTargetsTheNearestRowOutsideTheDraggedSet) {
    const std::vector<std::string> rows{"a", "b", "c", "d"};
    // Distances run from the middle of each row, which is at 20, 60, 100 and 140. A pointer at 40
    // is therefore 20 away from both "a" and "b".
    const std::map<std::string, RowFrame> frames{{"a", {0, 40}}, {"b", {40, 80}}, {"c", {80, 120}}, {"d", {120, 160}}};
    EXPECT_EQ(nearestTarget(40, rows, frames, {"d"}), "a");  // a tie marks the upper row
    // Dragging "b", which is part of the selection, takes "b" and "c" out of the running. From 70,
    // "a" is 50 away and "d" is 70, so "a" wins.
    EXPECT_EQ(nearestTarget(70, rows, frames, draggedSet("b", {"b", "c"})), "a");
    // The dragged row isn't part of the selection, so it moves alone and the selected "b", only 10
    // away, may be the target.
    EXPECT_EQ(nearestTarget(70, rows, frames, draggedSet("d", {"b", "c"})), "b");
    EXPECT_EQ(nearestTarget(70, rows, {{"a", {0, 40}}}, {"d"}), "a"); // rows without a frame are skipped
    // The only row is the dragged one, so there is nothing to drop on.
    EXPECT_EQ(nearestTarget(70, {"a"}, frames, draggedSet("a", {})), std::nullopt);

    // Frames are measured from the top of a visible area 500 high. "b" and "d" end 20 from its
    // bottom edge, "a" starts 10 from its top, and "c" starts exactly 28 from it.
    const std::map<std::string, RowFrame> viewport{{"b", {460, 480}}, {"c", {28, 60}}, {"a", {10, 30}}, {"d", {460, 480}}};
    // "b" is close to the bottom edge, so the next row down should be brought into view. That is
    // "c", but it is being dragged, so the answer moves on to "d".
    EXPECT_EQ(edgeReveal("b", rows, viewport, 500, {"c"}), "d");
    EXPECT_EQ(edgeReveal("d", rows, viewport, 500, {}), std::nullopt);
    EXPECT_EQ(edgeReveal("c", rows, viewport, 500, {}), std::nullopt); // exactly 28
    // "a" lies within the edge zone, but it is the first row and there is none above it to reveal.
    // "d" at the bottom is the same case from the other end.
    EXPECT_EQ(edgeReveal("a", rows, viewport, 500, {}), std::nullopt);
    EXPECT_EQ(edgeReveal("b", rows, {{"b", {10, 30}}}, 500, {"a"}), std::nullopt);
    // Near the top edge the search runs upwards, and it passes over the dragged "b" to reach "a".
    EXPECT_EQ(edgeReveal("c", rows, {{"c", {10, 30}}}, 500, {"b"}), "a");
    // A visible area without height has no edges to measure from, so no row is revealed.
    EXPECT_EQ(edgeReveal("b", rows, viewport, 0, {}), std::nullopt);
}

struct MediaImport : ::testing::Test {
    TempDir dir;
    fs::path scratch = dir / "scratch";
    CustomItemMediaImport::PresentationRenderer saved = CustomItemMediaImport::presentationRenderer();
    void TearDown() override { CustomItemMediaImport::presentationRenderer() = saved; }
    fs::path file(const std::string& name, const std::string& bytes = "x") {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

TEST_F(MediaImport, FilesAreClassifiedByExtensionAndContent) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The capital extension is deliberate: matching has to ignore case. A readable picture is used
    // where it lies, with no copy in the scratch folder.
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "photo.JPG").string()), "JPG"));
    using Kind = MediaImportError::Kind;
    EXPECT_EQ(CustomItemMediaImport::resolve(dir / "photo.JPG", scratch),
              MediaResolution(ResolvedMedia{dir / "photo.JPG", PlaylistItemType::slide}));
    // A video is accepted by its extension alone; these bytes are no movie, and it resolves all
    // the same. An image is decoded first, as the next case shows.
    EXPECT_EQ(CustomItemMediaImport::resolve(file("clip.MOV", "damaged"), scratch),
              MediaResolution(ResolvedMedia{dir / "clip.MOV", PlaylistItemType::video}));
    // std::get throws if the result is resolved media instead, so a wrongly accepted file fails
    // the test at this point.
    const auto corrupt = std::get<MediaImportError>(CustomItemMediaImport::resolve(file("broken.png"), scratch));
    EXPECT_EQ(corrupt.kind, Kind::unreadableImage);
    EXPECT_EQ(corrupt.description(), "That image couldn't be read. Try a different file.");
    const auto bare = std::get<MediaImportError>(CustomItemMediaImport::resolve(file("README"), scratch));
    EXPECT_EQ(bare.description(), "That file type isn't supported.");
    // The message gives the extension in lower case although the file is named "notes.TXT". For
    // "README", which has no extension, a shorter sentence is used.
    EXPECT_EQ(std::get<MediaImportError>(CustomItemMediaImport::resolve(file("notes.TXT"), scratch)).description(),
              "\".txt\" files aren't supported. Use an image, video, or a PowerPoint/Keynote presentation.");
}

TEST_F(MediaImport, PipesNamedLikeSlidesAreRefusedWithoutBeingOpened) {
    using Kind = MediaImportError::Kind;
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"x.png", Kind::unreadableImage}, {"x.pdf", Kind::unreadableImage},
                 {"x.heic", Kind::unreadableImage}, {"x.pptx", Kind::unreadableDocument}};
    // The converter must not even be asked.
    CustomItemMediaImport::presentationRenderer() = [](const fs::path&, const fs::path&)
        -> std::variant<fs::path, std::string> { return std::string("asked"); };
    for (const auto& c : cases) {
        const auto pipe = dir / c.name;
        // Opening a pipe for reading blocks until someone opens it for writing, and here nobody
        // does. A resolver that opened it would hang, so reaching the checks is part of the proof.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << c.name;
        const auto refused = std::get<MediaImportError>(CustomItemMediaImport::resolve(pipe, scratch));
        EXPECT_EQ(refused.kind, c.kind) << c.name;
        EXPECT_NE(refused.underlying.value_or(""), "asked") << c.name;
    }
}

// A 40 by 20 picture, blue in its left quarter and red elsewhere, stored with `orientation`.
bool writeHeic(const fs::path& target, heif_orientation orientation) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    // The chain stops at the first failure and leaves the later pointers null, which the clean-up
    // at the end relies on.
    bool written = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
                   heif_image_create(40, 20, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code ==
                       heif_error_Ok &&
                   heif_image_add_plane(image, heif_channel_interleaved, 40, 20, 8).code == heif_error_Ok;
    if (written) {
        // Lossless encoding keeps the two flat colours, and the border between them, close enough
        // for the pixel checks.
        heif_encoder_set_lossless(encoder, true);
        int stride = 0;
        uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                // A row may be padded beyond its 40 * 3 bytes, so rows are stepped by the stride
                // that the library reports and not by the width.
                uint8_t* pixel = pixels + y * stride + x * 3;
                pixel[0] = x < 10 ? 0 : 255;
                pixel[1] = 0;
                pixel[2] = x < 10 ? 255 : 0;
            }
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = orientation;
        written = heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok &&
                  heif_context_write_to_file(context, target.c_str()).code == heif_error_Ok;
        heif_encoding_options_free(options);
    }
    // Reached on success and on failure alike. The image and encoder may still be null, while the
    // context is freed in either case.
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    return written;
}

// Uses loose limits instead of an exact colour, since encoding and colour conversion may shift the
// values a little.
bool isBlue(QRgb pixel) { return qBlue(pixel) > 180 && qRed(pixel) < 80; }

TEST_F(MediaImport, HeicPicturesBecomePngsTurnedAsStored) {
    struct Case {
        heif_orientation orientation;
        QSize size;
        QPoint blue, red;
    };
    // Turned 90 degrees clockwise, the left edge becomes the top edge. The 40 by 20 picture comes
    // out as 20 by 40, with the blue quarter in its first 10 rows.
    for (const Case& c : {Case{heif_orientation_normal, {40, 20}, {2, 10}, {38, 10}},
                          Case{heif_orientation_rotate_90_cw, {20, 40}, {10, 2}, {10, 38}}}) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // The orientation's number goes into the name, so the second picture doesn't overwrite the
        // first.
        const fs::path heic = dir / ("photo" + std::to_string(c.orientation) + ".HEIC");
        ASSERT_TRUE(writeHeic(heic, c.orientation));
        const auto slide = std::get<ResolvedMedia>(CustomItemMediaImport::resolve(heic, scratch));
        EXPECT_EQ(slide.itemType, PlaylistItemType::slide);
        // The converted picture goes into the caller's folder and not next to the original.
        EXPECT_EQ(slide.path.parent_path(), scratch);
        EXPECT_EQ(slide.path.extension(), ".png");
        const QImage png(QString::fromStdString(slide.path.string()));
        // Must hold before the pixel checks, because their coordinates are outside the picture if
        // it wasn't turned.
        ASSERT_EQ(png.size(), c.size);
        EXPECT_TRUE(isBlue(png.pixel(c.blue)));
        EXPECT_FALSE(isBlue(png.pixel(c.red)));
    }
    EXPECT_EQ(std::get<MediaImportError>(CustomItemMediaImport::resolve(file("damaged.heic", "not a picture"), scratch)).kind,
              MediaImportError::Kind::unreadableImage);
}

TEST_F(MediaImport, APdfIsItsFirstPageFittedIntoThePreviewSize) {
    struct Case {
        QSizeF points;
        QSize pixels;
    };
    // The page is enlarged to fit 2400 by 1800 with its proportions kept. 400 by 300 points grows
    // sixfold and fills it; 300 by 600 is limited by the height, grows threefold and ends up 900
    // wide.
    for (const Case& c : {Case{{400, 300}, {2400, 1800}}, Case{{300, 600}, {900, 1800}}}) {
        const fs::path pdf = dir / ("handout" + std::to_string(c.pixels.width()) + ".pdf");
        {
            // The inner block makes sure that the painter finishes first and then the writer, so
            // the PDF is complete on disk before it is resolved.
            QPdfWriter writer(QString::fromStdString(pdf.string()));
            writer.setPageSize(QPageSize(c.points, QPageSize::Point));
            // Without margins the painter's viewport is the whole page, so the blue reaches the
            // edges.
            writer.setPageMargins({});
            QPainter painter(&writer);
            painter.fillRect(painter.viewport(), Qt::blue);
            writer.newPage(); // a second page, white, that must not be the one shown
        }
        const auto slide = std::get<ResolvedMedia>(CustomItemMediaImport::resolve(pdf, scratch));
        EXPECT_EQ(slide.path.parent_path(), scratch);
        const QImage png(QString::fromStdString(slide.path.string()));
        EXPECT_EQ(png.size(), c.pixels);
        // The centre would be white if the second page had been rendered.
        EXPECT_TRUE(isBlue(png.pixel(c.pixels.width() / 2, c.pixels.height() / 2)));
    }
    EXPECT_EQ(std::get<MediaImportError>(CustomItemMediaImport::resolve(file("broken.PDF", "%PDF-1.4 nothing"), scratch)).kind,
              MediaImportError::Kind::unreadableImage);
}

TEST_F(MediaImport, PresentationsRenderIntoTheCallersFolder) {
    CustomItemMediaImport::presentationRenderer() = [](const fs::path&, const fs::path&)
        -> std::variant<fs::path, std::string> { return std::string("LibreOffice is not installed"); };
    const auto failed = std::get<MediaImportError>(CustomItemMediaImport::resolve(file("deck.pptx"), scratch));
    EXPECT_EQ(failed.kind, MediaImportError::Kind::unreadableDocument);
    EXPECT_EQ(failed.description(), "Couldn't render a preview of that .pptx file. (LibreOffice is not installed)");
    // With both extension and reason empty, the sentence loses those parts and leaves no stray dot
    // or empty brackets.
    EXPECT_EQ((MediaImportError{MediaImportError::Kind::unreadableDocument, "", ""}).description(),
              "Couldn't render a preview of that file.");

    CustomItemMediaImport::presentationRenderer() = [](const fs::path&, const fs::path& into)
        -> std::variant<fs::path, std::string> {
        QImage page(4, 3, QImage::Format_RGB32);
        page.fill(Qt::white);
        return *CustomItemMediaImport::writeTemporaryPNG(page, into);
    };
    const auto slide = std::get<ResolvedMedia>(CustomItemMediaImport::resolve(file("deck.odp"), scratch));
    EXPECT_EQ(slide.itemType, PlaylistItemType::slide);
    EXPECT_EQ(slide.path.parent_path(), scratch);
    EXPECT_EQ(slide.path.extension(), ".png");

    QMimeData pasted;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    pasted.setImageData(image);
    // Image data on its own has no file behind it, so it is first written out as one in the
    // scratch folder.
    const auto written = CustomItemMediaImport::mediaFileFrom(pasted, scratch);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->parent_path(), scratch);
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "photo.jpg").string()))});
    dropped.setImageData(image);
    // When a file's address and image data come together, the file wins and no copy is made. This
    // test never creates photo.jpg, so the path is handed back without a look at the file.
    EXPECT_EQ(CustomItemMediaImport::mediaFileFrom(dropped, scratch), dir / "photo.jpg");
    EXPECT_EQ(CustomItemMediaImport::mediaFileFrom(QMimeData(), scratch), std::nullopt);
}

// Adds a pipeline whose resolver only stores its callbacks. The test plays the part of the slow
// work and decides when, and in which order, each pick finishes.
struct PlaylistMediaPipeline : MediaImport {
    // Resolutions held back until the test hands them out, in any order.
    std::vector<std::pair<fs::path, std::function<void(const MediaResolution&)>>> waiting;
    // The entries of `waiting` are in the order of the picks, so waiting[0] finishes the first
    // pick. The list is declared before the pipeline because the resolver writes to it.
    MediaImportPipeline held{[this](const fs::path& file, const fs::path&, auto done) {
        waiting.emplace_back(file, std::move(done));
    }};
    std::vector<std::string> resolved;
    // Called with the path of media that has been accepted, so `resolved` shows which picks got
    // through.
    MediaImportPipeline::OnResolved record = [this](const std::string& path) { resolved.push_back(path); };
};

TEST_F(PlaylistMediaPipeline, OnlyTheNewestPickCountsAndAFailureKeepsTheEarlierMedia) {
    held.pick(dir / "first.png", record);
    held.pick(dir / "second.png", record);
    // The second pick doesn't wait for the first: both have been started, and only their results
    // are sorted out later.
    ASSERT_EQ(waiting.size(), 2u);
    // Finishes the newer pick first. The pipeline is then idle, although the first pick is still
    // unanswered.
    waiting[1].second(ResolvedMedia{dir / "second.png", PlaylistItemType::slide});
    EXPECT_FALSE(held.isResolving());
    EXPECT_EQ(resolved, std::vector<std::string>{(dir / "second.png").string()});
    held.pick(dir / "third.mov", record);
    waiting[0].second(ResolvedMedia{dir / "first.png", PlaylistItemType::slide}); // late: dropped
    // The late answer belongs to the first pick, so it must not end the wait for the third one
    // either.
    EXPECT_TRUE(held.isResolving());
    waiting[2].second(MediaImportError{MediaImportError::Kind::unsupportedType, "txt", std::nullopt});
    EXPECT_FALSE(held.isResolving());
    // The failure sets an error text but reports no path, so the media from the second pick stays
    // in use.
    EXPECT_EQ(resolved.size(), 1u);
    EXPECT_EQ(held.errorText(), "\".txt\" files aren't supported. Use an image, video, or a PowerPoint/Keynote presentation.");

    QGuiApplication::clipboard()->clear();
    held.pasteFromClipboard(record);
    EXPECT_FALSE(held.isResolving());
    // An empty clipboard is refused before the resolver is called, so no fourth callback is
    // waiting. The error text from the earlier failure is replaced.
    EXPECT_EQ(waiting.size(), 3u);
    EXPECT_EQ(held.errorText(),
              "Nothing usable on the clipboard. Copy a slide (Ctrl+C) in PowerPoint/Keynote first, then Paste.");
    // The return value tells the caller whether the drop was taken; data without files or a
    // picture is not.
    EXPECT_FALSE(held.importDrop(QMimeData(), record));
}

TEST_F(PlaylistMediaPipeline, TheNewItemSheetTakesDroppedAndPastedMediaThroughTheResolver) {
    // The outer optional tells whether the sheet has saved at all, the inner one whether the saved
    // item has media.
    std::optional<std::optional<std::string>> saved;
    NewCustomItemSheet sheet(PlaylistItemType::video, [&](const NewCustomItemSheet::Result& r) { saved = r.mediaPath; }, {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const fs::path pdf = dir / "Baseline.pdf";
    {
        QPdfWriter writer(QString::fromStdString(pdf.string()));
        QPainter painter(&writer);
        painter.fillRect(painter.viewport(), Qt::blue);
    }
    // A PDF dropped on a video's sheet becomes its media all the same: a PNG of its first page,
    // and Save waits for it.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(pdf.string()))});
    // The events are sent straight to the sheet, so no real drag is needed. The enter event goes
    // first, as in a real drag, and has to be accepted.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&sheet, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&sheet, &drop);
    // Resolving must still be running when the drop returns, otherwise the check on an early save
    // below would prove nothing.
    ASSERT_TRUE(sheet.mediaPipeline()->isResolving());
    sheet.save();
    EXPECT_FALSE(saved);
    // Keeps the event loop running while it waits, for up to 20 seconds, so that the result can be
    // delivered to the sheet.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.mediaPipeline()->isResolving(), 20000);
    sheet.save();
    ASSERT_TRUE(saved && *saved);
    // The saved path is the PNG in the sheet's own folder, not the PDF that was dropped.
    EXPECT_EQ(fs::path(**saved).parent_path(), sheet.mediaPipeline()->scratch());
    EXPECT_TRUE(isBlue(QImage(QString::fromStdString(**saved)).pixel(50, 50)));

    // A pasted picture goes the same road into the sheet's own folder.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(picture);
    // This call sets the sheet's media through its callback, so the path reaches the sheet only
    // once the picture has been resolved.
    sheet.mediaPipeline()->pasteFromClipboard([&](const std::string& path) { sheet.setMediaPath(path); });
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.mediaPipeline()->isResolving(), 20000);
    sheet.save();
    ASSERT_TRUE(saved && *saved);
    // `saved` still held the PDF's picture before this save; the size of 6 by 4 shows that the
    // pasted picture took its place.
    EXPECT_EQ(QImage(QString::fromStdString(**saved)).size(), QSize(6, 4));
    EXPECT_TRUE(sheet.titleField()->text().isEmpty()); // a written picture's name is no title
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST(PlaylistItemListDrag, AnAbandonedRowDragLeavesNothingForAForeignDropToReorder) {
    PlaylistItemListModel model;
    std::vector<PlaylistItemKind> items;
    for (const char* id : {"a", "b", "c"}) items.emplace_back(entry(id, id, 0, 1000));
    PlaylistItemListModel::Rows rows;
    rows.items = std::make_shared<const std::vector<PlaylistItemKind>>(std::move(items));
    model.setRows(rows);
    std::vector<std::pair<std::string, std::string>> reorders;
    // Records each move instead of carrying it out, so the rows keep their order a, b, c
    // throughout the test.
    model.onReorder = [&](const std::string& dragged, const std::string& target) { reorders.emplace_back(dragged, target); };
    PlaylistItemListView list;
    list.setModel(&model);
    list.resize(300, 400);
    list.show();
    // All rows are alike, so one measured height serves for all of them. Positions below are given
    // in rows: 2.5 is the middle of the third.
    const int rowHeight = list.visualRect(model.index(0, 0)).height();

    // The list's ids have "clip-" in front of the clip's own id. The drag is begun directly,
    // without a real drag and its own event loop.
    list.beginRowDrag("clip-a");
    EXPECT_TRUE(list.performRowDrop(2.5 * rowHeight));
    ASSERT_EQ(reorders.size(), 1u);
    EXPECT_EQ(reorders[0], (std::pair<std::string, std::string>{"clip-a", "clip-c"}));
    list.endRowDrag();

    list.beginRowDrag("clip-b");
    list.endRowDrag(); // dropped outside the list
    // Ending the drag has to forget the row. If it stayed behind, a later drop from elsewhere
    // could be taken for this row.
    EXPECT_EQ(list.draggedItemId(), std::nullopt);
    QMimeData foreign;
    // The text is the same as a real row's id on purpose: a move must depend on a drag begun in
    // this list, not on the text carried.
    foreign.setText(QStringLiteral("clip-b"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 2.5 * rowHeight), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even though the enter event was refused, to check that the drop handler
    // also refuses by itself.
    QCoreApplication::sendEvent(list.viewport(), &drop);
    EXPECT_EQ(reorders.size(), 1u);

    // A multi-selection moves as one: none of its rows is a target.
    list.multiSelection = [] { return std::set<std::string>{"clip-a", "clip-b"}; };
    list.beginRowDrag("clip-a");
    // The pointer is over "clip-a", which is being dragged, and "clip-b" moves with it. The
    // nearest row left is "clip-c".
    list.updateDropTarget(0.5 * rowHeight);
    EXPECT_EQ(list.dropTargetId(), "clip-c");
    list.endRowDrag();
    list.multiSelection = nullptr;

    // The marker stands in the seam the row lands in: below the target dragged down, above it
    // dragged up, none before a row is targeted; inset on both sides, two points high.
    struct MarkerCase {
        const char* dragged;
        // In rows from the top; a negative value means that no target is set before the marker is
        // asked for.
        double y;
        std::optional<int> seam; // the row boundary, in rows from the top
    };
    // Dragging "a" onto the third row puts the marker below it, at boundary 3. Dragging "c" onto
    // the first row puts it above, at boundary 0.
    for (const MarkerCase& c : std::vector<MarkerCase>{{"clip-a", 2.5, 3}, {"clip-c", 0.5, 0}, {"clip-b", -1, std::nullopt}}) {
        SCOPED_TRACE(c.dragged);
        list.beginRowDrag(c.dragged);
        if (c.y >= 0) list.updateDropTarget(c.y * rowHeight);
        const auto marker = list.dropMarkerRect();
        ASSERT_EQ(marker.has_value(), c.seam.has_value());
        if (marker) {
            // The marker is two points high, so top + 1 is its middle. One point of leeway allows
            // for a marker kept inside the view at its upper or lower edge.
            EXPECT_LE(std::abs(marker->top() + 1 - *c.seam * rowHeight), 1);
            EXPECT_EQ(marker->height(), 2);
            EXPECT_EQ(marker->left(), 12);
            // QRect::right() is the last column inside the rectangle, hence the added 1 when
            // measuring the margin of 12.
            EXPECT_EQ(marker->right() + 1, list.viewport()->width() - 12);
        }
        list.endRowDrag();
        EXPECT_FALSE(list.dropMarkerRect());
    }
}

TEST(PlaylistItemListLayout, RowsTakeTheirHeightsAfreshWhenTheRowsChange) {
    // Rows of 40 points, 60 with a notes line; every height the list asks for is counted.
    PlaylistItemListModel model;
    PlaylistItemListView list;
    // Set back to 0 before each change of rows, so every case counts only its own requests.
    int asked = 0;
    list.rowHeight = [&](int row) {
        ++asked;
        return model.items()[static_cast<size_t>(row)].clipRow()->clip.notes.empty() ? 40 : 60;
    };
    // Returns the widget already shown, if there is one, and otherwise makes a new one, so rows
    // keep their widgets from one change to the next.
    list.rowWidget = [](int, QWidget* shown) { return shown ? shown : new QWidget; };
    list.setModel(&model);
    list.resize(300, 400);
    list.show();

    struct Case {
        const char* what;
        int rows;
        std::set<int> withNotes;
        bool oneSize;
        std::vector<std::pair<int, int>> tops; // row, top
    };
    // With plain rows, row 49 starts at 49 * 40 = 1960. A notes line in row 1 leaves that row's
    // own top at 40 and pushes all later rows down by 20: row 3 to 140 and row 49 to 1980.
    const std::vector<Case> cases = {
        {"fresh rows of one height", 50, {}, true, {{3, 120}, {49, 1960}}},
        {"the same rows, one of them with a notes line", 50, {1}, false, {{1, 40}, {3, 140}, {49, 1980}}},
        {"the notes line gone again", 50, {}, true, {{3, 120}}},
        {"more rows", 60, {}, true, {{59, 2360}}},
    };
    // The cases share one model and one list and build on each other, because the test is about
    // what changes from one set of rows to the next. Their order matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlaylistItemKind> items;
        for (int i = 0; i < c.rows; ++i) {
            auto e = entry("c" + std::to_string(i), "Clip", 0, 1000);
            if (c.withNotes.contains(i)) e.clip.notes = "Notes";
            items.emplace_back(std::move(e));
        }
        PlaylistItemListModel::Rows rows;
        rows.items = std::make_shared<const std::vector<PlaylistItemKind>>(std::move(items));
        asked = 0;
        model.setRows(std::move(rows));
        // Lets any layout that was put off until the event loop run take place before positions
        // are read.
        QCoreApplication::processEvents();
        for (const auto& [row, top] : c.tops) EXPECT_EQ(list.visualRect(model.index(row)).top(), top) << "row " << row;
        EXPECT_EQ(asked, c.rows); // once per row and change, however often the list lays out
        // Uniform sizes may be used only while all rows are equally high. The setting has to go
        // off for the single taller row and come back on afterwards.
        EXPECT_EQ(list.uniformItemSizes(), c.oneSize);
        // A live row fills its row's rectangle.
        list.syncRowWidgets();
        // Stops here if the row has no live widget, since the next line reads its geometry.
        ASSERT_NE(list.indexWidget(model.index(0)), nullptr);
        EXPECT_EQ(list.indexWidget(model.index(0))->geometry(), list.visualRect(model.index(0)));
    }
}

TEST(PlaylistItemListDrag, TheEndZoneMovesARowDragToTheEndAndImportsEverythingElse) {
    PlaylistItemListModel model;
    std::vector<PlaylistItemKind> items;
    for (const char* id : {"a", "b", "c"}) items.emplace_back(entry(id, id, 0, 1000));
    PlaylistItemListModel::Rows rows;
    rows.items = std::make_shared<const std::vector<PlaylistItemKind>>(std::move(items));
    model.setRows(rows);
    std::vector<std::pair<std::string, std::string>> reorders;
    model.onReorder = [&](const std::string& dragged, const std::string& target) { reorders.emplace_back(dragged, target); };
    PlaylistItemListView list;
    list.setModel(&model);
    QWidget zoneWidget;
    // The zone is tied to both the list, whose row drag it asks about, and a widget, whose drag
    // events it handles.
    PlaylistEndDropZone zone(list, zoneWidget);
    int imports = 0;
    zone.onImport = [&](const QMimeData&) {
        ++imports;
        return true;
    };
    // Sends a drop or, for any other type, a drag-enter event to the zone's widget and returns
    // whether it was accepted. For a drop, that means something was actually done with the data.
    const auto send = [&](QEvent::Type type, const QMimeData& data) {
        if (type == QEvent::Drop) {
            QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&zoneWidget, &drop);
            return drop.isAccepted();
        }
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&zoneWidget, &enter);
        return enter.isAccepted();
    };
    QMimeData rowText;
    rowText.setText(QStringLiteral("clip-a"));

    // A row drag marks the last row and moves there.
    list.multiSelection = [] { return std::set<std::string>{"clip-a", "clip-b"}; };
    list.beginRowDrag("clip-a");
    EXPECT_TRUE(send(QEvent::DragEnter, rowText));
    // The zone borrows the list's own marker for a row drag: the last row becomes the target,
    // although the pointer is not over the list.
    EXPECT_EQ(list.dropTargetId(), "clip-c");
    // The zone lights up only for imports, so that the user sees one mark and not two.
    EXPECT_FALSE(zone.isTargeted());
    EXPECT_TRUE(send(QEvent::Drop, rowText));
    ASSERT_EQ(reorders.size(), 1u);
    EXPECT_EQ(reorders[0], (std::pair<std::string, std::string>{"clip-a", "clip-c"}));
    // The drop itself clears the target, before the drag is ended.
    EXPECT_EQ(list.dropTargetId(), std::nullopt);
    list.endRowDrag();

    // A dragged row or block that holds the last row already ends the list: it stays (moving it
    // onto the row above would send it back up the list).
    for (const auto& [selection, dragged] : {std::pair{std::set<std::string>{}, "clip-c"},
                                             std::pair{std::set<std::string>{"clip-a", "clip-c"}, "clip-a"},
                                             std::pair{std::set<std::string>{"clip-b", "clip-c"}, "clip-b"}}) {
        // The lambda keeps its own copy of the set, so the hook doesn't refer to a loop variable
        // that is gone after this round.
        list.multiSelection = [chosen = selection] { return chosen; };
        list.beginRowDrag(dragged);
        // Entering is accepted even though there is nothing to do; what shows that the block stays
        // put is the unset target and the refused drop.
        EXPECT_TRUE(send(QEvent::DragEnter, rowText)) << dragged;
        EXPECT_EQ(list.dropTargetId(), std::nullopt) << dragged;
        EXPECT_FALSE(send(QEvent::Drop, rowText)) << dragged;
        list.endRowDrag();
    }
    EXPECT_EQ(reorders.size(), 1u);
    list.multiSelection = [] { return std::set<std::string>{"clip-a", "clip-c"}; };

    // Files (or a row drag carrying a file) are an import and light the zone until it is left.
    QMimeData files;
    // The file needn't exist, because the import callback only counts its calls.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
    files.setText(QStringLiteral("clip-a"));
    // A row drag is running while the files arrive, and its text names that row. The files still
    // decide, so this must end as an import and not as a move.
    list.beginRowDrag("clip-a");
    EXPECT_TRUE(send(QEvent::DragEnter, files));
    EXPECT_TRUE(zone.isTargeted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&zoneWidget, &leave);
    EXPECT_FALSE(zone.isTargeted());
    send(QEvent::DragEnter, files); // a drop goes to where the drag last entered
    EXPECT_TRUE(send(QEvent::Drop, files));
    list.endRowDrag();
    EXPECT_EQ(imports, 1);
    // The count stayed at one, so the drop with files didn't also move the dragged row.
    EXPECT_EQ(reorders.size(), 1u);

    // Text without a row drag is not a move: the import decides, and a refusal refuses the drop.
    zone.onImport = [](const QMimeData&) { return false; };
    // With no row drag running, the same text as before is treated as something to import. It is
    // let in and lights the zone, because the callback is consulted only at the drop.
    EXPECT_TRUE(send(QEvent::DragEnter, rowText));
    EXPECT_TRUE(zone.isTargeted());
    EXPECT_FALSE(send(QEvent::Drop, rowText));
    EXPECT_EQ(reorders.size(), 1u);
}

} // namespace
} // namespace vantorel
