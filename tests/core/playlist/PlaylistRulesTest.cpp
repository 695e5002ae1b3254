/*
 * Checks the wording and matching rules around playlists: the message after adding clips, the
 * title made from a moment, how players and notes are compared, the order of entries, which
 * playlists already hold a moment, and which quick-edit playlist is used. Small builders create
 * moments, clips, overrides and playlists with just the fields a rule reads. Matching rests on
 * game, exact time range and canonical player id, so most expected results follow from those
 * values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "playlist/ClipTitle.h"
#include "playlist/PlaylistAddSummary.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "playlist/QuickEditPlaylist.h"

using namespace vantorel;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// The layers keep the order of the given types, which matters because the title uses the first
// matching one.
Moment momentWith(std::string category, std::vector<std::string> layerTypes) {
    Moment m;
    m.momentCategory = std::move(category);
    for (auto& type : layerTypes) {
        Layer layer;
        layer.layerType = std::move(type);
        m.layers.push_back(std::move(layer));
    }
    return m;
}

// An end of nullopt makes a moment that is still open.
Moment ranged(std::string id, int64_t start, std::optional<int64_t> end, std::string game = "G") {
    Moment m;
    m.id = std::move(id);
    m.gameId = std::move(game);
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    return m;
}

Clip clip(std::string id, int64_t start, int64_t end, std::string game = "G") {
    Clip c;
    c.id = std::move(id);
    c.gameId = std::move(game);
    c.startTimeMs = start;
    c.endTimeMs = end;
    return c;
}

PlaylistClipOverride ruleEntry(std::string clipId, int64_t order, std::optional<std::string> player = std::nullopt,
                           bool fromRoster = false) {
    PlaylistClipOverride o;
    o.clipId = std::move(clipId);
    o.displayOrder = order;
    o.playerId = std::move(player);
    o.fromRoster = fromRoster;
    return o;
}

// The name is set to the id, so by default no playlist carries the quick-edit name; tests that
// need it set it themselves.
Playlist playlist(std::string id, std::vector<std::string> clipIds, double created = 0) {
    Playlist p;
    p.id = std::move(id);
    p.name = p.id;
    p.clipIds = std::move(clipIds);
    p.createdAt = Date::fromReferenceSeconds(created);
    return p;
}

} // namespace

TEST(PlaylistAddSummary, TheFirstMatchingRowGivesKeySeverityAndLogLine) {
    using S = DiagnosticSeverity;
    using A = PlaylistAddSummary::Message::Argument;
    struct Case {
        PlaylistAddCounts counts;
        std::string key;
        std::vector<A> arguments;
        S severity;
        std::string log;
    };
    const std::string n = "Drills";
    // The counts are added, already there and failed. Failures are looked at before duplicates: 2,
    // 5, 1 gives a warning that doesn't mention the five, and 0, 2, 3 is an error. All zeros still
    // count as success with "Added 0". A single clip has a key of its own, both when added and
    // when already there.
    const Case cases[] = {
        {{1, 0, 0}, "Added to %@", {n}, S::success, "clip added to playlist"},
        {{0, 0, 0}, "Added %1$lld clips to %2$@", {0LL, n}, S::success, "added 0 clip(s) to playlist, 0 already there"},
        {{3, 2, 0}, "Added %1$lld clips to %2$@ (%3$lld already there)", {3LL, n, 2LL}, S::success,
         "added 3 clip(s) to playlist, 2 already there"},
        {{0, 1, 0}, "That clip was already in %@", {n}, S::info, "1 clip(s) already in the playlist, none added"},
        {{0, 4, 0}, "All %1$lld clips were already in %2$@", {4LL, n}, S::info,
         "4 clip(s) already in the playlist, none added"},
        {{2, 5, 1}, "Added %1$lld clips, %2$lld failed", {2LL, 1LL}, S::warning, "added 2 clip(s) to playlist, 1 failed"},
        {{0, 2, 3}, "Failed to add clips to playlist", {}, S::error, "adding 3 clip(s) to a playlist failed"},
    };
    for (const Case& c : cases) {
        const auto m = PlaylistAddSummary::message(c.counts, n);
        SCOPED_TRACE(c.key);
        // The key keeps its placeholders, and the arguments follow their numbering, so the values
        // can be filled in after translation. The log line is already complete.
        EXPECT_EQ(m.key, c.key);
        EXPECT_EQ(m.arguments, c.arguments);
        EXPECT_EQ(m.severity, c.severity);
        EXPECT_EQ(m.log, c.log);
    }
}

TEST(ClipTitle, JoinsTransitionCategoryShotAndAssist) {
    struct Case {
        Moment moment;
        std::string title;
    };
    // A result without a shot type is written as "Play Missed". The assist shows up only next to
    // "Made": with "Missed", or with no result, it is dropped. Of several shots or results the
    // first in layer order counts, so 2-Point, 3-Point, Missed, Made gives "2-Point Missed". Names
    // match by exact case, so "made" adds nothing.
    const Case cases[] = {
        {momentWith("Offense", {}), "Offense"},
        {momentWith("", {}), ""},
        {momentWith("Offense", {"3-Point", "Made", "Assist"}), "Offense - 3-Point Made - (Assist)"},
        {momentWith("Defense", {"Transition", "Missed"}), "Transition - Defense - Play Missed"},
        {momentWith("Offense", {"Assist", "Missed"}), "Offense - Play Missed"},
        {momentWith("Offense", {"Assist", "2-Point"}), "Offense - 2-Point"},
        {momentWith("Offense", {"2-Point", "3-Point", "Missed", "Made"}), "Offense - 2-Point Missed"},
        {momentWith("Offense", {"made", "Play"}), "Offense"},
    };
    for (const Case& c : cases) EXPECT_EQ(clipTitle(c.moment), c.title);
}

TEST(PlaylistEntryIdentity, PlayersCompareByCanonicalUuidText) {
    const std::string lower = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    EXPECT_EQ(canonicalPlayerId(lower), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Text that isn't a UUID is returned unchanged, so its case still matters in comparisons, as
    // the last check shows with Jersey and jersey.
    EXPECT_EQ(canonicalPlayerId("jersey-23"), "jersey-23");
    EXPECT_TRUE(samePlayer(lower, canonicalPlayerId(lower)));
    // No player and an empty player id mean the same thing: nobody.
    EXPECT_TRUE(samePlayer(std::nullopt, std::string()));
    EXPECT_FALSE(samePlayer(std::nullopt, std::string("p")));
    EXPECT_FALSE(samePlayer(std::string("Jersey"), std::string("jersey")));
}

TEST(PlaylistEntryIdentity, MomentNoteTakesOnlyTheFirstOwnNote) {
    Moment m = ranged("m", 0, 1);
    m.notes = "field";
    const auto note = [](std::string content, std::optional<std::string> player, bool attached) {
        Note n;
        n.content = std::move(content);
        n.playerId = std::move(player);
        // The attachment is set on one note only, and the unattached emptyOwn is still treated as
        // the moment's own. Having no player is what counts here.
        if (attached) n.attachedTo = {NoteAttachment{NoteAttachmentType::moment, "m"}};
        return n;
    };
    const Note playerNote = note("player", "p", false), own = note("own", std::nullopt, true),
               emptyOwn = note("", std::nullopt, false);
    EXPECT_EQ(momentNoteText(m, {playerNote, own}), "own");
    // The first own note decides even when it is empty: the text then comes from the moment's
    // field and not from the next own note.
    EXPECT_EQ(momentNoteText(m, {emptyOwn, own}), "field");
    m.notes.reset();
    EXPECT_EQ(momentNoteText(m, {emptyOwn, own}), "");
}

TEST(PlaylistEntryIdentity, EntriesFollowDisplayOrderAndSkipUnknownClips) {
    const PlaylistEntryIdentity::ClipsById clips = {
        {"a", clip("a", 0, 10)}, {"b", clip("b", 10, 20)}, {"c", clip("c", 20, 30)}};
    // "x" is not among the game's clips; "c" has no override and keeps its place 3.
    const auto entries = PlaylistEntryIdentity::identityEntries(
        playlist("P", {"a", "b", "x", "c"}), clips, {ruleEntry("a", 7, "p1", true), ruleEntry("b", 0), ruleEntry("a", 1)});
    std::vector<std::string> ids;
    for (const auto& e : entries) ids.push_back(e.clipId);
    EXPECT_THAT(ids, ElementsAre("b", "c", "a"));
    EXPECT_EQ(entries.back().playerId, "p1");
    EXPECT_TRUE(entries.back().fromRoster);
}

TEST(PlaylistHoldings, MarksPlaylistsHoldingAnyMomentWithoutARosterPlayer) {
    const std::vector<Clip> clips = {clip("c1", 0, 10), clip("c2", 20, 30), clip("c3", 40, 50)};
    std::map<std::string, std::vector<PlaylistClipOverride>> overrides = {
        {"plain", {}},
        {"roster", {ruleEntry("c2", 0, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true)}},
        {"player", {ruleEntry("c2", 0, "p7", false)}},
        {"empty", {}},
    };
    int clipReads = 0;
    // The two callbacks stand in for storage: one returns the clips of a game, the other the
    // overrides of a playlist. The counter shows how often clips are fetched.
    PlaylistHoldings holdings(
        [&](const std::string&) {
            ++clipReads;
            return clips;
        },
        [&](const std::string& id) { return overrides[id]; });
    const std::vector<Playlist> playlists = {playlist("plain", {"c1"}), playlist("roster", {"c2"}),
                                             playlist("player", {"c2"}), playlist("empty", {})};
    // The open moment comes first and matches no clip, and the search must carry on past it to m2
    // and m1.
    const std::vector<Moment> moments = {ranged("open", 0, std::nullopt), ranged("m2", 20, 30), ranged("m1", 0, 10)};
    // "plain" holds c1, which has the range of m1. "player" holds c2 for m2, and its player isn't
    // from the roster, so it counts. "roster" holds c2 too, but as a roster entry, and is left
    // out.
    EXPECT_THAT(holdings.moments(moments, playlists), UnorderedElementsAre("plain", "player"));
    // All moments share one game, so its clips are read once and reused for every playlist.
    EXPECT_EQ(clipReads, 1);

    // A roster player's own moment finds its entry through the canonical id.
    const std::vector<std::pair<Moment, std::vector<std::string>>> pairs = {
        {ranged("m2", 20, 30), {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}}};
    // "player" also holds c2, but for p7, so only the playlist with the matching player is found.
    EXPECT_THAT(holdings.momentPlayers(pairs, playlists, true), UnorderedElementsAre("roster"));
    EXPECT_TRUE(holdings.moments({}, playlists).empty());
}

TEST(QuickEditPlaylist, OldestByCreationThenListOrderAndExactName) {
    // Two playlists share the creation time 32400, so the tie has to be settled by list order.
    // "other" is older than all of them and would win if its name were accepted.
    const std::vector<Playlist> playlists = {playlist("ten", {}, 36000), playlist("nine", {}, 32400),
                                             playlist("nine-too", {}, 32400), playlist("other", {}, 0)};
    std::vector<Playlist> named = playlists;
    for (size_t i = 0; i < 3; ++i) named[i].name = QuickEditPlaylist::kName;
    named[3].name = "velview quick edit";
    EXPECT_EQ(QuickEditPlaylist::oldest(QuickEditPlaylist::kName, named)->id, "nine");
    // The fourth name differs in spelling and is not counted, although it is the oldest.
    EXPECT_EQ(QuickEditPlaylist::count(QuickEditPlaylist::kName, named), 3u);
    // A trailing space is enough to lose the match, so the next playlist of the same age takes
    // over.
    named[1].name = std::string(QuickEditPlaylist::kName) + " ";
    EXPECT_EQ(QuickEditPlaylist::oldest(QuickEditPlaylist::kName, named)->id, "nine-too");
    EXPECT_FALSE(QuickEditPlaylist::oldest(QuickEditPlaylist::kName, playlists));
}
