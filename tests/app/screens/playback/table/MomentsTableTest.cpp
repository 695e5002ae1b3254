#include <gmock/gmock.h>

#include <set>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "../PlaybackTestSupport.h"
#include "database/DatabaseManager.h"
#include "screens/playback/PlaybackView.h"
#include "screens/playback/table/FloatingPanelBridge.h"
#include "screens/playback/table/MomentTableModel.h"
#include "screens/playback/table/MomentsTableView.h"
#include "screens/playback/table/TableColumnOperations.h"
#include "screens/playback/table/TableRules.h"

namespace vantorel {
namespace {

using test::waitFor;

// The playback screen in its table layout over a real game.
struct MomentsTable : test::PlaybackGame {
    std::unique_ptr<PlaybackView> view;
    std::vector<ToastText> toasts;
    int confirmations = 0;

    void SetUp() override {
        PlaybackGame::SetUp();
        QSettings().setValue(PlaybackView::kLayoutKey, QStringLiteral("table"));
        QSettings().remove(kTableTextColorModeKey);
    }
    void TearDown() override {
        view.reset();
        QSettings().remove(PlaybackView::kLayoutKey);
        PlaybackGame::TearDown();
    }
    void makeView() {
        PlaybackController::Environment env = controller->environment();
        controller.reset();
        view = std::make_unique<PlaybackView>(std::move(env), nullptr);
        view->controller().makePlayer = [](const std::string&, QObject* owner) {
            return new MediaPlayer({MediaPlayer::VideoOutput::discard, QStringLiteral("null")}, owner);
        };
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
        const int before = reloads;
        view->controller().reloadData();
        ASSERT_TRUE(waitFor([&] { return reloads > before; }));
    }
    Layer layer(const Moment& m, const std::string& type, std::optional<std::string> value) {
        return database->addLayer(m.id, type, std::move(value), std::nullopt).value();
    }
    std::vector<Layer> storedLayers() {
        std::vector<Layer> all;
        for (const Moment& m : database->getMoments(gameId)) all.insert(all.end(), m.layers.begin(), m.layers.end());
        return all;
    }
    int columnIndex(const std::string& key) {
        const auto& order = table.columnOrder.get();
        const auto it = std::ranges::find(order, key, &TableColumnDef::id);
        return it == order.end() ? -1 : static_cast<int>(it - order.begin());
    }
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
    Moment first, second;
    Layer playA, playNone, shotMake;

    void SetUp() override {
        MomentsTable::SetUp();
        first = addMoment("Rebound", 1000, 3000);
        second = addMoment("Turnover", 5000, 7000);
        makeView();
        ASSERT_TRUE(view->createCustomColumn("Shot"));
        playA = layer(first, "Play", "A");
        playNone = layer(first, "Play", std::nullopt);
        shotMake = layer(second, "Shot", "Make");
        reloadView();
    }
};

TEST_F(ColumnFixture, ClearingAColumnTakesExactlyWhatItShowsAndUndoBringsItBack) {
    struct Case {
        const char* column;
        std::vector<std::string> gone;
    };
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
        undo.undo();
        EXPECT_TRUE(sameLayers(storedLayers(), before)) << c.column;
        ASSERT_TRUE(waitFor([&] { return reloads > 0; }));
    }
    EXPECT_TRUE(view->hasCustomColumn("Shot")) << "clearing keeps the column";
}

TEST_F(ColumnFixture, ClearingAsksFirstWhenTheSettingSaysSo) {
    confirmDeletes = true;
    view->controller().confirm = [this](const ConfirmationText&) {
        ++confirmations;
        return false;
    };
    view->clearColumnData("Play");
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(storedLayers().size(), 3u);
}

TEST_F(ColumnFixture, DeletingACustomColumnRemovesItsTracesAndUndoRestoresThem) {
    const std::string key = layerColumnKey("Shot");
    view->columnOperations().applyCellColor(second.id, key, "ff5252");
    table.hiddenColumnKeys.modify([&](auto& keys) { keys.insert(key); });
    table.sortStack = {{PlaybackTableColumn{PlaybackTableColumn::Kind::layerType, "Shot"}, false}};
    session.columnSortModes.modify([](auto& modes) { modes["layer_Shot"] = ColumnSortMode::frequency; });
    const auto before = storedLayers();

    view->deleteCustomColumn("Shot");
    EXPECT_FALSE(view->hasCustomColumn("Shot"));
    EXPECT_TRUE(database->getCustomColumns(gameId).empty());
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
    const int place = columnIndex("layer:Shot");
    view->columnOperations().applyCellColor(second.id, "layer:Shot", "2979ff");
    table.sortStack = {{PlaybackTableColumn{PlaybackTableColumn::Kind::layerType, "Shot"}, true}};
    table.hiddenColumnKeys.modify([](auto& keys) { keys.insert("layer:Shot"); });

    view->renameColumn("Shot", "  Result ");
    EXPECT_TRUE(view->hasCustomColumn("Result"));
    EXPECT_EQ(columnIndex("layer:Result"), place);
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
    const auto before = table.sortStack.get();
    docked->headerClicked(shot, false);
    EXPECT_NE(table.sortStack.get(), before);
    docked->headerClicked(shot, false);
    EXPECT_EQ(table.sortStack.get(), before);
    EXPECT_EQ(docked->renamingColumn(), "Shot");
    docked->cancelHeaderRename();

    // On a column that is not custom the second click sorts again (descending); with Shift it is
    // a single click.
    docked->headerClicked(play, false);
    docked->headerClicked(play, false);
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
    EXPECT_EQ(toasts.back().text, "Couldn't rename \u201C%@\u201D \u2014 nothing was changed");
}

TEST_F(MomentsTable, ColumnColourReachesHiddenMomentsAndFailuresChangeNothing) {
    auto a = addMoment("Rebound", 1000, 2000);
    addMoment("Rebound", 3000, 4000);
    addMoment("Turnover", 5000, 6000);
    ASSERT_TRUE(database->setMomentStarred(a.id, true));
    makeView();
    reloadView();
    table.showOnlyStarred = true;
    view->controller().applyFilters();
    ASSERT_EQ(table.tableRows->size(), 1u);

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
    EXPECT_EQ(layerEdit.draft.original, "A, B");
    docked->cancelCellEdit();
    EXPECT_FALSE(docked->isEditingCell());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(storedLayers().size(), 2u);

    docked->openCell(*held(m.id), play);
    docked->updateDraft(TableCellEdit::Layer{"Play", LayerDraft{"A, B", {}, "A, B, C"}});
    const int before = reloads;
    docked->commitCellEdit();
    ASSERT_TRUE(waitFor([&] { return reloads > before; }));
    EXPECT_EQ(storedLayers().size(), 3u);
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(storedLayers().size(), 2u);
    EXPECT_FALSE(undo.canUndo());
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
    const auto editable = editableColumns(table.columnOrder.get(), table.hiddenColumnKeys.get());
    ASSERT_FALSE(holds(editable, columnIndex("layer:Shot")));
    docked->openCell(*held(m.id), editable.front());
    for (size_t i = 1; i < editable.size(); ++i) {
        docked->moveCellEdit(false);
        ASSERT_TRUE(docked->isEditingCell());
        EXPECT_EQ(docked->editState().editing->columnIndex, editable[i]);
    }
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
    session.allMoments = {};
    toasts.clear();
    docked->commitCellEdit();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().text, "The edit was not saved: the moment no longer exists");
}

TEST_F(MomentsTable, AnEmptyTableTellsLoadingFromEmpty) {
    makeView();
    EXPECT_EQ(view->dockedTable()->emptyText(), QStringLiteral("Loading moments..."));
    reloadView();
    EXPECT_EQ(view->dockedTable()->emptyText(), QStringLiteral("No moments found"));
}

TEST_F(MomentsTable, ASelectionChangeRedrawsOnlyTheRowsWhoseFlagsChanged) {
    std::vector<Moment> moments;
    for (int i = 0; i < 6; ++i) moments.push_back(addMoment("Rebound", 1000 * (i + 1), 1000 * (i + 1) + 500));
    makeView();
    reloadView();
    auto* docked = view->dockedTable();
    ASSERT_TRUE(waitFor([&] { return docked->model()->rowCount() == 6; }));
    view->controller().selectMoment(*held(moments[1].id));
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
    popped->searchField()->setText(QStringLiteral("rebo"));
    EXPECT_EQ(popped->model()->rowCount(), 2);
    EXPECT_EQ(popped->titleLabel()->text(), QStringLiteral("Moments (2)"));

    popped->searchField()->clear();
    selection.selectedMomentIds = {a.id, b.id, c.id};
    QMenu menu;
    popped->fillRowMenu(menu, *held(b.id));
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Copy 3 Moments"));
    QMenu single;
    selection.selectedMomentIds = {a.id, c.id};
    popped->fillRowMenu(single, *held(b.id));
    EXPECT_EQ(single.actions().front()->text(), QStringLiteral("Copy"));

    // The popped-out colour menu has no Black swatch.
    QMenu columnMenu;
    popped->fillColumnMenu(columnMenu, "moment");
    QMenu* colours = columnMenu.actions().front()->menu();
    ASSERT_NE(colours, nullptr);
    for (QAction* action : colours->actions()) EXPECT_NE(action->text(), QStringLiteral("Black"));

    view->dockMomentsTable();
    EXPECT_EQ(view->poppedOutTable(), nullptr);
    EXPECT_EQ(view->momentsWindow(), nullptr);
}

} // namespace
} // namespace vantorel
