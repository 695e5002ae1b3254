/*
 * Drives the annotation manager against real drawings files in a temporary folder and checks both
 * the calls made to the store and the JSON left on disk. Attaching a store loads its rows into the
 * manager; each drawing then marks an edit, and the rows go back to the file after a delay, on a
 * flush or when another store is attached. A test must therefore wait or flush before it looks at
 * the file. The cases cover the delay, switching playlists, damaged files, rows that cannot be
 * loaded, appended rows and entries that are not regular files.
 */
#include "AnnotationManagerFixture.h"

#include "engines/annotation/PlaybookAnnotationStore.h"

#include <fstream>
#include <functional>

#include <sys/stat.h>

using namespace vantorel;
using namespace vantorel::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The real store, with its reads and writes counted.
class CountedStore : public AnnotationStore {
public:
    // The callback captures this, so the object must stay where it was built; the tests hold it
    // through make_shared. It must also not fire during construction, because edits is initialised
    // after store.
    explicit CountedStore(fs::path file) : store(std::move(file), [this] { ++edits; }) {}
    std::optional<Contents> read() override {
        ++reads;
        return store.read();
    }
    bool write(const std::vector<AnnotationRow>& rows, bool carriedOver) override {
        // Recorded before the real write runs, so a failed attempt counts too.
        writes.push_back(store.fileURL());
        return store.write(rows, carriedOver);
    }
    // Does not count by itself: edits rises only when the real store calls back, so the count
    // proves the callback works.
    void noteEdit() override { store.noteEdit(); }

    PlaybookAnnotationStore store;
    int reads = 0;
    int edits = 0;
    std::vector<fs::path> writes;
};

// Throws when the file is missing, empty or malformed, which fails the calling test.
json fileContents(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // Replaces earlier contents. The temporary stream closes at the end of this statement, so the
    // text can be read back at once.
    std::ofstream(file) << text;
}

} // namespace

class PlaybookStoreTest : public AnnotationManagerTest {
protected:
    // Creates the folder but not the file, so a store attached to this path starts with nothing
    // saved.
    fs::path playlist(const std::string& name) {
        fs::create_directories(dir_ / name);
        return dir_ / name / PlaybookAnnotationStore::kFileName;
    }
};

// The changes fall at about 0, 0.5, 1, 1.5 and 2 s and the loop ends at 2.5 s, so the single write
// is due near 3 s. A delay counted from the first change would already have written at 1 s.
TEST_F(PlaybookStoreTest, FiveChangesHalfASecondApartWriteOnceASecondAfterTheLast) {
    auto store = std::make_shared<CountedStore>(playlist("one"));
    m().attachStore(store);
    m().setCurrentTool(AnnotationToolType::arrow);
    Posts saved("annotationsSaved");
    for (int i = 0; i < 5; ++i) {
        m().addAnnotation(m().createAnnotation("item_1", {0, 0}, {10.0 * i, 5}));
        QTest::qWait(500); // changes half a second apart
    }
    EXPECT_TRUE(store->writes.empty());
    // qWaitFor keeps the event loop running, which the delayed save needs in order to fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->writes.empty(); }, 2000));
    EXPECT_FALSE(m().hasPendingStoreSave()) << "no later write is scheduled";
    EXPECT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(store->edits, 5);
    EXPECT_TRUE(saved.seen.empty()); // the project database is never touched
    const auto file = fileContents(store->store.fileURL());
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["carriedOver"], false);
    EXPECT_EQ(file["annotations"].size(), 5u);
}

TEST_F(PlaybookStoreTest, SwitchingPlaylistsWritesTheFirstFileBeforeReadingTheNext) {
    auto first = std::make_shared<CountedStore>(playlist("one"));
    auto second = std::make_shared<CountedStore>(playlist("two"));
    m().attachStore(first);
    draw(AnnotationToolType::circle, {10, 10}, {20, 20}, "item_1");
    // No event loop runs between the drawing and this call, so the write has to come from the
    // switch itself and not from the delay.
    m().attachStore(second);
    ASSERT_EQ(first->writes.size(), 1u);
    EXPECT_EQ(second->reads, 1);
    EXPECT_EQ(fileContents(first->store.fileURL())["annotations"].size(), 1u);
    EXPECT_TRUE(m().annotations().empty());
    // Undo steps left from the first playlist would act on drawings that are no longer loaded.
    EXPECT_TRUE(m().undoStack().empty());

    // The drawing was cleared from the manager, so seeing it again shows it was read back from the
    // file.
    m().attachStore(first);
    EXPECT_EQ(m().annotations().size(), 1u);
    m().attachStore(nullptr);
    EXPECT_TRUE(m().annotations().empty());
}

TEST_F(PlaybookStoreTest, AnUnreadableFileIsCopiedAsideBeforeTheFirstWrite) {
    const auto file = playlist("one");
    writeText(file, "{\"annotations\": [ truncated");
    auto store = std::make_shared<CountedStore>(file);
    m().attachStore(store);
    EXPECT_TRUE(m().annotations().empty());
    draw(AnnotationToolType::arrow, {0, 0}, {10, 0}, "item_1");
    m().flushPendingSaves();
    const auto aside = file.parent_path() / "annotations.unreadable.json";
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside);
    // The damaged text must survive byte for byte, since the save that follows puts a new file in
    // its place.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"annotations\": [ truncated");
    EXPECT_EQ(fileContents(file)["annotations"].size(), 1u);
}

TEST_F(PlaybookStoreTest, CarriedOverStaysTrueThroughSavesAndAFailedRead) {
    const auto file = playlist("one");
    writeText(file, R"({"version":1,"carriedOver":true,"annotations":[]})");
    auto store = std::make_shared<CountedStore>(file);
    m().attachStore(store);
    draw(AnnotationToolType::arrow, {0, 0}, {10, 0}, "item_1");
    m().flushPendingSaves();
    EXPECT_EQ(fileContents(file)["carriedOver"], true);

    // From here the flag cannot be taken from disk, because the file no longer parses; the next
    // save has to use the value the store learned earlier.
    writeText(file, "not json"); // something else broke the file meanwhile
    draw(AnnotationToolType::arrow, {0, 0}, {20, 0}, "item_1");
    m().flushPendingSaves();
    EXPECT_EQ(fileContents(file)["carriedOver"], true);
    EXPECT_EQ(fileContents(file)["annotations"].size(), 2u);
}

TEST_F(PlaybookStoreTest, LegacyRowsAreRewrittenAndUnreadRowsKept) {
    const auto file = playlist("one");
    const json legacy{{"id", "1B0C61A4-5B1E-4C3E-8E0B-0F6E7A1C2D3E"}, {"type", "ruler"}, {"angleId", "item_1"},
                      {"startTimeMs", 0}, {"endTimeMs", 0}, {"color", "#00FF00"}, {"strokeWidth", 2.0},
                      {"opacity", 1.0}, {"data", R"({"startPoint":{"x":0,"y":0},"endPoint":{"x":5,"y":0}})"}};
    // A type the manager does not know: it is not loaded as a drawing, yet it must still be in the
    // file after a save.
    const json foreign{{"type", "hologram"}, {"data", "{}"}};
    writeText(file, json{{"version", 1}, {"carriedOver", false}, {"annotations", {legacy, foreign}}}.dump());
    auto store = std::make_shared<CountedStore>(file);
    m().attachStore(store);
    ASSERT_EQ(m().annotations().size(), 1u);
    // Nothing is drawn in this test, so the write is caused by loading the legacy row alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->writes.empty(); }, 3000));
    const auto rows = fileContents(file)["annotations"];
    ASSERT_EQ(rows.size(), 2u);
    // The data field is a JSON string inside the JSON file, hence the second parse. The legacy row
    // had no _shared block and gains one when rewritten.
    EXPECT_EQ(json::parse(rows[0]["data"].get<std::string>())["_shared"]["holdMs"], 2000);
    // Kept as stored, with only the colour, width and opacity defaults every written row gets.
    EXPECT_EQ(rows[1], (json{{"type", "hologram"}, {"data", "{}"}, {"color", "#FFFFFF"}, {"strokeWidth", 2.0},
                             {"opacity", 1.0}}));
}

TEST_F(PlaybookStoreTest, AppendedDrawingsGetFreshIdsAndSurviveUndo) {
    auto store = std::make_shared<CountedStore>(playlist("one"));
    m().attachStore(store);
    auto mine = draw(AnnotationToolType::arrow, {0, 0}, {10, 0}, "item_1");
    auto rows = m().encodeAnnotations(m().annotations());
    // Both rows now carry the same id, which is also the id of the drawing already loaded, so
    // appending has to resolve a clash with it and one within the batch.
    rows.push_back(rows[0]);
    m().appendAnnotations(rows);
    ASSERT_EQ(m().annotations().size(), 3u);
    EXPECT_EQ(m().annotations()[0]->id(), mine->id());
    EXPECT_NE(m().annotations()[1]->id(), mine->id());
    EXPECT_NE(m().annotations()[2]->id(), m().annotations()[1]->id());
    while (!m().undoStack().empty()) m().undo(DrawingHost::playbook);
    EXPECT_EQ(m().annotations().size(), 2u); // my own drawing is undone, the appended two stay
}

// What sits where a playlist's drawings file belongs is read only when it is a regular file of
// the playbook's own, and a save never copies anything through a link into the playbook.
TEST_F(PlaybookStoreTest, ALinkAPipeOrADeviceInPlaceOfTheDrawingsFileIsNeitherReadNorCopied) {
    const fs::path outside = dir_ / "elsewhere";
    // Well-formed drawings with one row, so when the first case reads nothing the link must be the
    // reason and not the content.
    const json drawings{{"version", 1}, {"carriedOver", true}, {"annotations", json::array({json{{"type", "arrow"}}})}};
    writeText(outside / "drawings.json", drawings.dump());
    writeText(outside / "secret.txt", "not for the playbook");
    // Opening the last two would hang rather than fail: /dev/zero never ends, and opening a pipe
    // for reading blocks until a writer appears.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a link to drawings outside", [&](const fs::path& f) { fs::create_symlink(outside / "drawings.json", f); }},
        {"a link to a file outside", [&](const fs::path& f) { fs::create_symlink(outside / "secret.txt", f); }},
        {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate folder for each case keeps the file moved aside in one from being mistaken
        // for another's.
        const auto file = playlist("list" + std::to_string(++n));
        c.make(file);
        EXPECT_FALSE(PlaybookAnnotationStore::readAnnotations(file));
        auto store = std::make_shared<CountedStore>(file);
        m().attachStore(store);
        EXPECT_TRUE(m().annotations().empty());
        draw(AnnotationToolType::arrow, {0, 0}, {10, 0}, "item_1");
        m().flushPendingSaves();
        m().attachStore(nullptr);
        // The save wrote a file of its own in place of the entry, which was moved aside unopened.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(fileContents(file)["annotations"].size(), 1u);
        const auto aside = file.parent_path() / "annotations.unreadable.json";
        // symlink_status looks at the entry itself, where status would follow a link to its
        // target. A regular file here would mean the contents had been copied into the playbook.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(aside)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    }
    EXPECT_EQ(fileContents(outside / "drawings.json"), drawings);
    std::ifstream secret(outside / "secret.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "not for the playbook");

    // A playlist folder that is itself a link to a folder outside is neither read nor written.
    const fs::path linked = dir_ / "linked";
    fs::create_directory_symlink(outside, linked);
    // The file itself is regular this time and only its folder is a link, so checking the last
    // path component would not be enough.
    const auto file = linked / "drawings.json";
    EXPECT_FALSE(PlaybookAnnotationStore::readAnnotations(file));
    // An empty row list makes a write through the link visible, as it would erase the one arrow
    // stored outside.
    EXPECT_FALSE(PlaybookAnnotationStore(file).write({}, false));
    EXPECT_EQ(fileContents(outside / "drawings.json"), drawings);
}
