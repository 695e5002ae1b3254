/*
 * Drives the playback screen's moments table, docked and popped out, through keys, clicks, menus
 * and direct calls, then checks the screen, the session's state and the database. Test data goes
 * straight into the database, so the view shows it after a reload. Many updates arrive through the
 * event loop, which is why checks poll with waitFor or let the loop settle instead of reading at
 * once. Settings and the shared clipboard outlive a single test, so keys are removed and the
 * clipboard is cleared around the tests that use them.
 */
#include <gmock/gmock.h>

#include <map>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "../PlaybackTestSupport.h"
#include "database/DatabaseManager.h"
#include "services/NotificationCenter.h"
#include "engines/wizard/ProjectRosterChoices.h"
#include "engines/tagging/MomentClipboard.h"
#include "records/MomentPreview.h"
#include "screens/notes/MomentNotesEditor.h"
#include "screens/playback/ColumnConfiguration.h"
#include "screens/playback/DetailsPanel.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/MomentRowsModel.h"
#include "screens/playback/PlaybackView.h"
#include "screens/playback/table/MomentsEmptyState.h"
#include "screens/playback/table/PoppedOutEventLog.h"
#include "ui/Alerts.h"
#include "ui/ThemeColors.h"
#include "state/FloatingPanelBridge.h"
#include "screens/playback/table/MomentCellDelegate.h"
#include "screens/playback/table/MomentNoteCell.h"
#include "screens/playback/table/MomentTableModel.h"
#include "screens/playback/table/MomentsTableView.h"
#include "screens/playback/table/TableColumnOperations.h"
#include "screens/playback/table/TableRules.h"
#include "ui/ModalGate.h"

namespace vantorel {
namespace {

using test::waitFor;

// The playback screen in its table layout over a real game.
struct MomentsTable : test::PlaybackGame {
    // Null until makeView runs, so a test can first store moments, stars or a video that the
    // screen is to find.
    std::unique_ptr<PlaybackView> view;
    std::vector<ToastText> toasts;
    int confirmations = 0;

    // The layout key is written before a view exists, because the tests expect the table layout
    // from the first show. The text colour mode is removed so that a value stored by an earlier
    // run can't change how cells are coloured.
    void SetUp() override {
        PlaybackGame::SetUp();
        QSettings().setValue(PlaybackView::kLayoutKey, QStringLiteral("table"));
        QSettings().remove(kTableTextColorModeKey);
    }
    void TearDown() override {
        // The view goes before the base TearDown, since it works on the base fixture's session and
        // must not outlive what that call takes down. The layout and wrap keys are removed so the
        // next test starts without them.
        view.reset();
        QSettings().remove(PlaybackView::kLayoutKey);
        QSettings().remove(kTableWrapsTextKey);
        PlaybackGame::TearDown();
    }
    // Replaces the real confirmation with one that counts and says yes, so no modal dialog blocks
    // a test. A test that needs another answer assigns its own confirm after this call. The reload
    // counter is connected here too, which means reloadView works only once the view has been
    // made.
    void makeView() {
        view = screen();
        view->controller().confirm = [this](const ConfirmationText&) {
            ++confirmations;
            return true;
        };
        QObject::connect(&session, &PlaybackSession::toastRequested,
                         [this](const ToastText& text, const QString&, const QString&) { toasts.push_back(text); });
        QObject::connect(&view->controller(), &PlaybackController::dataReloaded, [this] { ++reloads; });
        view->resize(1400, 900);
        view->show();
    }
    void reloadView() {
        // The count is read before the reload is asked for, so a reload that finishes at once is
        // still noticed. The ASSERT leaves this helper alone and not the calling test, which goes
        // on after a timeout with the failure recorded.
        const int before = reloads;
        view->controller().reloadData();
        ASSERT_TRUE(waitFor([&] { return reloads > before; }));
    }
    // Writes to the database behind the screen's back: the view learns of the layer at the next
    // reloadView. A nullopt value makes a layer that has a type but no value, which is a different
    // thing from an empty text.
    Layer layer(const Moment& m, const std::string& type, std::optional<std::string> value) {
        return database->addLayer(m.id, type, std::move(value), std::nullopt).value();
    }
    // Flattens the layers of the game's moments as the database holds them, so a test can compare
    // storage before and after an undo without trusting the screen's copy.
    std::vector<Layer> storedLayers() {
        std::vector<Layer> all;
        for (const Moment& m : database->getMoments(gameId)) all.insert(all.end(), m.layers.begin(), m.layers.end());
        return all;
    }
    // Gives the place in the stored column order, or -1 when the key is missing. This is the index
    // that openCell and the edit state use. headerClicked takes a column of the table's model
    // instead, so tests that click headers search the model and not this list.
    int columnIndex(const std::string& key) {
        const auto& order = table.columnOrder.get();
        const auto it = std::ranges::find(order, key, &TableColumnDef::id);
        return it == order.end() ? -1 : static_cast<int>(it - order.begin());
    }
    // Stores a one-second moment and then its note, since addMoment takes no note. The returned
    // moment was read before the note was written, so use its id and not its notes.
    Moment noted(const std::string& category, int64_t startMs, const std::string& note) {
        const Moment m = addMoment(category, startMs, startMs + 1000);
        EXPECT_TRUE(database->updateMomentNotes(m.id, note));
        return m;
    }
    // A cell of a table: the moment's row, the column's place in the view.
    static QModelIndex cellOf(MomentsTableView& table, const std::string& momentId, const std::string& key) {
        // A moment the table doesn't show has a negative row, and an unknown or hidden key falls
        // through to an invalid index. Either way the visual rectangle is empty, so callers wait
        // for the expected row count first.
        const int row = table.model()->rowOf(momentId);
        for (int c = 0; c < table.model()->columnCount(); ++c)
            if (table.model()->column(c)->def.id == key) return table.model()->index(row, c);
        return {};
    }
    // Asks the delegate with the same index and rectangle the view uses, so the answer depends on
    // the current column width and wrap setting. It is empty where no symbol is drawn.
    static std::optional<QRect> noteSymbol(MomentsTableView& table, const std::string& momentId) {
        const QModelIndex index = cellOf(table, momentId, "notes");
        return table.delegate()->noteSymbolRect(index, table.tableView()->visualRect(index));
    }
    // The tip the table shows when the pointer rests at `at` in a cell.
    static QString tipAt(MomentsTableView& table, const QModelIndex& index, const std::function<QPoint(QRect)>& at) {
        // Dismisses an earlier tip, then sends the help event straight to the viewport. That
        // avoids moving the pointer and waiting for the tip delay. The point is in viewport
        // coordinates, as visualRect gives them, and the event needs the global position as well.
        QToolTip::hideText();
        QWidget* viewport = table.tableView()->viewport();
        const QPoint point = at(table.tableView()->visualRect(index));
        QHelpEvent event(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // The moments a list model shows, row by row.
    static std::vector<Moment> shownRows(const EventLogModel& model) {
        // Copies the moments out so that the whole list can be compared with the session's rows in
        // one check. A difference in order, in count or in a moment's contents then fails alike.
        std::vector<Moment> rows;
        for (int r = 0; r < model.rowCount(); ++r) rows.push_back(*model.momentAt(r));
        return rows;
    }
    static std::vector<Moment> shownRows(const MomentRowsModel& model) {
        std::vector<Moment> rows;
        for (int r = 0; r < model.rowCount(); ++r) rows.push_back(*model.momentAt(r));
        return rows;
    }
    // Compares two sets of layers without regard to order, because undo may put a layer back at
    // another place in its moment. The arguments are copies, so sorting leaves the caller's lists
    // alone. The ids decide only the pairing; the comparison covers the whole layer.
    bool sameLayers(std::vector<Layer> a, std::vector<Layer> b) {
        auto byId = [](const Layer& x, const Layer& y) { return x.id < y.id; };
        std::ranges::sort(a, byId);
        std::ranges::sort(b, byId);
        return a == b;
    }
};

// (Play, "A"), (Play, none), (Shot, "Make"): the "Play" column shows A; "Ungrouped" shows the
// value-less Play; the custom column "Shot" shows Make.
struct ColumnFixture : MomentsTable {
    // Kept as members so the tests can name the exact moment or layer that must go or stay. They
    // are copies from set-up time; use held with the id for the moment as the screen has it now.
    Moment first, second;
    Layer playA, playNone, shotMake;

    void SetUp() override {
        MomentsTable::SetUp();
        first = addMoment("Rebound", 1000, 3000);
        second = addMoment("Turnover", 5000, 7000);
        makeView();
        // The custom column is made before any Shot layer exists, and the layers are added
        // straight to the database afterwards. The closing reload is what brings all three layers
        // to the screen.
        ASSERT_TRUE(view->createCustomColumn("Shot"));
        playA = layer(first, "Play", "A");
        playNone = layer(first, "Play", std::nullopt);
        shotMake = layer(second, "Shot", "Make");
        reloadView();
    }
};

// Deleting leaves the keyboard with the table: no cell opens unasked, so the next Ctrl+Z is the
// window's undo and the next Delete deletes again.
TEST_F(ColumnFixture, DeletingAMomentLeavesTheFocusOnTheTableAndOpensNoCell) {
    auto* docked = view->dockedTable();
    auto* grid = docked->tableView();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 2; }));
    // Both ways of deleting go through the same checks. Each case deletes a different moment, so
    // the second case starts with one row and must end with none.
    struct Case {
        const char* how;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"Delete key", [&] { QTest::keyClick(grid, Qt::Key_Backspace); }},
        {"the row's trash", [&] {
             const QModelIndex cell = cellOf(*docked, second.id, "actions");
             const QRect rect = grid->visualRect(cell);
             // The trash glyph sits at the right end of the actions cell, so a point 4 pixels
             // inside the right edge hits it.
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.right() - 4, rect.center().y()));
         }},
    };
    // The question is the real one, answered by a click on its button.
    view->controller().confirm = [](const ConfirmationText& text) {
        // The dialog below blocks until it is answered, so the click is scheduled first and fires
        // inside the dialog's own event loop. The label is captured by value because the callback
        // runs later. The button is found by its text, which leaves the order of the buttons to
        // the dialog.
        QTimer::singleShot(100, [label = text.confirm] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            for (auto* button : box->findChildren<QAbstractButton*>())
                if (button->text() == label) QTest::mouseClick(button, Qt::LeftButton);
        });
        Alert alert;
        alert.title = text.title;
        alert.buttons = {QStringLiteral("Cancel"), text.confirm};
        // Buttons are numbered from 0 in the order given, so Cancel is 0 and the confirming button
        // is 1. Any other result counts as no.
        return Alerts::present(alert) == 1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int rows = docked->model()->rowCount();
        // The pointer compare works because c refers to an element of cases, so the first case is
        // recognised by holding the very same text pointer. The moment is read afresh through
        // held, since the reload after a deletion replaces the list.
        view->controller().selectMoment(*held(c.how == cases[0].how ? first.id : second.id));
        grid->setFocus();
        c.remove();
        ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == rows - 1; }));
        QTest::qWait(50); // no editor or focus move follows the reload
        EXPECT_FALSE(docked->isEditingCell());
        // Focus must be on the grid itself and not on a child editor or nothing at all, for
        // otherwise the next key press would go elsewhere. The class name in the message tells
        // which widget took it.
        EXPECT_EQ(QApplication::focusWidget(), grid) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// Backspace deletes the selection, and so does the key labelled Delete, the one a Linux keyboard
// deletes a row with; both ask first when deleting asks.
TEST_F(ColumnFixture, BackspaceAndDeleteInTheTableAskAndDelete) {
    auto* docked = view->dockedTable();
    auto* grid = docked->tableView();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 2; }));
    // The setting is off unless a test turns it on, and with it off these keys would delete
    // without a question.
    confirmDeletes = true;
    std::vector<QString> asked;
    bool answer = false;
    // The answer is read through a reference each time the question is put, so one function first
    // refuses and then agrees within the same round.
    view->controller().confirm = [&](const ConfirmationText& text) {
        asked.push_back(text.title);
        return answer;
    };
    for (const auto& [key, moment] : {std::pair{Qt::Key_Backspace, first.id}, std::pair{Qt::Key_Delete, second.id}}) {
        SCOPED_TRACE(key == Qt::Key_Backspace ? "Backspace" : "Delete");
        const int rows = docked->model()->rowCount();
        view->controller().selectMoment(*held(moment));
        grid->setFocus();
        asked.clear();
        answer = false;
        QTest::keyClick(grid, key);
        QTest::qWait(50); // a deletion that went on regardless would come in it
        EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Delete 1 Moment?")});
        EXPECT_EQ(docked->model()->rowCount(), rows) << "nothing goes before the question is answered yes";
        // The same key is pressed again with the answer turned to yes. The list of questions isn't
        // cleared in between, so it must hold two afterwards: one refused, one accepted. The
        // refusal must therefore leave the selection in place for the second press.
        answer = true;
        QTest::keyClick(grid, key);
        ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == rows - 1; }));
        EXPECT_EQ(asked.size(), 2u);
        // The row count alone could hide the wrong deletion, so the database is asked whether this
        // very moment has gone.
        std::vector<std::string> stored;
        for (const Moment& m : database->getMoments(gameId)) stored.push_back(m.id);
        EXPECT_FALSE(holds(stored, moment));
    }
}

// The row menu's Delete and the row's trash act on the moments the row's choice gives: the visible
// rows of a multi-selection holding the row (never those the search hides), else the row alone,
// whichever row of the selection was clicked last.
TEST_F(MomentsTable, DeletingFromARowActsOnTheChosenVisibleMomentsOnly) {
    enum class How { rowMenu, trash };
    struct Case {
        const char* what;
        How how;
        std::string clicked;           // category of the row acted on
        QString question;              // empty: the one-moment question
        std::set<std::string> remains; // categories left, of Alpha, Beta, Hidden, Delta
    };
    const Case cases[] = {
        {"menu on a selected row", How::rowMenu, "Beta", QStringLiteral("Delete 2 Moments?"), {"Hidden", "Delta"}},
        {"menu on a row outside", How::rowMenu, "Delta", QStringLiteral("Delete 1 Moment?"), {"Alpha", "Beta", "Hidden"}},
        {"trash on a selected row not clicked last", How::trash, "Beta", QStringLiteral("Delete 2 Moments?"), {"Hidden", "Delta"}},
        {"trash on a row outside", How::trash, "Delta", QString(), {"Alpha", "Beta", "Hidden"}},
    };
    makeView();
    confirmDeletes = true;
    std::vector<QString> questions;
    // The title is recorded because it carries the number of moments about to go, which shows the
    // chosen set before the database is looked at.
    view->controller().confirm = [&](const ConfirmationText& text) {
        questions.push_back(text.title);
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an emptied game, as the one before has deleted some of the
        // moments. The new moments get new ids, so these are collected again by category.
        for (const Moment& m : database->getMoments(gameId)) ASSERT_TRUE(database->deleteMoment(m.id));
        std::map<std::string, std::string> ids;
        // The right side of an assignment is evaluated before the left, so the size is read before
        // the new key goes in. Alpha runs from 1000 to 1500, Beta from 2000 to 2500, and Delta
        // from 4000 to 4500, which fixes the row order that the range selection below relies on.
        for (const char* category : {"Alpha", "Beta", "Hidden", "Delta"})
            ids[category] = addMoment(category, 1000 * static_cast<int64_t>(ids.size() + 1), 1000 * static_cast<int64_t>(ids.size() + 1) + 500).id;
        questions.clear();
        selection.selectedMomentIds = {};
        reloadView();
        auto* docked = view->dockedTable();
        ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 4; }));
        // The two flags are toggle and extend. A plain tap on Alpha followed by an extending tap
        // on Hidden takes in Beta between them, which gives three selected moments with Hidden as
        // the one clicked last.
        view->controller().handleRowTap(*held(ids["Alpha"]), false, false);
        view->controller().handleRowTap(*held(ids["Hidden"]), false, true);
        ASSERT_EQ(selection.selectedMomentIds->size(), 3u);
        ASSERT_NE(selection.selectedMoment.get()->id, ids["Beta"]) << "Beta is not the row clicked last";
        // Alpha, Beta and Delta contain an "a" and Hidden doesn't, so the search leaves three
        // rows. Hidden stays in the selection, and that is the trap: acting on Beta must delete
        // Alpha and Beta but spare the selected moment nobody can see.
        session.searchText = std::string("a");
        view->controller().applyFilters();
        ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 3; })) << "the search hides Hidden";

        const std::string clicked = ids[c.clicked];
        if (c.how == How::rowMenu) {
            QMenu menu;
            docked->fillRowMenu(menu, *held(clicked));
            // Delete is the last entry of the menu. Triggering the action directly runs it without
            // opening the menu, which would wait for the user.
            menu.actions().back()->trigger();
        } else {
            const QRect rect = docked->tableView()->visualRect(cellOf(*docked, clicked, "actions"));
            QTest::mouseClick(docked->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(rect.right() - 4, rect.center().y()));
        }
        std::set<std::string> remains;
        // The set is rebuilt at each poll, so it holds what was left when the first deletion was
        // seen. Categories stand in for ids because each is used once per case.
        ASSERT_TRUE(waitFor([&] {
            remains.clear();
            for (const Moment& m : database->getMoments(gameId)) remains.insert(m.momentCategory);
            return remains.size() < 4;
        }));
        EXPECT_EQ(remains, c.remains);
        ASSERT_EQ(questions.size(), 1u);
        // The menu names a count even for one moment, "Delete 1 Moment?", while the trash on a row
        // outside the selection asks with the title "Delete Moment". The empty entry in the table
        // marks that second form.
        if (!c.question.isEmpty()) EXPECT_EQ(questions.front(), c.question);
        else EXPECT_EQ(questions.front(), QStringLiteral("Delete Moment"));
        // Without clearing the search the next case would find three rows instead of four and fail
        // before it began.
        session.searchText = std::string();
        view->controller().applyFilters();
    }
}

// The row menus of the event log and of the docked table offer what the moment menu offers: the
// clipboard's count on Paste, star colours, a note, aligning to the playhead (the popped-out
// table has no playhead to align to); a star colour stars every chosen moment.
TEST_F(MomentsTable, TheRowMenusOfferStarColoursNotesAlignmentAndCountThePaste) {
    auto a = addMoment("Rebound", 1000, 2000);
    auto b = addMoment("Turnover", 3000, 4000);
    makeView();
    reloadView();
    ASSERT_TRUE(waitFor([&] { return view->dockedTable()->model()->rowCount() == 2; }));
    // The menus are opened for one moment but act on both, because that moment belongs to the
    // selection. This is why the entries count two.
    selection.selectedMomentIds = {a.id, b.id};
    MomentClipboard::shared().copy({*held(a.id), *held(b.id)}, gameId);
    // Separators are left out, so the expected lists fix the wording and order of the entries but
    // not the grouping.
    auto texts = [](const QMenu& menu) {
        std::vector<QString> shown;
        for (QAction* action : menu.actions())
            if (!action->isSeparator()) shown.push_back(action->text());
        return shown;
    };
    const QString align = QStringLiteral("Align to Playhead");
    struct Case {
        const char* menu;
        std::function<void(QMenu&)> fill;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {"event log", [&](QMenu& m) { view->fillMomentMenu(m, *held(a.id)); },
         {"Copy 2 Moments", "Cut 2 Moments", "Paste 2 Moments", "Duplicate 2 Moments", "Star", "Star Color (2)",
          "Add to Playlist\u2026", "Open in Clip Player", "Compare Side by Side", "Add Note to Moment", align,
          "Delete 2 Moments"}},
        {"docked table", [&](QMenu& m) { view->dockedTable()->fillRowMenu(m, *held(a.id)); },
         {"Copy 2 Moments", "Cut 2 Moments", "Paste", "Duplicate 2 Moments", "Star", "Star Color (2)",
          "Add to Playlist\u2026", "Open in Clip Player", "Compare Side by Side", "Add Note to Moment", align,
          "Delete 2 Moments"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        QMenu menu;
        c.fill(menu);
        EXPECT_EQ(texts(menu), c.expected);
        for (QAction* action : menu.actions())
            if (action->text() == align) {
                // Aligning is a submenu. Its three entries choose which moments move, so the
                // parent must carry a menu and not act by itself.
                ASSERT_NE(action->menu(), nullptr);
                EXPECT_EQ(texts(*action->menu()),
                          (std::vector<QString>{"Selected Moments", "From This Moment On", "All Moments"}));
            }
    }
    view->popOutMomentsTable();
    ASSERT_NE(view->poppedOutTable(), nullptr);
    QMenu popped;
    view->poppedOutTable()->fillRowMenu(popped, *held(a.id));
    EXPECT_FALSE(holds(texts(popped), align));
    // The table is docked again so the star colour step below works on the screen in its usual
    // state.
    view->dockMomentsTable();

    QMenu menu;
    view->fillMomentMenu(menu, *held(b.id));
    QMenu* colours = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == QStringLiteral("Star Color (2)")) colours = action->menu();
    ASSERT_NE(colours, nullptr);
    // The colour is picked from the menu of b, yet both moments must turn red, as both are
    // selected. Choosing a colour also stars a moment, though neither was starred before. The
    // stored value is "ff5252", without "#".
    for (QAction* action : colours->actions())
        if (action->text() == QStringLiteral("Red")) action->trigger();
    for (const Moment& m : database->getMoments(gameId)) {
        EXPECT_TRUE(m.isStarred) << m.momentCategory;
        EXPECT_EQ(m.starColor, std::optional<std::string>("ff5252")) << m.momentCategory;
        EXPECT_EQ(held(m.id)->starColor, m.starColor) << "the screen holds the colour without reading again";
    }
    // The clipboard is shared by the whole process, so moments left in it would show up in the
    // Paste entries of later tests.
    MomentClipboard::shared().clear();
}

// The screen's keys reach its popped-out panels: Backspace there deletes the selection, asking
// first, as in the docked table.
TEST_F(ColumnFixture, BackspaceInAPoppedOutPanelDeletesTheSelection) {
    confirmDeletes = true;
    std::vector<QString> asked;
    view->controller().confirm = [&](const ConfirmationText& text) {
        asked.push_back(text.title);
        return true;
    };
    struct Case {
        const char* panel;
        std::function<QWidget*()> open;
    };
    // Each entry opens a panel in its own window and returns the widget that receives the keys, or
    // null when the window or the list inside it isn't there. The null is caught before a key is
    // sent.
    const Case cases[] = {
        {"moments table", [&]() -> QWidget* {
             view->popOutMomentsTable();
             return view->poppedOutTable() ? view->poppedOutTable()->tableView() : nullptr;
         }},
        {"event log", [&]() -> QWidget* {
             view->popOutEventLog();
             auto* window = view->eventLogWindow();
             auto* log = window ? window->findChild<PoppedOutEventLog*>() : nullptr;
             return log ? log->list() : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        const Moment* moment = held(c.panel == cases[0].panel ? first.id : second.id);
        ASSERT_NE(moment, nullptr);
        // The id is copied out before the deletion, because the pointer from held leads into the
        // screen's own list and can't be used once the moment has left it.
        const std::string id = moment->id;
        view->controller().selectMoment(*moment);
        QWidget* target = c.open();
        ASSERT_NE(target, nullptr);
        // A popped-out panel is a separate window, so it is activated before its list takes the
        // focus. The screen's handling of the key is then tested from a window that isn't its own.
        target->window()->activateWindow();
        target->setFocus();
        asked.clear();
        QTest::keyClick(target, Qt::Key_Backspace);
        ASSERT_TRUE(waitFor([&] { return !held(id); }));
        EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Delete 1 Moment?")});
        // Both panels go back whichever was opened, so the second case starts with everything
        // docked. The events are then processed so that the closed window is done with before the
        // next one opens.
        view->dockMomentsTable();
        view->dockEventLog();
        QApplication::processEvents();
    }
}

// The table's player popover offers the team the details panel offers: the one chosen on the
// screen, else the analysis's saved roster team; linking there opens the player's note as the
// details panel does.
TEST_F(MomentsTable, ThePlayerPopoverOffersTheSavedRosterTeamAndLinksAsTheDetailsPanelDoes) {
    auto m = addMoment("Drive", 1000, 2000);
    makeView();
    reloadView();
    // Teams and players are put straight into the table's state instead of the database. Ada has
    // number 7 and Bo has none, which gives both label forms: "Ada · #7" and plain "Bo".
    table.allTeams = std::vector<Team>{Team{"team-a", "Hawks"}, Team{"team-b", "Owls"}};
    table.allPlayers = std::vector<PlayerInfo>{PlayerInfo{"p-1", "team-a", "Ada", 7}, PlayerInfo{"p-2", "team-b", "Bo"}};
    ProjectRosterChoices().setTeams("team-a", projectId);
    auto* docked = view->dockedTable();
    auto addMenu = [&]() -> QMenu* {
        // The popover is closed and the events processed before it opens again, so that the menu
        // found is built for the team chosen now and isn't left over from the earlier opening. The
        // popover is a top-level widget, so it is searched for among those and not below the
        // table.
        docked->setPlayerPopover(std::nullopt);
        QApplication::processEvents();
        docked->setPlayerPopover(m.id);
        QMenu* found = nullptr;
        waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QStringLiteral("playerPopover"))
                    for (auto* button : top->findChildren<QToolButton*>())
                        if (button->text() == QStringLiteral("Add player")) found = button->menu();
            return found != nullptr;
        });
        return found;
    };
    auto texts = [](QMenu* menu) {
        QStringList shown;
        for (QAction* action : menu->actions()) shown << action->text();
        return shown;
    };
    QMenu* menu = addMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu), QStringList{QStringLiteral("Ada \u00b7 #7")}) << "the saved team, not Select a team first";

    int edits = 0;
    // Counts the posted requests to edit a note. The connection is cut right after the one
    // trigger, because the lambda holds a reference to a local counter and the notification centre
    // outlives this test.
    auto watch = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                  [&](const QString& name) { edits += name == QStringLiteral("EditMomentNote"); });
    const int refreshes = session.notesEditorRefreshTrigger.get();
    menu->actions().front()->trigger();
    QObject::disconnect(watch);
    EXPECT_EQ(edits, 1) << "the player's note opens";
    EXPECT_GT(session.notesEditorRefreshTrigger.get(), refreshes);
    // Linking must also update the screen's own map of players per moment, which is read here
    // without a reload.
    EXPECT_EQ(table.momentPlayerIds->at(m.id), std::vector<std::string>{"p-1"});

    // Now both sources name a team: team-a is saved for the project and team-b is chosen on the
    // screen. Only Bo may be offered, which shows that the saved team is a fallback.
    session.selectedTeamForNote = std::optional<std::string>("team-b");
    menu = addMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu), QStringList{QStringLiteral("Bo")}) << "the screen's own choice wins";
    docked->setPlayerPopover(std::nullopt);
    // The roster choice is kept in the settings, and the fixture's TearDown doesn't remove this
    // key, so the test does it.
    QSettings().remove(ProjectRosterChoices::kKey);
}

// The corner over the row numbers holds the column configuration, "#" and the star header, which
// puts starred moments first and back; it sits over the gutter whatever the table's scroll.
TEST_F(MomentsTable, TheGutterHeaderConfiguresColumnsAndPutsStarredMomentsFirst) {
    auto plain = addMoment("Rebound", 1000, 2000);
    auto starred = addMoment("Turnover", 3000, 4000);
    ASSERT_TRUE(database->setMomentStarred(starred.id, true));
    makeView();
    reloadView();
    // The starred moment starts later, so with this sort off it stands second. Each click on the
    // star can then be seen as a change of the first row.
    session.sortStarredFirst = false;
    auto* docked = view->dockedTable();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 2; }));
    QWidget* corner = docked->gutterHeader();
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(waitFor([&] { return corner->isVisible() && corner->height() > 0; }));
    QTableView* grid = docked->tableView();
    // The corner starts inside the grid's frame and is exactly as wide as the row numbers and as
    // high as the column header. If it were placed by the scrolled contents, this rectangle would
    // move with them.
    EXPECT_EQ(corner->geometry(), QRect(grid->frameWidth(), grid->frameWidth(), grid->verticalHeader()->width(),
                                        grid->horizontalHeader()->height()));
    auto* star = corner->findChild<QToolButton*>(QStringLiteral("gutterStarHeader"));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->text(), QStringLiteral("\u2605"));
    EXPECT_EQ(docked->model()->row(0)->moment.id, plain.id);
    star->click();
    EXPECT_TRUE(session.sortStarredFirst.get());
    // The arrow is added to the star as soon as the sort is on, but the rows follow through the
    // event loop. That is why the text is checked at once and the first row with a wait.
    EXPECT_EQ(star->text(), QStringLiteral("\u2605\u2191"));
    ASSERT_TRUE(waitFor([&] { return docked->model()->row(0)->moment.id == starred.id; }));
    star->click();
    EXPECT_FALSE(session.sortStarredFirst.get());
    ASSERT_TRUE(waitFor([&] { return docked->model()->row(0)->moment.id == plain.id; }));

    auto* configure = corner->findChild<QToolButton*>(QStringLiteral("gutterConfigureColumns"));
    ASSERT_NE(configure, nullptr);
    EXPECT_EQ(configure->toolTip(), QStringLiteral("Configure columns"));
    configure->click();
    ColumnConfigurationDialog* dialog = nullptr;
    // The dialog is a window of its own, so it is looked for among the top-level widgets. A hidden
    // one doesn't count, since it may be left over from an earlier opening.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<ColumnConfigurationDialog*>(top); found && found->isVisible()) dialog = found;
        return dialog != nullptr;
    }));
    dialog->close();
}

// "Configure Columns" has no confirm button, so Return presses none of its buttons; a column it
// adds opens its name in the table's header, ready to be typed over.
TEST_F(ColumnFixture, ReturnInConfigureColumnsHidesNothingAndANewColumnsNameTakesTheKeys) {
    ColumnConfigurationDialog* dialog = view->openColumnConfiguration();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->activateWindow();
    // The switch gets the focus as if by Tab, because a focused switch or button is what Return
    // would be most likely to press. Both Return and the keypad's Enter are sent, to the switch
    // and to the dialog itself.
    dialog->baseSwitch()->setFocus(Qt::TabFocusReason);
    for (QWidget* target : {static_cast<QWidget*>(dialog->baseSwitch()), static_cast<QWidget*>(dialog)}) {
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(table.hiddenColumnKeys->empty());
    EXPECT_TRUE(dialog->isVisible());

    dialog->addColumnButton()->click();
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The name field belongs to the docked table and not to the dialog, and it has to hold the
        // keyboard focus while the dialog stays open. The long message below reports where the
        // focus went when that fails.
        field = view->dockedTable()->findChild<QLineEdit*>(QStringLiteral("headerRenameField"));
        return field && field->hasFocus();
    })) << (field ? "a field" : "no field") << ", focus in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << ", active window " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    // Typing replaces the proposed name.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Defender"));
    EXPECT_EQ(field->text(), QStringLiteral("Defender"));
    dialog->close();
}

TEST_F(ColumnFixture, ClearingAColumnTakesExactlyWhatItShowsAndUndoBringsItBack) {
    struct Case {
        const char* column;
        std::vector<std::string> gone;
    };
    // Three layers are stored, and each case must remove exactly one. Clearing Play takes the
    // layer with value A and leaves the value-less Play layer, which belongs to Ungrouped, and the
    // other way round.
    for (const Case& c : {Case{"Play", {playA.id}}, Case{"Ungrouped", {playNone.id}}, Case{"Shot", {shotMake.id}}}) {
        const auto before = storedLayers();
        confirmations = 0;
        view->clearColumnData(c.column);
        EXPECT_EQ(confirmations, 0) << "confirmBeforeDelete is off";
        std::vector<std::string> left;
        for (const Layer& l : storedLayers()) left.push_back(l.id);
        for (const std::string& id : c.gone) EXPECT_FALSE(holds(left, id)) << c.column;
        EXPECT_EQ(left.size(), before.size() - c.gone.size()) << c.column;
        ASSERT_TRUE(undo.canUndo());
        // Undoing inside the loop does two jobs: it proves that the layer comes back with the same
        // id and contents, and it gives the next column all three layers again.
        undo.undo();
        EXPECT_TRUE(sameLayers(storedLayers(), before)) << c.column;
        ASSERT_TRUE(waitFor([&] { return reloads > 0; }));
    }
    EXPECT_TRUE(view->hasCustomColumn("Shot")) << "clearing keeps the column";
}

TEST_F(ColumnFixture, ClearingAsksFirstWhenTheSettingSaysSo) {
    confirmDeletes = true;
    // Counts and refuses, so one question and three untouched layers together show that the
    // question comes before anything is written.
    view->controller().confirm = [this](const ConfirmationText&) {
        ++confirmations;
        return false;
    };
    view->clearColumnData("Play");
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(storedLayers().size(), 3u);
}

TEST_F(ColumnFixture, DeletingACustomColumnRemovesItsTracesAndUndoRestoresThem) {
    // The same column has two names. Cell colours, hidden columns and the column order use
    // "layer:Shot", while the sort modes use "layer_Shot". Deleting or restoring the column has to
    // reach both.
    const std::string key = layerColumnKey("Shot");
    view->columnOperations().applyCellColor(second.id, key, "ff5252");
    table.hiddenColumnKeys.modify([&](auto& keys) { keys.insert(key); });
    table.sortStack = {{PlaybackTableColumn{PlaybackTableColumn::Kind::layerType, "Shot"}, false}};
    session.columnSortModes.modify([](auto& modes) { modes["layer_Shot"] = ColumnSortMode::frequency; });
    // Taken after the colour, hiding, sort and mode are in place and just before the deletion.
    // Undo is measured against this state, and a single undo has to bring back all of it.
    const auto before = storedLayers();

    view->deleteCustomColumn("Shot");
    EXPECT_FALSE(view->hasCustomColumn("Shot"));
    EXPECT_TRUE(database->getCustomColumns(gameId).empty());
    // The column goes together with its layers: of the three stored, the Shot layer is removed and
    // the two Play layers stay.
    EXPECT_EQ(storedLayers().size(), 2u);
    EXPECT_FALSE(database->getCellTextColors(gameId)[second.id].contains(key));
    EXPECT_FALSE(table.hiddenColumnKeys->contains(key));
    EXPECT_TRUE(table.sortStack->empty());
    EXPECT_FALSE(session.columnSortModes->contains("layer_Shot"));
    EXPECT_EQ(columnIndex(key), -1);

    undo.undo();
    EXPECT_TRUE(view->hasCustomColumn("Shot"));
    EXPECT_EQ(database->getCustomColumns(gameId).size(), 1u);
    EXPECT_TRUE(sameLayers(storedLayers(), before));
    EXPECT_EQ(database->getCellTextColors(gameId)[second.id][key], "ff5252");
    EXPECT_TRUE(table.hiddenColumnKeys->contains(key));
    EXPECT_EQ(table.sortStack->size(), 1u);
    EXPECT_EQ(session.columnSortModes->at("layer_Shot"), ColumnSortMode::frequency);
    EXPECT_GE(columnIndex(key), 0);
}

TEST_F(ColumnFixture, RenamingCarriesColoursSortAndVisibilityAndUndoes) {
    // The column's place is noted first, because a renamed column has to stay where it was and not
    // go to the end as a new one would.
    const int place = columnIndex("layer:Shot");
    view->columnOperations().applyCellColor(second.id, "layer:Shot", "2979ff");
    table.sortStack = {{PlaybackTableColumn{PlaybackTableColumn::Kind::layerType, "Shot"}, true}};
    table.hiddenColumnKeys.modify([](auto& keys) { keys.insert("layer:Shot"); });

    // The spaces around the name are cut, so the column becomes "Result" and its key
    // "layer:Result". Whatever was filed under the old key has to move to the new one.
    view->renameColumn("Shot", "  Result ");
    EXPECT_TRUE(view->hasCustomColumn("Result"));
    EXPECT_EQ(columnIndex("layer:Result"), place);
    // The colour is checked in the database and in the screen's cache. If only one of them moved,
    // the cell would change its look at the next reload.
    EXPECT_EQ(database->getCellTextColors(gameId)[second.id]["layer:Result"], "2979ff");
    EXPECT_EQ(table.cellTextColors->at(second.id).at("layer:Result"), "2979ff");
    EXPECT_EQ(table.sortStack->front().first.layerType, "Result");
    EXPECT_TRUE(table.hiddenColumnKeys->contains("layer:Result"));
    const auto renamed = storedLayers();
    EXPECT_TRUE(std::ranges::any_of(renamed, [](const Layer& l) { return l.layerType == "Result"; }));

    undo.undo();
    EXPECT_TRUE(view->hasCustomColumn("Shot"));
    EXPECT_EQ(database->getCellTextColors(gameId)[second.id]["layer:Shot"], "2979ff");
    EXPECT_TRUE(table.hiddenColumnKeys->contains("layer:Shot"));

    // Empty, blank or unchanged names change nothing.
    for (const char* text : {"", "   ", "Shot"}) EXPECT_FALSE(view->columnOperations().renameColumn("Shot", text));
}

TEST_F(ColumnFixture, ADoubleClickOnACustomHeaderKeepsTheOrderAndOpensTheRename) {
    auto* docked = view->dockedTable();
    int shot = -1, play = -1;
    ASSERT_TRUE(waitFor([&] {
        for (int c = 0; c < docked->model()->columnCount(); ++c) {
            if (docked->model()->column(c)->def.id == "layer:Shot") shot = c;
            if (docked->model()->column(c)->def.id == "layer:Play") play = c;
        }
        return shot >= 0 && play >= 0;
    }));
    // The sort is remembered because the first click of a double click has already changed it. The
    // second click must put this exact state back before it opens the rename field.
    const auto before = table.sortStack.get();
    docked->headerClicked(shot, false);
    EXPECT_NE(table.sortStack.get(), before);
    docked->headerClicked(shot, false);
    EXPECT_EQ(table.sortStack.get(), before);
    EXPECT_EQ(docked->renamingColumn(), "Shot");
    // The rename is closed without a change, so that the clicks on Play below don't meet an open
    // name field.
    docked->cancelHeaderRename();

    // On a column that is not custom the second click sorts again (descending); with Shift it is
    // a single click.
    docked->headerClicked(play, false);
    docked->headerClicked(play, false);
    // The flag beside each sort column is true for ascending, so false after two clicks means
    // descending. On this column a third click, here with Shift, takes the column out of the sort.
    EXPECT_FALSE(table.sortStack->front().second);
    docked->headerClicked(play, true);
    EXPECT_FALSE(holds(table.sortStack.get(), PlaybackTableColumn{PlaybackTableColumn::Kind::layerType, "Play"},
                       &MomentsTableData::SortKey::first));
}

TEST_F(ColumnFixture, AFailedRenameChangesNothingAndSaysSo) {
    // "Play" is a layer type of the game already.
    toasts.clear();
    EXPECT_FALSE(view->columnOperations().renameColumn("Shot", "Play"));
    EXPECT_TRUE(view->hasCustomColumn("Shot"));
    ASSERT_FALSE(toasts.empty());
    // The toast's text is the message key with its "%@" still in place, so the check doesn't
    // depend on the column's name.
    EXPECT_EQ(toasts.back().text, "Couldn't rename \u201C%@\u201D \u2014 nothing was changed");
}

TEST_F(MomentsTable, ColumnColourReachesHiddenMomentsAndFailuresChangeNothing) {
    auto a = addMoment("Rebound", 1000, 2000);
    addMoment("Rebound", 3000, 4000);
    addMoment("Turnover", 5000, 6000);
    ASSERT_TRUE(database->setMomentStarred(a.id, true));
    makeView();
    reloadView();
    // Only one of the three moments is starred, so the filter leaves a single row. The colour must
    // still reach all three, because it belongs to the column and not to what is shown.
    table.showOnlyStarred = true;
    view->controller().applyFilters();
    ASSERT_EQ(table.tableRows->size(), 1u);

    // The spy has to exist before the operation starts. The work ends later with the finished
    // signal, which comes after a failure as well as after a success, so both halves of the test
    // can wait for it.
    QSignalSpy done(&view->columnOperations(), &TableColumnOperations::finished);
    view->applyColumnColor("notes", "ff5252");
    ASSERT_TRUE(done.wait(10'000));
    EXPECT_EQ(database->getCellTextColors(gameId).size(), 3u);
    EXPECT_EQ(table.cellTextColors->size(), 3u);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), ToastText::key("Applied color to %lld cells", {3LL}));

    ASSERT_TRUE(database->write("CREATE TRIGGER refuse BEFORE INSERT ON cell_text_colors BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END",
                                "test trigger"));
    ASSERT_TRUE(database->write("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON cell_text_colors BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END",
                                "test trigger"));
    view->applyColumnColor("notes", "2979ff");
    ASSERT_TRUE(done.wait(10'000));
    // After the refusal the first colour must stand in all three moments, both in the database and
    // in the screen's cache. A cache changed ahead of the failed write would show up here.
    for (const auto& [moment, colours] : database->getCellTextColors(gameId)) EXPECT_EQ(colours.at("notes"), "ff5252");
    for (const auto& [moment, colours] : table.cellTextColors.get()) EXPECT_EQ(colours.at("notes"), "ff5252");
    EXPECT_EQ(toasts.back().text, "Couldn't change the column's colour");
}

TEST_F(MomentsTable, AddingATokenIsOneLayerAndOneUndoStepAndEscapeStoresNothing) {
    auto m = addMoment("Rebound", 1000, 2000);
    layer(m, "Play", "A");
    layer(m, "Play", "B");
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    const int play = columnIndex("layer:Play");
    ASSERT_GE(play, 0);

    docked->openCell(*held(m.id), play);
    ASSERT_TRUE(docked->isEditingCell());
    const auto& layerEdit = std::get<TableCellEdit::Layer>(docked->editState().editing->content);
    // An open layer cell joins the moment's values of that type with a comma and a space. This
    // text is what the typed text is later compared with.
    EXPECT_EQ(layerEdit.draft.original, "A, B");
    docked->cancelCellEdit();
    EXPECT_FALSE(docked->isEditingCell());
    // Opening a cell and leaving it must not put an empty step on the undo stack, which would make
    // the next undo appear to do nothing.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(storedLayers().size(), 2u);

    docked->openCell(*held(m.id), play);
    // The draft holds the original text, here "A, B", and the new text "A, B, C". Two of the three
    // values are stored already, so the commit adds one layer and the total goes from two to
    // three.
    docked->updateDraft(TableCellEdit::Layer{"Play", LayerDraft{"A, B", {}, "A, B, C"}});
    docked->commitCellEdit();
    EXPECT_EQ(storedLayers().size(), 3u);
    EXPECT_EQ(held(m.id)->layers.size(), 3u) << "the screen holds the stored moment at once";
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(storedLayers().size(), 2u);
    // One undo takes out the added layer and empties the stack. A commit that deleted and wrote
    // all values again in several steps would leave something to undo here.
    EXPECT_FALSE(undo.canUndo());
}

// The chips of an open layer cell take the layer type's colour; a type without one takes the
// colour its column shows for it, the tertiary text colour.
TEST_F(MomentsTable, TheLayerChipsTakeTheLayerTypesColour) {
    auto m = addMoment("Rebound", 1000, 2000);
    layer(m, "Play", "A");
    layer(m, "Shot", "Make");
    makeView();
    reloadView();
    // Play gets a colour and Shot is left out on purpose, so the second case has to use the
    // fallback. The map is set after the reload, directly in the cache, and the rebuild makes the
    // table take it up.
    table.cachedLayerTypeColors = std::map<std::string, std::string>{{"Play", "ff9800"}};
    auto* docked = view->dockedTable();
    docked->rebuild();
    const struct {
        const char* column;
        QColor expected;
    } cases[] = {{"layer:Play", QColor(QStringLiteral("#ff9800"))}, {"layer:Shot", ThemeColors::current().tertiaryText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        docked->openCell(*held(m.id), columnIndex(c.column));
        // A guarded pointer, because cancelling the edit may destroy the chip. It then turns null
        // by itself and the wait below can test it.
        QPointer<QPushButton> chip;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!chip && top->isVisible()) chip = top->findChild<QPushButton*>(QStringLiteral("layerChip"));
            return !chip.isNull();
        }));
        QColor fill = c.expected;
        // The chip is filled with the colour at 22 percent opacity, and the style sheet writes it
        // with the alpha first. For "ff9800" that is 0.22 of 255, about 56 or hex 38, so the text
        // looked for is "#38ff9800".
        fill.setAlphaF(0.22f);
        EXPECT_TRUE(chip->styleSheet().contains(fill.name(QColor::HexArgb))) << chip->styleSheet().toStdString();
        docked->cancelCellEdit();
        // The old chip must be gone before the next cell opens, or the search by name could find
        // it again and compare it with the wrong colour.
        ASSERT_TRUE(waitFor([&] { return !chip || !chip->isVisible(); }));
        QApplication::processEvents();
    }
}

// A layer or notes cell's commit reads its one moment again and leaves the screen as a reload of
// the whole game would: rows, chips, counts, colours, numbers, notes and the selection; the table
// redraws that row alone.
TEST_F(MomentsTable, ACellCommitUpdatesItsMomentInPlaceAsAReloadWould) {
    auto a = addMoment("Rebound", 1000, 2000);
    auto b = addMoment("Turnover", 3000, 4000);
    auto c = addMoment("Rebound", 5000, 6000);
    layer(a, "Play", "A");
    layer(b, "Play", "A");
    layer(c, "Play", "Solo");
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    const int play = columnIndex("layer:Play");
    ASSERT_GE(play, 0);
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 3; }));

    // Writes the screen's derived state as a flat list of texts, so that the state after a commit
    // and after a full reload can be compared in one check. The prefix of each line tells in a
    // failure which list went wrong. Anything new that a reload computes from the layers or notes
    // belongs here as well.
    const auto snapshot = [&] {
        std::vector<std::string> state;
        for (const Moment& m : table.tableRows.get()) state.push_back("row " + m.id + " " + MomentPreview::layersText(m.layers).value_or(""));
        for (const Moment& m : table.eventLogRows.get()) state.push_back("log " + m.id + " " + std::to_string(m.layers.size()));
        for (const auto& v : table.cachedAvailableLayerValues.get()) state.push_back("chip " + v);
        for (const auto& v : table.cachedAvailableLayerTypes.get()) state.push_back("type " + v);
        for (const auto& [v, n] : table.cachedLayerValueCounts.get()) state.push_back("count " + v + "=" + std::to_string(n));
        for (const auto& [v, n] : table.cachedCategoryCounts.get()) state.push_back("category " + v + "=" + std::to_string(n));
        for (const auto& [v, c] : table.cachedLayerValueColors.get()) state.push_back("colour " + v + "=" + c);
        for (const auto& [v, c] : table.cachedLayerTypeColors.get()) state.push_back("type colour " + v + "=" + c);
        for (const auto& [id, n] : table.originalMomentNumbers.get()) state.push_back("number " + id + "=" + std::to_string(n));
        for (int r = 0; r < docked->model()->rowCount(); ++r)
            state.push_back("note " + docked->model()->row(r)->noteText.value_or("-"));
        if (const auto& selected = selection.selectedMoment.get())
            state.push_back("selected " + selected->id + " " + std::to_string(selected->layers.size()));
        return state;
    };
    const int notes = columnIndex("notes");
    ASSERT_GE(notes, 0);
    struct Case {
        // The cases build on each other, since nothing is undone between them, and original must
        // be what the earlier cases left. Clearing c in the third case leaves Solo on a alone, so
        // clearing a in the fourth removes the last Solo from the game. Changing the order changes
        // what each case tests.
        const char* what;
        std::string momentId;
        std::string original, text;
        std::string search;
        bool note = false;
    };
    const Case cases[] = {
        {"a value another moment has", a.id, "A", "A, Solo", ""},
        {"a new value", b.id, "A", "A, Fresh", ""},
        {"a value another moment keeps", c.id, "Solo", "", ""},
        {"the last of a value", a.id, "A, Solo", "", ""},
        {"under a search", b.id, "A, Fresh", "A", "Turn"},
        {"the last of a column's values", b.id, "A", "", ""},
        {"a note", c.id, "", "Box out", "", true},
        {"a note changed", c.id, "Box out", "Box out early", "", true},
        {"a note leaving a search", c.id, "Box out early", "Done", "Box", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        session.searchText = k.search;
        view->controller().applyFilters();
        // Selecting the moment redraws rows too. That has to settle before the spies are made, or
        // these redraws would be counted as the commit's.
        view->controller().selectMoment(*held(k.momentId));
        test::settleFor(20);
        const int reloadsBefore = reloads;
        // One spy looks for redrawn rows, and the others watch the table, the event log and the
        // row list for a full reset, which would throw away what the views keep per row.
        QSignalSpy redrawn(docked->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(docked->model(), &QAbstractItemModel::modelReset);
        QSignalSpy logReset(view->eventLogPanel()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy listReset(view->rowsModel(), &QAbstractItemModel::modelReset);
        // openCell takes the column order's index, which is what both notes and play hold. The
        // commit then runs on the same path as an edit made by the user.
        docked->openCell(*held(k.momentId), k.note ? notes : play);
        ASSERT_TRUE(docked->isEditingCell());
        if (k.note) docked->updateDraft(TableCellEdit::Notes{k.original, k.text});
        else docked->updateDraft(TableCellEdit::Layer{"Play", LayerDraft{k.original, {}, k.text}});
        docked->commitCellEdit();
        test::settleFor(20);
        EXPECT_EQ(reloads, reloadsBefore) << "the game was not read again";
        const auto row = docked->model()->rowOf(k.momentId);
        // The last case changes the note to "Done" while the search is "Box". The moment drops out
        // of the table, so its row must be negative, but the selection below still has to hold it.
        if (k.note && !k.search.empty()) {
            EXPECT_LT(row, 0) << "the note no longer matches the search";
        } else {
            ASSERT_GE(row, 0);
            if (k.note) EXPECT_EQ(docked->model()->row(row)->noteText, k.text);
            else EXPECT_EQ(docked->model()->row(row)->layerText("Play"), k.text);
        }
        if (k.search.empty()) {
            std::set<int> rows;
            // One signal can cover several rows, so each range is opened into single rows. The set
            // must hold just the edited row, whether it was reported once or more often.
            for (const auto& call : redrawn)
                for (int r = call[0].toModelIndex().row(); r <= call[1].toModelIndex().row(); ++r) rows.insert(r);
            EXPECT_EQ(rows, std::set<int>{row});
            EXPECT_EQ(reset.count(), 0);
            EXPECT_EQ(logReset.count(), 0);
            EXPECT_EQ(listReset.count(), 0);
        }
        // The list models took the moment in place and show what their lists hold.
        EXPECT_EQ(shownRows(*view->eventLogPanel()->model()), table.eventLogRows.get());
        EXPECT_EQ(shownRows(*view->rowsModel()), table.tableRows.get());
        docked->rebuild();
        // The rebuild compares every row with what was last drawn. Zero changes mean that the
        // refresh of one row had already brought the table up to date.
        EXPECT_EQ(docked->lastChangedRows(), 0) << "a whole rebuild finds nothing the one row's refresh missed";
        ASSERT_TRUE(selection.selectedMoment.get());
        EXPECT_EQ(selection.selectedMoment.get()->id, k.momentId);
        // Taken before the reload, which recomputes everything from the database. Equal lists show
        // that the in-place update is right in the caches as well as in the visible row.
        const auto inPlace = snapshot();
        reloadView();
        EXPECT_EQ(inPlace, snapshot());
    }
}

TEST_F(MomentsTable, TabSkipsHiddenColumnsAndEndsAtTheLastEditableOne) {
    auto m = addMoment("Rebound", 1000, 2000);
    layer(m, "Play", "A");
    layer(m, "Shot", "Make");
    layer(m, "Zone", "Left");
    makeView();
    reloadView();
    table.hiddenColumnKeys.modify([](auto& keys) { keys.insert("layer:Shot"); });
    auto* docked = view->dockedTable();
    // Gives the columns that can be edited, as indices into the full column order. Because hidden
    // columns still count there, the numbers can jump, and the loop must compare with this list
    // instead of adding one.
    const auto editable = editableColumns(table.columnOrder.get(), table.hiddenColumnKeys.get());
    ASSERT_FALSE(holds(editable, columnIndex("layer:Shot")));
    docked->openCell(*held(m.id), editable.front());
    for (size_t i = 1; i < editable.size(); ++i) {
        docked->moveCellEdit(false);
        ASSERT_TRUE(docked->isEditingCell());
        EXPECT_EQ(docked->editState().editing->columnIndex, editable[i]);
    }
    // The last editable column is open now. One more step closes the cell and doesn't wrap round
    // to the first column.
    docked->moveCellEdit(false);
    EXPECT_FALSE(docked->isEditingCell());
}

TEST_F(MomentsTable, ACommitWhoseMomentIsGoneSaysTheEditWasNotSaved) {
    auto m = addMoment("Rebound", 1000, 2000);
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    docked->openCell(*held(m.id), columnIndex("notes"));
    ASSERT_TRUE(docked->isEditingCell());
    // A filter change mid-edit hides the row: the note still saves.
    table.showOnlyStarred = true;
    view->controller().applyFilters();
    docked->updateDraft(TableCellEdit::Notes{"", "Kept"});
    docked->commitCellEdit();
    ASSERT_TRUE(waitFor([&] { return database->getMoments(gameId).front().notes == std::optional<std::string>("Kept"); }));

    docked->openCell(*held(m.id), columnIndex("notes"));
    // Emptying the session's list with the cell still open makes the moment unknown to the screen,
    // as if it had been removed elsewhere. The commit must then report the lost edit instead of
    // closing the cell silently.
    session.allMoments = {};
    toasts.clear();
    docked->commitCellEdit();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().text, "The edit was not saved: the moment no longer exists");
}

// Five moments whose names, Result layers and notes sort differently by text and by how often
// they occur; every mode orders the rows of both tables, driven through the header.
TEST_F(MomentsTable, EverySortModeOrdersTheRowsOfBothTables) {
    struct Row {
        const char* id;
        const char* category;
        const char* result; // none: no Result layer
        const char* note;   // none: no note
    };
    const Row rows[] = {{"m1", "Shot", "Miss", "b"},
                        {"m2", "Rebound", "Make", "a"},
                        {"m3", "Shot", "Make", nullptr},
                        {"m4", "Block", nullptr, "a"},
                        {"m5", "Shot", "Make", "a"}};
    std::map<std::string, std::string> names; // stored id -> short name
    int64_t start = 1000;
    for (const Row& r : rows) {
        // The note is given when the moment is created, and the start times go up by 1000 per row.
        // Start order is therefore m1 to m5, which is both the unsorted order and the tie-breaker.
        auto m = database->createTag(newUuidString(), gameId, r.category, start, start + 500, std::nullopt,
                                     r.note ? std::optional<std::string>(r.note) : std::nullopt)
                     .value();
        if (r.result) layer(m, "Result", r.result);
        names[m.id] = r.id;
        start += 1000;
    }
    makeView();
    reloadView();
    view->popOutMomentsTable();
    auto* docked = view->dockedTable();
    auto* popped = view->poppedOutTable();
    ASSERT_NE(popped, nullptr);
    // Turns the rows into a text such as "m4 m2 m1 m3 m5 ", using the short names because the
    // stored ids are random. Each name ends with a space, so the expected texts do too.
    const auto order = [&](MomentsTableView* grid) {
        std::string shown;
        for (const MomentRowData& row : grid->model()->rows()) shown += names[row.moment.id] + " ";
        return shown;
    };
    // Finds the header's place in the docked model, as headerClicked needs it, and gives -1 for a
    // column that isn't shown.
    const auto section = [&](const std::string& key) {
        for (int c = 0; c < docked->model()->columnCount(); ++c)
            if (docked->model()->column(c)->def.id == key) return c;
        return -1;
    };

    // A mode is stored under modeKey, which isn't always the column's key. As an example of
    // frequency, Shot occurs three times, Rebound and Block once each. Ascending gives m4, m2,
    // then the Shots; descending puts the Shots first but keeps Block before Rebound.
    struct Case {
        const char* column;
        const char* modeKey;
        ColumnSortMode mode;
        const char* ascending;
        const char* descending;
    };
    using enum ColumnSortMode;
    const Case cases[] = {
        // Texts in code point order; equal texts by start time.
        {"moment", "momentName", alphabetical, "m4 m2 m1 m3 m5 ", "m1 m3 m5 m2 m4 "},
        // Rarer first (or more frequent first); equal counts by text ascending either way.
        {"moment", "momentName", frequency, "m4 m2 m1 m3 m5 ", "m1 m3 m5 m4 m2 "},
        // An empty layer cell goes last in both directions.
        {"layer:Result", "layer_Result", alphabetical, "m2 m3 m5 m1 m4 ", "m1 m2 m3 m5 m4 "},
        {"layer:Result", "layer_Result", frequency, "m1 m2 m3 m5 m4 ", "m2 m3 m5 m1 m4 "},
        // By text an empty note is the smallest; by frequency it goes last.
        {"notes", "notes", alphabetical, "m3 m2 m4 m5 m1 ", "m1 m2 m4 m5 m3 "},
        {"notes", "notes", frequency, "m1 m2 m4 m5 m3 ", "m2 m4 m5 m1 m3 "},
    };
    const std::string byStart = "m1 m2 m3 m4 m5 ";
    ASSERT_TRUE(waitFor([&] { return order(docked) == byStart; })) << order(docked);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.mode == frequency ? " by frequency" : " alphabetically"));
        view->panelBridge().setSortMode(c.modeKey, c.mode);
        EXPECT_EQ(order(docked), byStart) << "a mode alone does not sort";
        const int header = section(c.column);
        ASSERT_GE(header, 0);
        // Successive clicks on one header go from ascending to descending to unsorted. Ending at
        // start order also leaves the table clean for the next case. Sorting from the docked
        // header must reach the popped-out table too, as both share one sort.
        for (const char* expected : {c.ascending, c.descending, "m1 m2 m3 m4 m5 "}) {
            docked->headerClicked(header, false);
            EXPECT_TRUE(waitFor([&] { return order(docked) == expected && order(popped) == expected; }, 2000))
                << "docked " << order(docked) << "popped out " << order(popped);
        }
    }
}

// Tab and Return typed on the real tables: Return opens the selected moment's first editable
// cell (its note in the three-panel layout) or commits the open one; Tab steps through the cells,
// or to the next moment when none is open; the popped-out window edits in its own table.
TEST_F(MomentsTable, TabAndReturnGoThroughTheScreensKeys) {
    auto a = addMoment("Rebound", 1000, 2000);
    auto b = addMoment("Turnover", 3000, 4000);
    layer(a, "Play", "A");
    layer(a, "Zone", "Left");
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    auto* grid = docked->tableView();
    const auto editable = editableColumns(table.columnOrder.get(), table.hiddenColumnKeys.get());
    // Three or more editable columns are needed, so that the step to the second one is a real move
    // inside the row.
    ASSERT_GE(editable.size(), 3u);
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 2; }));

    view->controller().selectMoment(*held(a.id));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(docked->isEditingCell());
    EXPECT_EQ(docked->editState().editing->columnIndex, editable[0]);
    QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_TRUE(docked->isEditingCell());
    EXPECT_EQ(docked->editState().editing->columnIndex, editable[1]);
    // Shift with Tab reaches a widget as Backtab, so this is the key that steps back.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(docked->isEditingCell());
    EXPECT_EQ(docked->editState().editing->columnIndex, editable[0]);
    // The open editor may have taken the focus, so it is put back on the grid before Return is
    // sent there.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(docked->isEditingCell()) << "Return commits the open cell";

    // No cell open: Tab is the next moment.
    QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->id, b.id);

    // Typing in a text field keeps Return for the field.
    auto* field = new QLineEdit(view.get());
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(docked->isEditingCell());
    delete field;

    // The three-panel layout opens the moment's note in the right panel instead.
    view->toggleLayout();
    ASSERT_EQ(view->currentLayout(), PlaybackLayout::threePanel);
    // Starts on another tab, so that the switch to the notes is visible. Tab moved the selection
    // to b above, so it is b's note that must open.
    session.selectedRightTab = RightPanelTab::labels;
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(session.selectedRightTab.get(), RightPanelTab::notes);
    EXPECT_EQ(view->detailsPanel()->notesEditor()->model().expandedTarget(), b.id);
    EXPECT_FALSE(docked->isEditingCell());
    view->toggleLayout();

    // In the popped-out window Return and Tab edit its own table.
    view->popOutMomentsTable();
    auto* popped = view->poppedOutTable();
    ASSERT_NE(popped, nullptr);
    // The selection goes back to a, which has a next moment to step to at the end.
    view->controller().selectMoment(*held(a.id));
    popped->tableView()->setFocus();
    QTest::keyClick(popped->tableView(), Qt::Key_Return);
    ASSERT_TRUE(popped->isEditingCell());
    EXPECT_FALSE(docked->isEditingCell());
    EXPECT_EQ(popped->editState().editing->columnIndex, editable[0]);
    QTest::keyClick(popped->tableView(), Qt::Key_Tab);
    ASSERT_TRUE(popped->isEditingCell());
    EXPECT_EQ(popped->editState().editing->columnIndex, editable[1]);
    popped->cancelCellEdit();
    // Without an open cell, Tab there is the screen's own step to the next moment.
    ASSERT_TRUE(view->panelBridge().tabToMoment);
    QTest::keyClick(popped->tableView(), Qt::Key_Tab);
    EXPECT_FALSE(popped->isEditingCell());
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->id, b.id);
}

// The table layout's moments panel: its bar's collapse button leaves the bar alone, 44 high, and
// its dock button moves the table into a window of its own and back.
TEST_F(MomentsTable, ThePanelCollapsesToItsBarAndDocksOutAndIn) {
    addMoment("Rebound", 1000, 2000);
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    auto* collapse = docked->findChild<QToolButton*>(QStringLiteral("momentsCollapseButton"));
    auto* dock = docked->findChild<QToolButton*>(QStringLiteral("momentsDockButton"));
    auto* grid = docked->findChild<QTableView*>(QStringLiteral("momentsTableGrid"));
    auto* text = docked->findChild<QToolButton*>(QStringLiteral("tableTextMenu"));
    ASSERT_TRUE(collapse && dock && grid && text);
    const int expandedHeight = docked->height();
    // The panel must start higher than its bar, or the collapse below would prove nothing.
    ASSERT_GT(expandedHeight, 44);

    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_TRUE(session.isMomentsTableCollapsed);
    // The height follows through the layout, so it is waited for, while the session's flag is
    // right as soon as the click returns.
    ASSERT_TRUE(waitFor([&] { return docked->height() <= 44; })) << docked->height();
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(collapse->isVisible() && dock->isVisible());
    EXPECT_TRUE(docked->findChild<QLabel*>(QStringLiteral("momentsPanelTitle"))->isVisible());

    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_FALSE(session.isMomentsTableCollapsed);
    ASSERT_TRUE(waitFor([&] { return docked->height() > 44; }));
    EXPECT_TRUE(grid->isVisible());

    QTest::mouseClick(dock, Qt::LeftButton);
    EXPECT_TRUE(session.isMomentsTablePoppedOut);
    ASSERT_NE(view->momentsWindow(), nullptr);
    EXPECT_FALSE(docked->isVisible());
    // The docked panel and its dock button are hidden while the table has its own window, so the
    // way back goes through the view.
    view->toggleMomentsTableDock();
    EXPECT_FALSE(session.isMomentsTablePoppedOut);
    EXPECT_EQ(view->momentsWindow(), nullptr);
    EXPECT_TRUE(docked->isVisible());
}

TEST_F(MomentsTable, AnEmptyTableTellsLoadingFromEmpty) {
    makeView();
    // No reload has finished yet, so the table can't know whether the game is empty and must say
    // that it is loading. After the reload the same lack of rows means that there are no moments.
    EXPECT_EQ(view->dockedTable()->emptyText(), QStringLiteral("Loading moments..."));
    reloadView();
    EXPECT_EQ(view->dockedTable()->emptyText(), QStringLiteral("No moments found"));
    // What shows in place of the rows: the film symbol and the text, not the spinner.
    auto* shown = view->dockedTable()->findChild<MomentsEmptyState*>(QStringLiteral("momentsEmptyState"));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown->isVisible(); }));
    EXPECT_FALSE(shown->isLoading());
    EXPECT_EQ(shown->text(), QStringLiteral("No moments found"));
    // The event log tells the same.
    MomentsEmptyState* log = view->eventLogPanel()->emptyState();
    ASSERT_NE(log, nullptr);
    // Asks whether the state would show inside its panel, because the panel itself may be off the
    // screen in the table layout, where isVisible would be false for an unrelated reason.
    EXPECT_TRUE(log->isVisibleTo(view->eventLogPanel()));
    EXPECT_FALSE(log->isLoading());
}

TEST_F(MomentsTable, ASelectionChangeRedrawsOnlyTheRowsWhoseFlagsChanged) {
    std::vector<Moment> moments;
    for (int i = 0; i < 6; ++i) moments.push_back(addMoment("Rebound", 1000 * (i + 1), 1000 * (i + 1) + 500));
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 6; }));
    view->controller().selectMoment(*held(moments[1].id));
    // Lets the redraws of the first selection pass before the spies are made, so they see just the
    // move from row 1 to row 4.
    test::settleFor(50);
    QSignalSpy redrawn(docked->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(docked->model(), &QAbstractItemModel::modelReset);
    view->controller().selectMoment(*held(moments[4].id));
    test::settleFor(50);
    std::set<int> rows;
    for (const auto& call : redrawn)
        for (int r = call[0].toModelIndex().row(); r <= call[1].toModelIndex().row(); ++r) rows.insert(r);
    EXPECT_EQ(rows, (std::set<int>{1, 4}));
    EXPECT_EQ(reset.count(), 0);

    // Extending and narrowing a selection of several redraws the rows it takes in and lets go,
    // and the lead row; a whole rebuild then finds every row as it was drawn.
    struct Step {
        const char* what;
        size_t row;
        PlaybackSelection::Click click;
        std::set<int> redrawn;
    };
    const Step steps[] = {
        {"extended to row 2", 2, PlaybackSelection::Click::extend, {2, 3, 4}},
        {"one more toggled in", 0, PlaybackSelection::Click::toggle, {0, 2}},
        {"back to one", 5, PlaybackSelection::Click::plain, {0, 2, 3, 4, 5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Emptying the spy limits the set below to this step's redraws.
        redrawn.clear();
        view->controller().handleRowTap(*held(moments[step.row].id), step.click == PlaybackSelection::Click::toggle,
                                        step.click == PlaybackSelection::Click::extend);
        test::settleFor(50);
        std::set<int> drawn;
        for (const auto& call : redrawn)
            for (int r = call[0].toModelIndex().row(); r <= call[1].toModelIndex().row(); ++r) drawn.insert(r);
        EXPECT_EQ(drawn, step.redrawn);
        docked->rebuild();
        // Zero here shows that the small set of redrawn rows was enough: a full comparison finds
        // no row whose flags changed without a redraw.
        EXPECT_EQ(docked->lastChangedRows(), 0) << "the rows refreshed alone missed nothing";
    }
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(MomentsTable, ThePoppedOutTableSearchesTitlesAndCountsItsMenus) {
    auto a = addMoment("Rebound", 1000, 2000);
    auto b = addMoment("Turnover", 3000, 4000);
    auto c = addMoment("Rebound", 5000, 6000);
    makeView();
    reloadView();
    view->popOutMomentsTable();
    auto* popped = view->poppedOutTable();
    ASSERT_NE(popped, nullptr);
    ASSERT_TRUE(waitFor([&] { return popped->model()->rowCount() == 3; }));
    EXPECT_EQ(popped->titleLabel()->text(), QStringLiteral("Moments (3)"));
    // The search ignores case and matches part of the title: "rebo" finds the two Rebounds of the
    // three moments. The count in the title follows the rows shown and not the size of the game.
    popped->searchField()->setText(QStringLiteral("rebo"));
    EXPECT_EQ(popped->model()->rowCount(), 2);
    EXPECT_EQ(popped->titleLabel()->text(), QStringLiteral("Moments (2)"));

    popped->searchField()->clear();
    selection.selectedMomentIds = {a.id, b.id, c.id};
    QMenu menu;
    popped->fillRowMenu(menu, *held(b.id));
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Copy 3 Moments"));
    QMenu single;
    // Now b is outside the selection, so its menu must speak of b alone and drop the count,
    // although two other moments are selected.
    selection.selectedMomentIds = {a.id, c.id};
    popped->fillRowMenu(single, *held(b.id));
    EXPECT_EQ(single.actions().front()->text(), QStringLiteral("Copy"));

    // The popped-out colour menu has no Black swatch.
    QMenu columnMenu;
    popped->fillColumnMenu(columnMenu, "moment");
    // The colour submenu is the first entry of the column menu, and the loop needs it to exist.
    QMenu* colours = columnMenu.actions().front()->menu();
    ASSERT_NE(colours, nullptr);
    for (QAction* action : colours->actions()) EXPECT_NE(action->text(), QStringLiteral("Black"));

    view->dockMomentsTable();
    EXPECT_EQ(view->poppedOutTable(), nullptr);
    EXPECT_EQ(view->momentsWindow(), nullptr);
}

// The notes cell against the wrap option, in a column 200 wide: a note that fits on one line is
// shown plainly; a line break, or a line too wide, shows the first line cut and the note
// symbol; wrapped, every note shows whole without a symbol.
TEST_F(MomentsTable, TheNoteSymbolShowsOnlyWhereTheNoteDoesNotShowWhole) {
    struct Case {
        std::string note;
        bool symbol;       // with wrapping off
        QString startsWith; // of the text shown with wrapping off
    };
    // The short note fits and the 300 letters are too wide. The others hold a line break, a break
    // with nothing after it, and the Unicode paragraph separator. Each of these must count as a
    // second line, even where no more text follows.
    const std::vector<Case> cases{
        {"Short", false, "Short"},
        {"Line one\nLine two", true, "Line one"},
        {std::string(300, 'w'), true, "www"},
        {"Ends with a break\n", true, "Ends with a break"},
        {"Paragraph\u2029next", true, "Paragraph"},
    };
    std::vector<Moment> moments;
    for (size_t i = 0; i < cases.size(); ++i) moments.push_back(noted("Drive", 1000 * static_cast<int64_t>(i + 1), cases[i].note));
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == static_cast<int>(cases.size()); }));
    FloatingPanelBridge::call(view->panelBridge().setColumnWidth, std::string("notes"), 200.0);
    docked->rebuild();
    // Fixes the width the other checks rely on, since the cutting depends on it: a request for 200
    // gives a cell of 206.
    ASSERT_EQ(docked->tableView()->visualRect(cellOf(*docked, moments[0].id, "notes")).width(), 206);
    // Uses the font the delegate draws notes with. Other metrics would cut the text at another
    // place than the table does.
    const QFontMetrics metrics(docked->delegate()->textFont("notes"));
    for (const bool wraps : {false, true}) {
        QSettings().setValue(kTableWrapsTextKey, wraps);
        docked->rebuild();
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            const auto symbol = noteSymbol(*docked, moments[i].id);
            // The symbol depends on both things at once: the note must not show whole, and
            // wrapping must be off. With wrapping on, even the long note has none.
            EXPECT_EQ(symbol.has_value(), c.symbol && !wraps) << c.note << (wraps ? " wrapped" : "");
            const QModelIndex index = cellOf(*docked, moments[i].id, "notes");
            const QRect area = MomentCellDelegate::contentRect(docked->tableView()->visualRect(index));
            // Repeats the layout with the cell's content area, so the text that the table would
            // draw can be read directly instead of from pixels.
            const auto cell = MomentNoteCell::layout(QString::fromStdString(c.note), metrics, area, wraps);
            if (wraps) {
                EXPECT_EQ(cell.shown, QString::fromStdString(c.note));
                continue;
            }
            EXPECT_TRUE(cell.shown.startsWith(c.startsWith.left(3))) << cell.shown.toStdString();
            if (c.symbol) {
                EXPECT_TRUE(cell.shown.endsWith(QChar(0x2026))) << cell.shown.toStdString();
                EXPECT_FALSE(cell.shown.contains(QLatin1Char('\n')));
                ASSERT_TRUE(symbol);
                EXPECT_TRUE(area.contains(*symbol)) << "the symbol stays inside its cell";
                // The symbol begins where the cut text ends or further right, so it can't cover
                // the last letters or the ellipsis.
                EXPECT_GE(symbol->left(), area.left() + metrics.horizontalAdvance(cell.shown));
            } else {
                EXPECT_EQ(cell.shown, c.startsWith);
            }
        }
    }
    // The popped-out table draws its cells the same way.
    QSettings().setValue(kTableWrapsTextKey, false);
    view->popOutMomentsTable();
    auto* popped = view->poppedOutTable();
    ASSERT_NE(popped, nullptr);
    ASSERT_TRUE(waitFor([&] { return popped->model()->rowCount() == static_cast<int>(cases.size()); }));
    EXPECT_TRUE(noteSymbol(*popped, moments[1].id).has_value());
    EXPECT_FALSE(noteSymbol(*popped, moments[0].id).has_value());
    view->dockMomentsTable();
}

// A click on the note symbol opens the whole note, selectable and scrolling past 320 points;
// while it is open Space does not reach the screen; Escape closes it and Space plays again.
TEST_F(MomentsTable, TheWholeNoteOpensAtItsSymbolAndHoldsTheScreensKeysUntilItCloses) {
    const std::string file = test::TestMedia::standardClip().string();
    // A real clip is stored for the game, because Space can only be seen to play or pause when the
    // screen has a player.
    ASSERT_TRUE(database->saveVideo(gameId, file, "A", 5000, 30, 640, 360, "h264", std::nullopt, std::nullopt));
    std::string note;
    while (note.size() < 2000) note += "Weak side help late, closeout short. ";
    // Cut to exactly 2000 characters, long enough to need the scroll bar within the greatest
    // height.
    note.resize(2000);
    const Moment m = noted("Drive", 1000, note);
    makeView();
    reloadView();
    OpenDialogs dialogs;
    // Attached before the note opens, so that the list can register it. While the list isn't
    // empty, the screen holds back its own keys.
    OpenDialogs::attach(view.get(), &dialogs);
    view->activateWindow();
    // Key presses and focus need an active window, so the test doesn't go on without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* docked = view->dockedTable();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 1 && session.player; }));
    const auto symbol = noteSymbol(*docked, m.id);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(tipAt(*docked, cellOf(*docked, m.id, "notes"), [&](QRect) { return symbol->center(); }),
              QStringLiteral("Show the whole note"));

    QTest::mouseClick(docked->tableView()->viewport(), Qt::LeftButton, {}, symbol->center());
    MomentWholeNote* whole = docked->wholeNote();
    ASSERT_NE(whole, nullptr);
    ASSERT_TRUE(waitFor([&] { return whole->isVisible(); }));
    EXPECT_FALSE(docked->isEditingCell()) << "the symbol opens the note, not the editor";
    EXPECT_EQ(whole->text()->text(), QString::fromStdString(note));
    EXPECT_EQ(whole->scrollArea()->width(), MomentWholeNote::kWidth);
    EXPECT_LE(whole->scrollArea()->height(), MomentWholeNote::kMaxHeight);
    // The height stops at the limit, so the scroll bar is the way to the rest of the note.
    EXPECT_TRUE(whole->scrollArea()->verticalScrollBar()->isVisible());
    EXPECT_TRUE(whole->text()->textInteractionFlags().testFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
    QTest::keyClick(whole->text(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(whole->text()->selectedText(), QString::fromStdString(note)) << "the whole text can be selected";
    EXPECT_FALSE(dialogs.isEmpty()) << "the screen's keys wait";

    // The state is compared before and after and not with a fixed value, since what matters is
    // that Space doesn't change it while the note is open.
    const bool playing = session.isPlaying.get();
    QWidget* focused = QApplication::focusWidget();
    // The key goes to the widget that has the focus, as a real key press would, and to the note
    // itself when nothing is focused.
    QTest::keyClick(focused ? focused : whole, Qt::Key_Space);
    test::settleFor(100);
    EXPECT_EQ(session.isPlaying.get(), playing);
    ASSERT_NE(docked->wholeNote(), nullptr) << "Space is the note's own key";

    // The note may be deleted when it closes. The guarded pointer then reads null, so the wait
    // doesn't touch a destroyed widget.
    const QPointer<MomentWholeNote> closing(whole);
    QTest::keyClick(whole->text(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !closing || !closing->isVisible(); }));
    EXPECT_TRUE(dialogs.isEmpty());
    docked->tableView()->setFocus();
    // The same key from the table must now change the playing state, which shows that closing the
    // note gave the screen its keys back.
    QTest::keyClick(docked->tableView(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return session.isPlaying.get() != playing; }));

    // A click beside the symbol keeps opening the note's editor.
    QTest::mouseClick(docked->tableView()->viewport(), Qt::LeftButton, {}, QPoint(symbol->left() - 30, symbol->center().y()));
    EXPECT_TRUE(docked->isEditingCell());
    EXPECT_TRUE(!docked->wholeNote() || !docked->wholeNote()->isVisible());
    docked->cancelCellEdit();
}

// The row's glyphs and the starred-only toggles say what a click does.
TEST_F(MomentsTable, TheActionGlyphsAndTheStarredOnlyTogglesSayWhatTheyDo) {
    const Moment a = addMoment("Drive", 1000, 2000);
    const Moment b = addMoment("Post", 3000, 4000);
    const Moment c = addMoment("Drive", 5000, 6000);
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 3; }));
    // The glyph rectangles come from the delegate itself, so the pointer rests where the glyphs
    // are drawn, whatever the width of the cell.
    const auto play = [](QRect cell) { return MomentCellDelegate::playRect(cell).center(); };
    const auto trash = [](QRect cell) { return MomentCellDelegate::trashRect(cell).center(); };

    view->controller().selectMoment(*held(a.id));
    docked->rebuild();
    EXPECT_EQ(tipAt(*docked, cellOf(*docked, a.id, "actions"), play), QStringLiteral("Play moment"));
    EXPECT_EQ(tipAt(*docked, cellOf(*docked, a.id, "actions"), trash), QStringLiteral("Delete moment"));
    const QModelIndex momentCell = cellOf(*docked, a.id, "moment");
    const QRect momentRect = docked->tableView()->visualRect(momentCell);
    // Asked directly from the delegate, because an empty answer there is clearer than the absence
    // of a tip on the screen.
    EXPECT_EQ(docked->delegate()->tipAt(momentCell, momentRect, momentRect.center()), QString()) << "other cells have no tip";

    // The set now holds three moments while a is still the selected one. The trash of a speaks of
    // the whole selection, and the trash of b speaks of b's moment alone.
    selection.selectedMomentIds = {a.id, b.id, c.id};
    docked->rebuild();
    EXPECT_EQ(tipAt(*docked, cellOf(*docked, a.id, "actions"), trash), QStringLiteral("Delete selected moments"));
    EXPECT_EQ(tipAt(*docked, cellOf(*docked, b.id, "actions"), trash), QStringLiteral("Delete moment"))
        << "only the selected row deletes the whole selection";

    QToolButton* starred = view->starredOnlyButton();
    EXPECT_EQ(starred->toolTip(), QStringLiteral("Show starred only"));
    QTest::mouseClick(starred, Qt::LeftButton);
    EXPECT_TRUE(table.showOnlyStarred.get());
    EXPECT_EQ(starred->toolTip(), QStringLiteral("Show all moments"));

    // The popped-out table's toggle says the same and both follow either.
    view->popOutMomentsTable();
    auto* popped = view->poppedOutTable();
    ASSERT_NE(popped, nullptr);
    QToolButton* poppedStarred = popped->starredOnlyButton();
    ASSERT_NE(poppedStarred, nullptr);
    // The popped-out button was made after the filter was turned on, so it has to read the present
    // state when it is built and not start from the default.
    EXPECT_EQ(poppedStarred->toolTip(), QStringLiteral("Show all moments"));
    QTest::mouseClick(poppedStarred, Qt::LeftButton);
    EXPECT_FALSE(table.showOnlyStarred.get());
    // Turning the filter off from the other window must change both tips and also release the
    // docked button, whose checked state was set by its own click.
    ASSERT_TRUE(waitFor([&] { return poppedStarred->toolTip() == QStringLiteral("Show starred only"); }));
    EXPECT_EQ(starred->toolTip(), QStringLiteral("Show starred only"));
    EXPECT_FALSE(starred->isChecked());
    view->dockMomentsTable();
}

} // namespace
} // namespace vantorel
