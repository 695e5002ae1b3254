// The playbook window's transport as the user meets it: the drawn scrubber, the controls row with
// its counter, trim and fullscreen pills, and the details card of the selected item.
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/playback/PlaybackControls.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookDetailsRow.h"
#include "screens/playbook/PlaybookStagePicture.h"
#include "screens/playbook/PlaybookTransportBar.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/TransportCard.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/timeline/TransportSpeedControls.h"
#include "screens/voice/VoiceNoteButton.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "services/AppLanguage.h"
#include "ui/ElidedLabel.h"
#include "ui/ValueSlider.h"

using namespace vantorel;
using namespace vantorel::test;
using Rules = PlaybookTransportRules;

namespace {

// The pure rules for progress, thumb, symbols and item buttons are checked with tables of cases
// first, followed by the durations of the details row. The remaining tests open a real window with
// generated footage and press its controls. A selection goes from the content to the stage, which
// loads a player, and the transport bar follows both. Loading and layout finish later, so the
// tests wait for a loaded player or a settled layout before relying on either. Some checks come
// right after a selection on purpose, to catch the state while the clip is still loading.
TEST(PlaybookTransportRules, TheScrubberCountsTheLastTenthAsTheEndAndKeepsTheThumbOnTheTrack) {
    // Start and end bound the part being played, and progress is the expected share of it, from 0
    // to 1.
    struct Case {
        double time, start, end, progress;
    };
    // Both 9.95 and 9.9 of 10 count as the end. Times before the start are held at 0, and 14
    // within 12 to 20 gives 2 / 8 = 0.25. An empty range or a time that is not finite gives 0, so
    // even INFINITY does not count as the end.
    for (const Case& c : {Case{9.95, 0, 10, 1}, Case{9.9, 0, 10, 1}, Case{5, 0, 10, 0.5}, Case{-3, 0, 10, 0},
                          Case{14, 12, 20, 0.25}, Case{3, 4, 4, 0}, Case{NAN, 0, 10, 0}, Case{INFINITY, 0, 10, 0}})
        EXPECT_DOUBLE_EQ(Rules::progress(c.time, c.start, c.end), c.progress) << c.time << " in " << c.start << "–" << c.end;
    struct Thumb {
        double width, progress, offset;
    };
    // The thumb's left edge travels the width less 12: at 200 that is 188, and half of it is 94. A
    // track of 12 or less leaves no room, so the offset stays 0 and never turns negative.
    for (const Thumb& t : {Thumb{200, 0, 0}, Thumb{200, 0.5, 94}, Thumb{200, 1, 188}, Thumb{12, 1, 0}, Thumb{8, 0.7, 0}})
        EXPECT_DOUBLE_EQ(Rules::thumbOffset(t.width, t.progress), t.offset) << t.width << " at " << t.progress;
    // The time is held within the range before the start is taken off: 25 becomes 20, and 20 - 12
    // = 8. A time before the start, or one that is no number, gives 0.
    EXPECT_DOUBLE_EQ(Rules::elapsed(25, 12, 20), 8);
    EXPECT_DOUBLE_EQ(Rules::elapsed(3, 12, 20), 0);
    EXPECT_DOUBLE_EQ(Rules::elapsed(NAN, 12, 20), 0);
}

TEST(PlaybookTransportRules, IconsAndItemButtonsFollowTheWindowsState) {
    struct Speaker {
        float volume;
        const char* symbol;
    };
    // 0.33 and 0.66 are the borders themselves and belong to the louder symbol. Only a volume of 0
    // gets the slash.
    for (const Speaker& s : {Speaker{0, "speaker.slash.fill"}, Speaker{0.2f, "speaker.wave.1.fill"},
                             Speaker{0.33f, "speaker.wave.2.fill"}, Speaker{0.4f, "speaker.wave.2.fill"},
                             Speaker{0.66f, "speaker.wave.3.fill"}, Speaker{1, "speaker.wave.3.fill"}})
        EXPECT_STREQ(Rules::speakerSymbol(s.volume), s.symbol) << s.volume;
    struct Play {
        bool loading, playOnArrival, playing, atEnd;
        const char* symbol;
    };
    // While loading, only the wish to play on arrival counts, and the playing flag is ignored.
    // Once loaded, a playing item shows pause, a stopped one at its end shows the restart arrow
    // and any other shows play.
    for (const Play& p : {Play{true, true, false, false, "pause.fill"}, Play{true, false, true, false, "play.fill"},
                          Play{false, true, true, false, "pause.fill"}, Play{false, false, false, true, "arrow.counterclockwise"},
                          Play{false, false, false, false, "play.fill"}})
        EXPECT_STREQ(Rules::playSymbol(p.loading, p.playOnArrival, p.playing, p.atEnd), p.symbol)
            << p.loading << p.playOnArrival << p.playing << p.atEnd;
    struct Items {
        std::optional<int> position;
        int count;
        bool previous, next;
    };
    // With nothing selected there is no previous item, and next needs at least two items: one item
    // without a selection leaves both buttons off.
    for (const Items& i : {Items{0, 3, false, true}, Items{2, 3, true, false}, Items{std::nullopt, 2, false, true},
                           Items{std::nullopt, 1, false, false}, Items{std::nullopt, 0, false, false}})
        EXPECT_EQ(std::pair(Rules::canGoPrevious(i.position), Rules::canGoNext(i.position, i.count)),
                  std::pair(i.previous, i.next))
            << i.position.value_or(-1) << " of " << i.count;
    // Positions count from 0 and the text from 1, so position 2 reads as item 3.
    EXPECT_EQ(Rules::counterText(2, 12), "Item 3 of 12");
}

TEST(PlaybookDetailsRow, DurationsAreThePlayedPartInWholeSeconds) {
    PlaylistFileManifest::ClipInfo clip;
    clip.startTimeMs = 10'000;
    clip.endTimeMs = 30'000;
    clip.trimStartMs = 12'000;
    clip.trimEndMs = 19'500;
    // The trim marks win over the clip's own start and end: 19,500 - 12,000 = 7,500 ms, or 7.5
    // seconds rather than 20.
    EXPECT_DOUBLE_EQ(PlaybookDetailsRow::clipSeconds(clip), 7.5);
    PlaylistFileManifest::CustomItemInfo video;
    video.itemType = "video";
    video.durationSeconds = 20;
    video.trimStartMs = 5'000;
    video.trimEndMs = 50'000; // past its end: held to the file's length
    const auto badges = PlaybookDetailsRow::videoBadges(video);
    // Asserted before the indexing below. The second badge is the duration: the end is held to 20
    // seconds, and 20 - 5 = 15.
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[0].tintHex, "ff5722");
    EXPECT_EQ(badges[1], (PlaylistRowRules::ClipDetailBadge{"timer", "0:15", std::nullopt}));
}

// Opens a wide window for each test and keeps its entry at hand, because voice note takes are
// reached through the entry.
struct PlaybookTransportTest : PlaybookWindowFixture {
    QPointer<PlaybookWindow> window;
    // Null until the opener has run. The controller hands the entry out and the fixture does not
    // delete it.
    PlaybookWindowEntry* entry = nullptr;

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        controller->installSceneOpener([this](const QUuid& id) {
            entry = controller->entry(id);
            window = new PlaybookWindow(*entry, *controller);
            window->resize(1500, 900);
            window->show();
        });
    }
    void TearDown() override {
        // The window was built from the entry and the controller, so it goes before the base
        // fixture takes them down.
        delete window.data();
        PlaybookWindowFixture::TearDown();
    }
    PlaybookContent& content() { return window->content(); }
    PlaybookTransportBar& bar() { return *window->transport(); }
    // There may be no player at all while a clip is on its way, so both its existence and its
    // loaded state are waited for.
    bool landed() {
        return waitVideo([&] { return content().stage().currentPlayer() && content().stage().currentPlayer()->isLoaded(); });
    }
    // The windows on the stage's side of the splitter get the room the transport needs.
    void openWindow(const std::string& playlistId) {
        // The playlist is opened before the window is shown, so the window starts with its items
        // in place. Waiting for exposure gives the visibility and size checks a window that is
        // really on screen.
        open(playlistId);
        controller->showPrimaryWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
};

TEST_F(PlaybookTransportTest, TheControlsFollowTheSelectionAndCallTheWindow) {
    openWindow(addPlaylist("Sets", 3));
    EXPECT_FALSE(bar().previousButton()->button()->isEnabled());
    EXPECT_TRUE(bar().nextButton()->button()->isEnabled()); // nothing selected among three
    // The second argument asks for playback. No events run before the next checks, so they see the
    // clip still loading: the pause symbol is already there, but frame steps are off.
    content().selectItem(0, true);
    EXPECT_EQ(bar().playButton()->button()->symbol(), "pause.fill"); // loading, and will play when it lands
    EXPECT_FALSE(bar().speedControls()->previousFrameButton()->isEnabled());
    EXPECT_EQ(bar().counterPill()->text(), "Item 1 of 3");
    EXPECT_TRUE(bar().counterPill()->isVisible());
    EXPECT_FALSE(bar().previousButton()->button()->isEnabled());
    ASSERT_TRUE(landed());
    EXPECT_TRUE(bar().speedControls()->nextFrameButton()->isEnabled());

    // Next moves the selection at once, and the counter follows before the new clip has landed.
    bar().nextButton()->button()->click();
    EXPECT_EQ(bar().counterPill()->text(), "Item 2 of 3");
    EXPECT_TRUE(bar().previousButton()->button()->isEnabled());
    // The clip has to be loaded before the play button is pressed, so that the press pauses a
    // player that is there.
    ASSERT_TRUE(landed());
    bar().playButton()->button()->click();
    EXPECT_TRUE(waitVideo([&] { return !content().stage().isPlaying(); }));
    EXPECT_EQ(bar().playButton()->button()->symbol(), "play.fill");

    // A frame step pauses and moves one whole frame of the 25 fps footage.
    MediaPlayer* player = content().stage().currentPlayer();
    const double before = player->currentTime();
    static_cast<QAbstractButton*>(bar().speedControls()->nextFrameButton())->click();
    // One frame at 25 fps is 0.04 seconds. The allowed error of 0.004 is a tenth of that, so a
    // step of no frames or of two would fail.
    EXPECT_TRUE(waitVideo([&] { return std::abs(player->currentTime() - (before + 1.0 / 25)) < 0.004; }))
        << before << " → " << player->currentTime();

    // Muting at 0.4 and unmuting gives full volume, the speaker following.
    content().setVolume(0.4f);
    // The same button is kept through the whole sequence, which shows that its symbol is updated
    // in place.
    RowSymbolButton* mute = bar().volumeControl()->muteButton();
    EXPECT_EQ(mute->symbol(), "speaker.wave.2.fill");
    mute->click();
    EXPECT_EQ(content().volume(), 0.0f);
    EXPECT_EQ(mute->symbol(), "speaker.slash.fill");
    mute->click();
    EXPECT_EQ(content().volume(), 1.0f);
    EXPECT_EQ(mute->symbol(), "speaker.wave.3.fill");
    // The slider has to follow a volume that was changed by the button and not by dragging.
    EXPECT_DOUBLE_EQ(bar().volumeControl()->slider()->value(), 1.0);

    // The fullscreen toggle calls its hook, and shows what the window's presenting state says.
    int toggles = 0;
    // Putting a counter in place of the hook means that the press changes no presenting state,
    // which is why the symbol below is still the one for entering fullscreen.
    bar().onToggleFullscreen = [&] { ++toggles; };
    bar().fullscreenButton()->button()->click();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(bar().fullscreenButton()->button()->symbol(), "arrow.up.left.and.arrow.down.right");
}

TEST_F(PlaybookTransportTest, TheScrubberSeeksWhereItIsDraggedAndShowsTheRange) {
    openWindow(addPlaylist("Sets", 1));
    content().selectItem(0, false);
    ASSERT_TRUE(landed());
    PlaybookScrubber* scrubber = bar().scrubber();
    // The footage is two seconds long, and the positions further down are worked out from that
    // length.
    EXPECT_EQ(scrubber->lengthText(), "0:02");
    EXPECT_EQ(scrubber->elapsedText(), "0:00");
    const int width = scrubber->width();
    // Guards the arithmetic on the width: on a very narrow scrubber one pixel would be worth too
    // much time for the tolerance.
    ASSERT_GT(width, 100);
    QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(width / 4, 10));
    EXPECT_TRUE(content().isDraggingScrubber());
    QTest::mouseMove(scrubber, QPoint(width * 3 / 4, 10));
    // Three quarters of two seconds is 1.5. The time is read before the release, so it shows that
    // the drag seeks as it goes and not only at its end.
    EXPECT_NEAR(content().currentTime(), 1.5, 0.05);
    // The release lies 40 pixels beyond the scrubber and is held to the end of the range, so
    // progress is exactly 1.
    QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(width + 40, 10)); // past the end: the end
    EXPECT_FALSE(content().isDraggingScrubber());
    EXPECT_NEAR(content().currentTime(), 2.0, 0.01);
    EXPECT_DOUBLE_EQ(scrubber->shownProgress(), 1.0);
    EXPECT_EQ(scrubber->elapsedText(), "0:02");
}

TEST_F(PlaybookTransportTest, ANarrowWindowDropsTheCounterAndTheTrimLabelsRatherThanTruncating) {
    openWindow(addPlaylist("Sets", 2));
    content().selectItem(1, false);
    // Laid out with room to spare: the counter shows and the trim label is whole.
    const auto roomy = [&] {
        const QToolButton* button = bar().trimControls()->trimInButton();
        // A button narrower than its size hint would cut its label short, so visibility and text
        // alone are not enough. Both labels and widths settle during layout, which is why this is
        // polled.
        return bar().counterPill()->isVisible() && !button->text().isEmpty() && button->width() >= button->sizeHint().width();
    };
    ASSERT_TRUE(QTest::qWaitFor(roomy, 10'000));
    QToolButton* trimIn = bar().trimControls()->trimInButton();
    EXPECT_TRUE(bar().counterPill()->isVisible());
    EXPECT_FALSE(trimIn->text().isEmpty());
    EXPECT_GE(trimIn->width(), trimIn->sizeHint().width()); // the label whole, not cut short
    EXPECT_TRUE(trimIn->isEnabled());

    // The minimum width alone may still leave the stage enough room, so the splitter is also told
    // to give most of the space to the side columns.
    window->resize(PlaybookWindow::kMinimumWidth, 900);
    // The stage column gets what the side columns leave it.
    window->findChild<QSplitter*>()->setSizes({380, 100, 460});
    // The form and the label are waited for together, because the label may change in a later
    // layout pass than the form. Form 1 is the one without the counter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar().pillGroup()->currentForm() == 1u && trimIn->text().isEmpty(); }, 10'000));
    EXPECT_EQ(bar().pillGroup()->currentForm(), 1u);
    EXPECT_FALSE(bar().counterPill()->isVisible());
    EXPECT_TRUE(trimIn->text().isEmpty());
    // Fullscreen must stay reachable in the narrow form. Only the counter and the label text give
    // way.
    EXPECT_TRUE(bar().fullscreenButton()->isVisible());

    window->resize(1500, 900);
    // The three sizes add up to the window's 1500, with 1060 for the stage, which is enough for
    // form 0 and whole labels again.
    window->findChild<QSplitter*>()->setSizes({200, 1060, 240});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar().pillGroup()->currentForm() == 0u && roomy(); }, 10'000));
    EXPECT_EQ(bar().pillGroup()->currentForm(), 0u);
    EXPECT_TRUE(bar().counterPill()->isVisible());
    EXPECT_GE(trimIn->width(), trimIn->sizeHint().width());
}

TEST_F(PlaybookTransportTest, TheDetailsCardShowsTheSelectedClipOrVideoWithItsButtons) {
    auto video = slide("V", 15);
    video.itemType = "video";
    video.title.clear();
    video.mediaFilename = "v.mp4";
    video.durationSeconds = 2;
    // The last argument edits the playlist's manifest, here to give the second clip a title and
    // notes of its own.
    const auto id = addPlaylist("Sets", 2, {video}, {}, [](PlaylistFileManifest& file) {
        file.clips[1].title = "Press";
        file.clips[1].notes = "Deny the wing";
    });
    // The video item's file, so that it resolves and plays.
    for (const auto& entry : manager->playlists.get())
        if (entry.id == id)
            if (const auto media = manager->voiceNotes().mediaDirectory(id)) {
                std::filesystem::create_directories(*media);
                // The copy must carry the name set as mediaFilename above, or the item would find
                // no file. It is in place before the window opens and selects anything.
                std::filesystem::copy_file(videoClip("playbook_clip.mp4", 2), *media / "v.mp4");
            }
    openWindow(id); // c0 c1 V
    PlaybookDetailsRow* details = bar().details();
    EXPECT_FALSE(details->isVisible());

    content().selectItem(1, false);
    // A clip offers voice note, laser and annotation but no edit button. The video further down
    // swaps the voice note for the edit button.
    EXPECT_EQ(details->shows(), PlaybookDetailsRow::Shows::clip);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->card()->titleLabel()->text(), "Press");
    EXPECT_TRUE(details->voiceNoteButton()->isVisible());
    EXPECT_TRUE(details->laserButton()->isVisible());
    EXPECT_TRUE(details->annotateButton()->isVisible());
    EXPECT_FALSE(details->editButton()->isVisible());
    // Clicking the details line opens the notes editor for the selected row, filled with the
    // stored notes.
    QTest::mouseClick(details->card()->detailsLine(), Qt::LeftButton);
    EXPECT_EQ(content().editingNotesRow(), 1);
    EXPECT_EQ(content().editingNotesText, "Deny the wing");
    // Ends the notes edit, so that the voice note part starts without another editor open.
    content().editingNotesClipKey.reset();

    // "Voice Note" opens a take over the clip; the transport is held while it is open.
    details->voiceNoteButton()->recordButton()->click();
    ASSERT_TRUE(entry->voiceNotes.hasTake());
    EXPECT_EQ(entry->voiceNotes.voiceTake.get()->target().title, "Press");
    EXPECT_FALSE(bar().isEnabled());
    // Discarding the take is enough to free the transport. Nothing has to be recorded or saved for
    // it.
    entry->voiceNotes.discardTake();
    EXPECT_TRUE(bar().isEnabled());

    content().selectItem(2, false);
    ASSERT_EQ(details->shows(), PlaybookDetailsRow::Shows::video);
    EXPECT_EQ(details->card()->titleLabel()->text(), AppLanguage::string("Untitled Video"));
    EXPECT_FALSE(details->voiceNoteButton()->isVisible());
    EXPECT_TRUE(details->editButton()->isVisible());
    EXPECT_EQ(bar().counterPill()->text(), "Item 3 of 3"); // counted among the items, so no video pill
    EXPECT_FALSE(bar().videoPill()->isVisible());
    details->editButton()->click();
    ASSERT_TRUE(content().editingSlideKey);
    // The video is row 2 of the list but number 0 among the custom items, and the slide editor
    // counts by the latter.
    EXPECT_EQ(content().editingSlideRow(), 0);
}

TEST_F(PlaybookTransportTest, TheAnnotateToggleWaitsForLoadingFootageAndIgnoresAGoneRow) {
    openWindow(addPlaylist("Sets", 2));
    content().selectItem(0, false);
    ASSERT_TRUE(landed());
    // Kept for comparison, to show later that the drawing starts on the next clip's player and not
    // on this one.
    MediaPlayer* first = content().stage().currentPlayer();
    AnnotateToggleButton* annotate = bar().details()->annotateButton();
    annotate->click();
    EXPECT_TRUE(content().isAnnotating());
    EXPECT_EQ(annotate->text(), AppLanguage::string("Done"));
    annotate->click();
    EXPECT_FALSE(content().isAnnotating());

    // Pressed while the next clip loads: drawing starts once it has landed, on its player.
    content().selectItem(1, false);
    // Proves that the press comes during loading. With the clip already there the test would only
    // repeat the simple toggle above.
    ASSERT_TRUE(content().stage().loadingKey());
    annotate->click();
    EXPECT_FALSE(content().isAnnotating());
    // The press is remembered, not lost: without a second one, annotation begins once the new clip
    // has landed.
    ASSERT_TRUE(waitVideo([&] { return content().isAnnotating(); }));
    EXPECT_NE(content().stage().currentPlayer(), first);
    content().endAnnotating();

    // The selected row gone (the last clip removed under the window): nothing to draw on.
    manager->items().removeClip(1, *manager->selectedPlaylistId());
    // The higher row went first, so row 0 still means the same clip here. Now the list is empty
    // and the selection points at nothing.
    manager->items().removeClip(0, *manager->selectedPlaylistId());
    // Called directly, without the button, so the content itself has to refuse when there is no
    // selected row.
    content().startAnnotating();
    EXPECT_FALSE(content().isAnnotating());
}

TEST_F(PlaybookTransportTest, AVoiceNoteTakeCoversThePictureAndHoldsBothHeaders) {
    openWindow(addPlaylist("Sets", 2));
    // The header has no accessor of its own here and is reached as the parent of the playbook's
    // name field.
    QWidget* windowHeader = window->playbookName()->parentWidget();
    QWidget* playlistHeader = window->stageHeader();
    ASSERT_NE(window->stagePages()->currentWidget(), window->stagePicture()) << "no clip picked: an empty state";

    // Opened from a row while no clip is on the stage: the picture is shown for the take to cover.
    content().startVoiceNoteTake(manager->currentClips->front());
    // Starting the take needs no selection: the clip is handed over directly, and the stage page
    // switches to the picture to make room for the cover.
    ASSERT_TRUE(entry->voiceNotes.hasTake());
    EXPECT_EQ(window->stagePages()->currentWidget(), window->stagePicture());
    auto* cover = window->stagePicture()->findChild<VoiceNoteTakeView*>();
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->isVisible());
    // The cover has to fill the picture exactly, so that no part of the stage is left showing
    // beside the take.
    EXPECT_EQ(cover->geometry(), window->stagePicture()->rect());
    // All three are held in the same way, disabled and dimmed by an opacity effect, so that the
    // user can see that they do not respond.
    for (QWidget* held : {windowHeader, playlistHeader, static_cast<QWidget*>(&bar())}) {
        EXPECT_FALSE(held->isEnabled());
        auto* dim = qobject_cast<QGraphicsOpacityEffect*>(held->graphicsEffect());
        ASSERT_TRUE(dim);
        EXPECT_DOUBLE_EQ(dim->opacity(), 0.45);
    }
    EXPECT_TRUE(window->itemList()->isEnabled()) << "the item list is not held";

    entry->voiceNotes.discardTake();
    // Qt leaves objects given to deleteLater alive until their deferred delete events are handled.
    // Sending those events by hand makes the cover really go before the search below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->stagePicture()->findChild<VoiceNoteTakeView*>());
    for (QWidget* freed : {windowHeader, playlistHeader}) {
        EXPECT_TRUE(freed->isEnabled());
        // The effect is taken off completely and not just set to full opacity, so the headers are
        // drawn normally again.
        EXPECT_FALSE(freed->graphicsEffect());
    }
    // No clip was selected at any point, so the stage returns to a page other than the picture
    // once the take is over.
    EXPECT_NE(window->stagePages()->currentWidget(), window->stagePicture());
}

} // namespace
