/*
 * Checks how clicks on filter chips become a filtered list of moments. A click passes through a
 * click window into the model, which holds the chip in its union set or its reference set. apply
 * then works out the ids and flags of the matching moments, and the playback filter inputs narrow
 * the list by those ids and by category, star and search. Toggles reach the working set through
 * apply, so the tests toggle first and apply afterwards.
 */
#include <gmock/gmock.h>

#include <QSettings>

#include "records/MomentPreview.h"
#include "services/Tips.h"
#include "state/MomentFilterModel.h"
#include "state/MomentsTableData.h"
#include "StateTestSupport.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Clock = FilterClickWindow::Clock;

// The id is copied, not moved, because the loop below still builds the layer ids from it: moment
// "1" with a "Result" layer gets the layer id "1Result".
Moment moment(std::string id, std::string category, std::vector<std::pair<std::string, std::optional<std::string>>> layers = {},
              bool starred = false, std::optional<std::string> notes = std::nullopt) {
    Moment m;
    m.id = id;
    m.momentCategory = std::move(category);
    m.isStarred = starred;
    m.notes = std::move(notes);
    for (auto& [type, value] : layers) m.layers.push_back(Layer{id + type, id, type, std::nullopt, value, {}});
    return m;
}

// Chosen so that the filters tell the moments apart: "Made" crosses both categories (1 and 3), 2
// alone is starred, 3 has a layer without a value, and 4 has notes but no layers.
std::vector<Moment> game() {
    return {
        moment("1", "Drive", {{"Result", "Made"}}),
        moment("2", "Drive", {{"Result", "Missed"}}, true),
        moment("3", "Post", {{"Result", "Made"}, {"Foul", std::nullopt}}),
        moment("4", "Post", {}, false, "help side late"),
    };
}

std::vector<std::string> ids(const std::vector<Moment>& moments) {
    std::vector<std::string> out;
    for (const auto& m : moments) out.push_back(m.id);
    return out;
}

TEST(MomentFilterModel, AChipIsInOneSetAtMostAndADoubleClickPutsItInTheReferenceSet) {
    MomentFilterModel model;
    FilterClickWindow clicks(std::chrono::milliseconds(400));
    const FilterKey drive = FilterKey::category("Drive");
    const auto t0 = Clock::now();

    // Click times are passed in, so the test steps through the 400 ms window without waiting: the
    // second click, 200 ms after the first, counts as a double click and moves the chip out of the
    // union set.
    clickChip(model, clicks, drive, t0, Qt::NoModifier);
    EXPECT_EQ(model.mode(drive), FilterChipMode::union_);
    clickChip(model, clicks, drive, t0 + std::chrono::milliseconds(200), Qt::NoModifier);
    EXPECT_EQ(model.mode(drive), FilterChipMode::reference);
    EXPECT_FALSE(model.union_->contains(drive));
    clickChip(model, clicks, drive, t0 + std::chrono::seconds(5), Qt::NoModifier); // a single click moves it back
    EXPECT_EQ(model.mode(drive), FilterChipMode::union_);

    // With Ctrl or Shift held, two quick clicks are two single clicks.
    const FilterKey made = FilterKey::layerValue("Made");
    clickChip(model, clicks, made, t0 + std::chrono::seconds(10), Qt::ControlModifier);
    // At 100 ms after the last click this would be a double click without the modifier; here it
    // toggles the union chip off again.
    clickChip(model, clicks, made, t0 + std::chrono::milliseconds(10100), Qt::ControlModifier);
    EXPECT_EQ(model.mode(made), FilterChipMode::inactive);
    // Too slow for a double click.
    clickChip(model, clicks, made, t0 + std::chrono::seconds(20), Qt::NoModifier);
    clickChip(model, clicks, made, t0 + std::chrono::seconds(21), Qt::NoModifier);
    EXPECT_EQ(model.mode(made), FilterChipMode::inactive);
    // The kind is part of a key, so a category and a layer value with the same text are two chips.
    EXPECT_NE(FilterKey::category("Made"), made);
}

// Post and "Made" as references keep 3, the one moment in both {3, 4} and {1, 3}. Reference "Made"
// with union Drive intersects {1, 3} with {1, 2} and leaves 1. A chip that matches nothing empties
// the list from either set.
TEST(MomentFilterModel, ReferenceChipsJoinByAndUnionChipsByOr) {
    struct Case {
        std::vector<FilterKey> reference, unions;
        std::vector<std::string> kept;
    } cases[] = {
        {{FilterKey::category("Drive")}, {}, {"1", "2"}},
        {{FilterKey::category("Nothing")}, {}, {}},
        {{}, {FilterKey::category("Nothing")}, {}},
        {{FilterKey::category("Drive"), FilterKey::category("Post")}, {}, {}},
        {{FilterKey::category("Post"), FilterKey::layerValue("Made")}, {}, {"3"}},
        {{}, {FilterKey::category("Drive"), FilterKey::category("Post")}, {"1", "2", "3", "4"}},
        {{FilterKey::layerValue("Made")}, {FilterKey::category("Drive")}, {"1"}},
        {{FilterKey::layerValue("Foul")}, {}, {"3"}}, // a layer without a value matches its type
    };
    for (const auto& c : cases) {
        MomentFilterModel model;
        for (const auto& key : c.reference) model.toggleReference(key);
        for (const auto& key : c.unions) model.toggleUnion(key);
        model.apply(game());
        PlaybackFilterInputs inputs{model.reference, model.union_, std::nullopt, "All", false, ""};
        EXPECT_EQ(ids(inputs.filter(game(), model.workingSetIds, [](const Moment&) { return MomentSearch::Fields{}; })),
                  c.kept);
        // The flags by position name the same moments.
        std::vector<std::string> flagged;
        for (size_t i = 0; i < game().size(); ++i)
            if (model.workingSetMask().at(i)) flagged.push_back(game()[i].id);
        EXPECT_EQ(flagged, c.kept);
    }
}

TEST(PlaybackFilterInputs, TheOtherFiltersAndTheSearchNarrowInOrder) {
    MomentsTableData table;
    table.momentNotesCache = {{"1", {Note{"n", "1", "g", "Great SPACING", {}, std::nullopt, {}, std::nullopt}}}};
    const auto texts = [&](const Moment& m) { return playbackSearchTexts(m, table.momentNotesCache); };
    // The working set passed is empty, yet without chips it hides nothing: the first check below
    // gets four moments back.
    const auto filtered = [&](PlaybackFilterInputs inputs) { return ids(inputs.filter(game(), {}, texts)); };

    EXPECT_THAT(filtered({}), ElementsAre("1", "2", "3", "4"));
    // An id set that is present but empty keeps nothing, unlike an absent one, which does not
    // filter.
    EXPECT_THAT(filtered({{}, {}, std::unordered_set<std::string>{}, "All", false, ""}), ElementsAre());
    EXPECT_THAT(filtered({{}, {}, std::unordered_set<std::string>{"4", "2"}, "All", false, ""}), ElementsAre("2", "4"));
    EXPECT_THAT(filtered({{}, {}, std::nullopt, "Post", false, ""}), ElementsAre("3", "4"));
    EXPECT_THAT(filtered({{}, {}, std::nullopt, "All", true, ""}), ElementsAre("2"));
    EXPECT_THAT(filtered({{}, {}, std::nullopt, "All", false, "HELP"}), ElementsAre("4"));   // the moment's notes
    EXPECT_THAT(filtered({{}, {}, std::nullopt, "All", false, "spacing"}), ElementsAre("1")); // a cached note
    // No text in the fixture holds this word; it finds 3, whose "Foul" layer has no value, and not
    // 4, which has no layers.
    EXPECT_THAT(filtered({{}, {}, std::nullopt, "All", false, "UNGROUPED"}), ElementsAre("3"));
}

TEST(MomentFilterModel, CrossReferencingRetiresItsHint) {
    QSettings settings;
    settings.remove(QStringLiteral("tips")); // the suite's earlier references retired it already
    MomentFilterModel model;
    model.toggleUnion(FilterKey::category("Drive"));
    EXPECT_TRUE(Tips::isEligible(Tip::crossReference, settings, 0));
    model.toggleReference(FilterKey::category("Drive"));
    EXPECT_FALSE(Tips::isEligible(Tip::crossReference, settings, 0));
}

// Applying again what changed nothing leaves the published set alone; other moments kept at the
// same places (a reload of another game) still give their own ids.
TEST(MomentFilterModel, ARepeatedApplyKeepsTheSetAndOtherMomentsReplaceIt) {
    MomentFilterModel model;
    model.toggleUnion(FilterKey::category("Drive"));
    model.apply(game());
    int announced = 0;
    QObject::connect(&model, &SessionObject::changed, [&announced] { ++announced; });
    model.apply(game());
    EXPECT_EQ(announced, 0);
    EXPECT_THAT(model.workingSetIds.get(), UnorderedElementsAre("1", "2"));

    auto other = game();
    // The flags by position stay the same here, two set and two clear, so comparing flags alone
    // would leave the old id "1" published.
    other[0].id = "9";
    model.apply(other);
    EXPECT_THAT(model.workingSetIds.get(), UnorderedElementsAre("9", "2"));
    other[1].momentCategory = "Post";
    model.apply(other);
    EXPECT_THAT(model.workingSetIds.get(), UnorderedElementsAre("9"));
}

TEST(MomentFilterModel, ClearingKeepsTheWorkingSetUntilTheNextApply) {
    MomentFilterModel model;
    model.toggleReference(FilterKey::category("Drive"));
    model.apply(game());
    model.clear();
    EXPECT_FALSE(model.isActive());
    EXPECT_THAT(model.workingSetIds.get(), UnorderedElementsAre("1", "2"));
    model.apply(game());
    // Without chips, apply publishes the ids of the whole list, not an empty set.
    EXPECT_EQ(model.workingSetIds->size(), 4u);
}

} // namespace
} // namespace vantorel
