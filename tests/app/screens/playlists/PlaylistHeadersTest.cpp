// The playlist library column, the playlist's head and the item list's head, offscreen: texts,
// what gives way as they narrow, and what each control calls.
#include <gmock/gmock.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "screens/playlists/PlaylistLibrarySidebar.h"
#include "screens/playlists/RemovedClipsSheet.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/TransportCard.h"
#include "screens/playlists/UseMomentNoteMenuItem.h"
#include "ui/StandardDialog.h"
#include "ui/ElidedLabel.h"
#include "ui/ValueSlider.h"

namespace vantorel {
namespace {

// Sends the event straight to the widget through sendEvent, which returns only after the widget
// has handled it. A test can therefore check the hover state on its next line, without a real
// cursor and without running the event loop.
void pointerOver(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Zero is the case to watch when changing the wording: it takes the plural, so a check for "more
// than one" would not be enough.
TEST(PlaylistLibrary, TheClipCountTakesThePluralUnlessItIsOne) {
    EXPECT_EQ(PlaylistRowSubtitle::countText(1), "1 clip");
    EXPECT_EQ(PlaylistRowSubtitle::countText(0), "0 clips");
    EXPECT_EQ(PlaylistRowSubtitle::countText(12), "12 clips");
}

TEST(PlaylistLibrary, ANarrowSubtitleDropsTheBadgeThenTheCount) {
    QWidget column;
    auto* subtitle = new PlaylistRowSubtitle("Teaching", 12, PlaylistRowSubtitle::TypeBadge{"link", "Reference", true}, &column);
    // Qt holds back resize events for a hidden widget until it is shown, so the parent has to be
    // visible before the loop for each new width to reach the subtitle at once.
    column.show();
    std::vector<int> seen;
    for (int width = 400; width > 0; width -= 2) {
        subtitle->setGeometry(0, 0, width, 20);
        // Stores a candidate only when it differs from the last one stored. A layout that
        // flickered back from 2 to 1 while narrowing would add a further element, so the exact
        // match on 1, 2, 3 below also rules out skipped steps and reversals.
        if (seen.empty() || seen.back() != subtitle->candidate()) seen.push_back(subtitle->candidate());
    }
    EXPECT_THAT(seen, ::testing::ElementsAre(1, 2, 3));
}

TEST(PlaylistLibrary, TheDeleteButtonShowsWhileHoveredOrSelectedAndClicksSelect) {
    int taps = 0, deletes = 0;
    PlaylistRowShell::Fields fields{false, false, [&] { ++taps; }, [&] { ++deletes; }};
    PlaylistRowShell row(fields, new PlaylistRowTitle("Press"), new PlaylistRowSubtitle("Teaching", 1, std::nullopt));
    row.resize(260, 50);
    row.show();
    EXPECT_TRUE(row.deleteButton()->isHidden());
    pointerOver(&row, true);
    // isHidden reads the button's own show or hide state, so the check does not depend on whether
    // the parents are on screen.
    EXPECT_FALSE(row.deleteButton()->isHidden());
    pointerOver(&row, false);
    EXPECT_TRUE(row.deleteButton()->isHidden());
    // The pointer has already left, so selection alone must bring the button back. The row changes
    // only once the edited fields are handed over through setFields.
    fields.isSelected = true;
    row.setFields(fields);
    EXPECT_FALSE(row.deleteButton()->isHidden());
    row.deleteButton()->click();
    // Clicks the row's own area near its lower left. With one delete and one tap expected in
    // total, running the delete action must not also count as a tap on the row.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(taps, 1);
}

TEST(PlaylistLibrary, TheHeaderOffersCollapseOnlyWhenGivenAndKeepsItsWordWhileItFits) {
    int news = 0, collapses = 0;
    PlaylistLibraryHeader plain(12, [&] { ++news; });
    EXPECT_EQ(plain.collapseButton(), nullptr);
    plain.newButton()->click();
    EXPECT_EQ(news, 1);
    PlaylistLibraryHeader full(12, [] {}, [&] { ++collapses; });
    ASSERT_NE(full.collapseButton(), nullptr);
    full.collapseButton()->click();
    EXPECT_EQ(collapses, 1);
    QWidget column;
    // The empty third argument stands for no collapse action. The header sits in a shown parent so
    // that setGeometry takes effect immediately, and the word must be there at 300 pixels and gone
    // at 60.
    auto* header = new PlaylistLibraryHeader(12, [] {}, {}, nullptr, &column);
    column.show();
    header->setGeometry(0, 0, 300, 80);
    EXPECT_TRUE(header->newShowsWord());
    header->setGeometry(0, 0, 60, 80);
    EXPECT_FALSE(header->newShowsWord());
}

TEST(PlaylistLibrary, AnEmptyHintLeavesTheSymbolAndTheMessage) {
    PlaylistLibraryEmptyState empty(QString{});
    EXPECT_TRUE(empty.hintLabel()->isHidden());
    PlaylistLibraryEmptyState hinted("Create one from the moments table");
    EXPECT_FALSE(hinted.hintLabel()->isHidden());
}

TEST(PlaylistHeader, TheTitleShowsItsBadgesFiguresAndAnEmptyDescriptionsDot) {
    PlaylistHeaderTitle bare("Press break", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(bare.badgeLineTexts().isEmpty());
    PlaylistHeaderTitle full("Press break", PlaylistHeaderTitle::TypeBadge{"link", "Reference", false}, QString(),
                             PlaylistHeaderTitle::Stats{1234, "61:05"}, new HeaderVideoBadge(""));
    // The list fixes the order of the badge line as well as its texts. The count appears as
    // "1234", with no thousands separator, and the duration passes through as given, with its
    // minutes running past 60.
    EXPECT_EQ(full.badgeLineTexts(), QStringList({"Reference", "Untitled Video", "\u00b7", "1234", "61:05"}));
    EXPECT_EQ(HeaderVideoBadge(" ").shownText(), " ");
}

TEST(PlaylistHeader, AToolbarButtonRunsItsActionAndKeepsItsTextForAccessibility) {
    int pressed = 0;
    ToolbarActionButton button("square.and.arrow.up", "Export", false, [&] { ++pressed; });
    button.click();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(button.accessibleName(), "Export");
    // The button was built with false, so it must ask for less width than the same text measured
    // with true. The text then survives only as the accessible name checked above.
    EXPECT_LT(button.sizeHint().width(), ToolbarActionLabel::size("Export", true).width());
}

TEST(PlaylistItemsHeader, ThePillCountsAndTheMenuHoldsTheCallersEntries) {
    int collapses = 0;
    PlaylistItemsHeader header(0, 16, [&] { ++collapses; });
    EXPECT_EQ(header.countPill()->text(), "0");
    header.setTotalCount(1234);
    EXPECT_EQ(header.countPill()->text(), "1234");
    header.collapseButton()->click();
    EXPECT_EQ(collapses, 1);
    // Without a collapse callback no button is created, so callers must expect a null pointer
    // here.
    EXPECT_EQ(PlaylistItemsHeader(3, 16).collapseButton(), nullptr);

    AddSlideVideoMenu add;
    add.entries()->addAction("Add Slide");
    add.entries()->addAction("Add Video");
    add.entries()->addSeparator();
    add.entries()->addAction("Import Presentation");
    // Qt represents a separator as an action too, so three entries and one separator make four.
    EXPECT_EQ(add.entries()->actions().size(), 4);
    EXPECT_EQ(add.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// Builds an entry that runs from 0 to 65400 ms, which is 1 minute 5.4 seconds. It sets no
// override, so a test that needs a custom title or notes adds one itself.
PlaylistClipWithMetadata removedEntry(std::string id, std::string title) {
    PlaylistClipWithMetadata e;
    e.clip.id = std::move(id);
    e.clip.title = std::move(title);
    e.clip.startTimeMs = 0;
    e.clip.endTimeMs = 65400;
    return e;
}

TEST(RemovedClipsSheet, WithoutEntriesItShowsTheMessageAndCancelAlone) {
    int cancels = 0;
    Playlist playlist;
    playlist.id = "p1";
    playlist.name = "Press";
    // FAIL makes the test fail if the restore callback is ever reached. It expands to a return
    // statement, so the lambda around it has to return void.
    RemovedClipsSheet sheet({playlist, {}}, [](const std::vector<std::string>&) { FAIL(); }, [&] { ++cancels; });
    EXPECT_EQ(sheet.selectAllButton(), nullptr);
    EXPECT_EQ(sheet.dialog()->footer()->confirmButton(), nullptr);
    QStringList texts;
    for (QLabel* label : sheet.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Clips removed from Press"));
    EXPECT_TRUE(texts.contains("Nothing has been removed from this playlist."));
    sheet.dialog()->footer()->cancelButton()->click();
    sheet.dialog()->closeButton()->click();
    // The footer button and the close button share one callback, and the first press leaves the
    // dialog usable for the second.
    EXPECT_EQ(cancels, 2);
}

TEST(RemovedClipsSheet, PicksComeBackInListOrderAndSelectAllFollowsThem) {
    std::vector<std::vector<std::string>> restored;
    Playlist playlist;
    playlist.name = "Press";
    auto second = removedEntry("c2", "Trap");
    second.override = PlaylistClipOverride{};
    second.override->customTitle = "Corner trap";
    second.override->notesOverride = "Rotate early";
    RemovedClipsSheet sheet({playlist, {removedEntry("c1", "Drive"), second, removedEntry("c3", "Cut")}},
                            [&](const std::vector<std::string>& ids) { restored.push_back(ids); }, [] {});
    QPushButton* confirm = sheet.dialog()->footer()->confirmButton();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Restore 0 Clips");
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(sheet.rows()[1]->findChild<QLabel*>("notes")->text(), "Rotate early");
    // An entry without notes gets no notes label at all, rather than an empty one.
    EXPECT_EQ(sheet.rows()[0]->findChild<QLabel*>("notes"), nullptr);
    // Picks the third row before the first, so that the expected c1, c3 at the end proves list
    // order and not click order.
    sheet.rows()[2]->click();
    sheet.rows()[0]->click();
    EXPECT_EQ(confirm->text(), "Restore 2 Clips");
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(sheet.selectAllButton()->text(), "Select All");
    confirm->click();
    // Restoring does not clear the picks, so this click unticks the first row and leaves only c3
    // before Select All is pressed.
    sheet.rows()[0]->click();
    EXPECT_FALSE(sheet.rows()[0]->isChecked());
    sheet.selectAllButton()->click();
    EXPECT_TRUE(sheet.allPicked());
    EXPECT_EQ(sheet.selectAllButton()->text(), "Deselect All");
    sheet.selectAllButton()->click();
    EXPECT_TRUE(sheet.picked().empty());
    // A single element means that only the confirm button restores; later row clicks and both
    // presses of the select-all button report nothing.
    EXPECT_THAT(restored, ::testing::ElementsAre(std::vector<std::string>{"c1", "c3"}));
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST(TransportCard, PiecesOnlyCallBackAndFollowWhatTheyAreGiven) {
    int presses = 0, mutes = 0;
    TransportControlButton previous("backward.end.fill", true, [&] { ++presses; });
    // The control starts out disabled, and Qt ignores click() on a disabled button, so the count
    // stays at 0 until setDisabled(false).
    previous.button()->click();
    EXPECT_EQ(presses, 0);
    previous.setDisabled(false);
    previous.button()->click();
    EXPECT_EQ(presses, 1);

    float volume = 0.5f;
    TransportVolumeControl sound(true, "speaker.wave.2.fill", Binding<float>::of(volume), [&] { ++mutes; });
    // While muted, the button shows the slashed speaker in place of the symbol it was given, yet
    // the slider stays enabled.
    EXPECT_EQ(sound.muteButton()->symbol(), "speaker.slash.fill");
    EXPECT_TRUE(sound.slider()->isEnabled());
    // A click sets the value from its position: a quarter of the way along takes the bound volume
    // from 0.5 to 0.25.
    QTest::mouseClick(sound.slider(), Qt::LeftButton, {}, QPoint(sound.slider()->width() / 4, 10));
    EXPECT_FLOAT_EQ(volume, 0.25f);
    sound.update(false, "speaker.wave.1.fill");
    EXPECT_EQ(sound.muteButton()->symbol(), "speaker.wave.1.fill");
    sound.muteButton()->click();
    EXPECT_EQ(mutes, 1);

    TransportFullscreenButton full(false, [&] { ++presses; });
    EXPECT_EQ(full.button()->symbol(), "arrow.up.left.and.arrow.down.right");
    full.button()->click();
    // Pressing only calls back; the symbol changes when the owner reports the new state through
    // setActive.
    EXPECT_EQ(full.button()->symbol(), "arrow.up.left.and.arrow.down.right");
    full.setActive(true);
    EXPECT_EQ(full.button()->symbol(), "arrow.down.right.and.arrow.up.left");

    TransportCard card;
    auto* counter = new TransportCounterPill("Clip 12 of 140, slide 3 of 9");
    card.add(counter);
    card.addStretch();
    card.add(new TransportVideoPill);
    card.resize(200, 60);
    card.show();
    // Lets pending layout work run before the width is read. The counter must keep its full
    // preferred width even in a card of 200 pixels.
    QApplication::processEvents();
    EXPECT_GE(counter->width(), counter->sizeHint().width());
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST(UseMomentNoteMenuItem, OnlyAnEntrySpanningItsMomentGetsTheItem) {
    PlaylistClipWithMetadata entry;
    entry.clip.gameId = "G1";
    entry.clip.startTimeMs = 1000;
    entry.clip.endTimeMs = 5000;
    Moment moment;
    moment.gameId = "G1";
    moment.startTimestampMs = 1000;
    moment.endTimestampMs = 5000;
    entry.moment = moment;
    entry.override = PlaylistClipOverride{};
    entry.override->trimStartMs = 2000; // a trim does not matter
    int chosen = 0;
    QMenu menu;
    QAction* item = UseMomentNoteMenuItem::addTo(menu, entry, [&] { ++chosen; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Use Moment's Note");
    item->trigger();
    EXPECT_EQ(chosen, 1);

    // Applies one change to a fresh copy of the qualifying entry, so each case fails for its own
    // reason alone. It checks both the null result and that the menu gained nothing.
    auto without = [&](auto change) {
        PlaylistClipWithMetadata other = entry;
        change(other);
        QMenu empty;
        EXPECT_EQ(UseMomentNoteMenuItem::addTo(empty, other, [] {}), nullptr);
        EXPECT_TRUE(empty.actions().isEmpty());
    };
    without([](PlaylistClipWithMetadata& e) { e.override->fromRoster = true; });
    // The ends must match exactly: 5001 against the moment's 5000 is enough to withhold the item.
    without([](PlaylistClipWithMetadata& e) { e.clip.endTimeMs = 5001; });
    // A moment with no end time cannot match the clip's span, so it gets no item either.
    without([](PlaylistClipWithMetadata& e) { e.moment->endTimestampMs.reset(); });
}

} // namespace
} // namespace vantorel
