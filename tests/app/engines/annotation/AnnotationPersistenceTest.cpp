/*
 * Checks the way of drawings between the manager's memory and the rows of the database. Changes
 * schedule a save that waits for a quiet second, a flush writes at once, and a load replaces what
 * is in memory. Rows that cannot be turned into drawings are held aside and written back with the
 * others, and a project whose read failed takes no saves until a read succeeds. Most checks
 * compare three things: the pending project, the notifications seen and the stored rows.
 */
#include "AnnotationManagerFixture.h"

#include "window/AnnotationWindowServices.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "testing/RawSql.h"
#include "ui/GlobalToast.h"

#include <QElapsedTimer>
#include <QUuid>

using namespace vantorel;
using namespace vantorel::testing;
using nlohmann::json;

namespace {

// An arrow row as an older build wrote it: its data carries no hold.
json legacyArrowRow(const std::string& id) {
    // The data field is JSON text inside the JSON row, so a test that looks into it has to parse
    // it a second time.
    return json{{"id", id},
                {"angleId", "angle_0"},
                {"type", "arrow"},
                {"data", R"({"startPoint":{"x":1,"y":2},"endPoint":{"x":30,"y":40},"endCapStyle":"Rounded"})"},
                {"startTimeMs", 100},
                {"endTimeMs", 0},
                {"color", "#FF0000"},
                {"strokeWidth", 3.0},
                {"opacity", 1.0}};
}

// A row of a kind this build does not know.
json foreignRow() {
    // Built on the arrow row so that only the kind and its data are strange to the reader. The id
    // differs from those of the arrow rows, so both can be stored together.
    auto row = legacyArrowRow("5A2E5B7E-1E7A-4B6E-9F51-3E1B2C3D4E5F");
    row["type"] = "laserTrail";
    row["data"] = R"({"trail":[1,2,3]})";
    return row;
}

} // namespace

TEST_F(AnnotationManagerTest, TenTriggersWithinASecondWriteOnceASecondAfterTheLast) {
    Posts saved("annotationsSaved");
    draw(AnnotationToolType::arrow, {0, 0}, {100, 0});
    QElapsedTimer sinceLast;
    for (int i = 0; i < 10; ++i) {
        m().triggerImmediateSave();
        // Restarted at each trigger, so after the loop it counts from the last one. The first and
        // last trigger lie at least 9 × 80 = 720 ms apart: a save timed from the first would come
        // about 280 ms after the last and fail the 950 ms check, which leaves 50 ms for timer
        // tolerance.
        sinceLast.start();
        QTest::qWait(80); // ten triggers spread over most of a second
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.seen.empty(); }, 3000));
    EXPECT_GE(sinceLast.elapsed(), 950);
    // Delivers what is still queued, so that a second save or notification waiting there would
    // show in the checks below.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(m().pendingSaveProjectId()) << "no later save is scheduled";
    ASSERT_EQ(saved.seen.size(), 1u);
    EXPECT_EQ(saved.seen[0]["count"].toInt(), 1);
    EXPECT_EQ(storedRows().size(), 1u);
}

TEST_F(AnnotationManagerTest, FlushWritesAtOnceAndTheLateTimerFindsNothingPending) {
    Posts saved("annotationsSaved");
    draw(AnnotationToolType::circle, {100, 100}, {130, 140});
    m().flushPendingSaves();
    // Counted right after the flush with no event loop in between, so the write and its
    // notification must both happen inside the call.
    EXPECT_EQ(saved.seen.size(), 1u);
    EXPECT_FALSE(m().pendingSaveProjectId());
    QTest::qWait(1300); // past the debounce, when a late timer would write
    EXPECT_EQ(saved.seen.size(), 1u);
}

TEST_F(AnnotationManagerTest, SavesAreRefusedWithoutAProjectOrForAnotherDatabasesProject) {
    // With an empty project id the drawing is still accepted into memory, but no save is scheduled
    // for it.
    m().setCurrentProjectId("");
    draw(AnnotationToolType::arrow, {0, 0}, {10, 0});
    EXPECT_FALSE(m().pendingSaveProjectId());
    EXPECT_FALSE(m().saveAnnotations(""));
    EXPECT_FALSE(m().saveAnnotations("not-here"));
    // An id the database knows is enough, even though the manager has no current project at this
    // point.
    EXPECT_TRUE(m().saveAnnotations(projectId_));
}

TEST_F(AnnotationManagerTest, ARowWithoutAHoldReadsTheFreezeDurationAndIsSavedASecondLater) {
    // Written straight through the database, past the manager, so the row keeps its old form
    // without a hold.
    ASSERT_TRUE(db().saveAnnotations({legacyArrowRow("1B0C61A4-5B1E-4C3E-8E0B-0F6E7A1C2D3E")}, projectId_));
    Posts saved("annotationsSaved");
    m().loadAnnotations(projectId_);
    ASSERT_EQ(m().annotations().size(), 1u);
    EXPECT_EQ(m().annotations()[0]->holdMs, 2000);
    EXPECT_TRUE(m().sawLegacyHold());
    // The load itself writes nothing. The hold it filled in only schedules a save, which then goes
    // through the usual delay.
    EXPECT_TRUE(saved.seen.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.seen.empty(); }, 3000));
    const auto data = json::parse(storedRows()[0]["data"].get<std::string>());
    // The hold is now part of the row, so the freeze duration no longer decides it on the next
    // load.
    EXPECT_EQ(data["_shared"]["holdMs"], 2000);

    // A load of rows that store their holds schedules nothing.
    m().loadAnnotations(projectId_);
    EXPECT_FALSE(m().pendingSaveProjectId());
}

TEST_F(AnnotationManagerTest, RowsThatDoNotReadAreKeptAndWrittenBackWithEverySave) {
    ASSERT_TRUE(db().saveAnnotations({legacyArrowRow("1B0C61A4-5B1E-4C3E-8E0B-0F6E7A1C2D3E"), foreignRow()},
                                     projectId_));
    Posts saved("annotationsSaved");
    m().loadAnnotations(projectId_);
    EXPECT_EQ(m().annotations().size(), 1u);
    // Of the two rows one became a drawing and the other is held aside, so neither is lost between
    // load and save.
    EXPECT_EQ(m().keptRows().size(), 1u);
    // The legacy hold's save comes a second later; the foreign row must survive it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.seen.empty(); }, 3000));
    const auto rows = storedRows();
    // A save that wrote only the drawings in memory would leave one row here. Kept rows follow the
    // drawings, which is why the foreign row is at index 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["type"], "laserTrail");
    EXPECT_EQ(rows[1]["data"], foreignRow()["data"]);
    EXPECT_EQ(rows[1]["id"], foreignRow()["id"]);
}

TEST_F(AnnotationManagerTest, AFailedReadIsNotTakenForNoDrawingsAndNothingIsSavedOverThem) {
    ASSERT_TRUE(db().saveAnnotations({legacyArrowRow("1B0C61A4-5B1E-4C3E-8E0B-0F6E7A1C2D3E")}, projectId_));
    Posts toasts(kGlobalToastNotification);
    Posts loaded("annotationsLoaded");
    DatabaseManager closed((dir_ / "never-opened.db").string()); // no connection: every read fails
    m().setDatabase(&closed);
    // Loaded twice so that the single toast expected further down shows that a repeated failure is
    // not told again.
    m().loadAnnotations(projectId_);
    m().loadAnnotations(projectId_);
    // This mark tells a failed read from an empty project. Without it, the empty list in memory
    // would look like the truth and the next save would replace the stored drawings with it.
    EXPECT_EQ(m().unreadProjectId(), projectId_);
    EXPECT_TRUE(loaded.seen.empty());

    // Even with the right database back, no save of any kind writes over the unread drawings.
    m().setDatabase(&db());
    // Puts something in memory that would be worth saving, so the three save paths below are
    // refused because of the mark and not for want of drawings.
    draw(AnnotationToolType::arrow, {0, 0}, {50, 0});
    EXPECT_FALSE(m().saveAnnotations(projectId_));
    m().flushPendingSaves();
    m().forceSaveAnnotationsSync(projectId_);
    ASSERT_EQ(storedRows().size(), 1u);
    EXPECT_EQ(storedRows()[0]["id"], "1B0C61A4-5B1E-4C3E-8E0B-0F6E7A1C2D3E");
    QCoreApplication::sendPostedEvents(); // toasts go through the event queue
    EXPECT_EQ(toasts.seen.size(), 1u); // told once

    // A read that succeeds lifts the mark. It also replaces the list in memory: the arrow drawn
    // meanwhile is gone and only the stored one is left, so the count is 1 and not 2.
    m().loadAnnotations(projectId_);
    EXPECT_FALSE(m().unreadProjectId());
    EXPECT_EQ(m().annotations().size(), 1u);
    EXPECT_TRUE(m().saveAnnotations(projectId_));
}

TEST_F(AnnotationManagerTest, LoadingClearsSelectionRecordingAndHistory) {
    auto a = draw(AnnotationToolType::arrow, {0, 0}, {50, 0});
    m().setSelectedAnnotationId(a->id());
    m().isRecordingArmed = true;
    // Loading reads from the database, so the arrow has to be written first to be found again
    // afterwards.
    m().flushPendingSaves();
    m().loadAnnotations(projectId_);
    EXPECT_FALSE(m().selectedAnnotationId());
    EXPECT_FALSE(m().isRecordingArmed);
    EXPECT_TRUE(m().undoStack().empty());
    EXPECT_TRUE(m().redoStack().empty());
    EXPECT_EQ(m().annotations().size(), 1u);
}

TEST_F(AnnotationManagerTest, TheClockRaisesTheRevisionOnlyWhenWhatIsShownChanges) {
    m().currentTimeMs(); // 0
    m().setCurrentTool(AnnotationToolType::arrow);
    m().setCurrentTimeMs(1000);
    auto a = m().createAnnotation("angle_0", {0, 0}, {10, 0}); // 1000 … 6000
    m().addAnnotation(a);
    m().setCurrentTimeMs(0);
    // The baseline is taken at time 0, after the drawing was added, so only the clock moves that
    // follow are counted.
    const int start = m().visibleRevision();
    m().setCurrentTimeMs(0);
    m().setCurrentTimeMs(500);
    // The arrow starts at 1000, so it is hidden at 0 as well as at 500 and the picture stays the
    // same.
    EXPECT_EQ(m().visibleRevision(), start);
    m().setCurrentTimeMs(1500);
    // Between 500 and 1500 the arrow appears, which is one change. At 1600 it is still there and
    // has no keyframes, so nothing is raised.
    EXPECT_EQ(m().visibleRevision(), start + 1);
    m().setCurrentTimeMs(1600);
    EXPECT_EQ(m().visibleRevision(), start + 1);
    // A drawing with keyframes counts as changed at each new time, even with a single one. The
    // moves to 1700 and 1800 add one each: start + 1 + 2 = start + 3.
    a->keyframes = {{"K", 1000, AnnotationProperties::neutral({5, 0})}};
    m().setCurrentTimeMs(1700);
    m().setCurrentTimeMs(1800);
    EXPECT_EQ(m().visibleRevision(), start + 3);
}

TEST_F(AnnotationManagerTest, TheWindowServicesLoadAnAdoptedAnalysisAndFlushBeforeLeaving) {
    draw(AnnotationToolType::arrow, {0, 0}, {50, 0});
    m().flushPendingSaves();

    // These services have a manager of their own over the same database, so the arrow can reach it
    // only through the stored rows. That is why the fixture's manager is flushed first.
    AnnotationWindowServices services(nullptr, settings_.get());
    services.useDatabase(db(), ProjectBundle{});
    services.loadProject(projectId_);
    AnnotationManager& window = services.manager();
    ASSERT_EQ(window.annotations().size(), 1u);
    window.setCurrentTool(AnnotationToolType::circle);
    window.addAnnotation(window.createAnnotation("angle_0", {10, 10}, {20, 20}));
    services.flushPendingSaves();
    EXPECT_EQ(storedRows().size(), 2u);

    // Passing no bundle leaves the project: the drawings and the project id are cleared from
    // memory, while the rows flushed before stay stored.
    services.useDatabase(db(), std::nullopt); // back in the lobby
    EXPECT_TRUE(window.annotations().empty());
    EXPECT_FALSE(window.currentProjectId());
}

// A stored drawing this build cannot read is kept and written back as it is, video and all: once
// its video is gone, that insert failed and took every later save of every drawing with it.
TEST_F(AnnotationManagerTest, ADrawingOfADeletedVideoStopsNoSaveAndAFailedSaveIsToldOnce) {
    const auto game = db().createGame(projectId_, "Game", 0, Date::now(), GameVideoMode::angles);
    ASSERT_TRUE(game);
    const auto video =
        db().saveVideo(*game, "videos/v.mp4", "baseline", 1000, 30, 64, 36, "h264", std::nullopt, std::nullopt);
    ASSERT_TRUE(video);
    auto foreign = foreignRow();
    foreign["videoId"] = *video;
    // Saved while the video still exists, because the foreign key would refuse the row otherwise.
    ASSERT_TRUE(db().saveAnnotations({legacyArrowRow("1B0C61A4-5B1E-4C3E-8E0B-0F6E7A1C2D3E"), foreign}, projectId_));
    // The video deleted without its drawings, as a file written with foreign keys off holds them.
    ASSERT_EQ(test::executeRawSql(dbPath(), "PRAGMA foreign_keys = OFF; DELETE FROM videos"), "");
    Posts toasts(kGlobalToastNotification);
    m().loadAnnotations(projectId_);
    ASSERT_EQ(m().keptRows().size(), 1u);
    const auto mine = draw(AnnotationToolType::arrow, {0, 0}, {50, 0});
    m().flushPendingSaves();
    std::vector<std::string> ids;
    for (const auto& row : storedRows()) ids.push_back(row["id"]);
    // The kept row that names the deleted video is left out of the write. Inserting it would break
    // the foreign key and fail the whole save, taking the other two drawings with it.
    EXPECT_EQ(ids, (std::vector<std::string>{"1B0C61A4-5B1E-4C3E-8E0B-0F6E7A1C2D3E", mine->id()}));

    // A save that fails all the same is told, once until a save gets through again.
    ASSERT_EQ(test::executeRawSql(dbPath(), "CREATE TRIGGER refuse BEFORE INSERT ON annotations "
                                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
              "");
    // Each pass fails twice, once per save path, which makes at least four failures for the single
    // toast expected below.
    for (int i = 0; i < 2; ++i) {
        draw(AnnotationToolType::circle, {10, 10}, {40, 40});
        EXPECT_FALSE(m().saveAnnotations(projectId_));
        m().forceSaveAnnotationsSync(projectId_);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(toasts.seen.size(), 1u);
    EXPECT_EQ(toasts.seen[0]["message"].toString(),
              ToastText::key("The drawings couldn't be saved. They stay as drawn here, and saving is tried again "
                             "with the next change.")
                  .displayText());
    ASSERT_EQ(test::executeRawSql(dbPath(), "DROP TRIGGER refuse"), "");
    EXPECT_TRUE(m().saveAnnotations(projectId_));
    // The legacy arrow, the arrow drawn here and the two circles from the failed passes. The
    // circles stayed in memory, so the first save that works writes them too.
    EXPECT_EQ(storedRows().size(), 4u);
    draw(AnnotationToolType::circle, {10, 10}, {40, 40});
    ASSERT_EQ(test::executeRawSql(dbPath(), "CREATE TRIGGER refuse BEFORE INSERT ON annotations "
                                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
              "");
    EXPECT_FALSE(m().saveAnnotations(projectId_));
    QCoreApplication::processEvents();
    // The save that got through made the message due again, so this new failure brings a second
    // toast.
    EXPECT_EQ(toasts.seen.size(), 2u);
}

// A stored stroke past the bound is not read (its parse and every paint took seconds), nor thinned:
// it stays as stored and is written back as it was. One at the bound reads, and a stroke drawn
// longer ends there.
TEST_F(AnnotationManagerTest, AStrokeOfMorePointsThanTheBoundStaysAsStoredAndUnread) {
    const auto stroke = [](size_t points) {
        std::string data = R"({"points":[)";
        // Only the number of points matters here. The x values start again at 0 after 999, which
        // keeps the text short.
        for (size_t i = 0; i < points; ++i) data += (i ? ",{\"x\":" : "{\"x\":") + std::to_string(i % 1000) + ",\"y\":2}";
        return json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString()},
                    {"angleId", "angle_0"}, {"type", "freehand"}, {"data", data + "]}"}, {"startTimeMs", 0},
                    {"endTimeMs", 0}, {"color", "#FF0000"}, {"strokeWidth", 3.0}, {"opacity", 1.0}};
    };
    const size_t bound = FreehandAnnotation::kMaxPoints;
    // One stroke exactly at the bound, one a single point past it and one far past it, so that an
    // off-by-one in the comparison shows.
    const std::vector<json> rows{stroke(bound), stroke(bound + 1), stroke(3 * bound)};
    ASSERT_TRUE(db().saveAnnotations(rows, projectId_));
    m().loadAnnotations(projectId_);
    ASSERT_EQ(m().annotations().size(), 1u);
    EXPECT_EQ(m().annotations()[0]->id(), rows[0]["id"]);
    ASSERT_EQ(m().keptRows().size(), 2u);
    draw(AnnotationToolType::arrow, {0, 0}, {50, 0});
    m().flushPendingSaves();
    const auto stored = storedRows();
    // The stroke that was read and the new arrow come first and the two kept rows after them,
    // hence the indexes 2 and 3 below.
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[2]["data"], rows[1]["data"]);
    EXPECT_EQ(stored[3]["data"], rows[2]["data"]);

    // Stands in for a long pen drag: createAnnotation takes a stroke's points from this shared
    // list and not from its two corner arguments. The ten points past the bound are dropped.
    m().currentDrawingPoints.assign(bound + 10, QPointF(1, 2));
    m().setCurrentTool(AnnotationToolType::pen);
    const auto drawn = std::dynamic_pointer_cast<FreehandAnnotation>(m().createAnnotation("angle_0", {1, 2}, {1, 2}));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->points.size(), bound);
    m().currentDrawingPoints.clear();
}
