/*
 * Drives the playlist selector sheet from two sides: alone, with hand-built requests and
 * callbacks, and through the playback screen that opens it and carries out the add. In the direct
 * tests a request goes in, widgets are found by object name and clicked, and the choice comes back
 * through onSelect or onCancel. The fixture for the playback tests rebuilds the controller around
 * a playlist manager, or around none, before the view is made, and collects the toasts the session
 * raises. Its results are checked against both those toasts and the clip ids stored in the
 * database.
 */
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "../playback/PlaybackTestSupport.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/PlaylistSelectorSheet.h"

namespace vantorel::test {
namespace {

using ::testing::ElementsAre;

// Repeats the same clip id as often as asked, because these tests look at the number of clips and
// not at which they are. The name follows from the id, so "a" appears as "List a" in the duplicate
// question.
Playlist listed(std::string id, size_t clips = 0, PlaylistPurpose purpose = PlaylistPurpose::teaching) {
    Playlist p;
    p.id = id;
    p.name = "List " + id;
    p.purpose = purpose;
    p.clipIds.assign(clips, "c");
    return p;
}

// The moments are default-constructed, as the sheet is tested on their count alone. The added set
// holds playlist ids, not clip ids; a test that stores something must put a real project id in
// place of "P".
PlaylistSelectorRequest requestFor(size_t moments, std::vector<Playlist> playlists, std::set<std::string> added = {}) {
    PlaylistSelectorRequest r;
    r.projectId = "P";
    r.moments.assign(moments, Moment{});
    r.playlists = std::move(playlists);
    r.alreadyAdded = std::move(added);
    return r;
}

// Finds a button by its exact text and gives null when none matches. The callers click the result
// directly, so the labels they pass have to be the ones the alert shows.
QAbstractButton* alertButton(QMessageBox* alert, const QString& label) {
    for (QAbstractButton* b : alert->buttons())
        if (b->text() == label) return b;
    return nullptr;
}

TEST(PlaylistSelectorSheet, TitlesFollowTheNumberOfMoments) {
    struct Case {
        size_t moments;
        QString title, create;
    };
    // Zero moments reads like one: the sheet keeps the singular wording, and the count appears in
    // the text from the plural case on.
    const Case cases[] = {{0, "Add to Playlist", "Create && Add Moment"},
                          {1, "Add to Playlist", "Create && Add Moment"},
                          {3, "Add 3 Clips to Playlist", "Create && Add 3 Clips"}}; // "&&" shows one "&"
    for (const Case& c : cases) {
        PlaylistSelectorSheet sheet(nullptr, requestFor(c.moments, {}));
        EXPECT_EQ(sheet.windowTitle(), c.title);
        EXPECT_EQ(sheet.findChild<QPushButton*>("createAndAdd")->text(), c.create);
        // Holds for the empty request too, where the sheet reports at least one moment although it
        // was given none.
        EXPECT_GE(sheet.momentCount(), 1);
    }
}

TEST(PlaylistSelectorSheet, ListsPlaylistsInOrderAndAsksBeforeAddingAgain) {
    PlaylistSelectorSheet empty(nullptr, requestFor(1, {}));
    EXPECT_NE(empty.findChild<QWidget*>("noPlaylists"), nullptr);
    // The list container is absent, not merely empty, when there is nothing to list.
    EXPECT_EQ(empty.findChild<QWidget*>("playlistRows"), nullptr);

    // The ids run against the alphabet so that a sheet sorting its rows would fail; the order
    // expected is that of the request.
    PlaylistSelectorSheet sheet(nullptr, requestFor(1, {listed("b", 1), listed("a", 2)}, {"a"}));
    std::vector<std::string> rows;
    for (auto* row : sheet.findChild<QWidget*>("playlistRows")->findChildren<QPushButton*>())
        rows.push_back(row->objectName().toStdString());
    EXPECT_THAT(rows, ElementsAre("playlistRow:b", "playlistRow:a"));
    EXPECT_TRUE(sheet.findChild<QPushButton*>("playlistRow:a")->property("alreadyAdded").toBool());
    bool oneClip = false;
    // The row is made of several labels, so any one of them may carry the count. The wording has
    // no singular form: one clip reads "1 clips".
    for (auto* label : sheet.findChild<QPushButton*>("playlistRow:b")->findChildren<QLabel*>())
        oneClip = oneClip || label->text() == "1 clips";
    EXPECT_TRUE(oneClip);

    std::vector<std::string> chosen;
    sheet.onSelect = [&](const Playlist& p) { chosen.push_back(p.id); };
    // Playlist b is not in the added set, so its click reports at once. The click on a stops at
    // the question, and onSelect hears of it after "Add Again"; the cancelled attempt leaves no
    // entry, which is why the result is b, a and not b, a, a.
    sheet.findChild<QPushButton*>("playlistRow:b")->click();
    sheet.findChild<QPushButton*>("playlistRow:a")->click();
    ASSERT_TRUE(sheet.duplicateAlert());
    EXPECT_EQ(sheet.duplicateAlert()->text(), "This clip is already in \"List a\". Add it again as an independent copy?");
    alertButton(sheet.duplicateAlert(), "Cancel")->click();
    // Cancelling must clear the pending playlist, or a later answer could apply to a choice
    // already given up.
    EXPECT_FALSE(sheet.pendingDuplicatePlaylist());
    sheet.findChild<QPushButton*>("playlistRow:a")->click();
    alertButton(sheet.duplicateAlert(), "Add Again")->click();
    EXPECT_THAT(chosen, ElementsAre("b", "a"));

    int cancelled = 0;
    sheet.onCancel = [&] { ++cancelled; };
    // Sent straight to the sheet, so the test needs neither a shown window nor keyboard focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &escape);
    EXPECT_EQ(cancelled, 1);
}

using PlaylistSelectorCreation = PlaybackGame;

TEST_F(PlaylistSelectorCreation, CreatesATrimmedNameWithTheChosenPurposeAndHandsItOver) {
    PlaylistManager manager(*database);
    auto request = requestFor(2, {});
    // The playlist is really stored here, so the request must name the fixture's project for the
    // final count to find it.
    request.projectId = projectId;
    PlaylistSelectorSheet sheet(&manager, request);
    std::vector<Playlist> chosen;
    sheet.onSelect = [&](const Playlist& p) { chosen.push_back(p); };
    auto* create = sheet.findChild<QPushButton*>("createAndAdd");

    sheet.findChild<QPushButton*>("createNewPlaylist")->click();
    EXPECT_TRUE(sheet.isCreatingNew());
    sheet.findChild<QPushButton*>("purpose:Scouting")->click();
    // A space, a tab and a space trim to nothing, which counts as no name.
    sheet.setNewPlaylistName(" \t ");
    EXPECT_FALSE(create->isEnabled());
    // Leaving the form discards the typed name but keeps the purpose chosen before it.
    sheet.setNewPlaylistName("Abandoned");
    sheet.findChild<QPushButton*>("backToPlaylists")->click();
    sheet.findChild<QPushButton*>("createNewPlaylist")->click();
    EXPECT_TRUE(sheet.findChild<QLineEdit*>("newPlaylistName")->text().isEmpty());
    EXPECT_EQ(sheet.selectedPurpose(), PlaylistPurpose::scouting);

    // Trimming touches the ends alone: the outer spaces and the last tab go, while the tab between
    // the words stays.
    sheet.setNewPlaylistName("  Press\tbreak \t");
    ASSERT_TRUE(create->isEnabled());
    create->click();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].name, "Press\tbreak");
    EXPECT_EQ(chosen[0].purpose, PlaylistPurpose::scouting);
    EXPECT_EQ(chosen[0].playlistType, PlaylistType::reference);
    // One stored row shows that the abandoned name was not written on the way.
    EXPECT_EQ(database->getPlaylists(projectId).size(), 1u);
}

// The playback screen's "Add to Playlist…": the selector over the window, the add, the summary.
struct PlaybackAddToPlaylist : PlaybackGame {
    std::unique_ptr<PlaylistManager> manager;
    std::vector<ToastText> toasts;

    // Must be called once the test's data is in place and before anything uses the view. With
    // false, the environment's function still exists but hands out a null manager.
    std::unique_ptr<PlaybackView> screenWithManager(bool withManager) {
        if (withManager) manager = std::make_unique<PlaylistManager>(*database);
        PlaylistManager* m = manager.get();
        // A copy of the present environment, so the new controller differs from the fixture's own
        // in its playlist manager alone. The assignment below destroys the old controller after
        // the new one is built.
        PlaybackController::Environment env = controller->environment();
        env.playlistManager = [m] { return m; };
        controller = std::make_unique<PlaybackController>(std::move(env));
        auto view = screen();
        QObject::connect(&session, &PlaybackSession::toastRequested,
                         [this](const ToastText& text, const QString&, const QString&) { toasts.push_back(text); });
        return view;
    }
};

TEST_F(PlaybackAddToPlaylist, AddsThroughTheSheetMarksWhatIsThereAndSumsUp) {
    const Moment a = addMoment("Offense", 1000, 3000), b = addMoment("Defense", 4000, 6000);
    const auto drills = database->createPlaylist(projectId, "Drills", PlaylistPurpose::teaching, PlaylistType::reference,
                                                 std::nullopt, std::nullopt, {});
    ASSERT_TRUE(drills);
    auto view = screenWithManager(true);

    view->offerPlaylistSelector({a});
    ASSERT_NE(view->playlistSheet(), nullptr);
    // The playlist was made directly in the database, so the manager can know of it only by having
    // loaded it for the sheet.
    EXPECT_EQ(manager->playlists->size(), 1u);
    view->playlistSheet()->findChild<QPushButton*>(QString::fromStdString("playlistRow:" + drills->id))->click();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.back(), ToastText::key("Added to %@", {std::string("Drills")}));
    // The sheet goes away in its own time after the choice; offering the next one before that
    // could find the old one still there.
    ASSERT_TRUE(waitFor([&] { return view->playlistSheet() == nullptr; }));

    // Both again: the playlist is marked, and adding unconfirmed counts the first as already there.
    view->offerPlaylistSelector({a, b});
    PlaylistSelectorSheet* sheet = view->playlistSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Add 2 Clips to Playlist");
    EXPECT_TRUE(sheet->findChild<QPushButton*>(QString::fromStdString("playlistRow:" + drills->id))
                    ->property("alreadyAdded")
                    .toBool());
    // Declines any open question, then goes to the controller with the unconfirmed flag. Moment a
    // is there from the first add, so the toast counts one added and one already there.
    sheet->answerDuplicate(false);
    view->controller().addMomentsToPlaylistBatch({a, b}, *drills, false);
    EXPECT_EQ(toasts.back(), ToastText::key("Added %1$lld clips to %2$@ (%3$lld already there)",
                                            {1LL, std::string("Drills"), 1LL}));
    // The same choice confirmed copies both moments again, whether present or not.
    sheet->choose(drills->id);
    sheet->answerDuplicate(true);
    EXPECT_EQ(toasts.back(), ToastText::key("Added %1$lld clips to %2$@", {2LL, std::string("Drills")}));
    // One from the first add, one from the unconfirmed batch and two from the confirmed one make
    // four.
    EXPECT_EQ(database->getPlaylists(projectId).front().clipIds.size(), 4u);
}

// With a null manager a request can still be made, and marks no playlist as added. The failure
// shows at the add itself, as a toast, and the stored playlist keeps no clips.
TEST_F(PlaybackAddToPlaylist, WithoutAWindowManagerEveryMomentFails) {
    const Moment a = addMoment("Offense", 1000, 3000);
    const auto drills = database->createPlaylist(projectId, "Drills", PlaylistPurpose::teaching, PlaylistType::reference,
                                                 std::nullopt, std::nullopt, {});
    auto view = screenWithManager(false);
    const auto request = view->controller().makePlaylistSelectorRequest({a});
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->alreadyAdded.empty());
    view->controller().addMomentsToPlaylistBatch({a}, *drills, false);
    EXPECT_EQ(toasts.back(), ToastText::key("Failed to add clips to playlist"));
    EXPECT_TRUE(database->getPlaylists(projectId).front().clipIds.empty());
}

} // namespace
} // namespace vantorel::test
