/*
 * Tests how playlist entries are condensed into facts and how a playlist becomes a JSON manifest.
 * The helpers at the top build minimal rows, and a fixture combines them into one playlist whose
 * parts differ just enough to show where a described value came from. The manifest tests then
 * follow the data along its path: described from the fixture, encoded to text, decoded again, and
 * written to and read from a temporary folder. Expected text and values are spelled out, so a
 * change to the format has to be made here too.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "playlist/ClipFacts.h"
#include "playlist/PlaylistFileManifest.h"
#include "testing/TempDir.h"

using namespace vantorel;
using testing::ElementsAre;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The default moment id equals the one the tests give to entry(), so a layer built without a third
// argument belongs to that entry's moment; pass another id to build a layer that must be left out.
Layer layer(std::string type, std::optional<std::string> value, std::string momentId = "M1") {
    Layer l;
    l.momentId = std::move(momentId);
    l.layerType = std::move(type);
    l.value = std::move(value);
    return l;
}

Player player(std::string id, std::string name) {
    Player p;
    p.id = std::move(id);
    p.name = std::move(name);
    return p;
}

// Without a moment id the row has no moment at all, which differs from a moment with empty fields.
// The game id G1 is the one Described knows by name.
PlaylistClipWithMetadata entry(std::string clipId, std::optional<std::string> momentId = std::nullopt) {
    PlaylistClipWithMetadata row;
    row.clip.id = std::move(clipId);
    row.clip.gameId = "G1";
    row.clip.startTimeMs = 1000;
    row.clip.endTimeMs = 4000;
    row.clip.title = "Clip title";
    row.clip.notes = "clip notes";
    row.clip.tags = {"press"};
    if (momentId) {
        Moment m;
        m.id = *momentId;
        m.momentCategory = "Offense";
        m.color = "5adc8c";
        row.moment = m;
    }
    return row;
}

PlaylistClipOverride overrideOf(std::string clipId, int64_t order) {
    PlaylistClipOverride o;
    o.clipId = std::move(clipId);
    o.displayOrder = order;
    return o;
}

// Binary mode keeps line ends untouched, so the result can be compared byte for byte with
// encoded(). A file that can't be opened gives an empty string.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

constexpr const char* kUpperPlayer = "6F1C1E4A-2B7D-4C59-9E3A-1D2C3B4A5F60";

} // namespace

TEST(ClipFacts, TakeTheEntrysMomentLayersPlayersAndClipStar) {
    auto row = entry("C1", "M1");
    // The moment's star and the clip's star are set to opposite values, so the expected true at
    // the end can only have come from the clip.
    row.moment->isStarred = false;
    row.clip.isStarred = true;
    row.quarter = 2;
    row.outcome = "Made";
    // The layers of a moment that only overlaps the clip belong to that moment.
    row.layers = {layer("Result", "Made"), layer("Shot Type", "3-Point", "M2"), layer("Screen", ""),
                  layer("Transition", std::nullopt)};
    row.players = {player(kUpperPlayer, "Lee"), player("P2", "Diaz")};

    // The number 3 is handed in by the caller and comes back unchanged as momentNumber; the row
    // itself holds no such number.
    const ClipFacts facts = ClipFacts::of(row, 3);
    EXPECT_EQ(facts.momentCategory, "Offense");
    EXPECT_EQ(facts.momentColorHex, "5adc8c");
    EXPECT_EQ(facts.momentNumber, 3);
    EXPECT_EQ(facts.quarter, 2);
    EXPECT_EQ(facts.outcome, "Made");
    // A layer with a value is filed under its own type. One whose value is empty or absent goes
    // under "Ungrouped" with its type as the value: Screen has "", Transition has none, and both
    // end up there. The M2 layer is gone and the rest keep their order.
    EXPECT_THAT(*facts.layers, ElementsAre(ClipFacts::LayerFact{"Result", "Made"},
                                           ClipFacts::LayerFact{"Ungrouped", "Screen"},
                                           ClipFacts::LayerFact{"Ungrouped", "Transition"}));
    EXPECT_THAT(*facts.players, ElementsAre("Lee", "Diaz"));
    EXPECT_EQ(facts.isStarred, true);
}

// A player on the override cuts the list down to that player, but an id that matches nobody leaves
// the full list instead of an empty one.
TEST(ClipFacts, TheOverridesPlayerNarrowsThePlayersOnlyByItsUpperCaseId) {
    struct Case {
        std::optional<std::string> playerId;
        std::vector<std::string> names;
    };
    std::string lower = kUpperPlayer;
    // tolower is undefined for negative values, and a plain char may be signed, hence the cast to
    // unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Case cases[] = {
        {kUpperPlayer, {"Lee"}},
        {lower, {"Lee", "Diaz"}},                 // stored in lower case: matches nobody
        {"not-among-them", {"Lee", "Diaz"}},
        {std::nullopt, {"Lee", "Diaz"}},
    };
    for (const auto& c : cases) {
        auto row = entry("C1");
        // Lee is stored with the lower-case id here and is still found by the upper-case override
        // id, because this side is canonicalised while the override's id is compared as it stands.
        row.players = {player(lower, "Lee"), player("P2", "Diaz")}; // players' ids are canonicalised
        row.override = overrideOf("C1", 0);
        row.override->playerId = c.playerId;
        EXPECT_EQ(*ClipFacts::of(row, std::nullopt).players, c.names) << c.playerId.value_or("none");
    }
}

TEST(ClipFacts, WithoutMomentOnlyTheListsAndStarAreWrittenAndAnEmptyObjectReadsBack) {
    const ClipFacts facts = ClipFacts::of(entry("C1"), std::nullopt);
    // The comparison is between parsed values, so key order and spacing don't matter. Number,
    // quarter, outcome and the moment's own fields are left out when they are unset, while the two
    // lists and the star are written even when empty or false.
    EXPECT_EQ(json(facts), json::parse(R"({"layers":[],"players":[],"isStarred":false})"));
    EXPECT_EQ(json::parse("{}").get<ClipFacts>(), ClipFacts{});
    // Members of the facts object may be missing, but a layer inside the list must be complete.
    // The base exception type is expected, so the test doesn't depend on which JSON error is
    // raised.
    EXPECT_THROW(json::parse(R"({"layers":[{"column":"Result"}]})").get<ClipFacts>(), json::exception);

    // Numbers come from the map by the covering moment's id.
    const auto byClip = ClipFacts::byClipId({entry("C1", "M1"), entry("C2", "M9"), entry("C3")}, {{"M1", 4}});
    EXPECT_EQ(byClip.at("C1").momentNumber, 4);
    EXPECT_EQ(byClip.at("C2").momentNumber, std::nullopt);
    EXPECT_EQ(byClip.at("C3").momentNumber, std::nullopt);
}

namespace {

// One playlist with an overridden clip, a plain clip of an unknown game and two custom items.
struct Described {
    Playlist playlist;
    std::vector<PlaylistClipWithMetadata> clips{entry("C1", "M1"), entry("C2"), entry("C3")};
    std::map<std::string, int64_t> numbers{{"M1", 2}};
    std::vector<PlaylistCustomItem> items;
    std::vector<Game> games;
    // Overrides are passed as a list of their own and are not set on the clip rows, so the
    // manifest has to match them to clips by clip id.
    std::vector<PlaylistClipOverride> overrides;

    Described() {
        playlist.name = "Scouting/Week 3";
        playlist.purpose = PlaylistPurpose::development;
        // This game id isn't in the games list, so the third clip must be described without a game
        // name.
        clips[2].clip.gameId = "elsewhere";
        Game game;
        game.id = "G1";
        game.name = "Finals";
        games = {game};
        // Order 7 differs from the clip's index 0, which proves that the stored order wins over
        // the position.
        auto o = overrideOf("C1", 7);
        o.customTitle = "";
        o.notesOverride = "override notes";
        o.trimStartMs = 1200;
        o.rowColorHex = "ff5252";
        overrides = {o};
        PlaylistCustomItem slide;
        slide.title = "Intro";
        slide.durationSeconds = 5;
        slide.displayOrder = 1;
        // The slide has a media path on purpose: a reference manifest must still list it without a
        // media filename.
        slide.mediaPath = "/tmp/intro.png";
        PlaylistCustomItem video;
        video.itemType = PlaylistItemType::video;
        video.title = "Drill";
        video.notes = "watch feet";
        // One whole and one fractional duration are needed to check how numbers are written.
        video.durationSeconds = 12.5;
        video.displayOrder = 4;
        video.trimEndMs = 9000;
        items = {slide, video};
    }
    PlaylistFileManifest manifest() const {
        // A fresh manifest is built from the same input on each call, so tests can compare a
        // decoded or re-read manifest with a new one.
        return PlaylistFileManifest::describe(PlaylistFileManifest::kReference,
                                              {playlist, clips, numbers, items, games, overrides});
    }
};

} // namespace

TEST(PlaylistFileManifest, DescribesClipsWithTheirOverridesGamesAndFacts) {
    const auto m = Described().manifest();
    EXPECT_EQ(m.format, "vantorel-playlist");
    EXPECT_EQ(m.version, "1.0");
    EXPECT_EQ(m.type, "reference");
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(m.playlist, (PlaylistFileManifest::PlaylistInfo{"Scouting/Week 3", "Development", std::nullopt}));
    // ASSERT ends the test here if the count is wrong; the indexing below would otherwise run past
    // the end.
    ASSERT_EQ(m.clips.size(), 3u);

    const auto& overridden = m.clips[0];
    EXPECT_EQ(overridden.title, ""); // an empty custom title still replaces the clip's
    EXPECT_EQ(overridden.notes, "override notes");
    EXPECT_EQ(overridden.displayOrder, 7);
    EXPECT_EQ(overridden.trimStartMs, 1200);
    EXPECT_EQ(overridden.trimEndMs, std::nullopt);
    EXPECT_EQ(overridden.colorLabel, "ff5252");
    EXPECT_EQ(overridden.gameName, "Finals");
    EXPECT_EQ(overridden.facts->momentNumber, 2);
    EXPECT_EQ(overridden.startTimeMs, 1000); // trims are not applied to the clip's times

    EXPECT_EQ(m.clips[1].title, "Clip title");
    EXPECT_EQ(m.clips[1].displayOrder, 1); // its position without an override row
    EXPECT_EQ(m.clips[2].displayOrder, 2);
    EXPECT_EQ(m.clips[2].gameName, std::nullopt);
    for (const auto& clip : m.clips) {
        // A manifest of type reference carries neither clip ids nor media filenames, but the facts
        // are present even for clips without a moment.
        EXPECT_EQ(clip.id, std::nullopt);
        EXPECT_EQ(clip.mediaFilename, std::nullopt);
        EXPECT_TRUE(clip.facts.has_value());
    }
    ASSERT_EQ(m.customItems.size(), 2u);
    EXPECT_EQ(m.customItems[0].itemType, "slide");
    EXPECT_EQ(m.customItems[0].mediaFilename, std::nullopt);
    EXPECT_EQ(m.customItems[1].itemType, "video");
    EXPECT_EQ(m.customItems[1].trimEndMs, 9000);
}

TEST(PlaylistFileManifest, EncodesPrettySortedWithoutNullsAndEscapedSlashes) {
    Described d;
    d.playlist.overlayConfig = OverlayConfig{{"moment"}, OverlayConfig::OverlayPosition::top, true};
    const std::string text = d.manifest().encoded();

    EXPECT_NE(text.find("\n  \"clips\": ["), std::string::npos) << text; // one member per line, indented
    // No text in the fixture contains this word, so any hit would be an unset member written as
    // null instead of being left out.
    EXPECT_EQ(text.find("null"), std::string::npos);
    // JSON reads an escaped slash and a plain one as the same character, so this pins the written
    // form only; the round trip below gets the plain name back.
    EXPECT_NE(text.find(R"("Scouting\/Week 3")"), std::string::npos);
    // The comma in the searched text matters: without it, 5.0 would match as well.
    EXPECT_NE(text.find(R"("durationSeconds": 5,)"), std::string::npos); // a whole number has no fraction
    EXPECT_NE(text.find(R"("durationSeconds": 12.5)"), std::string::npos);
    EXPECT_EQ(text.find("\"description\""), std::string::npos);

    // Keys in ascending order at every level: the top level reads clips … version.
    std::vector<size_t> at;
    for (const char* key : {"\"clips\"", "\"customItems\"", "\"format\"", "\"overlayConfig\"", "\"playlist\"",
                            "\"type\"", "\"version\""})
        at.push_back(text.rfind(std::string("\n  ") + key));
    EXPECT_TRUE(std::ranges::is_sorted(at)) << text;
    // The first hits lie in the first clip, because clips is the first top-level member, so these
    // two lines check the order inside a nested object.
    EXPECT_LT(text.find("\"displayOrder\""), text.find("\"endTimeMs\""));
    EXPECT_LT(text.find("\"endTimeMs\""), text.find("\"facts\""));

    const auto back = PlaylistFileManifest::decode(text);
    ASSERT_TRUE(back.has_value()) << back.error().reason;
    // Equality with a fresh manifest shows that unset members come back as unset, not as empty
    // strings or zeros.
    EXPECT_EQ(*back, d.manifest());
    EXPECT_EQ(back->overlayConfig, d.playlist.overlayConfig);
}

TEST(PlaylistFileManifest, DecodingFailsWholeOnAMissingRequiredMemberAndToleratesNullOptionals) {
    const json clip = json::parse(R"({"gameId":"G","startTimeMs":0,"endTimeMs":10,"title":"t","notes":"",
                                      "tags":[],"displayOrder":0,"mediaFilename":null,"facts":null})");
    const json item = json::parse(R"({"itemType":"slide","title":"s","durationSeconds":3,"displayOrder":1})");
    const json top = {{"format", "vantorel-playlist"}, {"version", "1.0"}, {"type", "reference"},
                      {"playlist", {{"name", "P"}, {"purpose", "Teaching"}}}};

    // The two lists may be missing altogether and are then read as empty, while format, version,
    // type and playlist are given.
    const auto bare = PlaylistFileManifest::decode(top.dump());
    ASSERT_TRUE(bare.has_value());
    EXPECT_TRUE(bare->clips.empty());
    EXPECT_TRUE(bare->customItems.empty());

    json good = top;
    good["clips"] = {clip};
    good["customItems"] = {item};
    // A member the decoder doesn't know must not make it fail.
    good["unknown"] = {{"ignored", true}};
    const auto read = PlaylistFileManifest::decode(good.dump());
    ASSERT_TRUE(read.has_value()) << read.error().reason;
    EXPECT_EQ(read->clips[0].mediaFilename, std::nullopt);

    struct Case {
        const char* what;
        json document;
    };
    // Each broken document is a copy of the good one with a single change. As the good one has
    // just been decoded, a failure can only come from that change.
    std::vector<Case> broken;
    for (const char* key : {"notes", "tags"}) {
        json d = good;
        // Both members are empty in the good clip, and that is accepted; leaving them out is not.
        d["clips"][0].erase(key);
        broken.push_back({key, d});
    }
    json noDuration = good;
    noDuration["customItems"][0].erase("durationSeconds");
    broken.push_back({"durationSeconds", noDuration});
    json fractionalTime = good;
    // Times must be whole numbers: 1.5 is refused, not cut down to 1.
    fractionalTime["clips"][0]["startTimeMs"] = 1.5;
    broken.push_back({"fractional time", fractionalTime});
    json noPlaylist = good;
    noPlaylist.erase("playlist");
    broken.push_back({"playlist", noPlaylist});
    for (const auto& c : broken)
        EXPECT_FALSE(PlaylistFileManifest::decode(c.document.dump()).has_value()) << c.what;
}

TEST(PlaylistFileManifest, WritesAtomicallyAndAFailedWriteLeavesNothing) {
    test::TempDir dir;
    const auto m = Described().manifest();
    const fs::path file = dir / "Week.vantorel-playlist";
    {
        // The inner block closes the stream, so the old content is on disk before write() has to
        // replace it.
        std::ofstream old(file);
        old << "old";
    }
    m.write(file);
    EXPECT_EQ(readText(file), m.encoded());
    EXPECT_EQ(PlaylistFileManifest::read(file).value(), m);
    // Exactly one directory entry means that no temporary file was left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    const fs::path missing = dir / "no-such-folder" / "Week.vantorel-playlist";
    try {
        m.write(missing);
        // FAIL() records the failure and returns from the test without throwing, so the handler
        // below doesn't swallow it.
        FAIL() << "wrote into a missing folder";
    } catch (const PlaylistFileFailure& failure) {
        EXPECT_EQ(failure.key(), PlaylistFileFailure::kWriteFailed);
        // The first argument is the bare file name, not the full path.
        EXPECT_EQ(failure.arguments().front(), "Week.vantorel-playlist");
    }
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

    Described bad;
    bad.playlist.name = "\xff\xfe"; // not UTF-8: cannot be encoded, nothing is written
    EXPECT_THROW(bad.manifest().write(dir / "bad.vantorel-playlist"), PlaylistFileFailure);
    // The count is still one after two failed writes, so neither a target nor a partial file was
    // left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
