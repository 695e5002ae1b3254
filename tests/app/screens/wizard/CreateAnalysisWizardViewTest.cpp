/*
 * Drives the wizard's widgets offscreen or on, by sending them real Qt events and then comparing
 * labels, geometry and the shared WizardState. Smaller tests build one widget around a hand-filled
 * state; the last one walks the whole view from name entry to a created project. The state's lists
 * of videos, angles and games run parallel by index, so a move has to carry the three together.
 * Work that finishes later is awaited by pumping the event loop, and static hooks on the widgets
 * answer in place of file and message dialogs.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTest>

#include "database/DatabaseManager.h"
#include "engines/wizard/WizardState.h"
#include "project/ProjectManager.h"
#include "screens/wizard/CreateAnalysisWizardView.h"
#include "screens/wizard/ImportVideosStep.h"
#include "screens/wizard/VideoAssignmentSection.h"
#include "screens/wizard/VideoFileRow.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Takes the first visible match. The visibility test matters because steps already replaced can
// still be children of the view, with buttons of their own. Returns null when nothing matches, so
// callers assert before clicking.
QPushButton* button(QWidget& root, const QString& text) {
    for (auto* b : root.findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Pumps events for up to 60 seconds, so that results posted to this thread can arrive. The
// condition is asked once more at the end, which makes the return value its latest state and not
// merely a sign that time ran out.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// An option's title and detail each get the room they need, the detail wrapping in a narrow
// column, rather than being squeezed into each other at a fixed height.
TEST(WizardStyle, AnOptionCardIsTallEnoughForItsTitleAndDetail) {
    // At 260 pixels the long French detail has to wrap, while 600 gives it far more room; the same
    // geometry rules must hold at both widths.
    for (const int width : {600, 260}) {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        QPushButton* card = WizardStyle::optionCard(
            "Sequential Timeline", "Combiner toutes les vidéos en une seule chronologie continue.", false, &column);
        layout->addWidget(card);
        layout->addStretch();
        column.resize(width, 400);
        column.show();
        // The layout hands out its final sizes while events are processed, so the heights are read
        // only after this.
        QCoreApplication::processEvents();
        const auto labels = card->findChildren<QLabel*>();
        // An assertion rather than an expectation, because the labels are picked by position just
        // below. Adding a label to the card shifts those positions.
        ASSERT_EQ(labels.size(), 3); // the mark, the title, the detail
        const QLabel* title = labels[1];
        const QLabel* detail = labels[2];
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << width;
        EXPECT_GE(detail->height(), detail->heightForWidth(detail->width())) << width;
        // QRect's bottom() is top + height - 1, the last row inside the rectangle, so a strict
        // "less than" already means that title and detail share no pixel row.
        EXPECT_LT(title->geometry().bottom(), detail->geometry().top()) << width;
        EXPECT_LE(detail->geometry().bottom(), card->height()) << width;
    }
}

// The milliseconds left over are dropped, not rounded: 3,599,999 stays at 00:59:59. 3,723,000 ms
// is 3600 + 120 + 3 seconds, hence 01:02:03, and 360,000,000 ms is 100 hours, which widens the
// field to three digits.
TEST(VideoFileRow, TheLengthReadsHoursMinutesAndSecondsWithoutCuttingTheHours) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {{0, "00:00:00"},          {12'000, "00:00:12"},           {3'599'999, "00:59:59"},
                 {3'723'000, "01:02:03"}, {36'000'000, "10:00:00"},       {360'000'000, "100:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(VideoFileRow::durationText(c.ms), c.text) << c.ms;
}

// Three videos in two planned games: each row shows its game (or "Select game"), its picture or
// the placeholder, and dragging a row over the others moves it live, with its angle and game.
TEST(VideoAssignmentSection, RowsShowTheirGameAndMoveLiveWhileDragged) {
    WizardState state;
    state.games = {{"g1", "Semis", Date::now(), "", false}, {"g2", "Final", Date::now(), "", false}};
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Only v1 carries a picture; v2 and v3 have a null QImage, the case that calls for the
    // placeholder.
    state.importedVideos = {{"v1", "left.mp4", 12'000, {}, picture, 0}, {"v2", "right.mp4", 3'723'000, {}, {}, 0},
                            {"v3", "high.mp4", 0, {}, {}, 0}};
    state.angleAssignments = {"baseline", "", "sideline"};
    // Indexes into the two games above. 5 points past them on purpose, so v2 counts as having no
    // game, and the value must still travel with v2 when rows move.
    state.videoGameAssignments = {0, 5, 1};
    VideoAssignmentSection section(state);
    // Redraws the rows whenever the state announces a change, so the order seen in the widgets
    // follows each move made in the state.
    QObject::connect(&state, &WizardState::changed, &section, &VideoAssignmentSection::refresh);
    section.refresh();
    section.resize(700, 600);
    section.show();

    auto rows = section.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1]->duration()->text(), "01:02:03");
    EXPECT_FALSE(rows[0]->thumbnail()->property("placeholder").toBool());
    EXPECT_TRUE(rows[1]->thumbnail()->property("placeholder").toBool()) << "no picture: the placeholder";
    EXPECT_EQ(rows[0]->gameMenu()->currentText(), "Semis");
    EXPECT_EQ(rows[1]->gameMenu()->currentIndex(), -1) << "a game index past the plan ticks nothing";
    EXPECT_EQ(rows[1]->gameMenu()->placeholderText(), "Select game");
    EXPECT_EQ(rows[1]->angleMenu()->currentText(), "Select angle");

    // Sends the event straight to a row, as Qt would when the pointer arrives there. The mime text
    // is the id of the video being dragged, or "outside" when there is none. Rows are fetched
    // again on each call, since a refresh may have changed which widget stands at an index.
    const auto enter = [&](int row) {
        QMimeData data;
        data.setText(QString::fromStdString(section.draggingVideoId().value_or("outside")));
        QDragEnterEvent event(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(section.rows()[row], &event);
        QCoreApplication::processEvents();
    };
    const auto order = [&] {
        std::string ids;
        for (const auto& v : state.importedVideos) ids += v.id + " ";
        return ids;
    };
    enter(1);
    EXPECT_EQ(order(), "v1 v2 v3 ") << "no wizard video is being dragged";
    section.startDragging("v1");
    enter(0);
    EXPECT_EQ(order(), "v1 v2 v3 ") << "over its own row";
    enter(1);
    EXPECT_EQ(order(), "v2 v1 v3 ");
    // The order is now v2 v1 v3, so row 2 belongs to v3; v1 moves from index 1 to index 2 and v3
    // slides up.
    enter(2);
    EXPECT_EQ(order(), "v2 v3 v1 ") << "one place at a time, as each row is entered";
    // "baseline" and game 0 began at index 0 with v1 and end at index 2 with it. The out-of-range
    // 5 has followed v2 to the front.
    EXPECT_EQ(state.angleAssignments, (std::vector<std::string>{"", "sideline", "baseline"}));
    EXPECT_EQ(state.videoGameAssignments, (std::vector<int>{5, 1, 0}));
    EXPECT_EQ(section.rows()[2]->videoId(), "v1");

    QMimeData dropped;
    dropped.setText("v1");
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(section.rows()[2], &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop ends the drag; with an id left here, a later enter event would go on moving rows.
    EXPECT_FALSE(section.draggingVideoId());
    EXPECT_EQ(order(), "v2 v3 v1 ") << "the drop itself moves nothing";
}

// One video is counted in the singular, in each language's own words.
TEST(ImportVideosStep, OneVideoIsCountedInTheSingular) {
    WizardState state;
    state.games = {{"g1", "Semis", Date::now(), "", false}, {"g2", "Final", Date::now(), "", false}};
    state.importedVideos = {{"v1", "left.mp4", 12'000, {}, {}, 0}, {"v2", "right.mp4", 12'000, {}, {}, 1},
                            {"v3", "high.mp4", 12'000, {}, {}, 1}};
    state.angleAssignments = {"", "", ""};
    // One video falls to the first game and two to the second, which gives a singular and a plural
    // summary in the same step.
    state.videoGameAssignments = {0, 1, 1};
    state.videosBeingRead = 1;
    // Neither shown nor refreshed afterwards: the texts checked below are those the constructor
    // builds from the state.
    ImportVideosStep step(state);
    QStringList chips;
    for (auto* b : step.findChildren<QPushButton*>())
        if (b->accessibleName() == "Switch timeline") {
            auto* summary = b->findChild<QLabel*>("timelineSummary");
            ASSERT_NE(summary, nullptr);
            chips.push_back(summary->text());
            // The chip's symbol is drawn: an icon the theme lacks would leave an empty label.
            auto* chip = b->findChild<QFrame*>("timelineChip");
            ASSERT_NE(chip, nullptr);
            bool drawn = false;
            for (auto* label : chip->findChildren<QLabel*>()) drawn = drawn || !label->pixmap().isNull();
            EXPECT_TRUE(drawn) << "the swap symbol";
        }
    EXPECT_EQ(chips, (QStringList{QString::fromUtf8("1 video \u00b7 Multi-Angle"), QString::fromUtf8("2 videos \u00b7 Multi-Angle")}));
    bool reading = false;
    for (auto* label : step.findChildren<QLabel*>()) reading = reading || label->text() == QString::fromUtf8("Reading 1 video\u2026");
    EXPECT_TRUE(reading);
    // The arguments fill the placeholders in order: 1LL goes to %lld and "x" to %@. The language
    // is passed explicitly, so the stored setting plays no part.
    EXPECT_EQ(AppLanguage::string("%lld video \u00b7 %@", std::string("fr"), {1LL, std::string("x")}), QString::fromUtf8("1 vid\u00e9o \u00b7 x"));
    EXPECT_EQ(AppLanguage::string("%lld video \u00b7 %@", std::string("es"), {1LL, std::string("x")}), QString::fromUtf8("1 v\u00eddeo \u00b7 x"));
}

TEST(CreateAnalysisWizardView, WalksTheStepsAndCreatesFromChosenFilesOrShowsTheFailure) {
    test::TempDir root;
    ProjectManager manager(root / "Support", root / "Support" / "Vantorel");
    // Lives outside the block below because the id is used again once the view has been destroyed.
    std::optional<std::string> created;
    {
        CreateAnalysisWizardView view(nullptr, [&](const std::string& id) { created = id; });
        // Points the wizard at this test's manager and temporary folder before any step needs
        // them, so the projects are created under the temporary root.
        view.state().projects = &manager;
        view.state().saveLocation = root.path();
        view.resize(1400, 900);
        view.show();
        QPushButton* next = button(view, "Next");
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->isEnabled());
        QLineEdit* name = nullptr;
        for (auto* field : view.findChildren<QLineEdit*>())
            if (field->accessibleName() == "Analysis Name") name = field;
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "Semis");
        EXPECT_TRUE(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(view.state().currentStep, WizardStep::importVideos);
        // Without a running event loop (as under a dialog) the replaced steps are not deleted yet: the
        // header still shows one row of three.
        QCoreApplication::processEvents();
        // Each visible direct child adds one. Leftover indicators from the first step would push
        // the sum above three.
        int shownSteps = 0;
        for (auto* indicator : view.stepIndicators()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            shownSteps += indicator->isVisible();
        EXPECT_EQ(shownSteps, 3);

        // A synthetic test pattern of two seconds at 10 frames per second, so reading the video
        // needs no media file in the source tree.
        const auto clip = test::TestMedia::make("wizard-view-clip.mp4",
                                                "-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 -c:v libx264");
        VideoAssignmentSection::chooseVideoFiles = [&] { return std::vector<fs::path>{clip}; };
        // Clicks the first button found in the section, which has to be the one that asks for
        // files through the hook above.
        QTest::mouseClick(view.findChild<VideoAssignmentSection*>()->findChild<QPushButton*>(), Qt::LeftButton);
        // Checked before events are pumped again, while the count of videos being read is still
        // above zero.
        EXPECT_FALSE(next->isEnabled()) << "a video is being read";
        ASSERT_TRUE(waitUntil([&] { return view.state().videosBeingRead == 0; }));
        EXPECT_TRUE(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QPushButton* create = button(view, "Create Project");
        ASSERT_NE(create, nullptr);

        // A name already taken fails with the dialog; the wizard keeps every entry.
        ASSERT_TRUE(manager.createProject("Semis", "Basketball", std::nullopt, std::nullopt, root.path()).has_value());
        QString shown;
        // Records the dialog's text and returns at once; a real modal dialog would block the test
        // inside the click.
        CreateAnalysisWizardView::showModal = [&](QWidget*, const QString& title, const QString& message,
                                                  const QStringList&, bool) {
            shown = title + ": " + message;
            return 0;
        };
        QTest::mouseClick(create, Qt::LeftButton);
        // Creation outlasts the click, so both the dialog text and the kept entries are read only
        // after the view reports that it has ended.
        ASSERT_TRUE(waitUntil([&] { return !view.isCreatingProject(); }));
        EXPECT_TRUE(shown.startsWith("Failed to Create Project: ")) << shown.toStdString();
        EXPECT_EQ(view.state().currentStep, WizardStep::templateRoster);
        EXPECT_EQ(view.state().importedVideos.size(), 1u);

        // Changes the state directly instead of going back to the name field. The same Create
        // button then succeeds, which shows that a failure leaves the wizard ready for another
        // try.
        view.state().analysisName = "Finals";
        QTest::mouseClick(create, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return created.has_value(); }));
        EXPECT_EQ(view.state().currentStep, WizardStep::analysisDetails) << "a created analysis resets the wizard";
    }
    EXPECT_TRUE(manager.findProjectBundlePath(*created).has_value());
    // Connections are closed on the database queue, and while the manager and the temporary folder
    // still exist: locals are destroyed in reverse order, so the folder goes last.
    for (const auto& path : manager.registeredDatabasePaths())
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
    DatabaseManager::queue().sync([] {});
}

} // namespace
} // namespace vantorel
