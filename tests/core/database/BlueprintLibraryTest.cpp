/*
 * Tests the blueprint library, which lives in a global store shared by the whole program, and the
 * single draft, a JSON file beside the project database. Library tests save through
 * DatabaseManager and read back through it, dropping to raw SQL for rows the API would not write.
 * They rely on SetUp emptying the shared table first. Draft tests use a temporary folder, and both
 * groups watch the event log for failures that are reported without being returned.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "database/Connection.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The global store is one file per test program; each test starts from an empty library.
class BlueprintLibrary : public testing::Test {
protected:
    void SetUp() override { run("DELETE FROM blueprints"); }
    static void run(const std::string& sql) {
        // The store is used on the database queue, and sync waits, so the statement has finished
        // before the test goes on.
        DatabaseManager::queue().sync([&] {
            ASSERT_NE(DatabaseManager::globalBlueprintStore(), nullptr);
            ASSERT_TRUE(Connection::execute(DatabaseManager::globalBlueprintStore(), sql));
        });
    }

    static Blueprint make(const std::string& id, const std::string& name, bool isDefault = false) {
        Blueprint b;
        b.id = id;
        b.name = name;
        // The odd milliseconds show whether a date keeps its full precision when stored.
        b.createdAt = Date::fromUnixMilliseconds(1'700'000'000'123);
        b.isDefault = isDefault;
        return b;
    }

    static std::vector<std::string> names(const std::vector<Blueprint>& list) {
        std::vector<std::string> out;
        for (const auto& b : list) out.push_back(b.name);
        return out;
    }

    // The project path need not exist, because the library calls use the global store.
    DatabaseManager db{std::string("/nowhere/project.db")};
};

} // namespace

TEST_F(BlueprintLibrary, ListsTheDefaultFirstThenNamesInByteOrder) {
    const std::string printed = printedBy([&] { EXPECT_TRUE(db.getBlueprints().empty()); });
    EXPECT_THAT(printed, HasSubstr("✅ Loaded 0 blueprints"));
    for (const auto& b : {make("1", "zone"), make("2", "Zone"), make("3", "middle", true), make("4", "Alpha")})
        ASSERT_TRUE(db.saveBlueprint(b));
    // The default leads whatever its name. The rest compare by byte, where capitals precede small
    // letters, so "Zone" comes before "zone".
    EXPECT_THAT(names(db.getBlueprints()), ElementsAre("middle", "Alpha", "Zone", "zone"));
    EXPECT_EQ(db.getBlueprint("4")->name, "Alpha");
    EXPECT_FALSE(db.getBlueprint("nope"));
}

TEST_F(BlueprintLibrary, SaveRoundTripsButtonsAndReplacesAStoredRowWhole) {
    Blueprint b = make("B", "Offense", true);
    MomentButton shot;
    shot.id = "m1";
    shot.name = "Shot";
    shot.category = "Shot";
    shot.color = "ff0000";
    b.moments = {shot};
    ASSERT_TRUE(db.saveBlueprint(b));
    auto read = db.getBlueprint("B");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->moments.size(), 1u);
    EXPECT_EQ(read->moments[0].name, "Shot");
    EXPECT_EQ(read->createdAt, Date::fromUnixMilliseconds(1'700'000'000'123));
    EXPECT_EQ(read->modifiedAt, read->createdAt); // no modification date stores the creation time
    EXPECT_TRUE(read->isDefault);

    // A save with a known id replaces the whole row: the default flag, buttons and creation date
    // all come from the new value, and nothing is merged from the old one.
    Blueprint replacement = make("B", "Renamed");
    replacement.createdAt = Date::fromUnixMilliseconds(5000);
    ASSERT_TRUE(db.saveBlueprint(replacement));
    read = db.getBlueprint("B");
    EXPECT_EQ(read->name, "Renamed");
    EXPECT_FALSE(read->isDefault);
    EXPECT_TRUE(read->moments.empty());
    EXPECT_EQ(read->createdAt, Date::fromUnixMilliseconds(5000));
}

TEST_F(BlueprintLibrary, UnreadableRowsCostOnlyThemselves) {
    ASSERT_TRUE(db.saveBlueprint(make("good", "Good")));
    // Written as SQL because the first row needs moments that are not JSON. The second is valid
    // but has zero dates.
    run("INSERT INTO blueprints (blueprint_id, name, moments_json, layers_json, created_at, modified_at) "
        "VALUES ('bad', 'Bad', 'not json', '[]', 0, 0), ('zero', 'Zero', '[]', '[]', 0, 0)");
    // The recorder must exist before the read whose events it is to catch.
    EventRecorder recorder;
    const auto list = db.getBlueprints();
    EXPECT_THAT(names(list), ElementsAre("Good", "Zero"));
    // A stored modification time of 0 reads back as no date.
    EXPECT_FALSE(list[1].modifiedAt);
    EXPECT_TRUE(recorder.contains("Failed to decode blueprint bad"));
}

TEST_F(BlueprintLibrary, ChangesToUnknownIdsFailAndTheDefaultStays) {
    ASSERT_TRUE(db.saveBlueprint(make("A", "A")));
    ASSERT_TRUE(db.saveBlueprint(make("B", "B")));
    ASSERT_TRUE(db.setDefaultBlueprint("A"));
    ASSERT_TRUE(db.setDefaultBlueprint("B"));
    auto list = db.getBlueprints();
    // Setting B takes the flag from A, so there is one default. B is listed first although A
    // precedes it by name.
    EXPECT_TRUE(list[0].isDefault && list[0].id == "B");
    EXPECT_FALSE(list[1].isDefault);

    const auto missingDefault = db.setDefaultBlueprint("ghost");
    ASSERT_FALSE(missingDefault);
    EXPECT_EQ(missingDefault.error().kind, DatabaseError::Kind::updateFailed);
    // A failed change of default must not clear the old one, or the library would be left without
    // any.
    EXPECT_TRUE(db.getBlueprint("B")->isDefault);
    EXPECT_EQ(db.updateBlueprint(make("ghost", "x")).error().kind, DatabaseError::Kind::updateFailed);
    EXPECT_EQ(db.deleteBlueprint("ghost").error().kind, DatabaseError::Kind::deleteFailed);

    Blueprint renamed = make("A", "A2");
    renamed.isDefault = true; // not written by an update
    const auto updated = db.updateBlueprint(renamed);
    ASSERT_TRUE(updated);
    // The returned blueprint carries a modification date, though the one passed in was given none.
    EXPECT_TRUE(updated->modifiedAt);
    EXPECT_FALSE(db.getBlueprint("A")->isDefault);
    EXPECT_EQ(db.getBlueprint("A")->name, "A2");
    ASSERT_TRUE(db.deleteBlueprint("A"));
    EXPECT_FALSE(db.getBlueprint("A"));
}

TEST(BlueprintDraft, RoundTripsBesideTheDatabaseAndDeletingNothingThrows) {
    TempDir dir;
    DatabaseManager db((dir / "project.db").string());
    EXPECT_EQ(db.draftBlueprintPath(), (dir / "blueprint_draft.json").string());
    EXPECT_FALSE(db.loadDraftBlueprint());
    // Loading a missing draft gives an empty result, but deleting one throws, so callers must know
    // that a draft exists.
    EXPECT_THROW(db.deleteDraftBlueprint(), std::filesystem::filesystem_error);

    Blueprint draft;
    draft.id = "D";
    draft.name = "Draft";
    // Half a second is exact in binary, so the date can be compared for equality after the trip
    // through JSON.
    draft.createdAt = Date::fromReferenceSeconds(1234.5);
    db.saveDraftBlueprint(draft);
    const auto loaded = db.loadDraftBlueprint();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, "D");
    EXPECT_EQ(loaded->createdAt, draft.createdAt);
    // A finished save must leave no partial file beside the draft.
    EXPECT_FALSE(std::filesystem::exists(dir / "blueprint_draft.json.partial"));
    db.deleteDraftBlueprint();
    EXPECT_FALSE(db.loadDraftBlueprint());

    DatabaseManager nowhere((dir / "missing" / "project.db").string());
    EventRecorder recorder;
    // Saving into a missing folder does not throw; the failure shows only in the event log.
    nowhere.saveDraftBlueprint(draft);
    EXPECT_TRUE(recorder.contains("Failed to write the blueprint draft ("));
}

TEST(BlueprintDraft, ADraftThatCannotBeReadIsReportedAndLeftAsItWas) {
    TempDir dir;
    DatabaseManager db((dir / "project.db").string());
    const std::filesystem::path path = db.draftBlueprintPath();
    struct Case {
        const char* name;
        std::string bytes; // a folder when empty
        // Each case fails at a different stage: opening the path, the nesting limit, a number
        // above the double range of about 1.8e308, and valid JSON that lacks the required fields.
        const char* logged;
    } cases[] = {
        {"a folder", "", "Is a directory"},
        {"100,000 nested arrays", std::string(100'000, '[') + std::string(100'000, ']'), "nested deeper than"},
        {"a date beyond a double", R"({"id":"D","name":"N","createdAt":1e400,"isDefault":false,"moments":[],"layers":[]})",
         "number overflow"},
        {"not a blueprint", R"({"id":"D"})", "Draft blueprint unreadable: "},
    };
    for (const auto& c : cases) {
        // The previous case may have left a file or a folder, and remove_all clears either.
        std::filesystem::remove_all(path);
        if (c.bytes.empty())
            std::filesystem::create_directory(path);
        else
            std::ofstream(path, std::ios::binary) << c.bytes;
        EventRecorder recorder;
        EXPECT_FALSE(db.loadDraftBlueprint()) << c.name;
        EXPECT_TRUE(recorder.contains(c.logged)) << c.name;
        if (!c.bytes.empty()) {
            // An unreadable draft must be neither deleted nor cut short, so its size has to match
            // what was written.
            EXPECT_EQ(std::filesystem::file_size(path), c.bytes.size()) << c.name;
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(path)) << c.name;
        }
    }
}
