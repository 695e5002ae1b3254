// The playlist screen's clip sheets over a real analysis: the two pickers, the filter sheet and
// the export sheet with its clip-data and playlist-file runs.
#include <gmock/gmock.h>

#include <fstream>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include "../../engines/playlist/PlaylistFixture.h"
#include "engines/playlist/PlaylistStore.h"
#include "engines/tagging/MomentStore.h"
#include "engines/videoimport/GameStore.h"
#include "screens/playlists/FilterSheetView.h"
#include "ui/CustomCheckbox.h"
#include "screens/playlists/PlaylistClipSheets.h"
#include "screens/playlists/PlaylistExportSheet.h"
#include "services/NotificationCenter.h"
#include "testing/AnsweredFilePanels.h"
#include "ui/FlowLayout.h"
#include "ui/GlobalToast.h"
#include "ui/ThemedText.h"
#include "window/ProjectImportExport.h"

namespace vantorel::test {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Polls in steps of 5 ms, up to about 5 seconds, and runs the event loop in between so that
// results queued for this thread can arrive. The condition is asked once more at the end, so it
// must bear being called repeatedly.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) QTest::qWait(5);
    return done();
}

// Fixture for the pickers and the filter sheet. The stores are made over null and replaced in
// SetUp, because the database pointer is taken after the base has set up.
struct ClipSheets : PlaylistFixture {
    // What the sheets read through, over the fixture's database.
    PlaylistStore playlists{nullptr};
    GameStore games{nullptr};
    MomentStore moments{nullptr};

    void SetUp() override {
        PlaylistFixture::SetUp();
        playlists = PlaylistStore(database.get());
        games = GameStore(database.get());
        moments = MomentStore(database.get());
    }
    // Stores a clip directly in the database, with times in milliseconds. An empty game id stands
    // for the fixture's own game.
    Clip clip(const std::string& title, int64_t start, int64_t end, std::string game = {}) {
        return database->createClip(game.empty() ? gameId : game, start, end, title, "", {}).value();
    }
    // filteredClips gives positions in the full list and not clips, so each one is looked up
    // there. The titles come out in the order shown, with the search and the star filter applied.
    std::vector<std::string> listed(const ClipPickerView& picker) {
        std::vector<std::string> titles;
        for (size_t i : picker.filteredClips()) titles.push_back(picker.clipsForSelectedPlaylist()[i].row.title);
        return titles;
    }
};

TEST_F(ClipSheets, CopyFromPlaylistOffersTheOtherPlaylistsAndHandsBackTickedClipsInOrder) {
    const Clip a = clip("Alpha", 0, 75'000), b = clip("Beta", 1000, 2000), c = clip("Gamma", 3000, 4000);
    const Playlist open = playlist("Open"), source = playlist("Source"), empty = playlist("Empty");
    // Adding one clip at a time in the order c, a, b gives the source an order that is neither
    // alphabetical nor by start time, so a picker that sorted would be noticed.
    for (const Clip& x : {c, a, b}) manager->addClips({x}, std::nullopt, source.id, bundle.projectId, false);

    std::vector<std::string> added;
    std::string from;
    int dismissed = 0;
    std::unique_ptr<ClipPickerView> picker(PlaylistClipSheets::playlistClipPicker(
        playlists, bundle.projectId, open.id,
        [&](const std::vector<Clip>& clips, const std::string& sourceId) {
            for (const auto& x : clips) added.push_back(x.title);
            from = sourceId;
        },
        [&] { ++dismissed; }));
    picker->appear();
    std::vector<std::string> sources;
    for (const auto& s : picker->otherPlaylists()) sources.push_back(s.name);
    // The open playlist is left out of the sources, while an empty one is still offered.
    EXPECT_THAT(sources, ::testing::UnorderedElementsAre("Source", "Empty"));
    // Appearing already selects a source. The test does not rely on which one and picks its own
    // next.
    ASSERT_TRUE(picker->selectedPlaylistId());
    picker->selectSource(source.id);
    // Choosing a source returns before its clips are there, so the list may be read only after the
    // wait below.
    EXPECT_EQ(picker->content(), ClipPickerView::Content::loading);
    ASSERT_TRUE(eventually([&] { return !picker->isLoading(); }));
    EXPECT_THAT(listed(*picker), ElementsAre("Gamma", "Alpha", "Beta")); // the source's order
    // Position 1 is Alpha, which runs from 0 to 75'000 ms: 75 seconds, or 1:15.
    EXPECT_EQ(picker->clipsForSelectedPlaylist()[1].row.durationText, "1:15");

    picker->toggleSelection(picker->clipsForSelectedPlaylist()[2].id); // Beta
    picker->setSearchText("ALPHA");
    EXPECT_THAT(listed(*picker), ElementsAre("Alpha"));
    // Select all ticks what the search shows, here Alpha, and leaves the hidden Beta ticked, which
    // makes 2. The search also ignores case, as "ALPHA" finds "Alpha".
    picker->toggleSelectAll();
    EXPECT_EQ(picker->statusText(), "2 clips selected");
    // Adding hands over ticked clips that are shown, so the search is cleared first or Beta would
    // be left behind. They arrive in list order, Alpha before Beta, although Beta was ticked
    // first.
    picker->setSearchText("");
    picker->addSelectedClips();
    EXPECT_THAT(added, ElementsAre("Alpha", "Beta"));
    EXPECT_EQ(from, source.id);

    // A quick second choice wins whichever load ends first.
    picker->selectSource(source.id);
    // Chosen while the first load may still be running, so two results can come back in either
    // order.
    picker->selectSource(empty.id);
    ASSERT_TRUE(eventually([&] { return !picker->isLoading(); }));
    // The other load has ended too, and what it handed back has been dropped.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
    // A finished load may have its result still queued for this thread. Delivering it now means a
    // stale result that was wrongly accepted would show in the checks below.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(picker->selectedPlaylistId(), empty.id);
    EXPECT_TRUE(picker->clipsForSelectedPlaylist().empty());
    EXPECT_EQ(picker->content(), ClipPickerView::Content::empty);
    // Changing the source drops the ticks made in the earlier one.
    EXPECT_TRUE(picker->selectedClipIds().empty());
    picker->dismiss();
    EXPECT_EQ(dismissed, 1);
}

TEST_F(ClipSheets, BrowseClipsListsGamesNewestFirstAndAddsTheTickedClipsItShows) {
    // Dated at the Unix epoch, so this game sorts behind the fixture's own and comes second in the
    // list.
    const std::string older = database->createGame(bundle.projectId, "Older", 1, Date::fromUnixSeconds(0), GameVideoMode::angles).value();
    Clip starred = clip("Drive left", 1000, 4000);
    ASSERT_TRUE(database->setClipStarred(starred.id, true));
    // Made before "Zone press" but starting later, which tells an order by start time from one by
    // creation.
    clip("Post up", 5000, 3'730'000);
    clip("Zone press", 2000, 3000);
    clip("Old clip", 0, 1000, older);

    std::vector<std::string> added;
    std::unique_ptr<ClipPickerView> browser(PlaylistClipSheets::clipBrowser(
        games, moments, bundle.projectId, std::string("Open"),
        [&](const std::vector<Clip>& clips) {
            for (const auto& x : clips) added.push_back(x.title);
        },
        [] {}));
    browser->appear();
    // The games arrive some time after appear returns, so the test waits until both are listed.
    ASSERT_TRUE(eventually([&] { return browser->otherPlaylists().size() == 2; }));
    EXPECT_EQ(browser->otherPlaylists()[0].id, gameId);
    // The clip of the older game is not counted here: 4 clips were made and 3 belong to this game.
    EXPECT_EQ(browser->otherPlaylists()[0].clipCount, 3);
    EXPECT_EQ(browser->selectedPlaylistId(), gameId);
    // Sorted by start: 1000, 2000 and 5000 ms.
    EXPECT_THAT(listed(*browser), ElementsAre("Drive left", "Zone press", "Post up"));
    EXPECT_EQ(browser->clipsForSelectedPlaylist()[2].startText, "0:05");
    // 3'730'000 - 5000 is 3'725'000 ms, or 3725 seconds: 62 minutes and 5 seconds. Minutes run on
    // past 60 and no hours are split off.
    EXPECT_EQ(browser->clipsForSelectedPlaylist()[2].row.durationText, "62:05");

    for (const auto& entry : browser->clipsForSelectedPlaylist()) browser->toggleSelection(entry.id);
    browser->setSearchText("o"); // "Drive left" is hidden, still ticked
    EXPECT_EQ(browser->statusText(), "3 clips selected");
    browser->addSelectedClips();
    EXPECT_THAT(added, ElementsAre("Zone press", "Post up")); // only the ticked clips shown
    added.clear();
    browser->setSearchText("");
    // The star filter narrows an add just as the search does, so the one starred clip is handed
    // over.
    browser->setStarredOnly(true);
    browser->addSelectedClips();
    EXPECT_THAT(added, ElementsAre("Drive left"));
    // Neither adding nor filtering takes ticks away, so the count still covers all three.
    EXPECT_EQ(browser->statusText(), "3 clips selected");
    browser->selectSource(older);
    EXPECT_TRUE(browser->selectedClipIds().empty());
}

TEST_F(ClipSheets, TheFilterSheetHandsOverWhatIsChosen) {
    std::vector<PlaylistFilters> generated;
    int cancelled = 0;
    FilterSheetView sheet(games, moments, bundle.projectId,
                          [&](const PlaylistFilters& f) { generated.push_back(f); }, [&] { ++cancelled; });
    sheet.generateClips();
    ASSERT_EQ(generated.size(), 1u);
    // With nothing chosen the sheet hands over default filters, and the label for active ones
    // stays hidden.
    EXPECT_EQ(generated[0], PlaylistFilters{});
    // The sheet itself is never shown, so isVisible would be false in any case. isVisibleTo asks
    // whether the label would appear if the sheet did.
    EXPECT_FALSE(sheet.findChild<QLabel*>("activeFilters")->isVisibleTo(&sheet));

    sheet.findChild<QPushButton*>("chip:Shot")->click();
    sheet.findChild<QPushButton*>("chip:3-Point")->click();
    sheet.findChild<QPushButton*>("quarter:2")->click();
    // The count goes by kind of filter and not by chip: Shot and 3-Point together are one, the
    // quarter is the second.
    EXPECT_EQ(sheet.activeFilterCount(), 2);
    EXPECT_EQ(sheet.findChild<QLabel*>("activeFilters")->text(), "2 active");
    // The duration's switch is the kit's, at the end of its card's first line.
    auto* lengthSwitch = sheet.findChild<CustomToggle*>("durationSwitch");
    ASSERT_NE(lengthSwitch, nullptr);
    lengthSwitch->click();
    EXPECT_EQ(sheet.activeFilterCount(), 3);
    sheet.setMaxDuration(30);
    // A minimum raised above the maximum takes the maximum with it: 30 becomes 45, and the range
    // handed over is 45 to 45.
    sheet.setMinDuration(45);
    sheet.generateClips();
    EXPECT_THAT(*generated[1].layerTypes, ::testing::UnorderedElementsAre("Shot", "3-Point"));
    EXPECT_THAT(*generated[1].quarters, ElementsAre(2));
    EXPECT_EQ(generated[1].minDuration, 45);
    EXPECT_EQ(generated[1].maxDuration, 45);
    sheet.clearAll();
    EXPECT_EQ(sheet.activeFilterCount(), 0);
    sheet.generateClips();
    // The earlier 45 to 45 range must not leak into what is generated after clearing.
    EXPECT_EQ(generated[2], PlaylistFilters{});
    lengthSwitch->click();
    EXPECT_EQ(sheet.activeFilterCount(), 1) << "a switch moved back by Clear All turns on again";
    sheet.clearAll();
    sheet.findChild<QPushButton*>("closeFilterSheet")->click();
    EXPECT_EQ(cancelled, 1);
    // Closing reports a cancel and generates nothing, so the count stays at the three earlier
    // calls.
    EXPECT_EQ(generated.size(), 3u);
}

TEST(FlowLayout, WrapsItemsIntoRowsThatFitTheWidth) {
    QWidget holder;
    auto* flow = new FlowLayout(&holder, 8);
    for (int i = 0; i < 3; ++i) {
        auto* w = new QWidget;
        w->setFixedSize(40, 20);
        flow->addWidget(w);
    }
    EXPECT_EQ(flow->heightForWidth(136), 20); // 40 + 8 + 40 + 8 + 40
    // Two items and a gap take 88 of the 100, and a third would need 136, so it wraps. The height
    // is 20 + 8 + 20 = 48, and the second row starts at 28.
    EXPECT_EQ(flow->heightForWidth(100), 48); // two rows
    flow->setGeometry(QRect(0, 0, 100, 48));
    EXPECT_EQ(flow->itemAt(2)->geometry().topLeft(), QPoint(0, 28));
}

TEST(FlowLayout, AnItemWiderThanTheRowTakesTheRowAndTheHeightItNeedsThere) {
    QWidget holder;
    auto* flow = new FlowLayout(&holder, 8);
    auto* text = wrapByWords(new QLabel(QStringLiteral("Herramientas de anotación para dibujar")));
    auto* wide = new QLabel(QStringLiteral("x"));
    wide->setMinimumWidth(60);
    wide->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // An item that asks for 500 pixels, far more than the row of 200 used below, whatever its
    // label would need by itself.
    struct Wide : QWidgetItem {
        using QWidgetItem::QWidgetItem;
        QSize sizeHint() const override { return {500, 20}; }
    };
    flow->addWidget(text);
    flow->addItem(new Wide(wide));
    // addItem takes a layout item and does not give its widget a parent, as addWidget would, so
    // the label is put into the holder by hand.
    wide->setParent(&holder);
    const QFontMetrics metrics(text->font());
    EXPECT_EQ(flow->minimumSize().width(), metrics.horizontalAdvance(QStringLiteral("Herramientas")) + 2)
        << "a wrapping text is no narrower than its widest word";
    const int row = 200;
    flow->setGeometry(QRect(0, 0, row, 400));
    EXPECT_EQ(wide->geometry().width(), row) << "clamped to the row, not past its end";
    EXPECT_GE(text->geometry().height(), metrics.lineSpacing() * 2) << "its words go onto more lines";
    // The label got exactly the height it asks for at the width it was given, so no line is cut
    // off and no space is left over.
    EXPECT_EQ(text->heightForWidth(text->width()), text->height());
}

// Fixture for the export sheet. Showing a file in its folder goes through a replaceable function
// shared by the whole program, so the fixture swaps in one that records the path. The earlier
// function is saved when the fixture is built, before SetUp replaces it.
struct ExportSheetTest : PlaylistFixture {
    AnsweredFilePanels panels;
    std::vector<fs::path> revealed;
    std::function<void(const fs::path&)> savedReveal = ProjectImportExport::showInFolder;
    int dismissed = 0;
    void SetUp() override {
        PlaylistFixture::SetUp();
        ProjectImportExport::showInFolder = [this](const fs::path& p) { revealed.push_back(p); };
    }
    void TearDown() override {
        // Puts the shared function back. Otherwise it would keep pointing at this fixture after
        // its end, and a later export would call into a destroyed object.
        ProjectImportExport::showInFolder = savedReveal;
        PlaylistFixture::TearDown();
    }
    // Loads the playlist into the manager before reading the manager's state, or the inputs would
    // describe whichever playlist was loaded earlier.
    PlaylistExportSheet::Inputs inputsFor(const Playlist& p) {
        manager->loadPlaylist(p);
        PlaylistExportSheet::Inputs in;
        in.playlist = manager->currentPlaylist.get();
        in.enrichedClips = manager->enrichedClips.get();
        in.customItems = manager->customItems.get();
        in.projectId = bundle.projectId;
        in.originalMomentNumbers = manager->originalMomentNumbers.get();
        in.gamesById = manager->gamesById.get();
        in.projectBundle = bundle;
        in.onDismiss = [this] { ++dismissed; };
        return in;
    }
    ProjectSource analysis() const { return {database.get(), bundle, std::nullopt}; }
};

TEST_F(ExportSheetTest, ClipDataIsWrittenRevealedAndASlideOnlyPlaylistIsRefused) {
    const Moment m = moment("m", 0, 3'665'000);
    const Playlist p = playlist("Scout & Plan");
    ASSERT_EQ(manager->addClips({Clip{.id = m.id, .gameId = gameId, .startTimeMs = 0, .endTimeMs = 3'665'000, .title = "Shot"}},
                                std::nullopt, p.id, bundle.projectId, false).added, 1);
    // The playlist is read again from the store, because p was returned before the clip was added.
    PlaylistExportSheet sheet(analysis(), inputsFor(stored(p.id)));
    // 3'665'000 ms is 3665 seconds, or 61:05.
    EXPECT_EQ(sheet.totalDurationText(), "61:05");
    EXPECT_EQ(sheet.exportFormat(), VideoExportFormat::video);
    EXPECT_TRUE(sheet.canExport());
    // The cards name their formats whole, untranslated, in the sheet's order.
    QStringList cards;
    for (QAbstractButton* card : sheet.findChildren<QAbstractButton*>())
        if (card->objectName().startsWith("format:")) cards << card->text();
    EXPECT_EQ(cards, QStringList({"Video", "Playlist File", "XML", "CSV"}));

    sheet.selectFormat(VideoExportFormat::xml);
    EXPECT_EQ(sheet.proposedFileName(), "Scout & Plan.xml");
    // No answer from the file panel means the user cancelled. That is not an error: nothing is
    // dismissed and the sheet stays ready for another try.
    panels.answer.reset();
    sheet.startExport();
    EXPECT_FALSE(sheet.isExporting());
    EXPECT_FALSE(sheet.exportError());
    EXPECT_EQ(dismissed, 0);

    panels.answer = root / "out.xml";
    sheet.startExport();
    // Checked without waiting, since the XML run has finished by the time startExport returns.
    EXPECT_EQ(dismissed, 1);
    EXPECT_THAT(revealed, ElementsAre(root / "out.xml"));
    std::ifstream in(root / "out.xml");
    const std::string xml((std::istreambuf_iterator<char>(in)), {});
    // The ampersand stays as it is in the file name but has to be escaped inside an XML attribute.
    EXPECT_THAT(xml, ::testing::HasSubstr("<playlist name=\"Scout &amp; Plan\">"));

    // No clip was added to this playlist, so the export ends with an error text on the sheet.
    PlaylistExportSheet slides(analysis(), inputsFor(playlist("Slides")));
    slides.startExport();
    EXPECT_EQ(slides.exportError(), "Nothing to export");
}

TEST_F(ExportSheetTest, AStandalonePlaylistWithoutFootageIsWrittenAndTheMissingClipsAreCounted) {
    const Playlist p = playlist("Away");
    for (int i = 0; i < 3; ++i) {
        const Moment m = moment("s" + std::to_string(i), i * 1000, i * 1000 + 500);
        manager->addClips({Clip{.id = m.id, .gameId = gameId, .startTimeMs = m.startTimestampMs, .endTimeMs = *m.endTimestampMs}},
                          std::nullopt, p.id, bundle.projectId, false);
    }
    // The type is changed on a copy read after the adds, so the three clips are part of what is
    // written back.
    Playlist standalone = stored(p.id);
    standalone.playlistType = PlaylistType::standalone;
    ASSERT_TRUE(database->updatePlaylist(standalone));
    std::vector<QString> toasts;
    QObject listening; // the connection ends with the test
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &listening,
                     [&](const QString& name, const QVariantMap& info) {
                         // The center carries notifications of other names too, so just the toasts
                         // are collected.
                         if (name == kGlobalToastNotification) toasts.push_back(info.value("message").toString());
                     });
    PlaylistExportSheet sheet(analysis(), inputsFor(stored(p.id)));
    sheet.selectFormat(VideoExportFormat::playlistFile);
    EXPECT_EQ(sheet.proposedFileName(), "Away.vantorel-playlist");
    panels.answer = root / "Away.vantorel-playlist";
    sheet.startExport();
    // Unlike the XML run, this one may end after startExport has returned. If it never does, the
    // failure message shows the sheet's own error.
    ASSERT_TRUE(eventually([&] { return dismissed == 1; })) << sheet.exportError().value_or("").toStdString();
    // The playlist file is a folder with a manifest inside, not a single file.
    EXPECT_TRUE(fs::exists(root / "Away.vantorel-playlist" / "manifest.json"));
    // The toast is waited for separately, because it need not have arrived when the sheet is
    // dismissed.
    ASSERT_TRUE(eventually([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts[0], "3 clips exported without video — their footage isn't available on this computer.");
}

} // namespace
} // namespace vantorel::test
