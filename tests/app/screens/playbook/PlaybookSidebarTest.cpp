// The playbook window's playlist column and the clip rows' titles: rows with their progress,
// playlists still coming in, names and titles edited in place.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QSplitter>

#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookPlaylistRows.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playlists/ClipItemRow.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/ElidedLabel.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/UiClock.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The tests cover the playlist rows' pure helpers and badges first, then a real PlaybookWindow
// that the controller opens through an installed opener. Most of them change the manager's
// observable values, or press keys and buttons, and then read the sidebar, the clip list or the
// audience picture. Rows can be rebuilt after such a change, so row widgets are looked up again
// instead of being kept. Playback and focus arrive later and are waited for. The delete setting
// and the external display are shared by the whole process, so the fixture puts them back after
// each test.
ClipBatchProgress batch(int completed, int total, bool finishing = false) {
    ClipBatchProgress progress;
    progress.completed = completed;
    progress.total = total;
    progress.isFinishing = finishing;
    return progress;
}

TEST(PlaybookPlaylistRows, ARowShowsThePreparationBeforeTheCopyAndCapitalisesItsPurpose) {
    const std::map<std::string, ClipBatchProgress> extraction{{"a", batch(1, 4)}};
    const std::map<std::string, ClipBatchProgress> copies{{"a", batch(3, 4)}, {"b", batch(2, 5)}};
    // Playlist "a" is in both maps and the extraction entry wins, 1 of 4 rather than 3 of 4. "b"
    // is only being copied and shows that, and "c" is in neither map and has no progress at all.
    EXPECT_EQ(PlaybookPlaylistRows::rowProgress("a", extraction, copies), batch(1, 4));
    EXPECT_EQ(PlaybookPlaylistRows::rowProgress("b", extraction, copies), batch(2, 5));
    EXPECT_EQ(PlaybookPlaylistRows::rowProgress("c", extraction, copies), std::nullopt);

    // Each word gets a capital first letter and small letters after it, so "SITUATIONAL play"
    // becomes "Situational Play". The spacing is kept as stored, double spaces included, and an
    // empty purpose stays empty.
    const std::vector<std::pair<std::string, std::string>> purposes{
        {"teaching", "Teaching"}, {"SITUATIONAL play", "Situational Play"}, {"", ""}, {"a  b", "A  B"}};
    for (const auto& [stored, shown] : purposes) EXPECT_EQ(PlaybookPlaylistRows::capitalisedWords(stored), shown) << stored;
}

TEST(PlaybookPlaylistRows, TheBadgeShowsItsBatchAndAnIncomingRowWithoutOneAnEmptyBatch) {
    // Without a batch the row falls back to a default ClipBatchProgress, which gives the badge a
    // label, 0% and an empty bar instead of nothing.
    PlaybookIncomingPlaylistRow waiting(QStringLiteral("A very long scouting report name that goes on"), std::nullopt);
    EXPECT_EQ(waiting.badge()->statusLabel()->text().toStdString(), ClipBatchProgress{}.shortLabel());
    EXPECT_EQ(waiting.badge()->percentLabel()->text(), "0%");
    EXPECT_EQ(waiting.badge()->bar()->value(), 0);
    EXPECT_FALSE(waiting.nameLabel()->wordWrap()) << "a long name stays on one line";

    const PlaybookPlaylistProgressBadge finishing(batch(1, 5, true), false);
    EXPECT_EQ(finishing.statusLabel()->text().toStdString(), batch(1, 5, true).label());
    // The finishing label leaves the counts out: 1 of 5 and 4 of 9 read the same once the batch is
    // finishing.
    EXPECT_EQ(finishing.statusLabel()->text().toStdString(), batch(4, 9, true).label()) << "whatever the counts";
    const PlaybookPlaylistProgressBadge half(batch(1, 2), true);
    EXPECT_EQ(half.percentLabel()->text(), "50%");
    // The bar is checked against its own maximum, so the test holds whatever scale the bar counts
    // in: 1 of 2 is half of it.
    EXPECT_EQ(half.bar()->value(), half.bar()->maximum() / 2);
}

// Opens a window of fixed size for each test and offers short ways to its sidebar, badges and text
// fields. The window exists only after showPrimaryWindow has called the opener, so tests assert it
// before use.
struct PlaybookSidebarTest : PlaybookWindowFixture {
    // A QPointer turns null when the window is destroyed elsewhere, which keeps the delete in
    // TearDown harmless in that case.
    QPointer<PlaybookWindow> window;
    // Read when the fixture object is built, before any test body can change the setting, and
    // written back in TearDown.
    bool askedBefore = SettingsManager::shared().confirmBeforeDelete();

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        // The controller calls this with the id of the window it wants. The entry is looked up
        // there and handed to the new window together with the controller.
        controller->installSceneOpener([this](const QUuid& id) {
            window = new PlaybookWindow(*controller->entry(id), *controller);
            window->resize(1400, 900);
            window->show();
        });
    }
    void TearDown() override {
        SettingsManager::shared().setConfirmBeforeDelete(askedBefore);
        // Presenting ends while the window still exists. The window goes next, before the base
        // fixture takes down the controller and the entry it was built from.
        ExternalDisplayController::shared().stopPresenting();
        delete window.data();
        PlaybookWindowFixture::TearDown();
    }
    PlaybookPlaylistListWidget& sidebar() const { return *window->playlistList(); }
    // The subtitle a playlist row shows: its progress badge, or none for the purpose line.
    PlaybookPlaylistProgressBadge* rowBadge(int row) const {
        // The badge is searched for on every call, and null means that the row shows its purpose
        // line instead.
        return sidebar().playlistRow(row)->findChild<PlaybookPlaylistProgressBadge*>();
    }
    // Typed as the user types: into the field that took the focus when it appeared.
    void typeInto(QWidget* field, const QString& text) const {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(waitVideo([&] { return field->hasFocus(); }, 2000)) << "the field takes the focus";
        // Selecting everything first makes the typed text replace the old name rather than add to
        // it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
};

TEST_F(PlaybookSidebarTest, IncomingPlaylistsWaitForAFirstPlaylistAndRowsShowTheirProgress) {
    // The incoming playlist and its progress are set before the window opens, so the first drawing
    // has to cope with an incoming row and no playlist.
    manager->incomingPlaylists = {{"in-1", "Scouting"}};
    manager->copyProgress = {{"in-1", batch(1, 4)}};
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(sidebar().isVisible()) << "without playlists only the hint shows";

    const auto sets = addPlaylist("Sets", 2);
    const auto drills = addPlaylist("Drills", 1);
    ASSERT_EQ(sidebar().playlistCount(), 2);
    // Two playlists and one incoming row make three list items. The incoming one comes last, as
    // item 2, though it is number 0 among the incoming rows.
    ASSERT_EQ(sidebar().count(), 3);
    auto* incoming = sidebar().incomingRow(0);
    ASSERT_TRUE(incoming);
    EXPECT_EQ(incoming->nameLabel()->text(), "Scouting");
    EXPECT_EQ(incoming->badge()->percentLabel()->text(), "25%");
    // The centre of the incoming row lies on a real list item, yet it answers -1, so a drop there
    // finds no playlist.
    EXPECT_EQ(sidebar().playlistRowAt(sidebar().visualItemRect(sidebar().item(2)).center()), -1)
        << "an incoming row is no drop target";
    EXPECT_FALSE(sidebar().item(2)->flags() & Qt::ItemIsDragEnabled);

    EXPECT_FALSE(rowBadge(0)) << "a playlist at rest shows its purpose and count";
    // Assigning the map replaces it whole, which also drops the entry for "in-1". From here the
    // incoming row rests on incomingPlaylists alone.
    manager->copyProgress = {{sets, batch(1, 2)}, {drills, batch(3, 4)}};
    manager->extractionProgress = {{sets, batch(0, 2)}};
    // Sets has 0 of 2 prepared and 1 of 2 copied and shows the preparation. Drills has only its
    // copy, 3 of 4, and shows 75%.
    ASSERT_TRUE(rowBadge(0) && rowBadge(1));
    EXPECT_EQ(rowBadge(0)->percentLabel()->text(), "0%") << "the preparation before the copy";
    EXPECT_EQ(rowBadge(1)->percentLabel()->text(), "75%");
    EXPECT_EQ(sidebar().count(), 3) << "the incoming playlist has no copy entry left but stays listed";
}

TEST_F(PlaybookSidebarTest, ARowsMenuRenamesInPlaceAsTypedAndEscapeGivesUp) {
    const auto id = addPlaylist("Sets", 1);
    // Cleared after the playlist was added, so that only the rename can set it again.
    manager->hasUnsavedChanges = false;
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);

    // Return with the name unchanged still writes it.
    window->content().beginPlaylistRename(id);
    InlineTitleField* field = sidebar().renameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Sets");
    EXPECT_EQ(field->placeholderText(), AppLanguage::string("Name"));
    // Return goes through the normal commit, even with the text untouched: the field closes and
    // the manager is marked as changed.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(sidebar().renameField());
    EXPECT_TRUE(manager->hasUnsavedChanges.get());

    window->content().beginPlaylistRename(id);
    // The trailing space is typed on purpose, to show further down that the name is stored without
    // trimming.
    typeInto(sidebar().renameField(), QStringLiteral("Set Plays "));
    // A redraw under the typing keeps what was typed.
    manager->copyProgress = {{id, batch(0, 1)}};
    manager->copyProgress = {};
    // The field is fetched again because the redraw may have put another widget in its place. What
    // must survive is the text.
    field = sidebar().renameField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Set Plays ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(manager->playlists->front().name, "Set Plays ") << "as typed, not trimmed";
    EXPECT_THAT(sidebar().item(0)->text().toStdString(), testing::StartsWith("Set Plays "));

    window->content().beginPlaylistRename(id);
    typeInto(sidebar().renameField(), QStringLiteral("Other"));
    // Escape closes the field without committing, so "Other" never reaches the manager.
    QTest::keyClick(sidebar().renameField(), Qt::Key_Escape);
    EXPECT_FALSE(sidebar().renameField());
    EXPECT_EQ(manager->playlists->front().name, "Set Plays ");

    // A playlist removed while its field is open: nothing renamed, the field closes.
    window->content().beginPlaylistRename(id);
    // The playlist goes while the rename is still open. The commit is then called directly, must
    // find no playlist for the id and still has to clear the rename state.
    manager->removePlaylist(id);
    window->content().commitPlaylistRename(id);
    EXPECT_FALSE(window->content().renamingPlaylistId);
    EXPECT_TRUE(manager->playlists->empty());
}

TEST_F(PlaybookSidebarTest, ARowsDeleteButtonRemovesAtOnceWhenNotAskingFirst) {
    // With asking switched off the click deletes within the same call, so the results can be
    // checked on the next line without answering a dialog.
    SettingsManager::shared().setConfirmBeforeDelete(false);
    addPlaylist("Sets", 1);
    const auto drills = addPlaylist("Drills", 1);
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    ASSERT_EQ(sidebar().playlistCount(), 2);
    sidebar().playlistRow(0)->deleteButton()->click();
    ASSERT_EQ(manager->playlists->size(), 1u);
    EXPECT_EQ(manager->playlists->front().id, drills);
    EXPECT_EQ(sidebar().playlistCount(), 1);
}

TEST_F(PlaybookSidebarTest, TheColumnCollapsesAndTheHeadersChevronsOpenItAgain) {
    addPlaylist("Sets", 1);
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    // Lets the layout settle, so that the splitter has real column sizes before they are compared.
    QApplication::processEvents();
    auto* header = window->findChild<PlaylistLibraryHeader*>();
    ASSERT_TRUE(header && header->collapseButton());
    // The header sits in a column widget that sits in the splitter, hence two steps up. Another
    // widget in between would make the cast fail and stop the test here.
    auto* columns = qobject_cast<QSplitter*>(header->parentWidget()->parentWidget());
    ASSERT_TRUE(columns);
    auto* reopen = window->findChild<CollapseSidebarButton*>(QStringLiteral("playbookReopenPlaylists"));
    ASSERT_TRUE(reopen);
    EXPECT_FALSE(reopen->isVisible());
    header->collapseButton()->click();
    // Collapsing takes the column's width to zero inside the splitter. Opening it gives back the
    // fixed sidebar width.
    EXPECT_EQ(columns->sizes()[0], 0);
    EXPECT_TRUE(reopen->isVisible());
    reopen->click();
    EXPECT_EQ(columns->sizes()[0], PlaybookWindow::kPlaylistSidebarWidth);
    EXPECT_FALSE(reopen->isVisible());
}

TEST_F(PlaybookSidebarTest, ASecondClickOnAClipTitleEditsItInPlaceAndStopsTheClip) {
    open(addPlaylist("Sets", 3));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    auto* list = static_cast<PlaybookItemListWidget*>(window->itemList());
    QApplication::processEvents();
    // Makes sure that the rows have their widgets before the test looks for them. The lambda below
    // gives null for a row without a ClipItemRow.
    list->syncRowWidgets();
    const auto clipRow = [&](int row) { return dynamic_cast<ClipItemRow*>(list->itemWidget(list->item(row))); };
    const auto clickTitle = [&](int row) {
        QWidget* title = clipRow(row)->titleLabel();
        // The click lands near the left edge at half height, on the beginning of the title rather
        // than on empty space beside a short one.
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(4, title->height() / 2));
    };
    ASSERT_TRUE(clipRow(1));
    clipRow(1)->clickMemory().window = 60; // the second click may come once the clip plays
    clickTitle(1);
    EXPECT_EQ(window->content().selectedItemID(), "clip:c1");
    EXPECT_FALSE(window->content().editingTitleClipKey) << "a first click selects and plays";
    // The second click must come while the clip really plays, or the check that editing stops it
    // would prove nothing.
    ASSERT_TRUE(waitVideo([&] { return window->content().stage().isPlaying(); }));
    clickTitle(1);
    ASSERT_EQ(window->content().editingTitleRow(), 1);
    EXPECT_TRUE(waitVideo([&] { return !window->content().stage().isPlaying(); })) << "the clip stops for the edit";
    auto* field = qobject_cast<InlineTitleField*>(clipRow(1)->titleEditor());
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isVisible());
    // Label and field take turns in the same row: the label hides during the edit and returns with
    // the new title once Return has committed it.
    EXPECT_FALSE(clipRow(1)->titleLabel()->isVisible());
    typeInto(field, QStringLiteral("Horns"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(window->content().editingTitleClipKey);
    EXPECT_EQ(manager->currentClips.get()[1].title, "Horns");
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(clipRow(1)->titleLabel()->text(), "Horns");

    // The menu's rename reuses the row's field with the clip's title; a clip removed meanwhile
    // is not renamed, yet the edit ends.
    window->content().beginTitleEdit(2);
    // Starting on another row moves the edit there without a commit in between, and the field then
    // holds the title of the second clip.
    window->content().beginTitleEdit(1);
    field = qobject_cast<InlineTitleField*>(clipRow(1)->titleEditor()); // rows lend their widgets
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Horns");
    // Set on the content itself instead of being typed, so that a later commit has a new title to
    // write.
    window->content().editingTitleText = "Gone";
    // With clips c0, c1 and c2, deleting row 1 moves c2 up into that row. The edit remembers a
    // clip key and not a row, so the commit must not give "Gone" to c2.
    manager->clipEdits().deleteClips({1});
    window->content().commitTitleEdit();
    EXPECT_FALSE(window->content().editingTitleClipKey);
    for (const auto& clip : manager->currentClips.get()) EXPECT_NE(clip.title, "Gone");
}

// An edit that reaches the window through the playbook alone, not through a selection.
TEST_F(PlaybookSidebarTest, WhilePresentingTheAudienceFollowsAnEditOfTheShownSlideOnTheNextTurn) {
    // The clip is row 0 and the slide row 1, but the slide is number 0 among the custom items.
    // Selection uses the first count and the update below uses the second.
    open(addPlaylist("Slides", 1, {slide("S", 15)})); // c0 S
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    window->content().selectItem(1, false);
    window->content().presentPlaylist();
    ASSERT_TRUE(window->content().isPresenting());
    QApplication::processEvents();
    AudienceVideoView* audience = ExternalDisplayController::shared().videoView();
    ASSERT_TRUE(audience);
    // Taken after the events have run, so it shows the slide as first presented and any later
    // difference comes from the edit.
    const QImage before = audience->image();
    ASSERT_FALSE(before.isNull());

    CustomItemEdit edit;
    edit.title = "Horns Set";
    edit.durationSeconds = 3;
    manager->slides().updateCustomItem(0, *manager->selectedPlaylistId(), edit);
    EXPECT_EQ(audience->image(), before) << "the push waits for the update to settle";
    // One turn of the event loop delivers the waiting push. The position is still 1 afterwards,
    // because the edit redraws the slide without moving the presentation.
    QApplication::processEvents();
    EXPECT_NE(audience->image(), before);
    EXPECT_EQ(ExternalDisplayController::shared().position()->index, 1);
}

} // namespace
