// The sorter over a real analysis: selection, starring, and adding the selection to a playlist,
// asking before moments it already holds go in again.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/sorter/SorterView.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "state/SorterScreenState.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"
#include "window/PlaylistWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {
namespace {

struct SorterScreen : ::testing::Test {
    test::TempDir root;
    std::filesystem::path bundle = root / "Sorter.vantorel";
    std::string projectId, gameId;
    std::vector<Moment> moments;
    std::unique_ptr<ProjectContext> context;
    NavigationState* navigation = nullptr;
    std::unique_ptr<SorterView> view;
    std::vector<Alert> alerts;
    int answer = 1;
    decltype(Alerts::present) previousAlerts;

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        {
            // The inner scope ends the life of made, and the database it holds, before the context
            // opens the same bundle.
            auto made = test::makeAnalysisGame(bundle / "project.db", "Sorter");
            projectId = made.projectId;
            gameId = made.gameId;
            // Moments start at 1000, 2000 and 3000 ms and last 500 ms each. Only the middle one is
            // "Offense", which the search and order tests depend on.
            for (int i = 0; i < 3; ++i)
                moments.push_back(made.database
                                      .createTag(newUuidString(), gameId, i == 1 ? "Offense" : "Drive", 1000 * (i + 1),
                                                 1000 * (i + 1) + 500, std::nullopt, std::nullopt)
                                      .value());
        }
        context = test::openedWindowContext(projectId, "Sorter", bundle, std::make_unique<PlaylistWindowServices>());
        navigation = NavigationState::of(context->navigationState());
        // The game is selected before the view is built, so its moments are there to load from the
        // start.
        navigation->selectGame(context->database().getGame(gameId).value());
        previousAlerts = Alerts::present;
        // A real dialog would block the test waiting for a click. The lambda captures this
        // fixture, so the previous function must be put back before the fixture goes.
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert);
            return answer;
        };
        view = std::make_unique<SorterView>(*context, *navigation);
        view->resize(1100, 700);
        view->show();
    }
    void TearDown() override {
        Alerts::present = previousAlerts;
        // The view was built on references to the context and its navigation state, so it has to
        // go first.
        view.reset();
        context.reset();
        // Running an empty job synchronously on the database queue gives earlier queued work a
        // chance to finish before root is destroyed along with its files.
        DatabaseManager::queue().sync([] {});
    }
    Playlist playlist() {
        return context->services()
            .playlistManager()
            ->createPlaylist(projectId, "Film", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt, std::nullopt)
            .value();
    }
    // Playlists are loaded afresh because a Playlist held by a test is a copy from its creation
    // and does not show later additions. An unknown id also gives 0, the same as an empty
    // playlist.
    size_t entries(const std::string& playlistId) {
        for (const Playlist& p : context->services().playlistManager()->loadPlaylists(projectId))
            if (p.id == playlistId) return p.clipIds.size();
        return 0;
    }
};

TEST_F(SorterScreen, SelectionCountsLoadedMomentsAndStarsFollowTheDatabase) {
    ASSERT_EQ(view->state().moments->size(), 3u);
    EXPECT_FALSE(view->addToPlaylistButton()->isEnabled());
    EXPECT_EQ(view->selectionCount()->text().toStdString(), "0 of 3 selected");
    // Assigning to the state is enough to refilter the table: one "Offense" row remains, though
    // three moments stay loaded.
    view->state().searchText = "OFF";
    EXPECT_EQ(view->model()->rowCount(), 1);
    view->toggleSelectAll(); // hidden rows too
    EXPECT_TRUE(view->allSelected());
    EXPECT_EQ(view->selectionCount()->text().toStdString(), "3 of 3 selected");
    EXPECT_TRUE(view->exportButton()->isEnabled());

    const std::string id = moments[0].id;
    // Setting a colour also stars the moment, and the value is read back from the database rather
    // than from the view.
    view->setStarColor("ff0000", id);
    EXPECT_EQ(context->database().getMoment(id)->starColor, "ff0000");
    view->toggleStar(id); // off: the colour goes with it
    view->toggleStar(id);
    // The first toggle drops the red along with the star, so the second one brings back a star in
    // the default colour, not the earlier one. The result of find is used unchecked because the id
    // came from a loaded moment.
    const Moment& shown = *std::ranges::find(view->state().moments.get(), id, &Moment::id);
    EXPECT_TRUE(shown.isStarred);
    EXPECT_EQ(shown.displayStarColor(), "ffd700");
}

// A column title is never cut by its fixed width or its sort mark: "Heure de début" in French.
TEST_F(SorterScreen, FixedColumnsHoldTheirTitlesInFrench) {
    QSettings settings;
    // The stored language is kept so it can be restored, since the setting is shared with other
    // tests.
    const QVariant before = settings.value(AppLanguage::kSettingKey);
    settings.setValue(AppLanguage::kSettingKey, "french");
    {
        // A second view is built after the setting changes so that its titles are created in
        // French; the inner scope destroys it before the old language returns.
        SorterView french(*context, *navigation);
        french.resize(1100, 700);
        french.show();
        auto* table = french.findChild<QTableView*>();
        ASSERT_NE(table, nullptr);
        QHeaderView* header = table->horizontalHeader();
        const QFontMetrics metrics(scaledSystemFont(11, QFont::Medium));
        int checked = 0;
        for (int i = 0; i < header->count(); ++i) {
            // Columns that stretch or can be resized have no fixed width to check, and untitled
            // ones have nothing to cut.
            if (header->sectionResizeMode(i) != QHeaderView::Fixed) continue;
            const QString title = table->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (title.isEmpty()) continue;
            ++checked;
            // The width must cover the title as drawn in the header font plus 28 pixels of room.
            EXPECT_GE(header->sectionSize(i), metrics.horizontalAdvance(title) + 8 + 20) << title.toStdString();
        }
        // Guards against the loop passing because it skipped every column.
        EXPECT_GE(checked, 3);
    }
    // An invalid value means the key was absent, so it is removed rather than written back.
    if (before.isValid()) settings.setValue(AppLanguage::kSettingKey, before);
    else settings.remove(AppLanguage::kSettingKey);
}

TEST_F(SorterScreen, DuplicatesWaitForAddAgain) {
    const Playlist film = playlist();
    view->toggleSelection(moments[0].id);
    answer = 0; // no question yet: nothing is in the playlist
    view->addSelectedMoments(film);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(entries(film.id), 1u);
    EXPECT_TRUE(view->state().selectedMomentIds->empty());

    // The first add emptied the selection, so toggling each moment selects all three; had moment 0
    // still been selected, this would have turned it off.
    for (const Moment& m : moments) view->toggleSelection(m.id);
    answer = 0; // "Cancel": the two new ones stay
    view->addSelectedMoments(film);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back().title.toStdString(), "Already in Playlist");
    EXPECT_EQ(alerts.back().text.toStdString(), "This clip is already in \"Film\". Add it again as an independent copy?");
    // Cancelling refuses only the repeat: one entry was there, moments 1 and 2 are new, giving
    // three.
    EXPECT_EQ(entries(film.id), 3u);
    EXPECT_FALSE(view->pendingDuplicateAdd());

    for (const Moment& m : moments) view->toggleSelection(m.id);
    answer = 1; // "Add Again"
    view->addSelectedMoments(film);
    // The recorded alerts add up over the test, so two means that this add asked exactly one
    // question, covering all three repeats together.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts.back().text.toStdString(), "3 clips are already in \"Film\". Add them again as independent copies?");
    // Each repeat becomes a further entry, so three existing and three again make six.
    EXPECT_EQ(entries(film.id), 6u);
}

TEST_F(SorterScreen, ThePickerListsThePlaylistsAndAPickAddsTheSelectionInDatabaseOrder) {
    view->toggleSelection(moments[0].id);
    QTest::mouseClick(view->addToPlaylistButton(), Qt::LeftButton);
    ASSERT_TRUE(view->playlistPicker());
    // With no playlists yet, the picker shows a label in place of rows.
    EXPECT_TRUE(view->playlistPicker()->findChild<QLabel*>("sorterNoPlaylists"));
    EXPECT_TRUE(view->playlistPicker()->findChildren<QPushButton*>("sorterPlaylistRow").empty());
    view->playlistPicker()->close();
    // The event pass lets the closed picker go before a new one is opened.
    QCoreApplication::processEvents();

    const Playlist film = playlist();
    view->state().sortColumn = SorterColumn::startTime;
    // Newest first on screen puts moment 2 above moment 1, so the order checked at the end can't
    // have come from the table.
    view->state().sortAscending = false;
    for (const Moment& m : moments) view->toggleSelection(m.id); // moment 0 off again; 1 and 2 on
    QTest::mouseClick(view->addToPlaylistButton(), Qt::LeftButton);
    ASSERT_TRUE(view->playlistPicker());
    const auto rows = view->playlistPicker()->findChildren<QPushButton*>("sorterPlaylistRow");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->property("playlistId").toString().toStdString(), film.id);
    QStringList texts;
    for (QLabel* label : rows[0]->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Film") && texts.contains("0 clips")) << texts.join('|').toStdString();
    // Picking a row adds the selection at once, closes the picker and clears the selection; a new
    // playlist has no repeats, so nothing is asked.
    rows[0]->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->playlistPicker());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(view->state().selectedMomentIds->empty());
    std::vector<std::string> added;
    // Clips carry their moment's start time, so 2000 identifies moment 1 and any other start is
    // labelled as moment 2.
    for (const Playlist& p : context->services().playlistManager()->loadPlaylists(projectId))
        if (p.id == film.id)
            for (const std::string& clipId : p.clipIds) added.push_back(context->database().getClip(clipId)->startTimeMs == 2000 ? "1" : "2");
    EXPECT_EQ(added, (std::vector<std::string>{"1", "2"}));
}

} // namespace
} // namespace vantorel
