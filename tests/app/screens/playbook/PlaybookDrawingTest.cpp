// Drawing on the playbook stage: entering and leaving drawing mode, the canvas, laser and toolbar
// over the stage's player, holds driven by that player, and the slide viewer for slides.
#include <cmath>

#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <QToolButton>

#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "testing/TempDir.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/AnnotationManager.h"
#include "records/AnnotationKeys.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "engines/annotation/AnnotationUndoPublisher.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookSlideViewer.h"
#include "screens/playlists/CustomItemStage.h"
#include "screens/playbook/PlaybookStagePicture.h"
#include "screens/playbook/PlaybookVideoPlayerView.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/SlideStageView.h"
#include "services/AppLanguage.h"
#include "state/AnnotationHoldRuntime.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Exercises drawing over playbook clips, from the content's drawing mode down to the widgets that
// show it. Selecting an item puts a player or a slide on the stage; the drawings are keyed by that
// item's id, and the hold runtime follows the stage's player to stop a clip on a drawing's frame.
// Landing and playback are asynchronous, so the tests wait for a player before judging it. Later
// tests send real mouse and key events through an open window, and the last ones check the slide
// viewer and slide stage with no playlist at all.
struct PlaybookDrawingTest : PlaybookContentFixture {
    AnnotationManager& drawings() { return manager->annotationManager(); }
};

TEST_F(PlaybookDrawingTest, DrawingModePausesAtTheInMarkerAndKeysDrawingsByTheItemsId) {
    // Clip 1 is trimmed to 0.5–1.5 s of its file; neither clip has an id yet.
    open(addPlaylist("Marks", 2, {}, {}, [](PlaylistFileManifest& file) {
        // With the ids cleared, the key checked further down can come only from an id given after
        // the playlist was opened.
        for (auto& clip : file.clips) clip.id.reset();
        file.clips[1].trimStartMs = file.clips[1].startTimeMs + 500;
        file.clips[1].trimEndMs = file.clips[1].startTimeMs + 1500;
    }));
    content->selectItem(1, true);
    ASSERT_TRUE(landed());
    MediaPlayer* player = content->stage().currentPlayer();
    // Playing beyond 0.7 s puts the clip clear of its in marker at 0.5 s, so the return to the
    // marker is a real jump.
    ASSERT_TRUE(waitVideo([&] { return content->stage().isPlaying() && player->currentTime() > 0.7; }));
    // A selection made earlier must not survive into drawing mode; it is expected to be empty
    // after the toggle.
    drawings().setSelectedAnnotationId("someone");

    content->toggleAnnotating();
    EXPECT_TRUE(content->isAnnotating());
    EXPECT_TRUE(waitVideo([&] { return player->isPaused(); }));
    EXPECT_NEAR(content->currentTime(), 0.5, 1e-9);
    // The content's time is held to the marker exactly, while the player gets a wait and 20 ms of
    // slack for its seek to land.
    EXPECT_TRUE(waitVideo([&] { return std::abs(player->currentTime() - 0.5) < 0.02; }));
    EXPECT_FALSE(drawings().selectedAnnotationId());
    EXPECT_EQ(drawings().currentTool(), AnnotationToolType::arrow);
    // The clip has an id, and its drawings are kept and held under it.
    const auto& id = manager->currentClips.get()[1].id;
    ASSERT_TRUE(id);
    EXPECT_EQ(content->drawingKey(), AnnotationSharedFields::playbookItemKey(*id));
    // The hold runtime must look under the same key that the drawings are stored with, or it would
    // find none of them to stop for.
    EXPECT_EQ(content->holdRuntime().surface().angleId, *content->drawingKey());
    EXPECT_TRUE(content->canvasTakesInput());

    content->toggleAnnotating();
    EXPECT_FALSE(content->isAnnotating());
    EXPECT_EQ(drawings().currentTool(), AnnotationToolType::select);
    EXPECT_FALSE(content->canvasTakesInput());

    // A presenter who had the pen keeps it.
    drawings().chooseTool(AnnotationToolType::pen, false);
    // The pen was chosen outside drawing mode and stays, where the first entry ended on the arrow
    // and leaving went back to select.
    content->beginAnnotating(nullptr);
    EXPECT_EQ(drawings().currentTool(), AnnotationToolType::pen);
    EXPECT_TRUE(content->isAnnotating());
}

TEST_F(PlaybookDrawingTest, TheToggleWaitsForLoadingFootageAndIgnoresAGoneRow) {
    open(addPlaylist("Loads", 2, {slide("S", 15)})); // c0 c1 S
    // A slide has nothing to draw on.
    content->selectItem(2, false);
    content->toggleAnnotating();
    EXPECT_FALSE(content->isAnnotating());

    content->selectItem(0, false);
    ASSERT_TRUE(landed());
    content->selectItem(1, true);
    // The toggle has to arrive while c1 is still loading; with the footage already landed, drawing
    // mode would start at once and the waiting would go untested.
    ASSERT_TRUE(content->stage().loadingKey());
    content->toggleAnnotating();
    EXPECT_FALSE(content->isAnnotating()); // not on the clip it replaces
    ASSERT_TRUE(landed());
    // The one toggle made during loading takes effect on landing, with no second call, and the key
    // is that of the clip that arrived.
    EXPECT_TRUE(content->isAnnotating());
    EXPECT_EQ(content->drawingKey(), AnnotationSharedFields::playbookItemKey("c1"));
    // The pause after the arrival's play: the player reports it once mpv has taken it.
    MediaPlayer* drawnOn = content->stage().currentPlayer();
    EXPECT_TRUE(waitVideo([&] { return drawnOn->isPaused(); }));

    // Another selection leaves drawing mode.
    content->selectItem(0, false);
    EXPECT_FALSE(content->isAnnotating());
}

TEST_F(PlaybookDrawingTest, HoldsFollowTheStagesPlayerAndSlidesDetachThem) {
    open(addPlaylist("Holds", 1, {slide("S", 15)})); // c0 S
    content->selectItem(0, false);
    ASSERT_TRUE(landed());
    AnnotationHoldRuntime& hold = content->holdRuntime();
    ASSERT_TRUE(hold.transport());
    ASSERT_TRUE(hold.transport()->target);
    EXPECT_EQ(hold.transport()->target->player, content->stage().currentPlayer());
    // A zero offset means the player's time is used for the drawings as it is.
    EXPECT_EQ(hold.transport()->target->offsetMs, 0);
    EXPECT_EQ(hold.surface().angleId, AnnotationSharedFields::playbookItemKey("c0"));
    EXPECT_TRUE(hold.isTicking());
    // The drawings' clock is the clip file's own time, on the frame the exact seek landed on.
    MediaPlayer* player = content->stage().currentPlayer();
    content->seekStageToMs(1234.5);
    EXPECT_TRUE(waitVideo([&] {
        const double at = player->currentTime();
        // 1234.5 ms is 1.2345 s. The 25 fps footage has a frame every 40 ms, so 41 ms lets the
        // seek land on a neighbouring frame. The drawings' clock is then compared with where the
        // player really is, to within 1 ms, and not with the time that was asked for.
        return std::abs(at - 1.2345) < 0.041 && std::abs(drawings().currentTimeMs() - at * 1000) <= 1;
    })) << drawings().currentTimeMs() << " " << player->currentTime();
    // A time that is not a number has no place to land, so nothing is expected of it here beyond
    // the steps after it still working.
    content->seekStageToMs(std::nan(""));
    content->selectItem(1, false);
    // A slide has no player to follow, so the ticking that ran for the clip must stop.
    EXPECT_FALSE(hold.isTicking());
    content->seekStageToMs(500); // nothing on the stage: ignored
}

TEST_F(PlaybookDrawingTest, AHeldDrawingStopsThePlayingClipOnItsFrameAndPlaysOn) {
    open(addPlaylist("Held", 1));
    // At 500 ms the exact seek shows the 25 fps footage's next frame; at 0 the clip starts on it.
    for (const int64_t at : {500, 0}) {
        // Set again on every pass, because leaving drawing mode at the end of the previous pass
        // put the tool back to select, and createAnnotation is meant to make an arrow.
        drawings().setCurrentTool(AnnotationToolType::arrow);
        auto arrow = drawings().createAnnotation(AnnotationSharedFields::playbookItemKey("c0"), {100, 100}, {400, 300});
        arrow->startTimeMs = at;
        // The clip should stand still for 800 ms on this drawing and then go on by itself.
        arrow->holdMs = 800;
        drawings().addAnnotation(arrow);
        content->selectItem(0, true);
        ASSERT_TRUE(landed()) << at;
        AnnotationHoldRuntime& hold = content->holdRuntime();
        ASSERT_TRUE(waitVideo([&] { return hold.hold->has_value(); })) << at;
        // The hold is recorded at the drawing's own start, 500 or 0, even though the picture shown
        // may be the next frame.
        EXPECT_EQ(hold.hold.get()->frameMs, at);
        MediaPlayer* player = content->stage().currentPlayer();
        EXPECT_TRUE(waitVideo([&] { return player->isPaused(); })) << at;
        // The count runs out and the clip plays on past the drawing.
        EXPECT_TRUE(waitVideo([&] {
            // The clip has to get 0.1 s beyond the drawing: past 0.6 s for the one at 500 ms, past
            // 0.1 s for the one at 0. Playing again without a new hold shows that the drawing just
            // held does not catch the clip a second time.
            return !hold.hold->has_value() && !player->isPaused() && player->currentTime() > at / 1000.0 + 0.1;
        })) << at << " " << hold.hold->has_value() << player->isPaused() << " " << player->currentTime();
        // Drawing mode takes the clip back to its start, from its end too: played again, the
        // drawing stops again.
        if (at == 0) ASSERT_TRUE(waitVideo([&] { return content->isAtEnd(); }));
        // Entering pauses and returns to the start, and leaving keeps it there, so the clip waits
        // near 0 until playback is asked for.
        content->toggleAnnotating();
        content->toggleAnnotating();
        ASSERT_TRUE(waitVideo([&] { return player->isPaused() && player->currentTime() < 0.05; })) << at;
        content->togglePlayback();
        // The earlier hold must not count as spent once the clip has gone back; the same drawing
        // has to stop it again.
        EXPECT_TRUE(waitVideo([&] { return hold.hold->has_value(); })) << at;
        // Left in place, the arrow at 500 ms would also hold the clip in the pass at 0, on its way
        // to the end.
        drawings().deleteAnnotation(*arrow);
    }
}

TEST_F(PlaybookDrawingTest, PresentingLaysTheStagesDrawingsAndLaserOverTheAudience) {
    open(addPlaylist("Shown", 1, {slide("S", 15)})); // c0 S
    drawings().setCurrentTool(AnnotationToolType::arrow);
    // A level line from x 200 to x 1700 with a stroke of 40 is long and thick enough for one pixel
    // in the middle of the picture to find it.
    auto arrow = drawings().createAnnotation(AnnotationSharedFields::playbookItemKey("c0"), {200, 540}, {1700, 540});
    arrow->strokeWidth = 40;
    drawings().addAnnotation(arrow);
    content->selectItem(0, false);
    ASSERT_TRUE(landed());
    content->presentPlaylist();
    ExternalDisplayController& display = ExternalDisplayController::shared();
    ASSERT_TRUE(content->isPresenting());
    // The addresses are compared: the audience must read the very laser state the stage writes, as
    // a copy would not follow the pointer.
    EXPECT_EQ(display.sharedLaserState(), &content->laserState());
    AudienceOverlayHost* host = display.momentOverlayHostingView();
    ASSERT_TRUE(host);
    ASSERT_TRUE(waitVideo([&] { return host->hasRoot(); }));
    // The arrow crosses the middle of the audience picture.
    const QImage seen = host->grab().toImage();
    const QPoint middle(seen.width() / 2, seen.height() / 2);
    // The overlay is transparent where nothing is drawn, so any alpha above 0 at this pixel is the
    // arrow.
    EXPECT_GT(qAlpha(seen.pixel(middle)), 0);

    content->selectItem(1, false);
    EXPECT_EQ(qAlpha(host->grab().toImage().pixel(middle)), 0) << "a slide has no drawings over it";
    // The controller is shared by the whole process, so presenting is ended here and not left on
    // for the next test.
    display.stopPresenting();
}

// The window's stage: the layers over the player follow drawing mode, and a drag on the canvas
// draws on the item on the stage.
struct PlaybookStageWindowTest : PlaybookOpenWindowFixture {};

TEST_F(PlaybookStageWindowTest, ADragInDrawingModeDrawsOnTheClipAndEscapeLeaves) {
    open(addPlaylist("Draw", 2, {slide("S", 15)}));
    controller->showPrimaryWindow();
    // The window must be on screen before its handle can take mouse events and its layers have
    // their sizes.
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    PlaybookContent& content = window->content();
    content.selectItem(1, false);
    ASSERT_TRUE(waitVideo([&] { return content.stage().currentPlayer() != nullptr; }));
    PlaybookStagePicture* picture = window->stagePicture();
    EXPECT_TRUE(window->stagePages()->currentWidget() == picture);
    EXPECT_FALSE(picture->canvas()->isInteractive());
    EXPECT_FALSE(picture->toolbar()->isVisible());
    // The canvas already knows which clip it lies over while drawing mode is off; the mode decides
    // whether it takes input.
    EXPECT_EQ(picture->canvas()->surface().angleId, AnnotationSharedFields::playbookItemKey("c1"));

    content.toggleAnnotating();
    AnnotationCanvas* canvas = picture->canvas();
    EXPECT_TRUE(canvas->isInteractive());
    EXPECT_TRUE(picture->toolbar()->isVisible());
    // The toolbar lies on its dark plate, whatever the stage calls it.
    const QImage plate = picture->toolbar()->grab().toImage();
    // Three pixels in from the left edge at half height is beside the buttons, on the plate
    // itself, which must be nearly opaque and nearly black.
    const QColor inside = plate.pixelColor(3, plate.height() / 2);
    EXPECT_GT(inside.alpha(), 200) << inside.name(QColor::HexArgb).toStdString();
    EXPECT_LT(inside.lightness(), 40) << inside.name(QColor::HexArgb).toStdString();
    EXPECT_FALSE(picture->laser()->isVideoPaused()); // the canvas has the pointer
    // The drag runs from a quarter to half of the width, so a canvas wider than 200 gives at least
    // 50 pixels of movement, enough to be a drawing and not a click.
    ASSERT_TRUE(waitVideo([&] { return canvas->width() > 200 && canvas->height() > 100; }));
    // Through the window, so the press lands on whatever lies on top there.
    const QPoint from = canvas->mapTo(window, QPoint(canvas->width() / 4, canvas->height() / 2));
    const QPoint to = canvas->mapTo(window, QPoint(canvas->width() / 2, canvas->height() / 2));
    QWindow* handle = window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    // A reference to the live list, so it can be read again below once undo and redo have changed
    // it.
    const auto& all = manager->annotationManager().annotations();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->angleId, AnnotationSharedFields::playbookItemKey("c1"));
    EXPECT_FALSE(manager->annotationManager().isDragging); // a hold would never count down
    // The window's Edit menu is offered the drawing's undo while drawing mode is on.
    const auto offered = publishedAnnotationUndo(window);
    ASSERT_TRUE(offered && offered->canUndo);
    offered->undo();
    EXPECT_TRUE(manager->annotationManager().annotations().empty());
    // The offer is fetched again after the undo, so that canRedo tells the state now and not the
    // one before it.
    ASSERT_TRUE(publishedAnnotationUndo(window)->canRedo);
    publishedAnnotationUndo(window)->redo();
    ASSERT_EQ(manager->annotationManager().annotations().size(), 1u);
    // Delete acts on the selection, so the arrow that redo brought back is selected explicitly
    // first.
    manager->annotationManager().setSelectedAnnotationId(all[0]->id());
    // Delete takes the selected drawing away while drawing.
    ASSERT_TRUE(manager->annotationManager().selectedAnnotationId());
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(manager->annotationManager().annotations().empty());

    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(content.isAnnotating());
    // Withdrawing the offer is what lets the Edit menu fall back to the playbook's own undo.
    EXPECT_FALSE(publishedAnnotationUndo(window)) << "out of drawing mode Undo is the playbook's";
    EXPECT_FALSE(canvas->isInteractive());
    EXPECT_FALSE(picture->toolbar()->isVisible());
    EXPECT_TRUE(picture->laser()->isVideoPaused()); // a paused picture takes laser strokes
    bool tapped = false;
    picture->laser()->setOnTap([&] { tapped = true; });
    // The click lands where the drag began. The canvas took the press there a moment ago; out of
    // drawing mode it must let the same point through to the laser layer.
    QTest::mouseClick(handle, Qt::LeftButton, {}, from);
    EXPECT_TRUE(tapped);
    // The toolbar's close button ends drawing mode as well.
    content.toggleAnnotating();
    QTest::mouseClick(picture->toolbar()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(content.isAnnotating());
}

TEST_F(PlaybookStageWindowTest, EscapeCancelsAnUnfinishedLinkAndReturnCommitsOneWhereverTheFocusIs) {
    open(addPlaylist("Links", 1));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    PlaybookContent& content = window->content();
    content.selectItem(0, false);
    ASSERT_TRUE(waitVideo([&] { return content.stage().currentPlayer() != nullptr; }));
    content.toggleAnnotating();
    ASSERT_TRUE(content.isAnnotating());
    AnnotationManager& drawings = manager->annotationManager();
    // The place names both the host and the surface, so the unfinished link belongs to the
    // playbook and to the clip on its stage.
    const DrawingPlace place{DrawingHost::playbook, content.drawingSurface()};
    const auto startLink = [&] {
        drawings.setCurrentTool(AnnotationToolType::playerLink);
        drawings.addLinkNode({300, 500}, place);
        drawings.addLinkNode({900, 500}, place);
        // Two nodes are placed but not yet an annotation: they stay pending until Return commits
        // them or Escape drops them.
        ASSERT_TRUE(drawings.hasPendingClicks(DrawingHost::playbook));
    };
    // The item list has the focus, not the canvas.
    window->itemList()->setFocus();

    startLink();
    // The key goes to the list, which has no part in drawing, so the window has to route it to the
    // pending link.
    QTest::keyClick(window->itemList(), Qt::Key_Escape);
    EXPECT_FALSE(drawings.hasPendingClicks(DrawingHost::playbook));
    EXPECT_TRUE(drawings.annotations().empty());
    EXPECT_TRUE(content.isAnnotating()) << "the first Escape only drops the unfinished link";

    startLink();
    QTest::keyClick(window->itemList(), Qt::Key_Return);
    EXPECT_FALSE(drawings.hasPendingClicks(DrawingHost::playbook));
    // The two pending nodes become a single annotation, keyed to the clip on the stage, and
    // drawing mode stays on for the next one.
    ASSERT_EQ(drawings.annotations().size(), 1u);
    EXPECT_EQ(drawings.annotations()[0]->angleId, AnnotationSharedFields::playbookItemKey("c0"));
    EXPECT_TRUE(content.isAnnotating());

    // Nothing unfinished: Escape leaves drawing mode.
    QTest::keyClick(window->itemList(), Qt::Key_Escape);
    EXPECT_FALSE(content.isAnnotating());
}

TEST_F(PlaybookStageWindowTest, ASlideShowsInTheViewerWhoseButtonsStepAndEdit) {
    open(addPlaylist("Slides", 1, {slide("A", 15), slide("B", 25)})); // c0 A B
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    PlaybookContent& content = window->content();
    content.selectItem(1, false);
    PlaybookSlideViewer* viewer = window->slideViewer();
    EXPECT_EQ(window->stagePages()->currentWidget(), viewer);
    ASSERT_TRUE(viewer->model());
    EXPECT_EQ(viewer->model()->plan.title, "Slide A");
    EXPECT_EQ(viewer->model()->durationText, "0:03");
    // Row 1 counts from zero, so the label reads item 2 of the 3 in c0, A, B.
    EXPECT_EQ(viewer->positionLabel()->text(), AppLanguage::string("Item %lld of %lld", std::nullopt, {2LL, 3LL}));
    ASSERT_TRUE(viewer->stage());
    // These slides come without media here, so the stage shows the placeholder card.
    EXPECT_TRUE(qobject_cast<SlidePlaceholderView*>(viewer->stage()->content()));

    QTest::mouseClick(viewer->nextButton(), Qt::LeftButton);
    EXPECT_EQ(content.selectedItemID(), "custom:B");
    QTest::mouseClick(viewer->nextButton(), Qt::LeftButton); // the last item: disabled
    EXPECT_EQ(content.selectedItemID(), "custom:B");
    ASSERT_TRUE(viewer->editButton());
    EXPECT_EQ(viewer->editButton()->text(), AppLanguage::string("Edit Slide"));
    QTest::mouseClick(viewer->editButton(), Qt::LeftButton);
    // B is item 2 of the playlist counted from zero, but the row to edit is 1, because slide rows
    // leave out the clip c0.
    EXPECT_EQ(content.editingSlideRow(), 1);
    QTest::mouseClick(viewer->previousButton(), Qt::LeftButton);
    EXPECT_EQ(content.selectedItemID(), "custom:A");
}

TEST(PlaybookSlideViewerRules, PositionBadgeAndLabels) {
    struct Case {
        int64_t index, total;
        bool back, on;
    };
    // Going back needs an index above 0, going on needs another item after this one: index 4 of 5
    // is the last, so back is allowed and on is not. The pair 2 of 0 is an index left over from a
    // list that has emptied; it must not offer a next item.
    for (const Case& c : {Case{0, 1, false, false}, Case{0, 5, false, true}, Case{4, 5, true, false}, Case{2, 0, true, false}}) {
        const PlaybookSlideViewer::Position position{c.index, c.total};
        EXPECT_EQ(PlaybookSlideViewer::canStepBack(position), c.back) << c.index << "/" << c.total;
        EXPECT_EQ(PlaybookSlideViewer::canStepOn(position), c.on) << c.index << "/" << c.total;
    }
    EXPECT_EQ(PlaybookSlideViewer::positionText({0, 1}).toStdString(), "Item 1 of 1");
    const auto video = PlaybookSlideViewer::badge(SlideRenderPlan::Kind::video);
    const auto slide = PlaybookSlideViewer::badge(SlideRenderPlan::Kind::image);
    // Symbol, label and colour are joined into one string, so a single comparison covers the whole
    // badge.
    EXPECT_EQ(std::string(video.symbol) + video.label + video.hex, "video.fillVIDEOff5722");
    EXPECT_EQ(std::string(slide.symbol) + slide.label + slide.hex, "photo.fillSLIDE9c27b0");
    EXPECT_STREQ(PlaybookSlideViewer::editLabel(SlideRenderPlan::Kind::video), "Edit Video");
    EXPECT_STREQ(PlaybookSlideViewer::editLabel(SlideRenderPlan::Kind::image), "Edit Slide");
}

TEST(PlaybookSlideViewerRules, LayoutsLeaveOutWhatTheyAreNotGiven) {
    PlaybookSlideViewer viewer;
    PlaybookSlideViewer::Model model;
    model.plan.title = "Zone";
    model.plan.notes = "Trap the corner";
    struct Case {
        bool presenting, notesOverlay, edit, position;
        std::optional<std::string> notes;
        bool wantsNotes, wantsEdit, wantsBar;
    };
    // Notes need presenting, the overlay switched on and text that is not empty. The edit button
    // and the step bar need their action or position, and both vanish while presenting: the second
    // and third rows give the same edit and position and differ in that.
    for (const Case& c : {Case{false, false, false, false, "Trap", false, false, false},
                          Case{false, false, true, true, "Trap", false, true, true},
                          Case{true, true, true, true, "Trap", true, false, false},
                          Case{true, true, false, false, "", false, false, false},
                          Case{true, true, false, false, std::nullopt, false, false, false},
                          Case{true, false, false, false, "Trap", false, false, false}}) {
        model.isPresenting = c.presenting;
        model.showsNotesOverlay = c.notesOverlay;
        model.plan.notes = c.notes;
        model.position = c.position ? std::optional(PlaybookSlideViewer::Position{1, 3}) : std::nullopt;
        PlaybookSlideViewer::Actions actions;
        if (c.edit) actions.onEdit = [] {};
        // One viewer serves every row, so show must also take away what the row before put there;
        // the notes of the third row have to be gone in the fourth.
        viewer.show(model, nullptr, actions);
        const auto label = [&] { return std::to_string(c.presenting) + std::to_string(c.edit) + std::to_string(c.position); };
        EXPECT_EQ(viewer.notesLabel() != nullptr, c.wantsNotes) << label();
        EXPECT_EQ(viewer.editButton() != nullptr, c.wantsEdit) << label();
        EXPECT_EQ(viewer.previousButton() != nullptr, c.wantsBar) << label();
        EXPECT_TRUE(viewer.stage());
    }
    // Presented notes stand in the playlist screen's bubble, as typed.
    model.isPresenting = model.showsNotesOverlay = true;
    model.plan.notes = "<b>Trap</b> the corner";
    viewer.show(model, nullptr, {});
    ASSERT_TRUE(viewer.notesLabel());
    EXPECT_TRUE(qobject_cast<CustomItemNotesOverlay*>(viewer.notesLabel()->parentWidget()));
    // The text is typed by the user, so its tags must appear as characters and not turn the word
    // bold.
    EXPECT_EQ(viewer.notesLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(viewer.notesLabel()->text(), "<b>Trap</b> the corner");
    model.isPresenting = false;
    viewer.show(model, nullptr, {});
    // Outside presenting the title is a separate label, found by its object name, and it follows
    // the same plain-text rule.
    const auto* title = viewer.findChild<QLabel*>(QStringLiteral("slideViewerTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

TEST(SlideStage, PicturesFitAndMissingOrEmptyMediaShowTheCard) {
    TempDir dir;
    const auto picture = dir / "board.png";
    QImage board(400, 200, QImage::Format_RGB32);
    board.fill(Qt::red);
    ASSERT_TRUE(board.save(QString::fromStdString(picture.string())));
    using Case = SlideRenderPlan::Content::Case;

    SlideRenderPlan plan;
    plan.title = "Board";
    plan.content = {Case::image, picture};
    SlideStageView shown(plan, 12, 6, true, {});
    EXPECT_EQ(shown.image().size(), QSize(400, 200));
    // A picture that loads is held by the stage itself, with no child view; the content view is
    // for cards and videos.
    EXPECT_EQ(shown.content(), nullptr);
    // A margin of 12 leaves 800 by 600. The 400 by 200 picture can grow 2 times in width and 3
    // times in height, so 2 wins and gives 800 by 400. The 200 left over in height is split
    // evenly: 12 + 100 = 112 from the top.
    EXPECT_EQ(SlideStageView::imageFrame({400, 200}, {824, 624}, 12), QRectF(12, 112, 800, 400));

    std::filesystem::remove(picture); // deleted after the plan was made
    SlideStageView gone(plan, 12, 6, true, {});
    auto* card = qobject_cast<SlidePlaceholderView*>(gone.content());
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->warningLabel());
    EXPECT_EQ(card->warningLabel()->text(), AppLanguage::string("Unable to load image"));
    EXPECT_EQ(card->titleLabel()->text(), "Board");
    EXPECT_EQ(card->titleLabel()->textFormat(), Qt::PlainText); // "Zone <i>D</i>" reads as typed

    SlideRenderPlan empty;
    // With no media chosen, nothing has failed to load: the card falls back to a title for its
    // kind and shows no warning, unlike the deleted picture above.
    empty.kind = SlideRenderPlan::Kind::video;
    SlideStageView blank(empty, 0, 0, false, {});
    card = qobject_cast<SlidePlaceholderView*>(blank.content());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), AppLanguage::string("Untitled Video"));
    EXPECT_EQ(card->warningLabel(), nullptr);
    EXPECT_EQ(card->notesLabel(), nullptr);

    // A video plan shows the caller's view.
    SlideRenderPlan video;
    video.kind = SlideRenderPlan::Kind::video;
    video.content = {Case::video, dir / "clip.mov"};
    QWidget* made = nullptr;
    // The stage passes itself or a child as the parent, and the view is handed that parent, so Qt
    // deletes it along with the stage.
    SlideStageView playing(video, 0, 6, true, [&](const std::filesystem::path&, QWidget* parent) {
        return made = new PlaybookVideoPlayerView(nullptr, parent);
    });
    // Checked before the comparison, since a factory that was not called would leave both pointers
    // null and equal.
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(playing.content(), made);
}

} // namespace
