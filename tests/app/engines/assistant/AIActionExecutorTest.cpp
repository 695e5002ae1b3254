/*
 * Runs the assistant's proposed actions against a small seeded analysis of two games and three
 * moments. Filters are resolved to moment ids, previews to a summary and a flag saying whether the
 * action can run, and executions are checked by what they leave in the database, the navigation
 * state, the notification centre and the play callback. The fixture seeds the data and selects the
 * first game before each test, and the expected orders and times rest on the numbers given there.
 * executor() builds a new executor on each call, so only the fixture's database, navigation,
 * playlists and play log carry over from one call to the next.
 */
#include <QCoreApplication>

#include <QSettings>

#include <gtest/gtest.h>

#include "engines/assistant/AIActionExecutor.h"
#include "services/AppLanguage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "AssistantFactsFixture.h"

using namespace vantorel;
using Filters = ProposedActionFilters;

namespace {

// The same id as the roster row in SetUp, which is written there in upper case. The player filter
// finds M3 only where the two spellings meet as one id.
constexpr const char* kSmith = "0000000a-0000-4000-8000-00000000000a";

// Two games: Opener (current) with a made offense and a five-second defense, Final with a
// fourth-quarter offense linked to John Smith.
struct AIActionExecutorTest : test::AssistantFactsFixture {
    NavigationState navigation;
    // Held by pointer because it takes the database, so it is built in SetUp after the base
    // fixture's own setup has run.
    std::unique_ptr<PlaylistManager> playlists;
    std::string opener, final_;
    // One entry for each call of the play callback, so a test can check how often it ran as well
    // as the ids and their order.
    std::vector<std::vector<std::string>> played;

    void SetUp() override {
        test::AssistantFactsFixture::SetUp();
        opener = game("Opener", 0);
        final_ = game("Final", 1);
        // The moments last 8, 5 and 10 seconds (M1, M2, M3). The duration cases rest on these
        // lengths: shortest first is M2, M1, M3, and M2 sits exactly on the five-second bounds.
        const auto m1 = moment(opener, "M1", "Offense", 1000, 9000);
        layer(m1.id, "Result", "Made");
        moment(opener, "M2", "Defense", 65000, 70000);
        // Starts at 40:00 on the video clock; the quarter cases expect it under quarter 4 and
        // nothing under quarter 5.
        moment(final_, "M3", "Offense", 2'400'000, 2'410'000);
        rosterPlayer("0000000A-0000-4000-8000-00000000000A", "John Smith");
        link("M3", kSmith);
        // Each step builds on the one before: the database, then the project in it, then that
        // project's games, and last the choice of one. Opener being current is what makes its jump
        // read "Jump to" where Final's reads "Open Final and jump to".
        navigation.useDatabase(*database);
        navigation.setCurrentProject(OpenedProject{bundle.projectId, "Season", "Basketball", std::nullopt, {}});
        navigation.loadGamesForCurrentProject();
        navigation.selectGame(opener);
        playlists = std::make_unique<PlaylistManager>(*database);
    }
    void TearDown() override {
        // The manager was given the database, so it goes before the base fixture tears down.
        playlists.reset();
        test::AssistantFactsFixture::TearDown();
    }

    AIActionExecutor executor() {
        return AIActionExecutor(*database, navigation, *playlists,
                                [this](const std::vector<std::string>& ids, const std::string&) {
                                    played.push_back(ids);
                                });
    }
    // Keeps the order the executor returned, so comparing with a list checks the sorting as well
    // as the selection.
    std::vector<std::string> ids(const Filters& filters) {
        std::vector<std::string> out;
        for (const auto& m : executor().matchingMoments(filters).moments) out.push_back(m.id);
        return out;
    }
};

using Ids = std::vector<std::string>;

} // namespace

TEST_F(AIActionExecutorTest, FiltersKeepTheMatchingMomentsInTheRequestedOrder) {
    struct Case {
        const char* what;
        Filters filters;
        Ids expected;
    };
    // Starts each case from default filters, so a case differs from "nothing set" only in what its
    // lambda assigns.
    const auto with = [](auto set) {
        Filters f;
        set(f);
        return f;
    };
    // Game labels and player names match in any case, while categories and layer values match only
    // as written. Duration sorts longest first when no direction is given: a limit of 2 leaves M3
    // (10 s) and M1 (8 s). A direction without a sort key changes nothing, and a limit of zero or
    // less selects nothing rather than lifting the limit.
    const Case cases[] = {
        {"nothing set", {}, {"M1", "M2", "M3"}},
        {"a game by label, any case", with([](Filters& f) { f.games = {{"final"}}; }), {"M3"}},
        {"category, exact case", with([](Filters& f) { f.momentCategories = {{"Offense"}}; }), {"M1", "M3"}},
        {"category, other case", with([](Filters& f) { f.momentCategories = {{"offense"}}; }), {}},
        {"layer type", with([](Filters& f) { f.layerValues = {{"Result"}}; }), {"M1"}},
        {"layer value", with([](Filters& f) { f.layerValues = {{"Made"}}; }), {"M1"}},
        {"type = value", with([](Filters& f) { f.layerValues = {{"Result = Made"}}; }), {"M1"}},
        {"type = value, other case", with([](Filters& f) { f.layerValues = {{"result = made"}}; }), {}},
        {"overtime is the fourth quarter", with([](Filters& f) { f.quarters = {{4}}; }), {"M3"}},
        {"no fifth quarter", with([](Filters& f) { f.quarters = {{5}}; }), {}},
        {"part of a roster name", with([](Filters& f) { f.playerNames = {{"smith"}}; }), {"M3"}},
        {"at least five seconds", with([](Filters& f) { f.minDurationSeconds = 5; }), {"M1", "M2", "M3"}},
        {"at most five seconds", with([](Filters& f) { f.maxDurationSeconds = 5; }), {"M2"}},
        {"longest first, two", with([](Filters& f) { f.sortBy = "duration"; f.limit = 2; }), {"M3", "M1"}},
        {"shortest first", with([](Filters& f) { f.sortBy = "duration"; f.descending = false; }), {"M2", "M1", "M3"}},
        {"latest first", with([](Filters& f) { f.sortBy = "time"; f.descending = true; }), {"M3", "M2", "M1"}},
        {"descending alone", with([](Filters& f) { f.descending = true; }), {"M1", "M2", "M3"}},
        {"limit 0", with([](Filters& f) { f.limit = 0; }), {}},
        {"negative limit", with([](Filters& f) { f.limit = -3; }), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(c.filters), c.expected) << c.what;
}

TEST_F(AIActionExecutorTest, PreviewsSummariseAndNameWhatResolvedToNothing) {
    using A = ProposedAction;
    // Each list holds one name that resolves and one that does not. The preview still counts the
    // one match, M3, stays executable and names both misses.
    Filters mixed;
    mixed.games = {{"Final", "Nowhere"}};
    mixed.playerNames = {{"Smith", "Ghost"}};
    Filters none;
    none.games = {{"Nowhere"}};
    // One character past the 120 that the preview quotes, so the summary must cut it and add an
    // ellipsis.
    const std::string longNote(121, 'x');
    struct Case {
        A action;
        std::string summary;
        bool executable;
    };
    // Times round to the nearest second: 83.5 s is 84 s, shown as 1:24. Hours appear once they are
    // reached, as 3600 s gives 1:00:00. The blueprint has a label but no moment button, and is
    // described without being executable.
    const Case cases[] = {
        {{A::CreatePlaylist{"Late", mixed}},
         "Playlist \"Late\" \u2014 1 matching moment \u00b7 no game called \"Nowhere\" in this analysis \u00b7 no roster "
         "player named \"Ghost\"",
         true},
        {{A::PlayMoments{none}}, "Play 0 matching moments in the clip player \u00b7 no game called \"Nowhere\" in this analysis", false},
        {{A::JumpToTime{"opener", 83.5}}, "Jump to 1:24", true},
        {{A::JumpToTime{"Final", 3600}}, "Open Final and jump to 1:00:00", true},
        {{A::JumpToTime{"Away", 1}}, "No game called \"Away\" in this analysis", false},
        {{A::AddGameNote{"Final", longNote}}, "Add note to Final: \u201c" + longNote.substr(0, 120) + "\u2026\u201d", true},
        {{A::DraftBlueprint{"Sets", {}, {{"Result", "Shot"}}}},
         "Blueprint draft \"Sets\" \u2014 0 moment buttons, 1 label, opens unsaved for review", false},
        {{A::Unsupported{"rename_game"}}, "This app version doesn't support \"rename_game\" yet", false},
    };
    for (const auto& c : cases) {
        const auto preview = executor().preview(c.action);
        EXPECT_EQ(preview.summary, c.summary);
        EXPECT_EQ(preview.executable, c.executable) << c.summary;
    }
    // A time before the start is shown as zero. 3725 s is one hour (3600), two minutes (120) and 5
    // s.
    EXPECT_EQ(AIActionExecutor::timecode(-2), "0:00");
    EXPECT_EQ(AIActionExecutor::timecode(3725), "1:02:05");

    // The card sits in the user's chat: it speaks their language.
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    // The language setting and the catalogues outlive this test, so both are put back at the end.
    // The checks in between are EXPECTs, which do not return early, so a wrong text still reaches
    // the restoring lines.
    AppLanguage::reloadCatalogues();
    const Case french[] = {
        {{A::CreatePlaylist{"Late", mixed}},
         "Playlist \u00ab Late \u00bb \u2014 1 moment correspondant \u00b7 aucun match nomm\u00e9 \u00ab Nowhere \u00bb "
         "dans cette analyse \u00b7 aucun joueur de l\u2019effectif nomm\u00e9 \u00ab Ghost \u00bb",
         true},
        {{A::JumpToTime{"Final", 3600}}, "Ouvrir Final et aller \u00e0 1:00:00", true},
        {{A::DraftBlueprint{"Sets", {}, {{"Result", "Shot"}}}},
         "Brouillon de mod\u00e8le \u00ab Sets \u00bb \u2014 0 boutons de moment, 1 \u00e9tiquette, s\u2019ouvre sans "
         "\u00eatre enregistr\u00e9 pour relecture",
         false},
    };
    for (const auto& c : french) EXPECT_EQ(executor().preview(c.action).summary, c.summary);
    QSettings().remove(AppLanguage::kSettingKey);
    AppLanguage::reloadCatalogues();
}

TEST_F(AIActionExecutorTest, ExecutionCarriesTheActionOutOnTheWindowsAnalysis) {
    using A = ProposedAction;
    // Picks M3 and then M1, the two longest. Playlist and player are both expected to hold M1
    // first, so the filter's order decides which moments are taken, not how they are laid out.
    Filters longest;
    longest.sortBy = "duration";
    longest.limit = 2;

    const auto made = executor().execute({A::CreatePlaylist{"Longest", longest}});
    ASSERT_TRUE(made.has_value());
    // Compares the message's key and arguments, not its rendered text, so the check does not
    // depend on the language.
    EXPECT_EQ(made->message, ToastText::key(AIActionExecutor::kPlaylistCreated, {std::string("Longest"), 2LL}));
    const auto playlist = database->getPlaylists(bundle.projectId);
    ASSERT_EQ(playlist.size(), 1u);
    ASSERT_EQ(playlist[0].clipIds.size(), 2u);
    // Finds a playlist entry's start by searching the clips of both games; -1 means that neither
    // game holds the clip.
    const auto startOf = [&](const std::string& clipId) {
        for (const auto& gameId : {opener, final_})
            for (const auto& clip : database->getClips(gameId))
                if (clip.id == clipId) return clip.startTimeMs;
        // Typed as int64_t because the lambda's return type is deduced, and both returns must
        // agree.
        return int64_t{-1};
    };
    EXPECT_EQ(startOf(playlist[0].clipIds[0]), 1000) << "entries follow the video clock";
    EXPECT_EQ(startOf(playlist[0].clipIds[1]), 2'400'000);

    ASSERT_TRUE(executor().execute({A::PlayMoments{longest}}).has_value());
    EXPECT_EQ(played, (std::vector<Ids>{{"M1", "M3"}}));

    std::vector<QVariantMap> jumps;
    // The centre carries other notices too, so only the jumps are kept. Connected before the
    // action runs, since a signal sent earlier would be missed.
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &navigation,
                     [&](const QString& name, const QVariantMap& info) {
                         if (name == "JumpToTag") jumps.push_back(info);
                     });
    const auto jumped = executor().execute({A::JumpToTime{"Final", 83.5}});
    ASSERT_TRUE(jumped.has_value());
    EXPECT_EQ(jumped->message, ToastText::key(AIActionExecutor::kOpenedAt, {std::string("Final"), std::string("1:24")}));
    EXPECT_EQ(navigation.currentGameId(), final_);
    // Handles queued events before counting, so a jump posted from the event loop is seen too.
    QCoreApplication::processEvents();
    ASSERT_EQ(jumps.size(), 1u);
    // The jump keeps the half second that the message rounds away: 83.5 s is 83500 ms, against
    // 1:24 in the text.
    EXPECT_EQ(jumps[0]["timestampMs"].toLongLong(), 83500);
    EXPECT_EQ(jumps[0]["object"].value<QObject*>(), &navigation);

    // The preview shortens a note this long, but the stored one must be whole.
    const std::string note(121, 'n');
    ASSERT_TRUE(executor().execute({A::AddGameNote{"opener", note}}).has_value());
    const auto notes = database->getAllNotes(opener);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].content, note);
    EXPECT_EQ(notes[0].attachedTo, (std::vector<NoteAttachment>{{NoteAttachmentType::general, opener}}));

    // Seven buttons so that the last, at index 6, can be checked. A length of 4.9 s is expected as
    // 4: the fraction is dropped, not rounded.
    std::vector<A::BlueprintMomentButton> seven(7, A::BlueprintMomentButton{"Shot", std::nullopt, std::nullopt, 4.9});
    ASSERT_TRUE(executor().execute({A::DraftBlueprint{"Sets", seven, {{"Result", "Shot"}}}}).has_value());
    const auto draft = database->loadDraftBlueprint();
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->moments[6].color, "2979ff");
    EXPECT_EQ(draft->moments[6].autoDurationSeconds, 4);
    EXPECT_EQ(draft->layers[0].color, "5adc8c");
    EXPECT_EQ(navigation.currentScreen(), AppScreen::blueprints);

    struct Failing {
        A action;
        ToastText message;
    };
    // Refusals come back as errors with a message of their own. The limit of 0 leaves the playlist
    // without moments, which is refused instead of creating an empty one.
    const Failing failing[] = {
        {{A::JumpToTime{"Away", 1}}, ToastText::key(AIActionExecutor::kNoGameCalled, {std::string("Away")})},
        {{A::CreatePlaylist{"None", [] { Filters f; f.limit = 0; return f; }()}},
         ToastText::key(AIActionExecutor::kNoMomentsMatch)},
        {{A::Unsupported{"rename_game"}}, ToastText::key(AIActionExecutor::kUnsupportedAction)},
    };
    for (const auto& f : failing) {
        const auto result = executor().execute(f.action);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message, f.message) << f.message.text;
    }
}
