/*
 * Follows moments on their way into the playback table: lookup caches are built, rows are
 * filtered, sorted and laid out in a recorded order, and a held row list is then brought up to
 * date in place. Chip labels and counts, linked players and table columns are covered beside that
 * path. Several steps exist twice, once on moments and once on positions into them, or as a full
 * build and an incremental update, and the tests hold both forms to the same result. The tests
 * share the small record builders below but no mutable state.
 */
#include "records/MomentFilterEngine.h"
#include "records/PlaybackColumns.h"
#include "records/PlaybackRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vantorel;

namespace {

// Leaving the value out makes a layer that is labelled by its type and grouped as Ungrouped.
Layer layer(std::string type, std::optional<std::string> value = std::nullopt) {
    Layer l;
    l.layerType = std::move(type);
    l.value = std::move(value);
    return l;
}

// Without an explicit end the moment ends 1000 after its start, so a test that needs an open
// moment has to reset the end afterwards.
Moment moment(std::string id, std::string category, int64_t startMs, std::vector<Layer> layers = {},
              std::optional<int64_t> endMs = std::nullopt) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = startMs;
    m.endTimestampMs = endMs ? endMs : std::optional<int64_t>(startMs + 1000);
    m.layers = std::move(layers);
    return m;
}

std::vector<std::string> ids(const std::vector<Moment>& rows) {
    std::vector<std::string> out;
    for (const Moment& m : rows) out.push_back(m.id);
    return out;
}

std::vector<std::string> categories(const std::vector<Moment>& rows) {
    std::vector<std::string> out;
    for (const Moment& m : rows) out.push_back(m.momentCategory);
    return out;
}

// Category and type are separate arguments because two buttons may share a category and differ in
// type and colour, as the cache test needs.
LayerButton button(std::string category, std::string type, std::string colour) {
    LayerButton b;
    b.category = std::move(category);
    b.layerType = std::move(type);
    b.color = std::move(colour);
    return b;
}

// The fixed grey lets a test tell a colour taken from a custom column from one taken from a
// button.
CustomColumn column(std::string name, int64_t sortOrder = 0) {
    CustomColumn c;
    c.name = std::move(name);
    c.sortOrder = sortOrder;
    c.colorHex = "9a9a9a";
    return c;
}

std::vector<std::string> keys(const std::vector<TableColumnDef>& order) {
    std::vector<std::string> out;
    for (const auto& c : order) out.push_back(c.id);
    return out;
}

} // namespace

TEST(PlaybackFilterCaches, LabelsGroupsColoursAndOriginalNumbers) {
    // The vector order stands for the database order. Moments 3 and 4 start together, so their
    // numbers depend on that order.
    const std::vector<Moment> moments = {
        moment("1", "Rebound", 5000, {layer("Fast break"), layer("Result", "Made"), layer("Result", "Made")}),
        moment("2", "assist", 1000),
        moment("3", "Rebound", 1000),
        moment("4", "Rebound", 1000, {layer("Zone", "")}),
    };
    // Two buttons share the category Result with different colours, and Result is also a custom
    // column, so both precedence rules come into play.
    const auto caches = PlaybackFilterCaches::build(
        moments, {button("Fast break", "Fast break", "ff0000"), button("Result", "Result", "00ff00"),
                  button("Result", "Other", "0000ff")},
        {column("Focus"), column("Result")});
    EXPECT_EQ(caches.categories, (std::vector<std::string>{"Rebound", "assist"}));
    // The Zone layer with an empty value falls under Ungrouped just like the one with no value.
    // Focus is missing because no layer uses that column yet.
    EXPECT_EQ(caches.layerGroups, (std::vector<std::string>{"Result", "Ungrouped"}));
    EXPECT_EQ(caches.layerLabels, (std::vector<std::string>{"Fast break", "Made", "Zone"}));
    // A layer without a value is labelled by its type, and its colour follows the type's button.
    EXPECT_EQ(caches.labelColors.at("Fast break"), "ff0000");
    EXPECT_EQ(caches.labelColors.at("Made"), "00ff00"); // the first button of a key wins
    // No button matches Zone, so its label gets the fallback colour.
    EXPECT_EQ(caches.labelColors.at("Zone"), "2979ff");
    // The button's colour beats the grey of the custom column with the same name.
    EXPECT_EQ(caches.groupColors.at("Result"), "00ff00");
    // A custom column brings its colour even while no moment has a layer in it.
    EXPECT_EQ(caches.groupColors.at("Focus"), "9a9a9a");
    // Ungrouped has no colour entry at all, so a caller must look it up with a check, because at()
    // would throw.
    EXPECT_FALSE(caches.groupColors.contains("Ungrouped"));
    EXPECT_EQ(caches.labelCounts.at("Made"), 2); // layers are counted here
    // Equal starts keep the database order.
    EXPECT_EQ(caches.originalNumbers.at("3"), 1);
    // Numbers run by start time and begin again in each category: Rebound gives 3, 4, 1 the
    // numbers 1, 2, 3, while the single assist is number 1 of its own category.
    EXPECT_EQ(caches.originalNumbers.at("4"), 2);
    EXPECT_EQ(caches.originalNumbers.at("1"), 3);
    EXPECT_EQ(caches.originalNumbers.at("2"), 1);

    const auto empty = PlaybackFilterCaches::build({}, {}, {});
    EXPECT_TRUE(empty.categories.empty());
    EXPECT_TRUE(empty.layerLabels.empty());
}

// Each filter below sets one condition and leaves the others at their defaults, so a wrong row
// points at the condition that let it through.
TEST(PlaybackRowFilter, ChipsPlayersCategoryAndStars) {
    std::vector<Moment> moments = {
        moment("a1", "A", 1, {layer("Result", "C")}), moment("a2", "A", 2), moment("b1", "B", 3, {layer("Result", "C")}),
        moment("d1", "D", 4, {layer("Result", "C")}),
    };
    moments[1].isStarred = true;
    // Union A, B with reference C: a moment carries C and belongs to A or B.
    const MomentFilterEngine::IdSet all = {"a1", "a2", "b1", "d1"};
    // The reference set {a1, b1, d1} is intersected with the union {a1, a2, b1}, which leaves {a1,
    // b1}: a2 does not carry C, and d1 belongs to neither A nor B.
    const auto working = MomentFilterEngine::workingSet(all, {{"a1", "b1", "d1"}}, {{"a1", "a2"}, {"b1"}});
    PlaybackRowFilter chips;
    chips.chipsActive = true;
    // The filter keeps a pointer to the set, so the set must outlive it.
    chips.workingSet = &working;
    EXPECT_EQ(ids(filterPlaybackRows(moments, chips, {}, "en")), (std::vector<std::string>{"a1", "b1"}));

    // An empty set behind the pointer means that no moment qualifies. A filter left at its
    // defaults, checked further down, lets every row through, so the two must not be confused.
    const std::unordered_set<std::string> nobody;
    PlaybackRowFilter players;
    players.playerMomentIds = &nobody;
    EXPECT_TRUE(filterPlaybackRows(moments, players, {}, "en").empty());

    PlaybackRowFilter category;
    // A category that no moment has gives an empty table, not an error or the unfiltered rows.
    category.category = "Zone";
    EXPECT_TRUE(filterPlaybackRows(moments, category, {}, "en").empty());

    PlaybackRowFilter starred;
    starred.starredOnly = true;
    EXPECT_EQ(ids(filterPlaybackRows(moments, starred, {}, "en")), (std::vector<std::string>{"a2"}));

    EXPECT_EQ(ids(filterPlaybackRows(moments, PlaybackRowFilter{}, {}, "en")), ids(moments));

    // Counting stays inside the working set, so d1 adds nothing to D or to C. Names asked for
    // without a match still get an entry with 0, which keeps their chips listed.
    const auto counts = playbackChipCounts(moments, working, {"A", "B", "D", "Z"}, {"C", "Y"});
    EXPECT_EQ(counts.categories, (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"D", 0}, {"Z", 0}}));
    EXPECT_EQ(counts.labels, (std::map<std::string, int>{{"C", 2}, {"Y", 0}}));

    // The same working set as flags by position gives the same rows and counts; flags that do
    // not cover the moments leave the id set in charge.
    const std::vector<char> mask = {1, 0, 1, 0}, stale = {1};
    for (const auto* flags : {&mask, &stale}) {
        // The copy still carries the id set, which is what the one-flag mask falls back to, as it
        // cannot cover four moments.
        PlaybackRowFilter masked = chips;
        masked.workingMask = flags;
        EXPECT_EQ(ids(filterPlaybackRows(moments, masked, {}, "en")), (std::vector<std::string>{"a1", "b1"}));
    }
    EXPECT_EQ(playbackChipCounts(moments, mask, {"A", "B", "D", "Z"}, {"C", "Y"}), counts);
}

// One moment matches through each searched text: layer value, note content, category name and
// group name. The ids say which, so a failure names the source that was missed.
TEST(PlaybackRowFilter, SearchFoldsCaseAndKeepsTheQueryAsTyped) {
    Note note;
    note.momentId = "note";
    note.content = "MADE it";
    // Notes are looked up by moment id, so only the moment called "note" can match through this
    // text.
    const NotesByMoment notes = {{"note", {note}}};
    const std::vector<Moment> moments = {
        moment("layer", "Shot", 1, {layer("Result", "Made")}), moment("note", "Shot", 2),
        moment("category", "Unmade", 3), moment("other", "Rebound", 4, {layer("Fast break")}),
        moment("spaced", "Tip in", 5),
    };
    const auto index = PlaybackSearchIndex::build(moments, notes);
    // Runs each query three times: without an index, with the full index, and with an index of one
    // moment that does not fit the five given. The prepared texts may speed the search up but must
    // not change its rows.
    const auto search = [&](std::string query) {
        PlaybackRowFilter filter;
        filter.search = std::move(query);
        const auto found = ids(filterPlaybackRows(moments, filter, notes, "en"));
        // The prepared texts give the same rows; an index of other moments is not read.
        filter.searchIndex = &index;
        EXPECT_EQ(ids(filterPlaybackRows(moments, filter, notes, "en")), found) << filter.search;
        const auto fewer = PlaybackSearchIndex::build({moments[0]}, notes);
        filter.searchIndex = &fewer;
        EXPECT_EQ(ids(filterPlaybackRows(moments, filter, notes, "en")), found) << filter.search;
        return found;
    };
    // Matching is by substring after folding case, so "made" finds "Made", "MADE it" and "Unmade".
    EXPECT_EQ(search("made"), (std::vector<std::string>{"layer", "note", "category"}));
    // The blank is a real query and is not trimmed away: it finds "MADE it", "Fast break" and "Tip
    // in". Trimming it would leave an empty query.
    EXPECT_EQ(search(" "), (std::vector<std::string>{"note", "other", "spaced"}));
    // The group name is searched as well. "Fast break" has no value and therefore sits in
    // Ungrouped, whereas moments without layers do not match.
    EXPECT_EQ(search("ungrouped"), (std::vector<std::string>{"other"}));
}

TEST(PlaybackRowSort, AlphabeticalFrequencyAndLayerColumns) {
    using Kind = PlaybackTableColumn::Kind;
    std::vector<Moment> rows = {moment("1", "Zone", 1), moment("2", "assist", 2), moment("3", "Block", 3),
                                moment("4", "Rebound", 4)};
    PlaybackSortSettings byName;
    byName.stack = {{PlaybackTableColumn::of(Kind::momentName), true}};
    // Capitals sort before small letters, so "assist" comes after "Zone" and not first.
    EXPECT_EQ(categories(sortPlaybackRows(rows, byName)),
              (std::vector<std::string>{"Block", "Rebound", "Zone", "assist"}));

    // Canonically equivalent names tie (start time decides), in either spelling and direction;
    // the rows come out in the order of their positions.
    rows = {moment("late", "Cafe\u0301", 9), moment("zone", "Zone", 1), moment("early", "Caf\u00e9", 2),
            moment("block", "Block", 3)};
    for (bool ascending : {true, false}) {
        byName.stack = {{PlaybackTableColumn::of(Kind::momentName), ascending}};
        // Only the name order turns round with the direction. The two spellings of the same name
        // stay early before late, because the start time that breaks the tie runs upwards either
        // way.
        const auto expected = ascending ? std::vector<std::string>{"block", "early", "late", "zone"}
                                        : std::vector<std::string>{"zone", "early", "late", "block"};
        EXPECT_EQ(ids(sortPlaybackRows(rows, byName)), expected);
        std::vector<std::string> byPosition;
        // The index form returns positions into the unsorted rows, so reading the rows through
        // them must give the sorted list.
        for (size_t i : sortPlaybackRowIndices(rows, byName)) byPosition.push_back(rows[i].id);
        EXPECT_EQ(byPosition, expected);
    }

    // Empty layer cells go last in both directions.
    rows = {moment("e", "X", 1), moment("b", "X", 2, {layer("Result", "B")}), moment("a", "X", 3, {layer("Result", "A")})};
    // The moment without a Result layer starts earliest, so start time alone would put it first.
    // It has to stay last even when the direction flips.
    for (bool ascending : {true, false}) {
        PlaybackSortSettings byLayer;
        byLayer.stack = {{PlaybackTableColumn::layer("Result"), ascending}};
        EXPECT_EQ(ids(sortPlaybackRows(rows, byLayer)),
                  ascending ? (std::vector<std::string>{"a", "b", "e"}) : (std::vector<std::string>{"b", "a", "e"}));
    }

    // By frequency: 5 before 2 descending; equal counts alphabetical whatever the direction.
    rows.clear();
    // A running start gives each row its own time, in the order the names are listed.
    int start = 0;
    // Cb is listed before Ca on purpose: both occur three times, and if start time broke that tie,
    // Cb would come out first.
    for (auto [name, count] : std::vector<std::pair<std::string, int>>{{"Two", 2}, {"Five", 5}, {"Cb", 3}, {"Ca", 3}})
        for (int i = 0; i < count; ++i) rows.push_back(moment(name + std::to_string(i), name, start++));
    for (bool ascending : {true, false}) {
        PlaybackSortSettings byFrequency;
        byFrequency.stack = {{PlaybackTableColumn::of(Kind::momentName), ascending}};
        // The sort asks for the mode of each column by its key, so frequency applies to the name
        // column here and to no other.
        byFrequency.isFrequency = [](const std::string& key) { return key == "momentName"; };
        auto order = categories(sortPlaybackRows(rows, byFrequency));
        // Collapses runs of equal names. A category torn apart by the sort would leave two runs
        // and appear twice, so this also checks that equal names stay together.
        order.erase(std::unique(order.begin(), order.end()), order.end());
        EXPECT_EQ(order, ascending ? (std::vector<std::string>{"Two", "Ca", "Cb", "Five"})
                                   : (std::vector<std::string>{"Five", "Ca", "Cb", "Two"}));
    }
}

// Rows equal in their column and their start keep the order they came in, in every mode and
// direction; equal texts fall through to the next key first.
TEST(PlaybackRowSort, TiesKeepTheOrderTheRowsCameIn) {
    using Kind = PlaybackTableColumn::Kind;
    // The three rows that tie come in with ids in falling order, so a hidden tie-break by id would
    // show. The last row starts at 5 and has to move to the front.
    const std::vector<Moment> rows = {
        moment("z1", "Shot", 10, {layer("Result", "Make")}), moment("y2", "Shot", 10, {layer("Result", "Make")}),
        moment("x3", "Shot", 10, {layer("Result", "Make")}), moment("late", "Shot", 5, {layer("Result", "Make")})};
    // All four rows have equal cells in each of these columns, so the column decides nothing and
    // only the start and the incoming order remain.
    for (const PlaybackTableColumn column :
         {PlaybackTableColumn::of(Kind::momentName), PlaybackTableColumn::of(Kind::notes), PlaybackTableColumn::layer("Result")})
        for (bool frequency : {false, true})
            for (bool ascending : {true, false}) {
                PlaybackSortSettings settings;
                settings.stack = {{column, ascending}};
                settings.isFrequency = [frequency](const std::string&) { return frequency; };
                // The direction belongs to the column, not to the tie-break: "late" leads even
                // when the column sorts downwards.
                EXPECT_EQ(ids(sortPlaybackRows(rows, settings)), (std::vector<std::string>{"late", "z1", "y2", "x3"}))
                    << column.sortModeKey() << (frequency ? " by frequency" : "") << (ascending ? " up" : " down");
            }
    // An equal name falls through to the second key before the start decides.
    PlaybackSortSettings twoKeys;
    twoKeys.stack = {{PlaybackTableColumn::of(Kind::momentName), true}, {PlaybackTableColumn::of(Kind::startTime), false}};
    // Start time downwards puts the rows at 10 before the one at 5, and the three at 10 still keep
    // their incoming order instead of being reversed.
    EXPECT_EQ(ids(sortPlaybackRows(rows, twoKeys)), (std::vector<std::string>{"z1", "y2", "x3", "late"}));
}

TEST(PlaybackRowSort, NumbersStarsAndTheLastTie) {
    using Kind = PlaybackTableColumn::Kind;
    // The durations are 4990 for "long" and 1 for "short".
    std::vector<Moment> rows = {moment("long", "B", 10, {}, 5000), moment("open", "A", 20), moment("short", "A", 30, {}, 31)};
    // The builder always fills in an end, so the open moment has to be made by hand.
    rows[1].endTimestampMs.reset();
    PlaybackSortSettings byDuration;
    byDuration.stack = {{PlaybackTableColumn::of(Kind::duration), true}};
    // A moment without an end sorts below even a duration of 1, so it comes first when ascending.
    EXPECT_EQ(ids(sortPlaybackRows(rows, byDuration)), (std::vector<std::string>{"open", "short", "long"}));

    const std::unordered_map<std::string, int> numbers = {{"long", 1}, {"open", 2}, {"short", 1}};
    PlaybackSortSettings byNumber;
    byNumber.stack = {{PlaybackTableColumn::of(Kind::originalMomentNum), true}};
    byNumber.originalNumbers = &numbers;
    // Original numbers restart in each category, so the category is compared first: A gives short
    // 1 and open 2, then B gives long 1. By number alone, "long" would precede "open".
    EXPECT_EQ(ids(sortPlaybackRows(rows, byNumber)), (std::vector<std::string>{"short", "open", "long"}));

    rows[2].isStarred = true;
    PlaybackSortSettings starred;
    starred.stack = {{PlaybackTableColumn::of(Kind::startTime), false}};
    starred.starredFirst = true;
    EXPECT_EQ(ids(sortPlaybackRows(rows, starred)), (std::vector<std::string>{"short", "open", "long"}));

    // The rows now run from latest to earliest, so the default settings have to reorder them: with
    // an empty stack, start time decides.
    std::reverse(rows.begin(), rows.end());
    EXPECT_EQ(ids(sortPlaybackRows(rows, PlaybackSortSettings{})), (std::vector<std::string>{"long", "open", "short"}));
}

TEST(PlaybackRowOrder, DragsAndRowsTheRecordDoesNotKnow) {
    const std::vector<Moment> rows = {moment("A", "X", 1), moment("B", "X", 2), moment("C", "X", 3), moment("D", "X", 4)};
    // With nothing recorded yet, the rows as displayed are the starting order. Dragging downwards
    // places the moment after its target, so A dropped on C lands behind C.
    EXPECT_EQ(orderAfterMove("A", "C", {}, rows), (std::vector<std::string>{"B", "C", "A", "D"}));
    // Dragging upwards places the moment before its target, so D dropped on B lands between A and
    // B.
    EXPECT_EQ(orderAfterMove("D", "B", {"A", "B", "C", "D"}, rows), (std::vector<std::string>{"A", "D", "B", "C"}));
    // Dropping a row on itself must not lose or double it.
    EXPECT_EQ(orderAfterMove("B", "B", {"A", "B", "C", "D"}, rows), (std::vector<std::string>{"A", "B", "C", "D"}));

    // A moment pasted after the sort follows the recorded rows, though it starts earlier.
    auto withPasted = rows;
    withPasted.insert(withPasted.begin(), moment("P", "X", 0));
    // An id in the record whose moment no longer exists is skipped and leaves no gap.
    EXPECT_EQ(ids(rowsInRecordedOrder(withPasted, {"D", "C", "B", "A", "gone"})),
              (std::vector<std::string>{"D", "C", "B", "A", "P"}));
}

TEST(PlaybackRowOrder, PositionsLayOutAsTheMomentsDo) {
    std::vector<Moment> all = {moment("A", "X", 4), moment("B", "Y", 1), moment("C", "X", 3), moment("P", "X", 0)};
    all[2].isStarred = true;
    PlaybackRowFilter category;
    category.category = "X";
    // Positions refer to the full list, not to the filtered one, so B's position 1 is simply
    // absent.
    auto kept = filterPlaybackRowIndices(all, category, {}, "en");
    EXPECT_EQ(kept, (std::vector<size_t>{0, 2, 3}));
    // C at position 2 is starred and moves up, while A and P keep their relative order.
    putStarredFirst(kept, all);
    EXPECT_EQ(kept, (std::vector<size_t>{2, 0, 3}));
    // Covers an empty record, one that knows only some rows, and one that names an unknown moment.
    for (const std::vector<std::string>& recorded : {std::vector<std::string>{}, {"C", "A"}, {"gone", "P", "C"}}) {
        auto rows = filterPlaybackRows(all, category, {}, "en");
        putStarredFirst(rows);
        std::vector<std::string> laidOut;
        // The positions must describe the same layout as the moments do, since callers may use
        // either form for the same table.
        for (size_t i : rowIndicesInRecordedOrder(all, kept, recorded)) laidOut.push_back(all[i].id);
        EXPECT_EQ(laidOut, ids(rowsInRecordedOrder(rows, recorded)));
    }
}

// Rows held from before are reused only while they equal the moment wanted now.
TEST(PlaybackRowOrder, SyncedRowsAreExactlyTheWantedMoments) {
    std::vector<Moment> source = {moment("A", "X", 1), moment("B", "X", 2), moment("C", "X", 3), moment("D", "X", 4)};
    // Has the same id as the current B but an old category, so reuse decided by id alone would
    // keep outdated contents.
    Moment staleB = source[1];
    staleB.momentCategory = "Old";
    struct Case {
        std::vector<Moment> held;
        std::vector<size_t> order;
    };
    const Case cases[] = {
        {{}, {0, 1, 2, 3}},                               // nothing held
        {source, {3, 1}},                                 // narrowed and reordered
        {{source[2]}, {0, 1, 2, 3}},                      // widened
        {{staleB, source[0]}, {0, 1}},                    // a held row changed since
        {{source[0], source[0]}, {0, 0, 1}},              // a moment twice
        {source, {}},                                     // nothing left
        {source, {2, 0, 3, 1}},                           // the same rows sorted anew: one cycle
        {source, {1, 0, 3, 2}},                           // two cycles
        {{source[3], source[1], source[2], source[0]}, {0, 1, 2, 3}}, // and a row in place
    };
    for (const Case& c : cases) {
        std::vector<Moment> rows = c.held;
        std::vector<Moment> wanted;
        for (size_t i : c.order) wanted.push_back(source[i]);
        // Asked before syncing, so the quick check has to agree with a full comparison in both
        // outcomes, not just report a match.
        EXPECT_EQ(rowsMatch(rows, source, c.order), rows == wanted);
        // Edits the held rows in place. Cycles and repeated positions are the delicate cases,
        // because a row moved away too early would no longer be there for a later place that needs
        // it.
        syncRows(rows, source, c.order);
        EXPECT_EQ(rows, wanted);
        EXPECT_TRUE(rowsMatch(rows, source, c.order));
    }
}

// Rows known to hold given positions of the source move by position; copies made ahead are
// moved in where a row is new, each once, and only where they hold the moment wanted.
TEST(PlaybackRowOrder, RowsSyncedByPositionOrFromSparesAreTheWantedMoments) {
    const std::vector<Moment> source = {moment("A", "X", 1), moment("B", "X", 2), moment("C", "X", 3),
                                        moment("D", "X", 4)};
    // Builds the rows that given positions stand for, used both for what is held and for what is
    // expected.
    const auto at = [&](const std::vector<size_t>& order) {
        std::vector<Moment> rows;
        for (size_t i : order) rows.push_back(source[i]);
        return rows;
    };
    struct Case {
        std::vector<size_t> held, order;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {3, 2, 1, 0}}, // sorted anew
        {{0, 1, 2, 3}, {1, 3}},       // narrowed
        {{2}, {0, 1, 2, 3}},          // widened
        {{}, {0, 1, 2, 3}},           // nothing held
        {{0, 1}, {0, 0, 1}},          // a position twice: the second a copy
        {{3, 1}, {3, 1}},             // as held
    };
    for (const Case& c : cases) {
        std::vector<Moment> rows = at(c.held);
        // The second argument tells which source position each held row was taken from. The call
        // returns true when those positions were usable, and the comparison below means nothing if
        // they were refused.
        ASSERT_TRUE(syncRowsAt(rows, c.held, source, c.order));
        EXPECT_EQ(rows, at(c.order));

        // The same with every row new and copies of the whole source ahead.
        SpareRows spares{source, nullptr, std::vector<bool>(source.size(), false), {}};
        // Starts empty, so every row has to come from the spares or be copied. The null pointer in
        // the spares means that spare i belongs to source position i.
        std::vector<Moment> fresh;
        // A spare is moved out at most once, so for the order {0, 0, 1} two spares are taken and
        // the second row for position 0 is a copy.
        syncRows(fresh, source, c.order, &spares);
        EXPECT_EQ(fresh, at(c.order));
        // All wanted: the spares become the rows; otherwise only the ones wanted are taken.
        if (c.order.size() == source.size()) EXPECT_TRUE(spares.rows.empty());
        else EXPECT_EQ(std::ranges::count(spares.taken, true), static_cast<long>(std::set(c.order.begin(), c.order.end()).size()));
    }

    // Positions that cannot be the rows' leave them untouched.
    std::vector<Moment> rows = at({0, 1});
    // One position cannot describe two rows.
    EXPECT_FALSE(syncRowsAt(rows, {0}, source, {1, 0}));
    // Position 7 lies outside the four source moments.
    EXPECT_FALSE(syncRowsAt(rows, {0, 7}, source, {1, 0}));
    // Two rows may not claim the same position.
    EXPECT_FALSE(syncRowsAt(rows, {1, 1}, source, {1, 0}));
    // The refusals happen before anything is moved, so a caller can still fall back to another way
    // of syncing.
    EXPECT_EQ(rows, at({0, 1}));

    // Spares of a subset's moments through positions; one holding another moment is not taken.
    const std::vector<Moment> subset = at({1, 3});
    std::vector<Moment> copies = source;
    // Spare 3 no longer holds the D that the subset wants.
    copies[3] = moment("E", "X", 5);
    // Maps each subset position to its spare: subset 0, which is B, has spare 1, and subset 1,
    // which is D, has spare 3. The spares keep a pointer to this list, so it must outlive them.
    const std::vector<size_t> inSpares = {1, 3};
    SpareRows spares{copies, &inSpares, std::vector<bool>(copies.size(), false), {}};
    std::vector<Moment> table;
    // The order {1, 0} wants D and then B. Spare 3 holds E, so D is copied from the subset, while
    // B is moved out of spare 1.
    syncRows(table, subset, {1, 0}, &spares);
    EXPECT_EQ(table, (std::vector<Moment>{source[3], source[1]}));
    // A flag is set only for a spare really used, so the mismatched one stays available and
    // unmarked.
    EXPECT_EQ(spares.taken, (std::vector<bool>{false, true, false, false}));
}

TEST(PlaybackRowOrder, OnlyChangedRowsAreCopiedAndTheirSpanTold) {
    const std::vector<Moment> rows = {moment("A", "X", 1), moment("B", "X", 2), moment("C", "X", 3), moment("D", "X", 4)};
    Moment other = rows[1];
    other.momentCategory = "Y";
    struct Case {
        std::vector<Moment> held;
        std::pair<int, int> span;
    };
    // The span gives the first and last changed row, both included, and {-1, -1} when nothing
    // differs. Equal rows between two changed ones fall inside it, so changes at 0 and 3 are told
    // as {0, 3}.
    const Case cases[] = {
        {rows, {-1, -1}},
        {{rows[0], other, rows[2], rows[3]}, {1, 1}},
        {{other, rows[1], rows[2], other}, {0, 3}},
        {{rows[3], rows[2], rows[1], rows[0]}, {0, 3}},
    };
    for (const Case& c : cases) {
        std::vector<Moment> held = c.held;
        // Each held list is as long as the wanted one: this step replaces contents and does not
        // add or drop rows.
        EXPECT_EQ(copyChangedRows(held, rows), c.span);
        EXPECT_EQ(held, rows);
    }
}

TEST(PlaybackChips, LongLabelsAreCutAndLinkedPlayersMatchWithoutCase) {
    // Exactly 42 characters still fit, so this is the longest label left whole.
    const std::string fortyTwo(42, 'x');
    EXPECT_EQ(chipLabelText(fortyTwo), fortyTwo);
    EXPECT_FALSE(chipLabelIsCut(fortyTwo));
    const std::string fortyThree = std::string(40, 'y') + " zz";
    EXPECT_TRUE(chipLabelIsCut(fortyThree));
    EXPECT_EQ(chipLabelText(fortyThree), std::string(40, 'y') + "\u2026"); // 41 kept, blank trimmed
    // 44 characters are cut to 41, and the ellipsis brings the result back to the limit of 42.
    EXPECT_EQ(chipLabelText(std::string(43, 'e') + "\u00e9"), std::string(41, 'e') + "\u2026");

    PlayerInfo lower, named, unlinked;
    lower.id = "a1b2c3d4-0000-4000-8000-000000000001";
    named.id = "roster-7";
    unlinked.id = "other";
    // The result follows the order of the linked ids, not of the roster. The upper-case id finds
    // its lower-case player, and the id without a player is dropped.
    const auto linked = linkedRosterPlayers({"roster-7", "A1B2C3D4-0000-4000-8000-000000000001", "missing"},
                                            {unlinked, lower, named});
    // Stops the test here on a wrong size, as the lines below index into the list.
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0].id, named.id);
    EXPECT_EQ(linked[1].id, lower.id);
}

TEST(PlaybackColumns, DefaultSetAndLayerSync) {
    // Layer columns sit between player and notes: first the groups in use, then custom columns not
    // already among them, so Result appears once.
    EXPECT_EQ(keys(PlaybackColumns::defaults({"Result", "Ungrouped"}, {column("Focus"), column("Result")})),
              (std::vector<std::string>{"moment", "originalMomentNum", "startTime", "duration", "player", "layer:Result",
                                        "layer:Ungrouped", "layer:Focus", "notes", "actions"}));
    // Custom columns follow their sort order, so Y with 1 comes before Z with 2, although Z is
    // passed first.
    EXPECT_EQ(PlaybackColumns::layerColumnNames({"Result"}, {column("Z", 2), column("Result"), column("Y", 1)}),
              (std::vector<std::string>{"Result", "Y", "Z"}));

    auto order = PlaybackColumns::defaults({"Old"}, {});
    // Syncing only adds. The new names go in sorted, after the existing layer columns and before
    // notes, and layer:Old stays although no group has that name now. The result tells whether the
    // order changed.
    EXPECT_TRUE(PlaybackColumns::syncLayerColumns(order, {"b", "a"}, {}));
    EXPECT_EQ(keys(order), (std::vector<std::string>{"moment", "originalMomentNum", "startTime", "duration", "player",
                                                     "layer:Old", "layer:a", "layer:b", "notes", "actions"}));
    // Both names already have a column, whether they arrive as a group or as a custom column, so
    // nothing is added.
    EXPECT_FALSE(PlaybackColumns::syncLayerColumns(order, {"a"}, {column("b")}));

    std::vector<TableColumnDef> noNotes = {PlaybackColumns::make("moment")};
    PlaybackColumns::syncLayerColumns(noNotes, {"a"}, {});
    // Without a notes column to insert before, the new one goes to the end.
    EXPECT_EQ(keys(noNotes), (std::vector<std::string>{"moment", "layer:a"}));
    EXPECT_EQ(noNotes[1].width, 130);
}

TEST(PlaybackColumns, HidingShowingWidthsAndNewNames) {
    auto order = PlaybackColumns::defaults({}, {});
    // Drops notes and actions, which leaves five columns and makes room to add them back step by
    // step.
    order.erase(order.begin() + 5, order.end()); // moment … player
    std::set<std::string> hidden;
    PlaybackColumns::toggleVisibility(order, hidden, "startTime");
    std::vector<size_t> shown;
    for (const auto& c : PlaybackColumns::visible(order, hidden)) shown.push_back(c.index);
    // Each visible column carries its position in the full order. Hiding startTime leaves a gap at
    // 2 instead of renumbering, so the index can be used on the full list.
    EXPECT_EQ(shown, (std::vector<size_t>{0, 1, 3, 4}));
    PlaybackColumns::toggleVisibility(order, hidden, "startTime");
    EXPECT_EQ(PlaybackColumns::visible(order, hidden).size(), 5u);

    // A column neither listed nor hidden is hidden by its first toggle and added by the second.
    order.push_back(PlaybackColumns::make("actions"));
    PlaybackColumns::toggleVisibility(order, hidden, "notes");
    // The first toggle only marks notes as hidden, so the list still has its six columns.
    EXPECT_EQ(order.size(), 6u);
    PlaybackColumns::toggleVisibility(order, hidden, "notes");
    // The added column takes its usual place before actions instead of going to the end.
    EXPECT_EQ(order[5].id, "notes");
    EXPECT_EQ(order[5].width, 200);
    PlaybackColumns::toggleVisibility(order, hidden, "starred");
    PlaybackColumns::toggleVisibility(order, hidden, "starred");
    // The starred column belongs at the front, wherever the others stand.
    EXPECT_EQ(order.front().id, "starred");

    // Asking for an unlisted column gives a fallback width and does not fail.
    EXPECT_EQ(PlaybackColumns::width(order, "layer:nothing"), 100);
    const auto before = order;
    // Setting the width of an unlisted column is ignored and must not create it.
    PlaybackColumns::setWidth(order, "layer:nothing", 300);
    EXPECT_EQ(order, before);
    PlaybackColumns::setWidth(order, "notes", 300);
    EXPECT_EQ(PlaybackColumns::width(order, "notes"), 300);

    EXPECT_EQ(PlaybackColumns::newColumnName("  Focus ", {}, {}), "Focus");
    // A name of blanks counts as no name, so the lowest free number is used.
    EXPECT_EQ(PlaybackColumns::newColumnName(" ", {column("Column 1"), column("Column 2")}, {}), "Column 3");
    // After deleting "Column 1" of two, the next one takes the free name, not a second "Column 2".
    EXPECT_EQ(PlaybackColumns::newColumnName("", {column("Column 2")}, {}), "Column 1");
    // Names passed in the third argument are taken as well, even when no custom column has them.
    EXPECT_EQ(PlaybackColumns::newColumnName("", {}, {"Column 1"}), "Column 2");
}

// One moment edited at a time: the caches and chip counts brought up to date in place equal those
// built again from every moment.
TEST(PlaybackFilterCaches, ReplacingOneMomentGivesWhatAFullRebuildGives) {
    // Labels recur under several types, and starts tie, so that one edit can affect groups,
    // colours, order and numbers at once.
    const std::vector<Moment> game = {
        moment("1", "Rebound", 5000, {layer("Fast break"), layer("Result", "Made"), layer("Result", "Made")}),
        moment("2", "assist", 1000, {layer("Other", "Made"), layer("Zone", "Left")}),
        moment("3", "Rebound", 1000, {layer("Result", "Miss")}),
        moment("4", "Rebound", 1000, {layer("Zone", "")}),
        moment("5", "Éclair", 2000, {layer("Result", "éte")}),
    };
    const std::vector<LayerButton> buttons = {button("Fast break", "Fast break", "ff0000"),
                                              button("Result", "Result", "00ff00"), button("Other", "Other", "0000ff")};
    const std::vector<CustomColumn> columns = {column("Focus"), column("Result"), column("Zone")};
    // The index is the position in the game list, and the change is applied to a fresh copy of
    // that moment.
    struct Edit {
        const char* what;
        size_t index;
        std::function<void(Moment&)> change;
    };
    // Most edits make something appear or vanish for the first or last time, where an in-place
    // update has to add or remove an entry. Another turns moment 1's "Made" from Result to Other,
    // two types whose buttons differ in colour.
    const Edit edits[] = {
        {"a new label", 2, [](Moment& m) { m.layers.push_back(layer("Result", "Block")); }},
        {"a label's last layer goes", 2, [](Moment& m) { m.layers.clear(); }},
        {"one of a label's layers goes", 0, [](Moment& m) { m.layers.pop_back(); }},
        {"the first layer of a label changes type", 0,
         [](Moment& m) { m.layers = {layer("Fast break"), layer("Other", "Made")}; }},
        {"a label first shown earlier", 0, [](Moment& m) { m.layers.push_back(layer("Zone", "Left")); }},
        {"a group's last layer goes", 1, [](Moment& m) { m.layers.pop_back(); }},
        {"a custom column's group appears", 3, [](Moment& m) { m.layers.push_back(layer("Focus", "Ball")); }},
        {"value emptied to Ungrouped", 2, [](Moment& m) { m.layers[0].value = ""; }},
        {"non-ASCII labels in order", 3,
         [](Moment& m) { m.layers = {layer("Result", "ete"), layer("Result", "étd"), layer("Result", "Ète")}; }},
        {"new category", 1, [](Moment& m) { m.momentCategory = "Block"; }},
        {"a category's last moment leaves", 4, [](Moment& m) { m.momentCategory = "Rebound"; }},
        {"start moves", 2, [](Moment& m) { m.startTimestampMs = 9000; }},
        {"nothing changes", 3, [](Moment&) {}},
    };
    for (const auto& [what, index, change] : edits) {
        SCOPED_TRACE(what);
        std::vector<Moment> moments = game;
        auto caches = PlaybackFilterCaches::build(moments, buttons, columns);
        // Each edit is checked with every moment counted and with only moments 1 and 3 counted, so
        // some edits fall outside the counted set.
        const std::unordered_set<std::string> all = {"1", "2", "3", "4", "5"}, some = {"1", "3"};
        auto countsAll = playbackChipCounts(moments, all, caches.categories, caches.layerLabels);
        auto countsSome = playbackChipCounts(moments, some, caches.categories, caches.layerLabels);
        // The old state has to be copied before the change, because the updates work from the
        // difference between old and new.
        const Moment before = moments[index];
        change(moments[index]);
        // The list already holds the edited moment at this point, and the old one is passed beside
        // it.
        const bool renumbered = caches.replaceMoment(moments, index, before, buttons, columns);
        const auto rebuilt = PlaybackFilterCaches::build(moments, buttons, columns);
        EXPECT_EQ(caches, rebuilt);
        // Numbers depend on category and start alone, so only those edits report a renumbering.
        // Moving moment 3 to 9000 turns the Rebound order 3, 4, 1 into 4, 1, 3.
        EXPECT_EQ(renumbered, before.momentCategory != moments[index].momentCategory ||
                                  before.startTimestampMs != moments[index].startTimestampMs);
        // The caches must be updated first, as the counts are given them to learn which categories
        // and labels exist now. The two flags say whether the moment was counted before and is
        // counted after.
        countsAll.replaceMoment(before, true, moments[index], true, caches);
        EXPECT_EQ(countsAll, playbackChipCounts(moments, all, rebuilt.categories, rebuilt.layerLabels));
        const bool counted = some.contains(moments[index].id);
        // An uncounted moment can still change which chips exist: when moment 2 becomes "Block",
        // that category has to appear with a count of 0.
        countsSome.replaceMoment(before, counted, moments[index], counted, caches);
        EXPECT_EQ(countsSome, playbackChipCounts(moments, some, rebuilt.categories, rebuilt.layerLabels));
    }
}
