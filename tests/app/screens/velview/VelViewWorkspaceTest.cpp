// The VelView workspace over a real analysis: the navigator's chips and Now Playing notes, the
// details panel's quick clips and general notes, the timeline's size, and the panel windows.
#include <set>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeymapText.h"
#include "keys/ShortcutStore.h"
#include "screens/timeline/TimelineViewer.h"
#include "screens/velview/FilterChipItem.h"
#include "screens/velview/LeftSidebarNavigator.h"
#include "screens/velview/RightSidebarPanel.h"
#include "screens/velview/VelViewScreen.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "state/FloatingPanelBridge.h"
#include "state/VelViewSession.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"
#include "ui/ResizableSidebarLayout.h"
#include "window/AnnotationWindowServices.h"
#include "window/PlaylistWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {
namespace {

// Gives each test a fresh bundle with one game and three moments: a Drive from 1 to 3 s, a Shot
// from 2 to 4 s carrying a Result layer with the value Made, and a Drive from 5 to 6 s. The counts
// and times expected in the tests rest on these rows.
struct Workspace : ::testing::Test {
    test::TempDir root;
    std::filesystem::path bundle = root / "Work.vantorel";
    std::string projectId, gameId;
    std::vector<Moment> moments;
    std::unique_ptr<ProjectContext> context;
    // Points into the current context, so a test that replaces the context has to fetch it again.
    NavigationState* navigation = nullptr;
    std::vector<QString> toasts;
    QMetaObject::Connection listening;

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        {
            // The database used for seeding lives only in this block, so it is gone before the
            // window context opens the same file.
            auto made = test::makeAnalysisGame(bundle / "project.db", "Work");
            projectId = made.projectId;
            gameId = made.gameId;
            const struct {
                const char* category;
                int64_t start, end;
            } made_[] = {{"Drive", 1000, 3000}, {"Shot", 2000, 4000}, {"Drive", 5000, 6000}};
            for (const auto& m : made_)
                moments.push_back(
                    made.database.createTag(newUuidString(), gameId, m.category, m.start, m.end, "ff0000", std::nullopt).value());
            ASSERT_TRUE(made.database.addLayer(moments[1].id, "Result", "Made", std::nullopt));
        }
        context = test::openedWindowContext(projectId, "Work", bundle, std::make_unique<PlaylistWindowServices>());
        navigation = NavigationState::of(context->navigationState());
        // Selects the game for every test; one that rebuilds the context starts without a
        // selection until it repeats this.
        navigation->selectGame(context->database().getGame(gameId).value());
        // The lambda writes into the fixture and the connection has no receiver object, so
        // TearDown has to disconnect it.
        listening = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                     [this](const QString& name, const QVariantMap& info) {
                                         if (name == QLatin1String(kGlobalToastNotification))
                                             toasts.push_back(info.value("message").toString());
                                     });
    }
    void TearDown() override {
        QObject::disconnect(listening);
        // The context goes before the empty queue task, which waits for its turn behind work
        // already queued. The temporary folder is a member and is removed only after TearDown
        // returns.
        context.reset();
        DatabaseManager::queue().sync([] {});
    }
    // Works on the file directly, past the window's own database object, so panels already on
    // screen have to be reloaded to show a change. A statement that succeeds without rows returns
    // an empty text.
    std::string sql(const std::string& statement) { return test::executeRawSql(bundle / "project.db", statement); }
};

TEST_F(Workspace, ChipsCountTheWorkingSetAndClearAllEmptiesTheFilter) {
    MomentFilterModel filter;
    LeftSidebarNavigator nav(*context, *navigation, filter, 280);
    nav.show();
    ASSERT_EQ(nav.tagCounts().size(), 2u);
    EXPECT_EQ(nav.tagCounts()[0].name, "Drive");
    EXPECT_EQ(nav.layerValues(), std::vector<std::string>{"Made"});
    EXPECT_FALSE(nav.clearAllButton()->isVisible());
    nav.chipClicked(FilterKey::layerValue("Made"), Qt::NoModifier);
    // The two calls follow each other in real time and so fall within the double-click window; the
    // first one alone would have left the chip at union.
    nav.chipClicked(FilterKey::layerValue("Made"), Qt::NoModifier); // a double click: reference
    EXPECT_EQ(filter.mode(FilterKey::layerValue("Made")), FilterChipMode::reference);
    // Keyed by label, so the comparison below does not depend on the order of the chips.
    std::map<std::string, int> counts;
    for (FilterChipItem* chip : nav.chips()) {
        counts[chip->label().toStdString()] = chip->count();
        // The tip follows the mode, and a screen reader hears the same.
        EXPECT_EQ(chip->toolTip(), FilterChipItem::tip(chip->mode()));
        EXPECT_EQ(chip->accessibleDescription(), chip->toolTip()) << chip->label().toStdString();
        if (chip->label() == "Made") EXPECT_EQ(chip->toolTip(), "Reference (intersect). Double-click to remove.");
    }
    // With Made as the reference only the Shot moment is left in the working set, so Drive drops
    // from 2 to 0 but keeps its chip.
    EXPECT_EQ(counts, (std::map<std::string, int>{{"Drive", 0}, {"Made", 1}, {"Shot", 1}}));
    EXPECT_TRUE(nav.clearAllButton()->isVisible());
    QTest::mouseClick(nav.clearAllButton(), Qt::LeftButton);
    EXPECT_FALSE(filter.isActive());
    // Without a filter the first chip is Drive again, with both of its moments.
    EXPECT_EQ(nav.chips().front()->count(), 2);
}

// A chip reads a built-in name in the chosen language and still filters by the stored one.
TEST_F(Workspace, ChipsReadBuiltInNamesInTheChosenLanguage) {
    QSettings settings;
    // Kept so the setting can be put back; an invalid value means there was none, and then the key
    // is removed instead of written.
    const QVariant before = settings.value(AppLanguage::kSettingKey);
    // Has to be set before the sidebar is built, since the labels are collected straight after
    // that.
    settings.setValue(AppLanguage::kSettingKey, "spanish");
    MomentFilterModel filter;
    std::set<std::string> labels;
    {
        LeftSidebarNavigator nav(*context, *navigation, filter, 280);
        for (FilterChipItem* chip : nav.chips()) labels.insert(chip->label().toStdString());
        // The click uses the stored name Made, although the chip reads Anotado.
        nav.chipClicked(FilterKey::layerValue("Made"), Qt::NoModifier);
    }
    if (before.isValid()) settings.setValue(AppLanguage::kSettingKey, before);
    else settings.remove(AppLanguage::kSettingKey);
    // Drive has no different reading here, while Shot and the layer value Made appear translated.
    EXPECT_EQ(labels, (std::set<std::string>{"Drive", "Tiro", "Anotado"}));
    EXPECT_EQ(filter.mode(FilterKey::layerValue("Made")), FilterChipMode::union_);
}

// The cross-reference hint hangs under the first category chip, whether the chips are there
// when the sidebar shows or arrive with the first moments tagged while it is on screen.
TEST_F(Workspace, TheCrossReferenceHintShowsUnderTheFirstCategoryChip) {
    // The first pass finds the fixture's moments in place; the second empties the table and tags a
    // moment once the window is exposed.
    for (const bool tagLater : {false, true}) {
        SCOPED_TRACE(tagLater ? "moments tagged while on screen" : "moments there at first");
        // Drops what is stored about tips, so both passes start alike whatever ran before.
        QSettings().remove(QStringLiteral("tips"));
        if (tagLater) sql("DELETE FROM tags");
        MomentFilterModel filter;
        QWidget window;
        window.resize(600, 700);
        // The window owns the sidebar and deletes it at the end of each pass, before the filter it
        // refers to goes out of scope.
        auto* nav = new LeftSidebarNavigator(*context, *navigation, filter, 280, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (tagLater) {
            ASSERT_TRUE(nav->chips().empty());
            ASSERT_TRUE(context->database().createTag(newUuidString(), gameId, "Press", 1000, 2000, "00ff00", std::nullopt));
            // The moment was written straight to the database, so the sidebar has to read again
            // before it has a chip to hang the hint on.
            nav->loadData();
        }
        ASSERT_FALSE(nav->chips().empty());
        FilterChipItem* first = nav->chips().front();
        // The bubble is a top-level widget and not a child of the sidebar, so it is looked up by
        // object name among all windows. It is searched anew at each call and is null until one is
        // visible.
        const auto bubble = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QStringLiteral("tipBubble") && widget->isVisible()) return widget;
            return static_cast<QWidget*>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(bubble() != nullptr, 10000);
        EXPECT_EQ(bubble()->findChild<QLabel*>(QStringLiteral("tipTitle"))->text(), "Narrow with a double-click");
        EXPECT_EQ(bubble()->findChild<QLabel*>(QStringLiteral("tipMessage"))->text(),
                  "Click adds a category's moments. Double-click keeps only the moments that match it and every "
                  "other double-clicked one.");
        // The bubble's position is in screen coordinates, so the chip's rectangle is mapped to
        // them before the two are compared.
        const QRect chip(first->mapToGlobal(QPoint(0, 0)), first->size());
        EXPECT_GT(bubble()->y(), chip.bottom()) << "under its chip";
        EXPECT_LE(bubble()->x(), chip.center().x());
        EXPECT_GE(bubble()->geometry().right(), chip.center().x()) << "over the chip's middle";
        // Removed by hand so the next pass cannot find this bubble in place of its own.
        delete bubble();
    }
    QSettings().remove(QStringLiteral("tips"));
}

TEST_F(Workspace, NowPlayingNotesSaveAndAFailedSaveKeepsTheTextAndSaysSo) {
    MomentFilterModel filter;
    LeftSidebarNavigator nav(*context, *navigation, filter, 280);
    // At 2.5 s the first Drive (1 to 3 s) and the Shot (2 to 4 s) are both running, hence two
    // moments.
    nav.updateNowPlaying(2.5);
    ASSERT_EQ(nav.nowPlayingMoments().size(), 2u);
    const std::string id = nav.nowPlayingMoments()[0].id;
    QLineEdit* field = nav.noteField(id);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText().toStdString(), "Add note...");
    QTest::keyClicks(field, "  Attack the rim ");
    QTest::keyClick(field, Qt::Key_Return);
    // Return saves the text with the spaces at both ends trimmed.
    EXPECT_EQ(context->database().getMoment(id)->notes, "Attack the rim");
    EXPECT_EQ(nav.noteField(id)->placeholderText().toStdString(), "Edit note...");

    // The first save left a row in notes, so the next one is an update, which this trigger makes
    // SQLite abort. An empty result shows that the trigger itself was created.
    ASSERT_EQ(sql("CREATE TRIGGER refuse_notes BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'refused'); END;"), "");
    // Sets the unsaved text directly, without typing into the field, so that saveNote has a change
    // to write.
    nav.momentNoteTexts()[id] = "Attack later";
    toasts.clear();
    EXPECT_FALSE(nav.saveNote(id));
    // Lets a queued notification arrive before the toasts are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.momentNoteTexts()[id], "Attack later");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].toStdString(), "Couldn't save the note. Your text is kept; try again.");
    // The refused update leaves the earlier note in the database, while the newer text survives
    // only in the sidebar.
    EXPECT_EQ(context->database().getMoment(id)->notes, "Attack the rim");
}

TEST_F(Workspace, QuickClipsPageAndGeneralNotesShowTwoCards) {
    DatabaseManager& db = context->database();
    for (int i = 0; i < 12; ++i) {
        // The tag matters: only clips carrying "I/O Clip" are listed as quick clips.
        auto clip = db.createClip(gameId, i * 1000, i * 1000 + 800, "Clip " + std::to_string(i), "", {"I/O Clip"});
        ASSERT_TRUE(clip);
    }
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(db.createNote(std::nullopt, gameId, "note " + std::to_string(i), {}, std::nullopt));
    RightSidebarPanel panel(*context, *navigation, 320, {});
    panel.show();
    // One page of five is shown, so 12 - 5 = 7 remain; of the ten notes two get cards and eight
    // are only counted.
    EXPECT_EQ(panel.clipRows().size(), 5u);
    EXPECT_EQ(panel.showMoreButton()->text().toStdString(), "Show More (7 remaining)");
    EXPECT_EQ(panel.noteCards().size(), 2u);
    EXPECT_EQ(panel.moreNotesLabel()->text().toStdString(), "+8 more notes");
    const auto all = db.getAllNotes(gameId);
    // Keeps the first three notes. With two on cards one is left over, which also checks the
    // singular wording.
    for (size_t i = 3; i < all.size(); ++i) ASSERT_TRUE(db.deleteNote(all[i].id));
    panel.loadNotes();
    EXPECT_EQ(panel.moreNotesLabel()->text().toStdString(), "+1 more note");
    panel.handleClipClick(panel.clipList().clips()[1].id, Qt::NoModifier);
    // Shift extends from the clip at index 1 to the one at index 3, which selects three clips.
    panel.handleClipClick(panel.clipList().clips()[3].id, Qt::ShiftModifier);
    EXPECT_EQ(panel.openButton()->text().toStdString(), "Open 3 Clips in Player");

    // Deleting asks first when the settings say so, and takes the selection.
    std::vector<Alert> asked;
    // The presenter is shared by the whole program. It is put back before the assertions, so a
    // failing one cannot leave later tests with a lambda whose captured variables are gone.
    const auto previous = Alerts::present;
    Alerts::present = [&](const Alert& alert) {
        asked.push_back(alert);
        // This answer lets the deletion go ahead, as the nine clips left below show.
        return 1;
    };
    // The clip at index 2 lies inside the selection, so all three selected clips go: 12 - 3 = 9.
    // An unselected one would have been deleted alone.
    panel.deleteClip(panel.clipList().clips()[2].id);
    Alerts::present = previous;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title.toStdString(), "Delete 3 Clips");
    EXPECT_EQ(panel.clipList().clips().size(), 9u);
    EXPECT_TRUE(panel.clipList().selectedIds().empty());
}

TEST_F(Workspace, AQuickClipWithADrawingInItsSpanShowsTheFilledPencil) {
    // Replaces the fixture's window with one whose services include annotations. The old context
    // is released first, so two never hold the same project, and the navigation pointer has to be
    // fetched again.
    context.reset();
    context = test::openedWindowContext(projectId, "Work", bundle,
                                        std::make_unique<AnnotationWindowServices>(std::make_unique<PlaylistWindowServices>()));
    navigation = NavigationState::of(context->navigationState());
    navigation->selectGame(context->database().getGame(gameId).value());
    RightSidebarPanel panel(*context, *navigation, 320, {});
    panel.show();
    // No clips yet: the card names the window's keys for marking.
    ASSERT_TRUE(panel.markHint());
    EXPECT_TRUE(panel.markHint()->isVisibleTo(&panel));
    EXPECT_EQ(panel.markHint()->text().toStdString(), ShortcutStore::shared().keymap().markHint());

    DatabaseManager& db = context->database();
    // The clips span 1000 to 5000 ms and 10000 to 14000 ms; the cases below are placed around
    // these bounds.
    for (int64_t start : {1000, 10000}) ASSERT_TRUE(db.createClip(gameId, start, start + 4000, "Clip", "", {"I/O Clip"}));
    panel.loadClips();
    EXPECT_FALSE(panel.markHint()->isVisibleTo(&panel));
    // Reads the pencils afresh at each call, one entry per row that has one, in row order.
    const auto filled = [&] {
        std::vector<bool> marks;
        for (QWidget* row : panel.clipRows())
            if (auto* pencil = row->findChild<QWidget*>("annotateClip")) marks.push_back(pencil->property("hasDrawings").toBool());
        return marks;
    };
    EXPECT_EQ(filled(), (std::vector<bool>{false, false}));
    AnnotationManager* manager = &AnnotationWindowServices::of(context->services())->manager();
    // Each case is one drawing's span and game with the marks expected on the two clips. A drawing
    // counts only when its game matches and the spans touch, bounds included: 5000 to 6000 marks
    // the first clip because that clip ends at 5000.
    const struct {
        int64_t start, end;
        std::optional<std::string> game;
        std::vector<bool> marks;
    } cases[] = {
        {6000, 8000, gameId, {false, false}},                 // between the two clips
        {4500, 6000, std::string("another game"), {false, false}}, // inside the first, on another game
        {5000, 6000, gameId, {true, false}},                  // starting where the first clip ends
    };
    for (const auto& c : cases) {
        auto arrow = std::make_shared<ArrowAnnotation>(AnnotationCommon{newUuidString(), "Arrow", "angle_0", Qt::red, 4, 1,
                                                                        c.start, c.end},
                                                       QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
        arrow->gameId = c.game;
        // Replaces the previous case's arrow, so the cases do not add up. The marks are read right
        // after, with no reload and no event processing, so the rows have to follow the manager at
        // once.
        manager->setAnnotations({arrow});
        EXPECT_EQ(filled(), c.marks) << c.start;
    }
}

// With no game chosen a general note goes to the analysis's first game; an analysis without a game
// keeps the text and says why.
TEST_F(Workspace, AGeneralNoteGoesToTheShownOrFirstGameAndKeepsItsTag) {
    // A rebuilt context has no game selected, which is the state this test needs.
    context.reset();
    context = test::openedWindowContext(projectId, "Work", bundle, std::make_unique<PlaylistWindowServices>());
    navigation = NavigationState::of(context->navigationState());
    ASSERT_FALSE(navigation->currentGame());
    RightSidebarPanel panel(*context, *navigation, 320, {});
    panel.noteEditor()->setPlainText("Zone early");
    panel.tagField()->setText("defense");
    ASSERT_TRUE(panel.addNote());
    ASSERT_EQ(panel.notes().size(), 1u);
    // The tag is stored inside the text, as a leading word with a hash sign.
    EXPECT_EQ(panel.notes().front().content, "#defense Zone early");
    EXPECT_EQ(panel.notes().front().gameId, gameId);
    // Both fields are emptied only after a successful save; the failing case below keeps its text.
    EXPECT_TRUE(panel.noteEditor()->toPlainText().isEmpty());
    EXPECT_TRUE(panel.tagField()->text().isEmpty());

    // Takes away the only game, so the fallback to a first game finds nothing.
    ASSERT_TRUE(context->database().deleteGame(gameId));
    panel.noteEditor()->setPlainText("Press late");
    toasts.clear();
    EXPECT_FALSE(panel.addNote());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.noteEditor()->toPlainText().toStdString(), "Press late");
    ASSERT_EQ(toasts.size(), 1u);
}

TEST_F(Workspace, ThreeColumnsTheTimelineShareAndPanelWindows) {
    VelViewScreen screen(*context, *navigation);
    screen.resize(1440, 900);
    screen.show();
    QCoreApplication::processEvents();
    VelViewSession& session = screen.session();
    EXPECT_TRUE(screen.navigator()->isVisible());
    EXPECT_TRUE(screen.details()->isVisible());
    EXPECT_TRUE(screen.timeline()->isVisible());
    // The timeline may take 40% of the height, 360 of 900, with one pixel allowed for rounding.
    EXPECT_LE(screen.timelineArea()->height(), 0.4 * 900 + 1);

    for (auto panel : {VelViewScreen::Panel::navigator, VelViewScreen::Panel::details, VelViewScreen::Panel::timeline})
        screen.popOut(panel);
    EXPECT_TRUE(session.isLeftSidebarPoppedOut && session.isRightSidebarPoppedOut && session.isTimelinePoppedOut);
    ASSERT_TRUE(screen.panelWindow(VelViewScreen::Panel::navigator));
    EXPECT_EQ(screen.panelWindow(VelViewScreen::Panel::navigator)->windowTitle().toStdString(), "Project Navigator");
    EXPECT_FALSE(screen.timelineArea()->isVisible());
    screen.panelWindow(VelViewScreen::Panel::navigator)->close(); // its close button docks it
    // Closing is followed by a round of events before the flag is read, so docking may finish in a
    // queued step.
    QCoreApplication::processEvents();
    EXPECT_FALSE(session.isLeftSidebarPoppedOut);
    screen.dockIn(VelViewScreen::Panel::timeline);
    EXPECT_FALSE(session.isTimelinePoppedOut);
    EXPECT_TRUE(screen.timelineArea()->isVisible());
    // The window's states going away close the rest and dock every panel.
    session.closePoppedOutWindows();
    QCoreApplication::processEvents();
    EXPECT_FALSE(session.isRightSidebarPoppedOut);
    EXPECT_FALSE(screen.panelWindow(VelViewScreen::Panel::details));
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST_F(Workspace, EachWindowHasItsBridgeAndTheActiveOneIsCurrent) {
    // Being open does not by itself make a context the active one as far as this test relies on
    // it; it is activated explicitly before current() is compared.
    ProjectContext::activate(projectId);
    ASSERT_EQ(ProjectContext::active(), context.get());
    EXPECT_EQ(&FloatingPanelBridge::current(), &context->panelBridge());
    std::string navigated;
    // Captures a local by reference, which holds because the context and its bridge are released
    // before the test ends.
    context->panelBridge().onClipNavigated = [&](const std::string& id) { navigated = id; };
    FloatingPanelBridge::call(FloatingPanelBridge::current().onClipNavigated, std::string("clip-1"));
    EXPECT_EQ(navigated, "clip-1");
    context.reset(); // its window goes: no active context
    // With no active context current() still returns a usable bridge, and it does not carry over
    // the handler set on the window's own.
    FloatingPanelBridge& fallback = FloatingPanelBridge::current();
    EXPECT_FALSE(fallback.onClipNavigated);
}

} // namespace
} // namespace vantorel
