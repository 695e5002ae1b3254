#include <gmock/gmock.h>

#include "state/MomentTableFeed.h"

namespace vantorel {
namespace feed_test {
namespace {

using ::testing::ElementsAre;

Moment moment(std::string id, std::string category, int64_t startMs, std::vector<std::string> values) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = startMs;
    m.endTimestampMs = startMs + 1000;
    for (std::string& value : values) {
        Layer layer;
        layer.layerType = "Result";
        layer.value = std::move(value);
        m.layers.push_back(std::move(layer));
    }
    return m;
}

Note note(const std::string& momentId, std::string content) {
    Note n;
    n.id = momentId + "-note";
    n.momentId = momentId;
    n.content = std::move(content);
    return n;
}

std::vector<std::string> ids(const std::vector<Moment>& rows) {
    std::vector<std::string> out;
    for (const Moment& m : rows) out.push_back(m.id);
    return out;
}

// A playback screen's state fed by one feed across every change, as its controller feeds it.
struct Screen {
    PlaybackSession session;
    MomentsTableData data;
    MomentTableFeed feed;

    explicit Screen(std::vector<Moment> moments) {
        session.allMoments = std::move(moments);
        refreshCaches();
    }
    void refreshCaches() {
        auto caches = PlaybackFilterCaches::build(session.allMoments, {}, {});
        data.cachedAvailableCategories = std::move(caches.categories);
        data.cachedAvailableLayerValues = std::move(caches.layerLabels);
        data.originalMomentNumbers = std::move(caches.originalNumbers);
    }
    void filterAndSort() {
        feed.filter(session, data, "en");
        feed.sort(session, data);
    }

    // What the feed kept between passes must give exactly what a feed without any gives: a pass
    // of a new one changes nothing.
    void expectAsAFreshFeedGives(bool sorted = true) {
        const uint64_t eventLog = data.eventLogRows.revision(), table = data.tableRows.revision(),
                       categories = data.cachedCategoryCounts.revision(),
                       labels = data.cachedLayerValueCounts.revision(),
                       working = session.filterModel.workingSetIds.revision();
        const auto order = session.sortedOrderSnapshot.get();
        MomentTableFeed fresh;
        fresh.filter(session, data, "en");
        if (sorted) fresh.sort(session, data);
        else fresh.keepRecordedOrder(session, data);
        EXPECT_EQ(data.eventLogRows.revision(), eventLog);
        EXPECT_EQ(data.tableRows.revision(), table);
        EXPECT_EQ(data.cachedCategoryCounts.revision(), categories);
        EXPECT_EQ(data.cachedLayerValueCounts.revision(), labels);
        EXPECT_EQ(session.filterModel.workingSetIds.revision(), working);
        EXPECT_EQ(session.sortedOrderSnapshot.get(), order);
    }
};

std::vector<Moment> game() {
    return {moment("1", "Drive", 5000, {"Made"}), moment("2", "Post", 1000, {"Missed"}),
            moment("3", "Drive", 3000, {"Missed"}), moment("4", "Screen", 4000, {}),
            moment("5", "Post", 2000, {"Made", "And one"})};
}

// Searches, edits of moments and notes behind the feed, chips, rows replaced in place, counts
// changed elsewhere and sorts: each pass gives what a pass from nothing gives.
TEST(MomentTableFeed, EveryPassGivesWhatAPassFromNothingGives) {
    Screen screen(game());
    screen.filterAndSort();
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("2", "5", "3", "4", "1"));
    screen.expectAsAFreshFeedGives();

    screen.session.searchText = std::string("made");
    screen.filterAndSort();
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("5", "1"));
    screen.expectAsAFreshFeedGives();

    // A layer changed and a note added behind the feed: the search reads them as they are now.
    screen.session.allMoments.modify([](std::vector<Moment>& all) { all[2].layers.front().value = "Made"; });
    screen.filterAndSort();
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("5", "3", "1"));
    EXPECT_EQ(screen.data.tableRows->at(1).layers.front().value, "Made");
    screen.data.momentNotesCache.modify([](NotesByMoment& notes) { notes["4"] = {note("4", "Made the screen")}; });
    screen.filterAndSort();
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("5", "3", "4", "1"));
    screen.expectAsAFreshFeedGives();

    // A chip, then a row replaced in place in the rows the feed holds, then a sort turned round.
    screen.session.filterModel.toggleUnion(FilterKey::category("Drive"));
    screen.filterAndSort();
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("3", "1"));
    Moment edited = screen.session.allMoments->at(0);
    edited.layers.front().value = "Made it";
    screen.session.allMoments.modify([&](std::vector<Moment>& all) { all[0] = edited; });
    screen.data.replaceMoment(edited, screen.data.cachedLayerValueCounts.get());
    screen.data.sortStack = {{PlaybackTableColumn::of(PlaybackTableColumn::Kind::startTime), false}};
    screen.feed.sort(screen.session, screen.data);
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("1", "3"));
    EXPECT_EQ(screen.data.tableRows->front(), edited);
    screen.feed.filter(screen.session, screen.data, "en");
    screen.expectAsAFreshFeedGives();

    // Counts set elsewhere are counted again; a search keystroke alone leaves them.
    screen.data.cachedCategoryCounts = std::map<std::string, int>{};
    screen.feed.filter(screen.session, screen.data, "en");
    EXPECT_EQ(screen.data.cachedCategoryCounts->at("Drive"), 2);
    const uint64_t counted = screen.data.cachedCategoryCounts.revision();
    screen.session.searchText = std::string("mad");
    screen.feed.filter(screen.session, screen.data, "en");
    EXPECT_EQ(screen.data.cachedCategoryCounts.revision(), counted);
    screen.expectAsAFreshFeedGives(false);

    // The chip off, starred first, then the recorded order kept through a narrowing search.
    screen.session.filterModel.toggleUnion(FilterKey::category("Drive"));
    screen.session.allMoments.modify([](std::vector<Moment>& all) { all[3].isStarred = true; });
    screen.session.sortStarredFirst = true;
    screen.filterAndSort();
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("4", "1", "3", "5"));
    screen.session.searchText = std::string("made it");
    screen.feed.filter(screen.session, screen.data, "en");
    screen.feed.keepRecordedOrder(screen.session, screen.data);
    EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("1"));
    screen.expectAsAFreshFeedGives(false);

    // One moment's edit followed row by row, also when the search texts were out of date then.
    for (const bool current : {true, false}) {
        if (!current) screen.data.momentNotesCache.modify([](NotesByMoment&) {});
        const auto before = MomentTableFeed::revisions(screen.session.allMoments, screen.data.momentNotesCache);
        const std::string value = current ? "Blocked" : "Made it late";
        screen.session.allMoments.modify([&](std::vector<Moment>& all) { all[4].layers.back().value = value; });
        screen.feed.followMoment(4, screen.session.allMoments, screen.data.momentNotesCache, before);
        screen.session.searchText = value;
        screen.feed.filter(screen.session, screen.data, "en");
        screen.feed.keepRecordedOrder(screen.session, screen.data);
        EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("5")) << value;
        screen.expectAsAFreshFeedGives(false);
    }
    // A star set with the search texts kept: the rows carry it, the search reads the same.
    const auto before = MomentTableFeed::revisions(screen.session.allMoments, screen.data.momentNotesCache);
    screen.session.allMoments.modify([](std::vector<Moment>& all) { all[4].isStarred = true; });
    screen.feed.keepSearchTexts(screen.session.allMoments, screen.data.momentNotesCache, before);
    screen.feed.filter(screen.session, screen.data, "en");
    screen.feed.keepRecordedOrder(screen.session, screen.data);
    ASSERT_THAT(ids(screen.data.tableRows), ElementsAre("5"));
    EXPECT_TRUE(screen.data.tableRows->front().isStarred);
    screen.expectAsAFreshFeedGives(false);
}

// Work done on a worker for a read is taken only while what it was done for still stands.
TEST(MomentTableFeed, WorkDoneBesideTheReadServesOnlyTheStateItWasDoneFor) {
    // The copies for the rows: taken whole by a first load, then handed back.
    {
        Screen screen(game());
        const auto& all = screen.session.allMoments.get();
        screen.feed.adoptSpareRows(all, all, screen.session.allMoments);
        screen.feed.adoptSearchIndex(PlaybackSearchIndex::build(all, {}), screen.session.allMoments,
                                     screen.data.momentNotesCache);
        screen.filterAndSort();
        EXPECT_EQ(screen.data.eventLogRows.get(), all);
        EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("2", "5", "3", "4", "1"));
        EXPECT_TRUE(screen.feed.takeSpareRows().empty());
        screen.expectAsAFreshFeedGives();
    }
    // Copies and search texts of moments changed since are not used.
    {
        Screen screen(game());
        const std::vector<Moment> read = screen.session.allMoments.get();
        screen.feed.adoptSpareRows(read, read, screen.session.allMoments);
        screen.feed.adoptSearchIndex(PlaybackSearchIndex::build(read, {}), screen.session.allMoments,
                                     screen.data.momentNotesCache);
        screen.session.allMoments.modify([](std::vector<Moment>& all) { all[1].layers.front().value = "Made"; });
        screen.session.searchText = std::string("made");
        screen.filterAndSort();
        EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("2", "5", "1"));
        EXPECT_EQ(screen.data.tableRows->front(), screen.session.allMoments->at(1));
        EXPECT_EQ(screen.feed.takeSpareRows().size(), 2u); // handed back unused
        screen.expectAsAFreshFeedGives();
    }
    // A working set worked out for the chips as they were: a chip clicked since wins.
    {
        Screen screen(game());
        auto& chips = screen.session.filterModel;
        auto applied = MomentFilterModel::work(chips.reference, chips.union_, screen.session.allMoments);
        applied.buildSets(screen.session.allMoments);
        chips.toggleUnion(FilterKey::category("Post"));
        screen.feed.adoptAppliedChips(std::move(applied), chips, screen.session.allMoments);
        screen.filterAndSort();
        EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("2", "5"));
        EXPECT_EQ(chips.workingSetIds.get(), (MomentFilterModel::IdSet{"2", "5"}));

        auto current = MomentFilterModel::work(chips.reference, chips.union_, screen.session.allMoments);
        screen.feed.adoptAppliedChips(std::move(current), chips, screen.session.allMoments);
        screen.filterAndSort();
        EXPECT_THAT(ids(screen.data.tableRows), ElementsAre("2", "5"));
        screen.expectAsAFreshFeedGives();
    }
}

// A built-in kind is stored in English and shown in the user's language: the search finds it by
// either name, and by its shown name only in that language.
TEST(MomentTableFeed, TheSearchFindsABuiltInKindByTheNameItIsShownWith) {
    Screen screen({moment("foul", "Foul", 1000, {}), moment("offence", "Half Court Offence", 5000, {"Made"}),
                   moment("noted", "Shot", 9000, {})});
    screen.data.momentNotesCache = NotesByMoment{{"noted", {note("noted", "faute technique ignorée")}}};
    struct Case {
        const char* locale;
        const char* search;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"es", "falta", {"foul"}},
        {"es", "FALTA", {"foul"}},
        {"es", "ataque pos", {"offence"}},
        {"es", "Foul", {"foul"}},            // the stored name still finds it
        {"fr", "faute", {"foul", "noted"}}, // beside a note that holds the word
        {"fr", "attaque placée", {"offence"}},
        {"fr", "falta", {}},                 // another language's name finds nothing
        {"en", "falta", {}},
        {"es", "made", {"offence"}},
    };
    for (const Case& c : cases) {
        screen.session.searchText = std::string(c.search);
        screen.feed.filter(screen.session, screen.data, c.locale);
        EXPECT_EQ(ids(screen.data.eventLogRows), c.found) << c.locale << ": " << c.search;
    }
    // The names are looked up once per list: a category that joins the list is found by its name too.
    screen.session.allMoments.modify([](std::vector<Moment>& all) { all.push_back(moment("timeout", "Timeout", 12000, {})); });
    screen.refreshCaches();
    screen.session.searchText = std::string("tiempo muerto");
    screen.feed.filter(screen.session, screen.data, "es");
    EXPECT_EQ(ids(screen.data.eventLogRows), std::vector<std::string>{"timeout"});
    EXPECT_EQ(MomentTableFeed::categoriesShownMatching("falta", MomentTableFeed::shownNames({"Foul", "Shot", "Falta"}, "es_ES"),
                                                       "es_ES"),
              (std::unordered_set<std::string>{"Foul"}))
        << "a category whose shown name is its stored one is matched as stored";
}

} // namespace
} // namespace feed_test
} // namespace vantorel
