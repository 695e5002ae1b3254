/*
 * Drives the blueprint editor's view models, widgets and static helpers through Qt events and
 * direct calls, then compares widget state, view-model state and stored data with exact values.
 * Tests on the EditorWidgets fixture share one view model over an in-memory library and a
 * hand-driven clock, so a change can be followed from the widget through the model to the library
 * without real waiting. The LayerMenu fixture works on a real database file in a temporary folder
 * and counts the notifications posted while a test runs. Other tests need no fixture and give
 * their widget or static function its input directly. Order matters inside many tests: later
 * checks build on the zoom, selection, stored layers or cache left by earlier steps.
 */
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QKeyEvent>
#include <QWheelEvent>

#include "app/engines/MemoryBlueprintStore.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "keys/RoutedKey.h"
#include "screens/blueprints/BlueprintCanvasSurface.h"
#include "screens/blueprints/BlueprintCanvasView.h"
#include "screens/blueprints/BlueprintEditorView.h"
#include "screens/blueprints/BlueprintHeaderView.h"
#include "screens/blueprints/BlueprintSidebarView.h"
#include "state/NavigationState.h"
#include "testing/WindowContext.h"
#include "window/PlaylistWindowServices.h"
#include "window/ProjectContext.h"
#include "database/DatabaseManager.h"
#include "ui/SegmentedChoice.h"
#include "screens/blueprints/ButtonEditorSheets.h"
#include "screens/blueprints/ButtonFaces.h"
#include "screens/blueprints/ChipFlowLayout.h"
#include "screens/blueprints/LayerChipEditor.h"
#include "screens/blueprints/LayerHierarchyMenu.h"
#include "services/NotificationCenter.h"
#include "testing/AnalysisDatabase.h"
#include "testing/ManualScheduler.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

// Builds a blueprint holding a single moment button. Its id "m" and its place (400, 300) are
// relied on further down: the click test aims at that point, and the drag test expects x to go
// from 400 to 450.
Blueprint libraryEntry(std::string id, std::string name) {
    Blueprint b;
    b.id = std::move(id);
    b.name = std::move(name);
    b.isDefault = true;
    MomentButton m;
    m.id = "m";
    m.name = "Drive";
    m.category = "Offense";
    m.color = "2979ff";
    m.x = 400;
    m.y = 300;
    b.moments = {m};
    return b;
}

// Gives each test a fresh library, clock and loaded view model. The library and clock are shared
// pointers, so a test can read what was stored, make updates fail or move time on while the model
// uses the same objects. The model is declared last and is therefore destroyed first.
struct EditorWidgets : ::testing::Test {
    std::shared_ptr<test::MemoryBlueprintLibrary> lib = std::make_shared<test::MemoryBlueprintLibrary>();
    std::shared_ptr<test::ManualScheduler> clock = std::make_shared<test::ManualScheduler>();
    std::unique_ptr<BlueprintEditorViewModel> model;

    // The library has to be filled before loadBlueprints runs, or there would be no "Alpha" to
    // edit. The toast hook is replaced by an empty function before loading, so no toast raised
    // through it has an effect.
    void SetUp() override {
        lib->blueprints = {libraryEntry("A", "Alpha")};
        model = std::make_unique<BlueprintEditorViewModel>(nullptr, false, std::nullopt, test::memoryStore(lib), clock);
        model->setToastHook([](const EngineToast&) {});
        model->loadBlueprints();
    }
};

// The percentage is cut, not rounded: 0.8999 is 89.99 percent and shows as 89%, where rounding
// would give 90%.
TEST(BlueprintCanvasView, ThePercentageShowsTheWholeNumberPart) {
    EXPECT_EQ(BlueprintCanvasView::zoomPercentText(1.25), QStringLiteral("125%"));
    EXPECT_EQ(BlueprintCanvasView::zoomPercentText(0.8999), QStringLiteral("89%"));
    EXPECT_EQ(BlueprintCanvasView::zoomPercentText(1.0), QStringLiteral("100%"));
    EXPECT_EQ(BlueprintCanvasView::zoomPercentText(0.5), QStringLiteral("50%"));
}

// The empty canvas's hint stands at (1000, 300) when the view shows it whole there, and moves
// just enough to be read whole when the view shows less of the plane.
TEST(BlueprintCanvasSurface, TheEmptyHintIsReadWholeInTheViewShown) {
    // The expected centres keep 300 units free at each side of the hint and 60 above it. A view
    // ending at x = 1050 gives 1050 - 300 = 750, one starting at 900 gives 900 + 300 = 1200, and
    // one starting at y = 600 gives 660. A view too narrow for that centres the hint: 100 + 400 /
    // 2 = 300. In the last case only 1500 to 2000 of the view lies on the plane, so the middle is
    // 1750.
    const struct {
        const char* view;
        QRectF visible;
        QPointF centre;
    } cases[] = {
        {"the whole plane", QRectF(0, 0, 2000, 1500), QPointF(1000, 300)},
        {"a 1600-px window's canvas", QRectF(0, 0, 1050, 780), QPointF(750, 300)},
        {"scrolled right", QRectF(900, 0, 1050, 780), QPointF(1200, 300)},
        {"holding the hint's place", QRectF(650, 100, 700, 400), QPointF(1000, 300)},
        {"scrolled down", QRectF(0, 600, 1600, 500), QPointF(1000, 660)},
        {"narrower than the hint", QRectF(100, 0, 400, 700), QPointF(300, 300)},
        {"past the plane's edge", QRectF(1500, 0, 1000, 800), QPointF(1750, 300)},
    };
    for (const auto& c : cases) {
        const QPointF centre = BlueprintCanvasSurface::emptyHintCentre(c.visible);
        EXPECT_DOUBLE_EQ(centre.x(), c.centre.x()) << c.view;
        EXPECT_DOUBLE_EQ(centre.y(), c.centre.y()) << c.view;
    }
}

TEST_F(EditorWidgets, CtrlWheelZoomsWithinHalfAndDoubleAndButtonsStep) {
    BlueprintCanvasView view(*model);
    view.resize(900, 600);
    view.show();
    auto* surface = view.surface();
    // Sends a Ctrl+wheel event straight to the viewport, as the surface would receive it from the
    // platform. A delta of 120 is one notch of an ordinary wheel; the sign gives the direction.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(100, 100), surface->viewport()->mapToGlobal(QPointF(100, 100)), {}, {0, delta},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface->viewport(), &e);
    };
    // Twenty notches up are more than enough to reach the upper limit, so the exact value 2.0
    // proves the clamp and not the step size. The forty notches down do the same for 0.5 from the
    // other end.
    for (int i = 0; i < 20; ++i) wheel(120);
    EXPECT_DOUBLE_EQ(model->state().canvasZoom, 2.0);
    // The start value for a pinch has to follow the wheel; otherwise a pinch begun after wheeling
    // would scale from an outdated zoom.
    EXPECT_DOUBLE_EQ(model->state().pinchStartZoom, 2.0);
    for (int i = 0; i < 40; ++i) wheel(-120);
    EXPECT_DOUBLE_EQ(model->state().canvasZoom, 0.5);
    const auto percent = view.findChildren<QLabel*>();
    // The percentage label is looked up by its text, so this also shows that the view refreshed
    // the label after the model changed.
    EXPECT_TRUE(std::any_of(percent.begin(), percent.end(), [](QLabel* l) { return l->text() == QStringLiteral("50%"); }));
    // The step starts from the lower limit left by the wheel: 0.5 becomes 0.6, one tenth more.
    model->stepZoomIn();
    EXPECT_DOUBLE_EQ(model->state().canvasZoom, 0.6);
}

// The keys as three keyboards send them with Ctrl held: X key codes (evdev + 8), Qt's key and
// the text. Ctrl+0 resets the zoom on each, and the keys that sit where a Mac keeps 0 stay theirs.
TEST_F(EditorWidgets, CtrlZeroResetsTheZoomOnUsGermanAndFrenchKeyboards) {
    // One key press and what it must do. A row with both flags false is a key the editor has to
    // leave unconsumed.
    struct Press {
        const char* keyboard;
        int qtKey;
        quint32 scanCode;
        const char* text;
        bool resetsZoom;
        bool undoes;
    };
    // Scan code 29 is the telling one: it is Y on the US keyboard and Z on the German one, so the
    // position alone cannot decide the action. In the same way 19 is the 0 position on all three,
    // although the French key reports Qt::Key_Agrave and the text "à".
    const Press presses[] = {
        {"US 0", Qt::Key_0, 19, "0", true, false},
        {"US Y", Qt::Key_Y, 29, "y", false, false},
        {"US Z", Qt::Key_Z, 52, "z", false, true},
        {"German 0", Qt::Key_0, 19, "0", true, false},
        {"German Z", Qt::Key_Z, 29, "z", false, true},
        {"German Y", Qt::Key_Y, 52, "y", false, false},
        {"French 0 (the \u00e0 key)", Qt::Key_Agrave, 19, "\u00e0", true, false},
        {"French Z", Qt::Key_Z, 25, "z", false, true},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.keyboard);
        // Each press gets its own snapshot and a zoom of 1.6, so there is something to undo and a
        // reset to 1.0 can be seen. The stack size is taken after the push, so a smaller size
        // later means the press itself took a step off.
        model->pushUndoSnapshot();
        model->edit([](auto& s) { s.canvasZoom = 1.6; });
        const size_t undoSteps = model->state().undoStack.size();
        // The three numbers after the modifiers are the native scan code, virtual key and
        // modifiers. Only the scan code is filled in, because the routed key takes its keyCode
        // from it below.
        const QKeyEvent event(QEvent::KeyPress, press.qtKey, Qt::ControlModifier, press.scanCode, 0, 0,
                              QString::fromUtf8(press.text));
        RoutedKey key;
        const auto chord = KeyChord::fromEvent(event);
        ASSERT_TRUE(chord);
        key.chord = *chord;
        key.keyCode = static_cast<int>(event.nativeScanCode());
        // The key passes through editorKey first, as the view translates a routed key before the
        // model handles it. Calling handleKey with the raw key would bypass the keyboard handling
        // under test.
        const bool consumed = model->handleKey(BlueprintEditorView::editorKey(key));
        EXPECT_EQ(consumed, press.resetsZoom || press.undoes);
        // Comparing the two truth values checks both directions: a reset must give exactly 1.0,
        // and any other key, undo included, must not bring the zoom to 1.0.
        EXPECT_EQ(model->state().canvasZoom == 1.0, press.resetsZoom);
        EXPECT_EQ(model->state().undoStack.size() < undoSteps, press.undoes);
    }
}

// Follows one button through selecting, opening, clearing and dragging. The steps share one model,
// so each begins with the selection and editor state left by the one before.
TEST_F(EditorWidgets, AClickSelectsADoubleClickOpensTheEditorAndEmptyCanvasClears) {
    BlueprintCanvasView view(*model);
    view.resize(900, 700);
    view.show();
    auto* viewport = view.surface()->viewport();
    // At the starting zoom and scroll, viewport and canvas coordinates agree, so the button's
    // stored place (400, 300) can be clicked directly. The other point, (860, 650), is far from
    // the only button.
    const QPoint onButton(400, 300), empty(900 - 40, 650);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onButton);
    EXPECT_THAT(model->state().selectedIds, ElementsAre("m"));
    EXPECT_FALSE(model->state().editingMoment);
    // The platform sends the second click as a double click in place of its press.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(onButton), viewport->mapToGlobal(QPointF(onButton)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onButton);
    ASSERT_TRUE(model->state().editingMoment);
    EXPECT_EQ(model->state().editingMoment->id, "m");
    // The editor is closed by hand so that the next click meets the canvas in its ordinary state.
    model->edit([](auto& s) { s.editingMoment.reset(); });
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(model->state().selectedIds.empty());

    // A drag of the button moves it by the pointer's distance over the zoom.
    model->setZoom(2.0);
    // Focus point and scroll bars go back to the origin because zooming may have moved the view.
    // Only then does the button at (400, 300) appear at (400 * 2, 300 * 2) = (800, 600), where the
    // press is aimed.
    model->edit([](auto& s) { s.zoomFocusPoint = {0, 0}; });
    view.surface()->horizontalScrollBar()->setValue(0);
    view.surface()->verticalScrollBar()->setValue(0);
    const QPoint scaled(800, 600);
    QTest::mousePress(viewport, Qt::LeftButton, {}, scaled);
    // Two moves make this a drag with an intermediate position. The pointer ends 100 pixels from
    // the press, which at zoom 2.0 is 100 / 2 = 50 canvas units, so x becomes 400 + 50 = 450.
    QTest::mouseMove(viewport, scaled + QPoint(50, 0));
    QTest::mouseMove(viewport, scaled + QPoint(100, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, scaled + QPoint(100, 0));
    EXPECT_EQ(model->state().currentBlueprint.moments[0].x, 450);
    // The model and the library are checked separately: the first shows the move, the second that
    // releasing the mouse wrote it to the store.
    EXPECT_EQ(lib->blueprints[0].moments[0].x, 450) << "the drag's end stores it";
}

// "Saved!" stays for 2 seconds and "Save Failed" for 3. Each is checked 0.1 before its end and
// again at the end, so both a status cleared too early and one cleared too late are caught.
TEST_F(EditorWidgets, SaveButtonFollowsTheSaveStatusOnTheClock) {
    BlueprintHeaderView header(*model);
    header.resize(1200, 60);
    auto* save = header.findChild<QPushButton*>(QStringLiteral("saveBlueprint"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->text(), QStringLiteral("Save Blueprint"));
    model->saveBlueprint();
    EXPECT_EQ(save->text(), QStringLiteral("Saved!"));
    clock->advance(1.9);
    EXPECT_EQ(save->text(), QStringLiteral("Saved!"));
    clock->advance(0.1);
    EXPECT_EQ(save->text(), QStringLiteral("Save Blueprint"));
    // Makes the library refuse the next update, so the same saveBlueprint call takes the failure
    // path.
    lib->failUpdate = true;
    model->saveBlueprint();
    EXPECT_EQ(save->text(), QStringLiteral("Save Failed"));
    clock->advance(2.9);
    EXPECT_EQ(save->text(), QStringLiteral("Save Failed"));
    clock->advance(0.1);
    EXPECT_EQ(save->text(), QStringLiteral("Save Blueprint"));
}

TEST_F(EditorWidgets, NarrowBarsLoseTheirSubtitlesFirstAndTheToolbarTightensBelow600) {
    BlueprintCanvasView canvas(*model);
    canvas.show();
    auto* bar = canvas.findChild<QWidget*>(QStringLiteral("canvasToolbar"));
    ASSERT_NE(bar, nullptr);
    // Finds a label by its exact text, because the subtitles are not looked up by object name.
    // Changing a subtitle's wording means changing the text passed in here too.
    const auto subtitle = [](QWidget& w, const char* text) {
        for (auto* l : w.findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(text)) return l;
        // The cast gives both return statements the same type; a bare nullptr would stop the
        // compiler from deducing the lambda's return type.
        return static_cast<QLabel*>(nullptr);
    };
    struct Case {
        int width;
        bool subtitle;
        int rowSpacing, controlSpacing;
    };
    // The two widths sit on either side of the limit: 599 is still narrow, and 600 already has the
    // subtitle and the wider spacing.
    for (const Case c : {Case{599, false, 8, 4}, Case{600, true, 16, 6}}) {
        canvas.resize(c.width, 400);
        // Lets pending resize and layout events run before the spacing and visibility are read.
        QApplication::processEvents();
        // isHidden tells whether the label itself was hidden, regardless of whether its parents
        // are on screen.
        EXPECT_EQ(!subtitle(canvas, "Drag to position, double-click to configure")->isHidden(), c.subtitle) << c.width;
        EXPECT_EQ(bar->layout()->spacing(), c.rowSpacing) << c.width;
        // The controls are the third item of the toolbar's layout and form a layout of their own.
        // Adding or moving an item before them changes this index.
        EXPECT_EQ(bar->layout()->itemAt(2)->layout()->spacing(), c.controlSpacing) << c.width;
    }

    BlueprintHeaderView header(*model);
    header.resize(1400, 60);
    header.show();
    QApplication::processEvents();
    auto* headerSubtitle = subtitle(header, "Design moment categories, colors, and keyboard mappings");
    EXPECT_FALSE(headerSubtitle->isHidden());
    // The subtitle is far wider than the name "Alpha" and its pencil.
    header.resize(header.minimumSizeHint().width() + 20, 60);
    QApplication::processEvents();
    EXPECT_TRUE(headerSubtitle->isHidden()) << "the row without its subtitle is offered where the subtitle does not fit";
    // Widening the header again shows that the subtitle is hidden for lack of room and comes back,
    // not dropped for good.
    header.resize(1400, 60);
    QApplication::processEvents();
    EXPECT_FALSE(headerSubtitle->isHidden());
}

// "Show type icons" is one choice for every editor: another window's editor follows at once.
TEST_F(EditorWidgets, ShowTypeIconsReachesEveryOpenEditor) {
    // The choice lives in QSettings, outside the fixture, so its former value is kept here and put
    // back at the end. Removing the key makes the test start from the state where nobody has
    // chosen yet.
    const QVariant before = QSettings().value(ButtonFace::kShowIconsKey);
    QSettings().remove(ButtonFace::kShowIconsKey);
    // A second view model over the same library and clock plays the part of another window. It
    // shares no view-model state with the first, so the toggle has to reach it by another way.
    BlueprintEditorViewModel otherModel(nullptr, false, std::nullopt, test::memoryStore(lib), clock);
    otherModel.setToastHook([](const EngineToast&) {});
    otherModel.loadBlueprints();
    BlueprintCanvasView here(*model), there(otherModel);
    here.show();
    there.show();
    const auto toggle = [](QWidget& view) {
        for (auto* b : view.findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Show type icons")) return b;
        return static_cast<QToolButton*>(nullptr);
    };
    ASSERT_NE(toggle(here), nullptr);
    ASSERT_TRUE(toggle(there)->isChecked()) << "on while never set";
    // The choice is switched off in one editor and on again in the other, so the update is shown
    // to travel both ways and the stored setting is checked in between.
    toggle(here)->click();
    EXPECT_FALSE(ButtonFace::showButtonIcons());
    EXPECT_FALSE(toggle(there)->isChecked());
    toggle(there)->click();
    EXPECT_TRUE(toggle(here)->isChecked());
    // An invalid value means the key did not exist before. It is then removed again, which keeps
    // "never set" distinct from a stored value.
    if (before.isValid()) QSettings().setValue(ButtonFace::kShowIconsKey, before);
    else QSettings().remove(ButtonFace::kShowIconsKey);
}

TEST_F(EditorWidgets, RenamingKeepsSpacesAndIgnoresABlankName) {
    BlueprintHeaderView header(*model);
    header.startRename();
    // The text is put straight into the model's state, in place of typing. Three blanks count as
    // no name: "Alpha" stays, yet the rename still ends.
    model->edit([](auto& s) { s.blueprintNameText = "   "; });
    header.commitRename();
    EXPECT_EQ(model->currentBlueprint().name, "Alpha");
    EXPECT_FALSE(model->state().editingBlueprintName);
    header.startRename();
    model->edit([](auto& s) { s.blueprintNameText = " Beta "; });
    header.commitRename();
    // A name with visible characters is stored untrimmed, with its leading and trailing space.
    EXPECT_EQ(lib->blueprints[0].name, " Beta ");
}

// Paints the canvas into an image the size of a window onto it, scrolled and zoomed.
QImage paintedWindow(const BlueprintEditorViewModel& model, QPointF scroll, double zoom,
                     BlueprintCanvasSurface::Backdrop* backdrop) {
    QImage image(500, 400, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Filling it gives the cached and the fresh picture the
    // same ground, so differences come from the painting alone.
    image.fill(Qt::black);
    QPainter p(&image);
    // The translation comes before the scale, so the scroll counts in screen pixels: a canvas
    // point lands at point * zoom - scroll. With scroll (450, 300) and zoom 1.5, the button at
    // (400, 300) is painted at (150, 150).
    p.translate(-scroll);
    p.scale(zoom, zoom);
    // With a backdrop, the painting may reuse what it holds; with a null pointer, everything is
    // drawn anew. The tests use the latter as the reference picture.
    BlueprintCanvasSurface::paintCanvas(p, model, true, backdrop);
    return image;
}

// Returns the greatest difference in red, green or blue at any single pixel, so one wrong spot is
// not averaged away. Alpha is not compared. The loops run over the size of a, so b must be at
// least as large.
int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

TEST_F(EditorWidgets, TheBackdropAndTheDraggedImageDrawWhatAFreshPassDrawsAndAreRedrawnOnlyWhenTheirContentOrViewChanges) {
    // Sets up three buttons with links in several directions, so that dragging "stop", or "stop"
    // and "rest" together, leaves some links tied to a resting button.
    model->edit([](auto& s) {
        MomentButton stop = s.currentBlueprint.moments[0];
        stop.id = "stop";
        stop.name = "Stop";
        stop.x = 700;
        stop.y = 450;
        stop.deactivationLinks = std::vector<std::string>{"m"};
        // The copy is taken after "stop" got its deactivation link, so "rest" carries that link
        // too until it is reset below.
        MomentButton rest = stop;
        rest.id = "rest";
        rest.name = "Rest";
        rest.x = 520;
        rest.y = 420;
        rest.deactivationLinks.reset();
        s.currentBlueprint.moments[0].activationLinks = std::vector<std::string>{"stop", "rest"};
        s.currentBlueprint.moments[0].mutualExclusiveWith = std::vector<std::string>{"stop"};
        s.currentBlueprint.moments.push_back(stop);
        s.currentBlueprint.moments.push_back(rest);
    });
    // One backdrop lives through all steps. What it holds from one step is what the next may
    // reuse, so the steps cannot be reordered or run singly.
    BlueprintCanvasSurface::Backdrop backdrop;
    // The two counts are running totals since the first frame, not per step. A step inserted in
    // the middle that causes a rebuild raises the expected numbers of all later steps.
    struct Step {
        const char* what;
        std::function<void()> change;
        QPointF scroll;
        double zoom;
        int rebuilds;
        int carriedRebuilds;
    };
    // At zoom 1.5 the carried image can be reused while it shifts by whole pixels: the group drag
    // from (10, 10) to (24, 6) is 14 * 1.5 = 21 across and 4 * 1.5 = 6 up. Going from 26 to 27
    // shifts it by 1.5 pixels, so the carried count rises from 2 to 3 while the backdrop's stays
    // at 9.
    const std::vector<Step> steps = {
        {"first frame", [] {}, {250, 150}, 1.0, 1, 0},
        {"nothing changed", [] {}, {250, 150}, 1.0, 1, 0},
        {"a selection is not a link", [&] { model->edit([](auto& s) { s.selectedIds = {"m"}; }); }, {250, 150}, 1.0, 1, 0},
        {"a moved button", [&] { model->moveButton("stop", {720, 430}); }, {250, 150}, 1.0, 2, 0},
        {"a scroll", [] {}, {300, 150}, 1.0, 3, 0},
        {"a zoom", [] {}, {450, 300}, 1.5, 4, 0},
        {"the grid", [&] { model->edit([](auto& s) { s.showGrid = true; }); }, {450, 300}, 1.5, 5, 0},
        // The backdrop holds the resting buttons and their links; the dragged button is carried
        // as one image, and only the links between it and the others are drawn each frame.
        {"a drag begins", [&] { model->dragButton("stop", true, {14, 14}); }, {450, 300}, 1.5, 6, 1},
        {"the drag goes on", [&] { model->dragButton("stop", true, {30, 16}); }, {450, 300}, 1.5, 6, 1},
        {"the drag ends", [&] { model->endButtonDrag(); }, {450, 300}, 1.5, 7, 1},
        {"a group drag begins",
         [&] {
             // Both buttons are selected before the group drag starts. They are carried together
             // in one image, so the carried count goes up by one and not by two.
             model->edit([](auto& s) { s.selectedIds = {"stop", "rest"}; });
             model->updateGroupDrag({10, 10});
         },
         {450, 300}, 1.5, 8, 2},
        {"the group drag goes on", [&] { model->updateGroupDrag({24, 6}); }, {450, 300}, 1.5, 8, 2},
        {"a scroll during the drag", [&] { model->updateGroupDrag({26, 8}); }, {420, 300}, 1.5, 9, 2},
        // Moved by half a pixel on screen, the image is drawn afresh rather than misplaced.
        {"between two pixels", [&] { model->updateGroupDrag({27, 8}); }, {420, 300}, 1.5, 9, 3},
        {"the group drag ends", [&] { model->endButtonDrag(); }, {420, 300}, 1.5, 10, 3},
    };
    for (const auto& step : steps) {
        step.change();
        const QImage cached = paintedWindow(*model, step.scroll, step.zoom, &backdrop);
        const QImage fresh = paintedWindow(*model, step.scroll, step.zoom, nullptr);
        EXPECT_EQ(backdrop.rebuilds(), step.rebuilds) << step.what;
        EXPECT_EQ(backdrop.carriedRebuilds(), step.carriedRebuilds) << step.what;
        // A channel may differ by 2 of 255 levels, which leaves room for rounding when a picture
        // is put together from stored images. A missing or misplaced button or link differs by far
        // more.
        EXPECT_LE(largestChannelDifference(cached, fresh), 2) << step.what;
        // Guards against an empty comparison: with the links switched off, some pixel must change
        // by more than 100, which proves that links lie inside the painted window. This pass uses
        // no backdrop, so it does not touch the counts.
        model->edit([](auto& s) { s.showLinks = false; });
        EXPECT_GT(largestChannelDifference(cached, paintedWindow(*model, step.scroll, step.zoom, nullptr)), 100)
            << step.what << ": the window shows the links";
        // The links are switched on again before the backdrop is next used, so it never meets the
        // changed setting and the following step's count is unaffected.
        model->edit([](auto& s) { s.showLinks = true; });
    }
}

// The "New" button's face is one centred row of symbol, word and chevron: Qt's own corner arrow
// is hidden, and the four items are there.
TEST_F(EditorWidgets, TheSidebarsNewMenuShowsItsWordBetweenItsSymbolsAndOffersFourItems) {
    BlueprintSidebarView sidebar(*model);
    sidebar.resize(320, 700);
    sidebar.show();
    auto* button = sidebar.findChild<QToolButton*>(QStringLiteral("sidebarNewMenu"));
    ASSERT_TRUE(button && button->menu());
    EXPECT_TRUE(button->text().isEmpty()) << "the word is on the face, not the button";
    auto* word = button->findChild<QLabel*>(QStringLiteral("sidebarNewMenuText"));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text(), QStringLiteral("New"));
    int symbols = 0;
    // Labels without a picture, such as the word itself, add 0; a label with a pixmap adds 1.
    for (auto* label : button->findChildren<QLabel*>()) symbols += !label->pixmap().isNull();
    EXPECT_EQ(symbols, 2) << "plus and chevron";
    QStringList items;
    for (QAction* action : button->menu()->actions())
        if (!action->isSeparator()) items << action->text();
    EXPECT_EQ(items, (QStringList{"Blueprint", "Category", "Moment", "Layer"}));
}

// The duration choice shows what the form holds after a pick: the control keeps no selection of
// its own, so the editor must hand it the new one.
TEST(MomentConfigModal, ThePickedDurationTypeIsTheOneShownChosen) {
    MomentConfigModal::Inputs inputs;
    inputs.moment.id = "m1";
    inputs.moment.name = "Shot";
    inputs.moment.durationType = MomentDurationType::eventBased;
    MomentConfigModal modal(std::move(inputs));
    modal.show();
    auto* choice = modal.findChild<SegmentedChoice*>();
    ASSERT_NE(choice, nullptr);
    // In this control, id 1 stands for the event-based type and id 0 for the automatic duration.
    // The picks below go to 0 and back to 1, so the shown choice has to follow more than once.
    ASSERT_TRUE(choice->group()->button(1)->isChecked()) << "event-based at first";
    choice->group()->button(0)->click();
    EXPECT_EQ(modal.form().durationType, MomentDurationType::autoDuration);
    EXPECT_TRUE(choice->group()->button(0)->isChecked()) << "the pick is shown";
    EXPECT_FALSE(choice->group()->button(1)->isChecked());
    choice->group()->button(1)->click();
    EXPECT_EQ(modal.form().durationType, MomentDurationType::eventBased);
    EXPECT_TRUE(choice->group()->button(1)->isChecked());
}

// A target's name in a link menu is drawn as typed: Qt would take a lone "&" for a shortcut mark.
TEST(MomentConfigModal, LinkMenusShowTargetNamesAsTyped) {
    MomentConfigModal::Inputs inputs;
    inputs.moment.id = "m1";
    inputs.moment.name = "Shot";
    MomentButton other;
    other.id = "m2";
    other.name = "Press & Trap";
    other.color = "ff0000";
    // The list holds the edited moment itself beside the possible target, and the check below
    // looks for the target alone.
    inputs.existingMoments = {inputs.moment, other};
    MomentConfigModal modal(std::move(inputs));
    modal.show();
    auto* button = modal.findChild<QToolButton*>(QStringLiteral("linkTargetMenu"));
    ASSERT_NE(button, nullptr);
    // Raises the signal that comes before a menu opens, so its items can be read without opening a
    // popup, which could hold up the test.
    emit button->menu()->aboutToShow();
    QStringList items;
    for (QAction* action : button->menu()->actions())
        if (!action->isSeparator()) items << action->text();
    // The action's text must hold "&&", which Qt draws as a single "&". The check asks only that
    // the item is present, so other items in the menu do not matter.
    EXPECT_TRUE(items.contains(QStringLiteral("Press && Trap"))) << items.join(QLatin1Char('|')).toStdString();
}

TEST(LayerConfigModal, CategoryChipsShowNamesAsTyped) {
    LayerConfigModal::Inputs inputs;
    LayerButton layer;
    layer.id = "l1";
    layer.layerType = "Made";
    layer.category = "Shot & Result";
    inputs.layer = layer;
    inputs.existingLayers = {layer};
    LayerConfigModal modal(std::move(inputs));
    modal.show();
    QStringList chips;
    // Collects the text of all push buttons in the dialog, not the chips alone, which is why the
    // check below looks for one entry and does not compare the whole list.
    for (auto* chip : modal.findChildren<QPushButton*>()) chips << chip->text();
    EXPECT_TRUE(chips.contains(QStringLiteral("Shot && Result"))) << chips.join(QLatin1Char('|')).toStdString();
}

// The category dialog's type choice shows the type picked last.
TEST(BlueprintEditorView, TheNewCategorysPickedTypeIsTheOneShownChosen) {
    test::TempDir root;
    const std::filesystem::path bundle = root / "Types.vantorel";
    std::filesystem::create_directories(bundle);
    std::string projectId;
    {
        // The inner block ends the life of the created game before the window context opens the
        // same project; only the id is carried out.
        auto made = test::makeAnalysisGame(bundle / "project.db", "Types");
        projectId = made.projectId;
    }
    {
        // The view and its context live in this block so that they are destroyed before the final
        // database call and before the temporary folder goes.
        auto context = test::openedWindowContext(projectId, "Types", bundle, std::make_unique<PlaylistWindowServices>());
        NavigationState* navigation = NavigationState::of(context->navigationState());
        BlueprintEditorView view(*context, *navigation);
        view.resize(1300, 800);
        view.show();
        view.model().edit([](auto& s) { s.showingAddCategorySheet = true; });
        QCoreApplication::processEvents();
        SegmentedChoice* type = nullptr;
        // The view may hold more than one segmented choice, so the one that is not hidden within
        // the view is taken. isVisibleTo asks about visibility relative to the view, whether or
        // not the window itself is on screen.
        for (auto* choice : view.findChildren<SegmentedChoice*>())
            if (choice->isVisibleTo(&view)) type = choice;
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(type->group()->button(0)->isChecked()) << "moments at first";
        type->group()->button(1)->click();
        EXPECT_EQ(view.model().state().newCategoryType, BlueprintEditorViewModel::CategorySectionType::layers);
        EXPECT_TRUE(type->group()->button(1)->isChecked()) << "the pick is shown";
        EXPECT_FALSE(type->group()->button(0)->isChecked());
    }
    // Waits for an empty job on the database queue after the view and context are gone, while the
    // project's folder still exists.
    DatabaseManager::queue().sync([] {});
}

TEST(BlueprintSidebarView, CategoriesSortByCodePointAndThePaddingFollowsTheWidth) {
    // Capital letters have lower code points than small ones, so "defense" comes after "Zone".
    // "Ungrouped" gets no special place and sorts by its letters like the others.
    EXPECT_THAT(BlueprintSidebarView::sortedCategoryNames({"defense", "Ungrouped", "Zone", "Offense"}),
                ElementsAre("Offense", "Ungrouped", "Zone", "defense"));
    struct Case {
        double width, padding;
    };
    // The padding is 8 up to a width of 240 and 16 from 320 on. Between them it grows with the
    // width: 280 is halfway and gives 12.
    for (const auto& c : {Case{200, 8}, Case{240, 8}, Case{280, 12}, Case{320, 16}, Case{450, 16}})
        EXPECT_DOUBLE_EQ(BlueprintSidebarView::headerPadding(c.width), c.padding) << c.width;
}

TEST(ChipFlowLayout, WrapsIntoRowsAndAWideItemSitsAlone) {
    // With width 260 and spacing 5, the first two items take 100 + 5 + 100 = 205 and a third would
    // need 310, so it starts a new row at y = 20 + 5 = 25. The 300-wide item gets a row of its own
    // at 25 + 24 + 5 = 54. The reported width stays at 260 although that item is wider.
    const std::vector<QSizeF> items = {{100, 20}, {100, 20}, {100, 24}, {300, 20}};
    EXPECT_EQ(ChipFlowLayout::sizeThatFits(items, 260, 5), QSizeF(260, 20 + 5 + 24 + 5 + 20));
    const auto at = ChipFlowLayout::placements(items, QRectF(0, 0, 260, 200), 5);
    EXPECT_EQ(at[1], QPointF(105, 0));
    EXPECT_EQ(at[2], QPointF(0, 25));
    EXPECT_EQ(at[3], QPointF(0, 54));
    // No items give an empty size: neither the offered width nor the spacing is counted.
    EXPECT_EQ(ChipFlowLayout::sizeThatFits({}, 260, 5), QSizeF(0, 0));
}

// ---- The "Edit Layers" menu ----

struct LayerMenu : ::testing::Test {
    // The folder is declared first and so destroyed last, after the database that keeps its file
    // inside it.
    test::TempDir dir;
    std::filesystem::path file = dir / "analysis.sqlite";
    std::optional<test::AnalysisGame> analysis;
    std::string momentId;
    int tagCreated = 0;
    QMetaObject::Connection watch;

    void SetUp() override {
        analysis.emplace(test::makeAnalysisGame(file));
        momentId = analysis->database.startMoment(analysis->gameId, "Drive", std::nullopt, 1000, std::nullopt).value().id;
        // The lambda captures the fixture, while the notification center is shared and outlives
        // the test. TearDown must disconnect it, or a later post would run with a destroyed
        // fixture.
        watch = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                 [this](const QString& name, const QVariantMap&) {
                                     if (name == QLatin1String("TagCreated")) ++tagCreated;
                                 });
    }
    void TearDown() override { QObject::disconnect(watch); }
    // Each call makes a new menu object over the same moment, so checks after a change read what
    // the database holds and not what an earlier menu remembered.
    LayerHierarchyMenu menu(std::vector<LayerButton> layers = {}) { return {momentId, MomentStore(&analysis->database), layers}; }
};

TEST_F(LayerMenu, OffersBlueprintAndGameValuesInCodePointOrder) {
    // The blueprint brings "dunk" under "Shot" and "Zone" without a category; the game brings
    // "Dunk", an empty value and "Made". The groups merge both sources, keep "Dunk" and "dunk"
    // apart, leave out the empty value and put "Zone" under "Ungrouped".
    LayerButton shot;
    shot.layerType = "dunk";
    shot.category = "Shot";
    LayerButton loose;
    loose.layerType = "Zone";
    ASSERT_TRUE(analysis->database.addLayer(momentId, "Shot", std::string("Dunk"), std::nullopt));
    ASSERT_TRUE(analysis->database.addLayer(momentId, "Shot", std::string(""), std::nullopt));
    ASSERT_TRUE(analysis->database.addLayer(momentId, "Result", std::string("Made"), std::nullopt));
    const auto groups = menu({shot, loose}).hierarchy();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_THAT(groups.at("Shot"), ElementsAre("Dunk", "dunk"));
    EXPECT_THAT(groups.at("Ungrouped"), ElementsAre("Zone"));
    EXPECT_THAT(groups.at("Result"), ElementsAre("Made"));
    EXPECT_TRUE(menu().hasLayer("Shot", "Dunk"));
    // The comparison is case-sensitive: the moment carries "Dunk", which does not count as "dunk".
    EXPECT_FALSE(menu().hasLayer("Shot", "dunk"));

    QMenu shown;
    // Only the layer with a category is passed this time, so there is no "Ungrouped" menu and the
    // two titles appear in sorted order.
    menu({shot}).fill(shown);
    QStringList titles;
    for (auto* a : shown.actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Result", "Shot"}));
}

TEST_F(LayerMenu, GroupsAndValuesShowAnAmpersandAsTyped) {
    ASSERT_TRUE(analysis->database.addLayer(momentId, "Off & Def", std::string("Pick & Roll"), std::nullopt));
    QMenu shown;
    menu().fill(shown);
    ASSERT_EQ(shown.actions().size(), 1);
    EXPECT_EQ(shown.actions()[0]->text(), QStringLiteral("Off && Def"));
    ASSERT_NE(shown.actions()[0]->menu(), nullptr);
    // The group is a submenu and the value an action within it. The two texts are escaped
    // separately, so both are checked.
    EXPECT_EQ(shown.actions()[0]->menu()->actions().at(0)->text(), QStringLiteral("Pick && Roll"));
}

TEST_F(LayerMenu, LongValuesAreCutAt48CharactersAsTheUserCountsThem) {
    const std::string fifty(50, 'x');
    // Fifty characters become 48 followed by an ellipsis, so the result is 49 long; the limit
    // applies to the kept part. A value of exactly 48 is left alone.
    EXPECT_EQ(LayerHierarchyMenu::displayValue(fifty, 48), QString(48, QLatin1Char('x')) + QStringLiteral("…"));
    EXPECT_EQ(LayerHierarchyMenu::displayValue(std::string(48, 'y'), 48), QString(48, QLatin1Char('y')));
    // The accented text takes 48 * 3 = 144 bytes and 96 UTF-16 units but reads as 48 characters.
    // Counting bytes or units would cut it, possibly between a letter and its accent.
    std::string accented;
    for (int i = 0; i < 48; ++i) accented += "e\xCC\x81"; // e and a combining acute: one character each
    EXPECT_EQ(LayerHierarchyMenu::displayValue(accented, 48), QString::fromStdString(accented));
}

TEST_F(LayerMenu, ToggleRemovesTheOlderOfTwoEqualLayersAndAnnouncesOnlyChanges) {
    const auto older = analysis->database.addLayer(momentId, "Shot", std::string("Dunk"), std::nullopt).value();
    // Keeps the two inserts apart in time, so that which layer is older is not left to chance.
    QTest::qWait(5);
    const auto newer = analysis->database.addLayer(momentId, "Shot", std::string("Dunk"), std::nullopt).value();
    EXPECT_TRUE(menu().toggleLayer("Shot", "Dunk"));
    const auto left = analysis->database.getLayers(momentId);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, newer.id);
    // The newer equal layer is still there, so toggling once does not clear the tick; one call
    // takes away one layer.
    EXPECT_TRUE(menu().hasLayer("Shot", "Dunk")) << "the item stays ticked";
    EXPECT_EQ(tagCreated, 1);

    // A store that refuses: nothing changes, nothing is announced, the user is told.
    test::executeRawSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON labels BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Counts notifications other than "TagCreated", which is how the message to the user is told
    // apart from the announcement of a change.
    int toasts = 0;
    auto c = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                              [&](const QString& name, const QVariantMap&) { toasts += name != QLatin1String("TagCreated"); });
    EXPECT_FALSE(menu().toggleLayer("Result", "Made"));
    // Gives notifications still waiting in the event loop the chance to arrive before they are
    // counted.
    QCoreApplication::processEvents();
    // The lambda holds a reference to the local counter, so it must be disconnected before the
    // test function returns.
    QObject::disconnect(c);
    EXPECT_EQ(tagCreated, 1);
    EXPECT_EQ(toasts, 1);
    EXPECT_FALSE(menu().hasLayer("Result", "Made"));
    (void)older;
}

// ---- Layer chips ----

TEST(LayerChipEditor, ReturnCommitsTypedValuesOnceAndAnEmptyFieldIsDone) {
    // The typed text is split at commas and trimmed: the blank piece is dropped, "a" is already a
    // chip, and only "b" is added. The result false means that values were taken in and editing
    // goes on; true means there was nothing to commit and the edit is done.
    LayerDraft draft{"a", {"a"}, "a, b, ,a"};
    EXPECT_FALSE(LayerChipEditor::submit(draft));
    EXPECT_THAT(draft.blocks, ElementsAre("a", "b"));
    EXPECT_EQ(draft.pending, "");
    EXPECT_TRUE(LayerChipEditor::submit(draft));
    draft.pending = " , ,";
    EXPECT_TRUE(LayerChipEditor::submit(draft));
    EXPECT_EQ(draft.pending, "") << "only commas and blanks end the edit and are cleared";
    // Duplicates are matched by exact case, so "A" is added beside "a".
    draft.pending = "A";
    EXPECT_FALSE(LayerChipEditor::submit(draft));
    EXPECT_THAT(draft.blocks, ElementsAre("a", "b", "A"));

    draft.pending = "b";
    LayerChipEditor::removeChip(draft, "b"); // the pending b is committed first, then b goes
    EXPECT_THAT(draft.blocks, ElementsAre("a", "A"));
}

TEST(LayerChipEditor, AChipShowsItsValueAsTyped) {
    LayerChipEditor editor(LayerDraft::editing("Pick & Roll"), Qt::blue, {});
    editor.show();
    auto* chip = editor.findChild<QPushButton*>(QStringLiteral("layerChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Pick && Roll")); // drawn as one "&", and no Alt+R shortcut
}

TEST(LayerChipEditor, BackspaceInAnEmptyFieldTakesTheLastChip) {
    int done = 0, cancelled = 0;
    LayerDraft last;
    // The text "x, y" opens as two chips with an empty field. The three callbacks report a changed
    // draft, a finished edit and a cancelled one; the test records each separately.
    LayerChipEditor editor(LayerDraft::editing("x, y"), Qt::blue,
                           {[&](const LayerDraft& d) { last = d; }, [&] { ++done; }, [&] { ++cancelled; }});
    editor.show();
    // The field is empty, so the key removes the chip "y". The draft and the change callback must
    // both show the result.
    QTest::keyClick(editor.field(), Qt::Key_Backspace);
    EXPECT_THAT(editor.draft().blocks, ElementsAre("x"));
    EXPECT_THAT(last.blocks, ElementsAre("x"));
    QTest::keyClicks(editor.field(), "zz");
    QTest::keyClick(editor.field(), Qt::Key_Backspace);
    EXPECT_EQ(editor.field()->text(), QStringLiteral("z")) << "with text the field deletes a character";
    EXPECT_THAT(editor.draft().blocks, ElementsAre("x"));
    // The first Return turns the remaining "z" into a chip and does not finish. The second finds
    // the field empty and reports the edit as done.
    QTest::keyClick(editor.field(), Qt::Key_Return);
    EXPECT_THAT(editor.draft().blocks, ElementsAre("x", "z"));
    EXPECT_EQ(done, 0);
    QTest::keyClick(editor.field(), Qt::Key_Return);
    EXPECT_EQ(done, 1);
    QTest::keyClick(editor.field(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    // A draft with neither chips nor text has nothing to take away, and backspace says so by
    // returning false.
    LayerDraft none;
    EXPECT_FALSE(LayerChipEditor::backspace(none));
}

} // namespace
} // namespace vantorel
