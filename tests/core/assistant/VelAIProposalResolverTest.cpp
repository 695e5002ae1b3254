/*
 * Checks how a proposal from the assistant becomes a preview: a jump, a playlist of moment ids, or
 * a reason why it cannot be carried out. The helpers build on each other: playlist() wraps filters
 * in a proposal for preview(), and ids() takes the moment ids out of the result. The expected ids
 * are rows of the fixture's database, and their order is part of each check.
 */
#include <gtest/gtest.h>

#include "AssistantAnalysis.h"
#include "assistant/VelAIProposalResolver.h"

namespace vantorel::test {
namespace {

using Preview = VelAIProposalResolver::Preview;

class VelAIProposalResolverTest : public AssistantAnalysisTest {
protected:
    Preview preview(VelAIProposal proposal) {
        return VelAIProposalResolver::preview(proposal, "PA", db(), names_);
    }
    Preview playlist(VelAIFilters filters) { return preview({VelAIProposal::CreatePlaylist{"List", std::move(filters)}}); }
    std::vector<std::string> ids(VelAIFilters filters) {
        // std::get throws if the preview is of another kind, so a wrong kind fails the test.
        return std::get<Preview::Playlist>(playlist(std::move(filters)).kind).momentIds;
    }

    VelAIGameFacts::PlayerNames names_{{"00000000-0000-0000-0000-0000000000aa", "Jo Smith"},
                                       {"00000000-0000-0000-0000-0000000000bb", "Al Ray"}};
};

TEST_F(VelAIProposalResolverTest, JumpsResolveTheGameAndNeverGoBelowZero) {
    // The name is found regardless of case and shown as stored, and the time of -5 is raised to 0.
    EXPECT_EQ(preview({VelAIProposal::JumpToTime{"final", -5}}), (Preview{Preview::Jump{"G2", "Final", 0.0}}));
    EXPECT_TRUE(preview({VelAIProposal::JumpToTime{"Opener", 12.5}}).isExecutable());
    EXPECT_EQ(preview({VelAIProposal::JumpToTime{"Semi", 1}}), (Preview{Preview::UnknownGame{"Semi"}}));
    EXPECT_EQ(preview({VelAIProposal::Unsupported{"draft_blueprint"}}), (Preview{Preview::Unsupported{"draft_blueprint"}}));
}

TEST_F(VelAIProposalResolverTest, FiltersMomentsByEachTest) {
    using Strings = std::vector<std::string>;
    struct Case {
        const char* what;
        VelAIFilters filters;
        Strings expected;
    };
    // Starts from empty filters and sets only what a case needs, so each row tests little else.
    const auto f = [](auto set) {
        VelAIFilters filters;
        set(filters);
        return filters;
    };
    // Categories and layers must match in case, while "jo" finds Jo Smith. A layer value can name
    // a type, a value, or both with an equals sign. Bounds are inclusive: 5.0 to 5.0 still keeps
    // M2 and M3. M4 has no duration, so any lower bound drops it. A negative limit means no limit,
    // but 0 means an empty list.
    const Case cases[] = {
        {"everything", {}, {"M1", "M2", "M4", "M3"}},
        {"category", f([](auto& x) { x.momentCategories = Strings{"Defense"}; }), {"M2"}},
        {"category case", f([](auto& x) { x.momentCategories = Strings{"defense"}; }), {}},
        {"layer type", f([](auto& x) { x.layerValues = Strings{"Screen"}; }), {"M1"}},
        {"layer value", f([](auto& x) { x.layerValues = Strings{"And-one"}; }), {"M3"}},
        {"type = value", f([](auto& x) { x.layerValues = Strings{"Result = Made"}; }), {"M1", "M3"}},
        {"type = value case", f([](auto& x) { x.layerValues = Strings{"result = made"}; }), {}},
        {"quarter 4", f([](auto& x) { x.quarters = std::vector<int64_t>{4}; }), {"M3"}},
        {"quarter 5", f([](auto& x) { x.quarters = std::vector<int64_t>{5}; }), {}},
        {"players", f([](auto& x) { x.playerNames = Strings{"jo"}; }), {"M1", "M2"}},
        {"duration bound", f([](auto& x) { x.minDurationS = 5.0; x.maxDurationS = 5.0; }), {"M2", "M3"}},
        {"no end, no duration", f([](auto& x) { x.minDurationS = 0.001; }), {"M1", "M2", "M3"}},
        {"longest", f([](auto& x) { x.sortBy = "duration"; x.limit = 1; }), {"M1"}},
        {"earliest two", f([](auto& x) { x.sortBy = "time"; x.limit = 2; }), {"M1", "M4"}},
        {"latest", f([](auto& x) { x.sortBy = "time"; x.descending = true; x.limit = 1; }), {"M3"}},
        {"sort word case", f([](auto& x) { x.sortBy = "Duration"; x.limit = 1; }), {"M1"}},
        {"negative limit", f([](auto& x) { x.limit = -1; }), {"M1", "M2", "M4", "M3"}},
        {"limit 0", f([](auto& x) { x.limit = 0; }), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(c.filters), c.expected) << c.what;

    VelAIFilters none;
    none.limit = 0;
    EXPECT_FALSE(playlist(none).isExecutable());
}

TEST_F(VelAIProposalResolverTest, ListsWhatMatchesNothing) {
    VelAIFilters games;
    // The two spellings of Opener count once, while the unknown name is listed as often as it was
    // given.
    games.games = {"Opener", "Nowhere", "OPENER", "Nowhere"};
    EXPECT_EQ(playlist(games), (Preview{Preview::Playlist{"List", {"M1", "M2"}, {"Nowhere", "Nowhere"}, {}}}));

    VelAIFilters players;
    players.playerNames = {"Nobody", "al"};
    EXPECT_EQ(playlist(players), (Preview{Preview::Playlist{"List", {"M1"}, {}, {"Nobody"}}}));
    // With only unknown names the playlist is empty; the filter is not dropped, which would select
    // everything.
    players.playerNames = {"Nobody"};
    EXPECT_EQ(playlist(players), (Preview{Preview::Playlist{"List", {}, {}, {"Nobody"}}}));
}

TEST_F(VelAIProposalResolverTest, QuartersAreTwelveMinuteSlicesOfVideo) {
    Moment m;
    // A slice is 720,000 ms, so 719,999 is still in the first. 9,000,000 would fall in the
    // thirteenth and is held at 4, and a negative start counts as 1.
    for (const auto& [startMs, expected] : std::vector<std::pair<int64_t, int64_t>>{
             {-5, 1}, {719'999, 1}, {720'000, 2}, {1'440'000, 3}, {2'160'000, 4}, {9'000'000, 4}}) {
        m.startTimestampMs = startMs;
        EXPECT_EQ(VelAIProposalResolver::quarter(m), expected) << startMs;
    }
}

} // namespace
} // namespace vantorel::test
