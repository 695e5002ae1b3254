/*
 * These tests drive the canvas part of the storage API against a database made by StorageFixture:
 * blueprints, then the categories and buttons inside them, then the links between buttons. Each
 * test writes through f.db(), then reads back through the same API or looks at the rows with
 * count, text and queryIds. Raw SQL through execute sets up what the API does not offer, such as
 * old timestamps, odd column values and triggers that refuse a write. Order matters throughout: a
 * blueprint is created before its categories and buttons, and both buttons before a link that
 * joins them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlaylistStorageFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;

namespace {

// Fills a button with fixed values that differ from one another, so a swapped column shows up in a
// comparison. categoryId, hotkey and lagSeconds stay unset, and the round-trip test relies on that
// to see lagSeconds come back empty.
CanvasButton button(const std::string& id, const std::string& blueprintId, int64_t z) {
    CanvasButton b;
    b.id = id;
    b.blueprintId = blueprintId;
    b.name = "Button " + id;
    b.color = "#ff0000";
    b.x = 10;
    b.y = 20;
    b.width = 100;
    b.height = 40;
    b.zIndex = z;
    b.behaviorType = ButtonBehaviorType::instant;
    b.instantDuration = 2.5;
    b.leadSeconds = 3;
    return b;
}

// Leaves delaySeconds and conditionScript unset, which must reach the table as NULL. createdMs is
// chosen by the caller because links are listed by creation time.
CanvasLink link(const std::string& id, const std::string& blueprintId, const std::string& from, const std::string& to,
                CanvasLinkKind kind, int64_t createdMs) {
    CanvasLink l;
    l.id = id;
    l.blueprintId = blueprintId;
    l.sourceButtonId = from;
    l.targetButtonId = to;
    l.kind = kind;
    l.createdAt = Date::fromUnixMilliseconds(createdMs);
    return l;
}

} // namespace

TEST(CanvasStorage, OneDefaultAfterSetDefaultAndUnknownIdsKeepThePreviousOne) {
    StorageFixture f;
    const auto a = f.db().createCanvasBlueprint("A", true);
    // Creating a blueprint as default does not clear the flag on an earlier one, so two defaults
    // stand here. Only setDefaultCanvasBlueprint brings them down to one.
    const auto b = f.db().createCanvasBlueprint("B", true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(f.count("blueprints WHERE is_default = 1"), 2);
    ASSERT_TRUE(f.db().setDefaultCanvasBlueprint(*a));
    EXPECT_EQ(f.count("blueprints WHERE is_default = 1"), 1);
    // Kept to show that the failed call below leaves the row's modified_at alone as well as its
    // flag.
    const std::string modified = f.text("SELECT modified_at FROM blueprints WHERE blueprint_id = '" + *a + "'");

    // No row has this id, so the call must report updateFailed and leave A as the default.
    // Clearing the old flag without undoing it on failure would leave no default at all.
    const auto unknown = f.db().setDefaultCanvasBlueprint("ghost");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, DatabaseError::Kind::updateFailed);
    EXPECT_EQ(f.count("blueprints WHERE is_default = 1 AND blueprint_id = '" + *a + "'"), 1);
    EXPECT_EQ(f.text("SELECT modified_at FROM blueprints WHERE blueprint_id = '" + *a + "'"), modified);

    // Fixed creation times take the clock out of the listing order: B with 2 comes before A with
    // 1, newest first. The flag value 2 on B shows that only 1 is read as default.
    execute(f.file(), "UPDATE blueprints SET created_at = 1 WHERE blueprint_id = '" + *a + "';"
                      "UPDATE blueprints SET is_default = 2, created_at = 2 WHERE blueprint_id = '" + *b + "'");
    const auto listed = f.db().getCanvasBlueprints();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], (BlueprintInfo{*b, "B", false}));
    EXPECT_EQ(listed[1], (BlueprintInfo{*a, "A", true}));
    // Renaming does not move the blueprint in the list, so A is still found at index 1.
    ASSERT_TRUE(f.db().renameCanvasBlueprint(*a, "Renamed"));
    EXPECT_EQ(f.db().getCanvasBlueprints()[1].name, "Renamed");
}

TEST(CanvasStorage, ButtonsAndCategoriesRoundTripAndCascade) {
    StorageFixture f;
    const std::string bp = f.db().createCanvasBlueprint("A", false).value();
    CanvasCategory category{"cat", bp, "Offense", "#00ff00", 2, Date::fromUnixSeconds(1), Date::fromUnixSeconds(1)};
    ASSERT_EQ(f.db().createCanvasCategory(category).value_or(""), "cat");
    // Created second but with display order 0 against 2, so it must be listed first.
    ASSERT_TRUE(f.db().createCanvasCategory(CanvasCategory{"first", bp, "Defense", "#0000ff", 0, {}, {}}));
    const auto categories = f.db().getCanvasCategories(bp);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].id, "first");
    EXPECT_GT(categories[1].createdAt, Date::fromUnixSeconds(1)); // the time of the write, not the record's
    EXPECT_EQ(categories[1].createdAt, categories[1].updatedAt);

    // Buttons are read in rising zIndex. This one has 5 and is stored first, yet "bottom" with 1
    // comes back at index 0.
    CanvasButton top = button("top", bp, 5);
    top.categoryId = "cat";
    ASSERT_EQ(f.db().createCanvasButton(top).value_or(""), "top");
    ASSERT_TRUE(f.db().createCanvasButton(button("bottom", bp, 1)));
    auto buttons = f.db().getCanvasButtons(bp);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].id, "bottom");
    EXPECT_EQ(buttons[1].categoryId, "cat");
    EXPECT_EQ(buttons[1].behaviorType, ButtonBehaviorType::instant);
    EXPECT_EQ(buttons[1].instantDuration, 2.5);
    EXPECT_EQ(buttons[1].leadSeconds, 3);
    EXPECT_FALSE(buttons[1].lagSeconds);

    // Removing a category keeps its buttons and only empties their categoryId.
    ASSERT_TRUE(f.db().deleteCanvasCategory("cat"));
    EXPECT_FALSE(f.db().getCanvasButtons(bp)[1].categoryId);
    // Adds a link so that deleting the blueprint has rows to clear in all three dependent tables.
    ASSERT_TRUE(f.db().linkButtons(link("L", bp, "top", "bottom", CanvasLinkKind::activation, 1000)));
    ASSERT_TRUE(f.db().deleteCanvasBlueprint(bp));
    EXPECT_EQ(f.count("canvas_categories"), 0);
    EXPECT_EQ(f.count("canvas_buttons"), 0);
    EXPECT_EQ(f.count("button_links"), 0);
}

TEST(CanvasStorage, SavingACategoryOrAButtonRewritesItsRowAndStampsTheChange) {
    StorageFixture f;
    const std::string bp = f.db().createCanvasBlueprint("A", false).value();
    ASSERT_TRUE(f.db().createCanvasCategory(CanvasCategory{"cat", bp, "Offense", "#00ff00", 0, {}, {}}));
    // Moves both stamps far into the past. Without this, a save within the same millisecond as the
    // creation could leave updatedAt equal to createdAt.
    execute(f.file(), "UPDATE canvas_categories SET created_at = 1000, updated_at = 1000");
    // The blueprint id in the record is ignored on save: the category is still found under bp on
    // the next line.
    ASSERT_TRUE(f.db().saveCanvasCategory(CanvasCategory{"cat", "other blueprint", "Defense", "#0000ff", 4, {}, {}}));
    const auto category = f.db().getCanvasCategories(bp).at(0);
    EXPECT_EQ(category.name, "Defense");
    EXPECT_EQ(category.color, "#0000ff");
    EXPECT_EQ(category.displayOrder, 4);
    EXPECT_EQ(category.createdAt, Date::fromUnixMilliseconds(1000));
    EXPECT_GT(category.updatedAt, category.createdAt);
    // 2^40 is far beyond a 32-bit integer. The save is refused and the stored row keeps its
    // earlier values.
    EXPECT_FALSE(f.db().saveCanvasCategory(CanvasCategory{"cat", bp, "Big", "#000000", int64_t{1} << 40, {}, {}}));
    EXPECT_EQ(f.db().getCanvasCategories(bp).at(0).name, "Defense");

    ASSERT_TRUE(f.db().createCanvasButton(button("b", bp, 1)));
    execute(f.file(), "UPDATE canvas_buttons SET created_at = 1000, updated_at = 1000");
    CanvasButton changed = button("b", "other blueprint", 7);
    changed.buttonType = CanvasButtonType::layer;
    changed.categoryId = "cat";
    changed.name = "Made";
    changed.hotkey = "M";
    changed.x = 300;
    changed.y = 240;
    changed.width = 150;
    changed.height = 60;
    // The stored row holds instant, 2.5 and 3 from button(), so these empty values prove that a
    // save writes NULL over old data instead of skipping unset fields.
    changed.behaviorType = std::nullopt;
    changed.instantDuration = std::nullopt;
    changed.leadSeconds = std::nullopt;
    changed.isLocked = true;
    ASSERT_TRUE(f.db().saveCanvasButton(changed));
    const auto saved = f.db().getCanvasButtons(bp).at(0);
    EXPECT_EQ(saved.blueprintId, bp) << "the blueprint is not rewritten";
    EXPECT_EQ(saved.buttonType, CanvasButtonType::layer);
    EXPECT_EQ(saved.categoryId, "cat");
    EXPECT_EQ(saved.name, "Made");
    EXPECT_EQ(saved.hotkey, "M");
    EXPECT_EQ((CanvasRect{saved.x, saved.y, saved.width, saved.height}), (CanvasRect{300, 240, 150, 60}));
    EXPECT_FALSE(saved.behaviorType);
    EXPECT_FALSE(saved.instantDuration);
    EXPECT_FALSE(saved.leadSeconds);
    EXPECT_EQ(saved.zIndex, 7);
    EXPECT_TRUE(saved.isLocked);
    EXPECT_EQ(saved.createdAt, Date::fromUnixMilliseconds(1000));
    EXPECT_GT(saved.updatedAt, saved.createdAt);

    // An id that is not stored changes nothing and is no failure.
    EXPECT_TRUE(f.db().saveCanvasButton(button("ghost", bp, 2)));
    EXPECT_EQ(f.count("canvas_buttons"), 1);
    // From here each UPDATE that reaches a row of either table fails with the text "refused",
    // which must turn up at the end of the recorded message.
    execute(f.file(), "CREATE TRIGGER refuse BEFORE UPDATE ON canvas_buttons BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                      "CREATE TRIGGER refuseCategory BEFORE UPDATE ON canvas_categories "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EventRecorder recorder;
    const auto refused = f.db().saveCanvasButton(button("b", bp, 3));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, DatabaseError::Kind::executionFailed);
    EXPECT_TRUE(recorder.contains("save button failed — refused"));
    // This record equals the stored row, but a BEFORE UPDATE trigger fires even when no value
    // changes, so the save still fails.
    EXPECT_FALSE(f.db().saveCanvasCategory(category));
    EXPECT_TRUE(recorder.contains("save category failed — refused"));
    // The refused save asked for zIndex 3. The 7 from the last good save must still be there.
    EXPECT_EQ(f.db().getCanvasButtons(bp).at(0).zIndex, 7);
}

// An unknown button_type drops the whole row from the list, while an unknown behavior_type only
// leaves that one field empty.
TEST(CanvasStorage, ButtonRowsReadLeniently) {
    StorageFixture f;
    const std::string bp = f.db().createCanvasBlueprint("A", false).value();
    ASSERT_TRUE(f.db().createCanvasButton(button("b", bp, 0)));
    struct Case {
        std::string set;
        bool listed;
    };
    // The type names are matched with case: 'Moment' is not 'moment', so that row is not listed.
    const std::vector<Case> cases = {
        {"button_type = 'layer'", true}, {"button_type = 'inactive'", true}, {"button_type = 'Moment'", false},
    };
    for (const auto& c : cases) {
        execute(f.file(), "UPDATE canvas_buttons SET " + c.set);
        EXPECT_EQ(f.db().getCanvasButtons(bp).size(), c.listed ? 1u : 0u) << c.set;
    }
    // Back to a known type, so the row is listed again. 'bounce' is read as no behavior, and
    // is_locked counts as true only for 1, so 2 reads as unlocked.
    execute(f.file(), "UPDATE canvas_buttons SET button_type = 'moment', behavior_type = 'bounce', is_locked = 2");
    auto read = f.db().getCanvasButtons(bp).at(0);
    EXPECT_FALSE(read.behaviorType);
    EXPECT_FALSE(read.isLocked);
    execute(f.file(), "UPDATE canvas_buttons SET behavior_type = 'toggle', is_locked = 1");
    read = f.db().getCanvasButtons(bp).at(0);
    EXPECT_EQ(read.behaviorType, ButtonBehaviorType::toggle);
    EXPECT_TRUE(read.isLocked);
}

TEST(CanvasStorage, AnArrangementIsWrittenWholeOrNotAtAll) {
    StorageFixture f;
    // With nothing to write the call succeeds before it needs a database, even for a path where
    // this test has made none.
    EXPECT_TRUE(DatabaseManager(std::string("/nowhere.db")).updateCanvasButtons({}));
    const std::string bp = f.db().createCanvasBlueprint("A", false).value();
    std::vector<CanvasButton> arrangement;
    for (int i = 0; i < 3; ++i) {
        arrangement.push_back(button("b" + std::to_string(i), bp, i));
        ASSERT_TRUE(f.db().createCanvasButton(arrangement.back()));
        // Changed after the row was stored, so the table holds x = 10 and the arrangement 500.
        // Counting rows with 500 then tells how many were written.
        arrangement.back().x = 500;
    }
    // Only the last button is refused. b0 and b1 come before it in the arrangement, so a count of
    // 0 afterwards shows that their updates were rolled back too.
    execute(f.file(), "CREATE TRIGGER refuse BEFORE UPDATE ON canvas_buttons WHEN NEW.id = 'b2' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EventRecorder recorder;
    const auto failed = f.db().updateCanvasButtons(arrangement);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DatabaseError::Kind::executionFailed);
    EXPECT_TRUE(recorder.contains("save buttons failed — refused"));
    EXPECT_EQ(f.count("canvas_buttons WHERE x = 500"), 0);
    execute(f.file(), "DROP TRIGGER refuse");
    ASSERT_TRUE(f.db().updateCanvasButtons(arrangement));
    EXPECT_EQ(f.count("canvas_buttons WHERE x = 500"), 3);
}

TEST(CanvasStorage, LinksKeepTheirKindsAndOrderAndGoWithTheirButtons) {
    StorageFixture f;
    const std::string bp = f.db().createCanvasBlueprint("A", false).value();
    for (const char* id : {"s", "t", "u"}) ASSERT_TRUE(f.db().createCanvasButton(button(id, bp, 0)));
    // The links are stored with times 3000, 1000 and 2000 and must be read as early, mid, late.
    ASSERT_TRUE(f.db().linkButtons(link("late", bp, "s", "t", CanvasLinkKind::deactivation, 3000)));
    CanvasLink delayed = link("early", bp, "s", "u", CanvasLinkKind::mutualExclusive, 1000);
    // A delay of 0 is a real value and must not turn into NULL. The comparison with links[0] and
    // the count of two rows with NULLs both check this.
    delayed.delaySeconds = 0;
    delayed.conditionScript = "score > 2";
    ASSERT_TRUE(f.db().linkButtons(delayed));
    ASSERT_TRUE(f.db().linkButtons(link("mid", bp, "t", "u", CanvasLinkKind::activation, 2000)));

    auto links = f.db().getCanvasLinks(bp);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0], delayed);
    EXPECT_EQ(links[1].kind, CanvasLinkKind::activation);
    EXPECT_EQ(links[2].kind, CanvasLinkKind::deactivation);
    EXPECT_FALSE(links[2].delaySeconds);
    EXPECT_EQ(f.count("button_links WHERE delay_seconds IS NULL AND condition_script IS NULL"), 2);

    // Link kinds are matched with case as well, so this row is skipped when reading but stays in
    // the table.
    execute(f.file(), "UPDATE button_links SET link_type = 'Activation' WHERE id = 'mid'");
    EXPECT_EQ(f.db().getCanvasLinks(bp).size(), 2u);
    // A link whose source button does not exist is refused and leaves no row behind.
    EXPECT_FALSE(f.db().linkButtons(link("bad", bp, "missing", "t", CanvasLinkKind::activation, 0)));
    EXPECT_EQ(f.count("button_links WHERE id = 'bad'"), 0);
    // Both "early" (s to u) and "mid" (t to u) end at this button and go with it, "mid" even
    // though its kind can no longer be read. "late" joins s and t and stays.
    ASSERT_TRUE(f.db().deleteCanvasButton("u"));
    EXPECT_THAT(f.queryIds("SELECT id FROM button_links"), ElementsAre("late"));
    ASSERT_TRUE(f.db().unlinkButtons("late"));
    // Unlinking an id that is already gone is a success, so a repeated call does no harm.
    EXPECT_TRUE(f.db().unlinkButtons("late"));
    EXPECT_EQ(f.count("button_links"), 0);
}
