// The add-to-playlist modal over a real analysis: marks, the duplicate question, adding, creating.
#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "../../engines/playlist/PlaylistFixture.h"
#include "engines/playlist/PlaylistStore.h"
#include "screens/playlists/AddToPlaylistModal.h"
#include "screens/playlists/ClipSheetStyle.h"
#include "ui/ThemeColors.h"

namespace vantorel::test {
namespace {

// Fixture that records what the card reports instead of acting on it: each success is kept with
// its counts and playlist name, and each close is counted. The callbacks hold this fixture by
// pointer, so a card must not outlive the test body that made it.
struct AddToPlaylistModalTest : PlaylistFixture {
    std::vector<std::pair<PlaylistAddCounts, std::string>> successes;
    int closes = 0;
    PlaylistStore playlists{nullptr}; // over the fixture's database

    void SetUp() override {
        PlaylistFixture::SetUp();
        // The base must have set up first, because the database pointer is read here. The store
        // built over null as a member is replaced before a test body runs.
        playlists = PlaylistStore(database.get());
    }

    // Takes over the moment's own id and times, so two calls for one moment give clips that an add
    // recognizes as the same. The end time is read without a check, so the moment must have one.
    Clip clipOf(const Moment& m, std::string title = "Drive") {
        Clip c;
        c.id = m.id;
        c.gameId = m.gameId;
        c.startTimeMs = m.startTimestampMs;
        c.endTimeMs = *m.endTimestampMs;
        c.title = std::move(title);
        return c;
    }
    // Takes the card from its loading state to its loaded one. The load has ended when
    // loadExistingPlaylists returns, so callers can read rows and marks at once, but the playlists
    // they need must be stored before this call.
    std::unique_ptr<AddToPlaylistModal> modal(std::vector<Clip> clips) {
        AddToPlaylistModal::Inputs inputs;
        inputs.clips = std::move(clips);
        inputs.projectId = bundle.projectId;
        inputs.onSuccess = [this](const PlaylistAddCounts& c, const std::string& name) { successes.emplace_back(c, name); };
        inputs.onClose = [this] { ++closes; };
        auto made = std::make_unique<AddToPlaylistModal>(playlists, *manager, std::move(inputs));
        EXPECT_TRUE(made->isLoading());
        made->loadExistingPlaylists();
        EXPECT_FALSE(made->isLoading());
        return made;
    }
    // Rows are found by object name, the playlist's id behind a fixed prefix. The result is null
    // when there is no such row.
    QPushButton* row(AddToPlaylistModal& m, const std::string& id) {
        return m.findChild<QPushButton*>(QString::fromStdString("playlistRow:" + id));
    }
};

TEST_F(AddToPlaylistModalTest, APlaylistHoldingEveryClipIsMarkedAndAskedAboutFirst) {
    const Moment a = moment("a", 1000, 66'000);
    const Playlist first = playlist("A");
    ASSERT_EQ(manager->addClips({clipOf(a)}, std::nullopt, first.id, bundle.projectId, false), (PlaylistAddCounts{1, 0, 0}));
    const Playlist other = playlist("Other");

    auto card = modal({clipOf(a)});
    EXPECT_EQ(card->summaryTitle(), "Drive");
    // 66'000 - 1000 is 65'000 ms, so 65 seconds, written as 1:05.
    EXPECT_EQ(card->totalDurationText(), "1:05");
    // The other playlist is empty, so it does not hold the clip and stays out of the set.
    EXPECT_EQ(card->addedPlaylistIds(), std::set<std::string>{first.id});
    ASSERT_TRUE(row(*card, first.id));
    EXPECT_TRUE(row(*card, first.id)->property("alreadyAdded").toBool());
    EXPECT_FALSE(row(*card, other.id)->property("alreadyAdded").toBool());

    // A click on a marked row opens the question and stores nothing yet. Cancelling leaves the one
    // clip as it was and the card open.
    row(*card, first.id)->click();
    ASSERT_TRUE(card->showsDuplicateAlert());
    EXPECT_EQ(card->duplicateAlert()->text(), "\"Drive\" is already in \"A\". Add it again as an independent copy?");
    card->cancelDuplicate();
    EXPECT_EQ(stored(first.id).clipIds.size(), 1u);
    EXPECT_EQ(closes, 0);

    // The same row can be clicked again after a cancel. Adding again stores a second copy, counts
    // it as added rather than as a duplicate, and then reports success and closes once.
    row(*card, first.id)->click();
    card->addAgain();
    EXPECT_EQ(stored(first.id).clipIds.size(), 2u);
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].first, (PlaylistAddCounts{1, 0, 0}));
    EXPECT_EQ(successes[0].second, "A");
    EXPECT_EQ(closes, 1);
}

TEST_F(AddToPlaylistModalTest, APartialAddClosesWithAllCounts) {
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000), c = moment("c", 5000, 6000);
    const Playlist target = playlist("B");
    // Two of the three clips are stored beforehand, so the card meets a playlist that holds part
    // of its selection.
    ASSERT_EQ(manager->addClips({clipOf(a), clipOf(b)}, std::nullopt, target.id, bundle.projectId, false).added, 2);

    auto card = modal({clipOf(a), clipOf(b), clipOf(c)});
    EXPECT_EQ(card->summaryTitle(), "3 clips");
    EXPECT_TRUE(card->addedPlaylistIds().empty()); // not every clip is there
    // An unmarked row adds straight away, without the question.
    row(*card, target.id)->click();
    ASSERT_EQ(successes.size(), 1u);
    // Clip c is new while a and b were there already, which gives 1 added and 2 already present.
    // The playlist ends with 2 + 1 = 3 clips.
    EXPECT_EQ(successes[0].first, (PlaylistAddCounts{1, 2, 0}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stored(target.id).clipIds.size(), 3u);

    // Everything there already in a playlist that was not marked: the question opens.
    auto again = modal({clipOf(a)});
    // The outcome of an add that stored nothing is handed to finishAdd directly, so the question
    // comes from the counts and not from a click on a row. The playlist passed along is the one
    // the question is then held for.
    again->finishAdd(manager->addClips({clipOf(a)}, std::nullopt, target.id, bundle.projectId, false), stored(target.id));
    EXPECT_TRUE(again->showsDuplicateAlert());
    EXPECT_EQ(again->pendingDuplicatePlaylist()->id, target.id);
}

TEST_F(AddToPlaylistModalTest, CreatingTrimsTheNameAndKeepsThePurposeAcrossVisits) {
    const Moment a = moment("a", 1000, 2000);
    auto card = modal({clipOf(a, "")});
    // A single clip lends its title to the summary as it is, even when the title is empty.
    EXPECT_EQ(card->summaryTitle(), "");
    EXPECT_NE(card->findChild<QWidget*>("noPlaylists"), nullptr);

    card->startCreatingNew();
    // Qt reads one ampersand in a button's text as a shortcut mark, so it is doubled here to show
    // as a plain "&".
    EXPECT_EQ(card->createButton()->text(), "Create && Add Clip");
    card->nameField()->setText(QStringLiteral("   "));
    // Three spaces trim down to an empty name, and an empty name keeps the button disabled.
    EXPECT_FALSE(card->createButton()->isEnabled());
    card->selectPurpose(PlaylistPurpose::scouting);
    // Leaving the form drops the typed name but keeps the chosen purpose, so the two are checked
    // apart after coming back.
    card->goBack();
    card->startCreatingNew();
    EXPECT_TRUE(card->nameField()->text().isEmpty());
    EXPECT_EQ(card->selectedPurpose(), PlaylistPurpose::scouting);

    // The name starts with an em space, which trimming has to treat as white space just like the
    // tab at the end. The space inside "Press break" stays.
    card->nameField()->setText(QStringLiteral("\u2003 Press break \t"));
    QTest::keyClick(card->nameField(), Qt::Key_Return); // Return creates nothing
    EXPECT_TRUE(database->getPlaylists(bundle.projectId).empty());
    card->createAndAdd();
    // Reads the playlists back from the database, so the trimmed name and the purpose are checked
    // as stored and not as the card shows them.
    const auto made = database->getPlaylists(bundle.projectId);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "Press break");
    EXPECT_EQ(made[0].purpose, PlaylistPurpose::scouting);
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].second, "Press break");
    EXPECT_EQ(closes, 1);
}

TEST_F(AddToPlaylistModalTest, PresentedOverAHostTheCloseButtonEndsItWithoutSuccess) {
    const Moment a = moment("a", 1000, 2000);
    QWidget host;
    host.resize(800, 600);
    host.show();
    bool closed = false;
    AddToPlaylistModal::Inputs inputs;
    inputs.clips = {clipOf(a)};
    inputs.projectId = bundle.projectId;
    inputs.onSuccess = [this](const PlaylistAddCounts& c, const std::string& n) { successes.emplace_back(c, n); };
    // A QPointer turns null when its widget is deleted, which lets the test see the card go
    // without owning it.
    QPointer<AddToPlaylistModal> card =
        AddToPlaylistModal::present(&host, playlists, *manager, std::move(inputs), [&] { closed = true; });
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    card->findChild<QPushButton*>("closeAddToPlaylist")->click();
    // Runs the event loop for up to 200 x 5 ms, about a second, until the callback has run and the
    // card is deleted. Waiting for just one of the two could end too early for the checks below.
    for (int i = 0; i < 200 && (!closed || card); ++i) QTest::qWait(5);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(card);
    EXPECT_TRUE(successes.empty());
}

TEST_F(AddToPlaylistModalTest, PagesFadeInRowsEaseIntoTheirHoverAndTheClosedCardFadesOut) {
    const Moment a = moment("a", 1000, 2000);
    const Playlist target = playlist("Drills");
    QWidget host;
    host.resize(600, 600);
    auto card = modal({clipOf(a)});
    // The card now has a parent as well as a unique_ptr. It is declared after the host, so it is
    // destroyed first and leaves the host's children; in the reverse order it would be deleted
    // twice.
    card->setParent(&host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    card->startCreatingNew();
    // The fading page is the nearest ancestor of the name field that carries a graphics effect.
    // The effect is taken off when the fade ends, which is what the wait below looks for.
    QWidget* form = card->nameField()->parentWidget();
    while (form && !form->graphicsEffect()) form = form->parentWidget();
    ASSERT_NE(form, nullptr); // fading in
    QTRY_VERIFY_WITH_TIMEOUT(!form->graphicsEffect(), 1000);
    card->goBack();

    // Looks the row up anew on each poll, so no pointer is kept to a row that may have been
    // rebuilt.
    const auto background = [&] { return row(*card, target.id)->styleSheet(); };
    card->setHovered(target.id);
    EXPECT_EQ(card->hoveredPlaylistId(), target.id);
    // The hover counts as reached once the row's style sheet names the theme's primary background
    // at opacity 1.0, and as left once that text is gone.
    const QString hovered = ClipSheetStyle::rgba(ThemeColors::current().primaryBackground, 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(background().contains(hovered), 1000);
    card->setHovered(std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(!background().contains(hovered), 1000);

    // Closing is at once; only a picture of the card lingers over the window, then goes.
    const auto pictures = [&] { return host.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(); };
    card->close();
    EXPECT_EQ(closes, 1);
    // The count covers labels placed directly on the host, so labels inside the card do not add to
    // it.
    EXPECT_EQ(pictures(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(pictures(), 0, 1000);
}

} // namespace
} // namespace vantorel::test
