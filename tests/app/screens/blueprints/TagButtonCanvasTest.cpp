/*
 * Exercises the button canvas of a blueprint, its zoom bar, its picker menu and the button faces
 * it draws, by driving real Qt widgets and reading back what they report. Most tests follow one
 * path: build moment or layer buttons, hand them over with setButtons, then click, pinch, scroll
 * or turn the wheel, and compare the callbacks, signals, zoom or scroll bar values that result.
 * Button positions are points on an unzoomed plane. Multiplying by the zoom gives content pixels,
 * and subtracting the scroll bar values from those gives viewport pixels. The saved icon setting
 * and the layout's face widths are shared beyond a single test, so a guard object puts them back.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <memory>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QWheelEvent>

#include "engines/blueprints/BlueprintLayout.h"
#include "engines/blueprints/BlueprintTemplates.h"
#include "records/CanvasZoom.h"
#include "screens/blueprints/BlueprintButtonCanvas.h"
#include "screens/blueprints/BlueprintCanvasSurface.h"
#include "screens/blueprints/BlueprintPickerMenu.h"
#include "screens/blueprints/ButtonFaces.h"
#include "services/AppLanguage.h"
#include "ui/ThemeColors.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

// The pair 808080 and 7f7f7f pins the switch from black to white text between two neighbouring
// greys. Unreadable input falls to white: "fff" is not expanded to six digits, and "#1234567" has
// one digit too many. Leading hashes are dropped even when doubled, so "##ffffff" still reads as a
// light colour.
TEST(ButtonFace, TextIsBlackOnLightColoursAndWhiteOnDarkOrUnreadableOnes) {
    struct Case {
        std::string hex;
        QColor expected;
    };
    const Case cases[] = {
        {"ffd24c", Qt::black}, {"#FFD24C", Qt::black}, {"2979ff", Qt::white}, {"808080", Qt::black},
        {"7f7f7f", Qt::white}, {"fff", Qt::white},     {"", Qt::white},       {"ffffgg", Qt::white},
        {"#1234567", Qt::white}, {"##ffffff", Qt::black},
    };
    for (const auto& c : cases) EXPECT_EQ(ButtonFace::buttonTextColor(c.hex), c.expected) << c.hex;
}

// An empty hotkey must measure the same as no hotkey at all. Otherwise a button whose hotkey was
// cleared would keep room for a badge.
TEST(ButtonFace, AHotkeyBadgeAndTheIconWidenTheFace) {
    ButtonFace plain{"Drive", "2979ff", std::nullopt, true};
    ButtonFace keyed{"Drive", "2979ff", "d", true};
    ButtonFace empty{"Drive", "2979ff", "", true};
    EXPECT_GT(keyed.idealSize(false).width(), plain.idealSize(false).width());
    EXPECT_EQ(empty.idealSize(false), plain.idealSize(false));
    EXPECT_GT(plain.idealSize(true).width(), plain.idealSize(false).width());
}

// x and y are the button's centre, not its corner: placed("A", 200, 100) covers 150 to 250 across
// and 80 to 120 down. The id is derived from the name, so two calls with the same name describe
// the same button to the canvas.
MomentButton placed(std::string name, double x, double y, std::optional<double> w = 100, std::optional<double> h = 40) {
    MomentButton b;
    b.id = "id-" + name;
    b.name = name;
    b.color = "2979ff";
    b.x = x;
    b.y = y;
    b.width = w;
    b.height = h;
    return b;
}

TEST(BlueprintButtonCanvas, ButtonsAreCentredOnTheirPointAndOnlyPlacedOnesCount) {
    // Half the size is taken off the centre: 200 - 50 = 150 and 100 - 20 = 80. Without a stored
    // size the last argument is used instead, giving 200 - 30 = 170 and 100 - 15 = 85. A missing
    // coordinate yields no frame, so callers must check before dereferencing.
    EXPECT_EQ(BlueprintButtonCanvas::frameOf(200, 100, 100, 40, {}), QRectF(150, 80, 100, 40));
    EXPECT_EQ(BlueprintButtonCanvas::frameOf(200, 100, std::nullopt, std::nullopt, QSizeF(60, 30)),
              QRectF(170, 85, 60, 30));
    EXPECT_EQ(BlueprintButtonCanvas::frameOf(200, std::nullopt, 100, 40, {}), std::nullopt);

    std::vector<std::string> pressed;
    BlueprintButtonCanvas::Actions actions;
    actions.onMoment = [&](const MomentButton& b) { pressed.push_back(b.name); };
    actions.onLayer = [&](const LayerButton& b) { pressed.push_back("layer " + b.layerType); };
    BlueprintButtonCanvas canvas(actions);
    LayerButton over;
    over.id = "l";
    over.layerType = "Made";
    over.color = "5adc8c";
    over.x = 200;
    over.y = 100;
    over.width = 40;
    over.height = 20;
    // Hidden spans -2000 to 2000 both ways and so lies under each point clicked below. The next
    // call leaves it out, which makes the click at (900, 900) prove that setButtons replaces the
    // earlier set instead of adding to it.
    canvas.setButtons({placed("A", 200, 100), placed("B", 500, 500), placed("Hidden", 0, 0, 4000, 4000)}, {over}, false);
    canvas.setButtons({placed("A", 200, 100), placed("B", 500, 500)}, {over}, false);
    // The layer covers 180 to 220 across, so x = 160 misses it and still falls inside A. At (200,
    // 100) both match and the layer wins.
    canvas.clickAt({160, 90}, Qt::LeftButton);  // A only
    canvas.clickAt({200, 100}, Qt::LeftButton); // the layer lies over A
    canvas.clickAt({500, 500}, Qt::LeftButton);
    canvas.clickAt({900, 900}, Qt::LeftButton); // empty: nothing
    EXPECT_THAT(pressed, ElementsAre("A", "layer Made", "B"));

    // With presses disabled a click on B is swallowed, so the count stays at the three presses
    // already recorded.
    canvas.setEnabledForPresses(false);
    canvas.clickAt({500, 500}, Qt::LeftButton);
    EXPECT_EQ(pressed.size(), 3u);
}

// Right-clicks at `point`, answers with the menu's entries and picks the first.
QStringList rightClickMenu(BlueprintButtonCanvas& canvas, QPointF point) {
    // Shared with the timer's lambda, so the list stays alive for whichever of the two finishes
    // last.
    auto entries = std::make_shared<QStringList>();
    // Queued before the click, because an open menu holds up clickAt until it closes. The zero
    // timer then fires from within the menu's own event loop, where the popup can be found, read
    // and closed.
    QTimer::singleShot(0, [entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // The texts are collected before anything is triggered, since the triggered action runs
        // the canvas's callback and may change what is there to read.
        for (QAction* a : menu->actions()) *entries << a->text();
        if (!menu->actions().isEmpty()) menu->actions().first()->trigger();
        menu->close();
    });
    canvas.clickAt(point, Qt::RightButton, canvas.mapToGlobal(point.toPoint()));
    QCoreApplication::processEvents(); // no menu opened: the answer runs here
    return *entries;
}

// The layout measures faces as the application has it do, for one test, with the icons on or off.
struct MeasuredFaces {
    // The old setting is read in the initialiser, before the body overwrites it. The new value is
    // stored before the widths are measured, so that the measuring runs with the wanted icon
    // state.
    explicit MeasuredFaces(bool icons) : before(QSettings().value(ButtonFace::kShowIconsKey)) {
        QSettings().setValue(ButtonFace::kShowIconsKey, icons);
        ButtonFace::measureLayoutWidths();
    }
    // Runs at the end of each loop pass, and also when a failed ASSERT returns early, so neither
    // the widths nor the setting leak into later tests.
    ~MeasuredFaces() {
        BlueprintLayout::setFaceWidths({});
        if (before.isValid()) QSettings().setValue(ButtonFace::kShowIconsKey, before);
        else QSettings().remove(ButtonFace::kShowIconsKey);
    }
    // Invalid when the key had no value beforehand. The destructor then removes the key, because
    // writing back an empty value would leave an entry that did not exist.
    QVariant before;
};

TEST(BlueprintButtonCanvas, TheDefaultBlueprintShowsEveryButtonWholeApartAndANewOneInView) {
    for (const bool icons : {true, false}) {
        SCOPED_TRACE(icons ? "icons shown" : "icons hidden");
        // Made before the blueprint and before the search for a free slot, so both run with the
        // face widths of this pass in force.
        MeasuredFaces faces(icons);
        const Blueprint blueprint = BlueprintTemplates::sportDefault("Basketball", true);
        // The tagging panel as it opens: 320 wide, the canvas at 75 %.
        BlueprintButtonCanvas canvas({});
        canvas.resize(320, 700);
        canvas.show();
        // At 75 % a width of 320 pixels shows at most about 426 units of the plane (320 / 0.75),
        // which is the room the default buttons are viewed in.
        canvas.setZoom(CanvasZoom::defaultZoom, CanvasZoom::defaultZoom);
        canvas.setButtons(blueprint.moments, blueprint.layers, false);

        // One record for moments and layers alike, so the overlap, hit and width checks below run
        // over both kinds together. The frame is in plane units; the two widths compare what the
        // editor gives a button with what its face needs.
        struct Drawn {
            std::string name;
            QRectF frame;
            double editorWidth;
            double faceWidth;
        };
        std::vector<Drawn> drawn;
        for (const auto& b : blueprint.moments) {
            const QSizeF face = ButtonFace{b.name, b.color, b.hotkey, true}.idealSize(icons);
            // Both dereferences rely on the default blueprint giving its buttons a position, as
            // frameOf returns nothing without one. The face size only matters where the button
            // stores no size of its own.
            drawn.push_back({b.name, *BlueprintButtonCanvas::frameOf(b.x, b.y, b.width, b.height, face),
                             BlueprintCanvasSurface::drawnFrame(b, icons)->width(), face.width()});
        }
        for (const auto& b : blueprint.layers) {
            const QSizeF face = ButtonFace{b.layerType, b.color, b.hotkey, false}.idealSize(icons);
            // The editor's face is measured with the localized layer name, while the canvas frame
            // above uses the stored one. The two can differ in width, so each is measured
            // separately.
            const double editorFace = ButtonFace{localizedText(b.layerType), b.color, b.hotkey, false}.idealSize(icons).width();
            drawn.push_back({b.layerType, *BlueprintButtonCanvas::frameOf(b.x, b.y, b.width, b.height, face),
                             BlueprintCanvasSurface::drawnFrame(b, icons)->width(), editorFace});
        }
        // Guards the loops below, which would pass without checking anything if the template came
        // back empty.
        ASSERT_EQ(drawn.size(), 21u);
        for (size_t i = 0; i < drawn.size(); ++i) {
            // Starting at i + 1 compares each pair once, 210 pairs for 21 buttons, and keeps a
            // button from being compared with itself.
            for (size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].frame.intersects(drawn[j].frame)) << drawn[i].name << " / " << drawn[j].name;
            // Nothing covers any corner of the face: the canvas finds this button there.
            const QRectF inside = drawn[i].frame.adjusted(1, 1, -1, -1);
            for (const QPointF corner : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
                const auto hit = canvas.hitAt(corner);
                // A miss gives an empty string, which fails against the button's name, as does a
                // hit on another button lying on top.
                EXPECT_EQ(hit.moment ? hit.moment->name : hit.layer ? hit.layer->layerType : "", drawn[i].name);
            }
            // The blueprint editor gives the face its whole width, so no name is cut there either.
            EXPECT_GE(drawn[i].editorWidth, drawn[i].faceWidth) << drawn[i].name;
        }

        // A button made on the tagging screen lands in the first free cell; the canvas brings it into view.
        MomentButton added;
        added.id = "added";
        added.name = "Zone Press Defence";
        added.color = "2979ff";
        added.hotkey = "G";
        // The name, colour and hotkey are set by now, so the width asked for is that of the
        // finished button. The slot is sought in the blueprint without it, so it cannot collide
        // with itself.
        const auto slot = BlueprintLayout::freeSlot(blueprint, BlueprintLayout::kGridTop, BlueprintLayout::widthOf(added));
        added.x = slot.x;
        added.y = slot.y;
        auto moments = blueprint.moments;
        moments.push_back(added);
        // The same buttons plus one: this call has to scroll the new button into view by itself,
        // as the test never touches the scroll bars.
        canvas.setButtons(moments, blueprint.layers, false);
        const QSizeF face = ButtonFace{added.name, added.color, added.hotkey, true}.idealSize(icons);
        const QRectF frame = *BlueprintButtonCanvas::frameOf(added.x, added.y, added.width, added.height, face);
        // Both rectangles are in zoomed content pixels. A frame starting at plane x = 400 starts
        // at 300 when the zoom is 0.75, and the visible part starts at the scroll bar values.
        const QRectF onScreen(frame.topLeft() * canvas.zoom(), frame.size() * canvas.zoom());
        const QRectF visible(canvas.horizontalScrollBar()->value(), canvas.verticalScrollBar()->value(),
                             canvas.viewport()->width(), canvas.viewport()->height());
        EXPECT_TRUE(visible.contains(onScreen)) << "visible " << visible.x() << " shown at " << onScreen.x();
        for (const auto& d : drawn) EXPECT_FALSE(d.frame.intersects(frame)) << d.name;
    }
}

TEST(BlueprintButtonCanvas, ARightClickOffersToEditTheMomentOrTheLayerUnderThePointer) {
    std::vector<std::string> edited;
    BlueprintButtonCanvas::Actions actions;
    actions.onEditMoment = [&](const MomentButton& b) { edited.push_back(b.name); };
    // Does nothing on purpose: the helper triggers the first entry, which is the edit one, so only
    // edits need recording.
    actions.onDeleteMoment = [&](const MomentButton&) {};
    actions.onEditLayer = [&](const LayerButton& b) { edited.push_back("layer " + b.layerType); };
    BlueprintButtonCanvas canvas(actions);
    LayerButton made;
    made.id = "l";
    made.layerType = "Made";
    made.x = 500;
    made.y = 500;
    made.width = 100;
    made.height = 40;
    canvas.setButtons({placed("A", 200, 100)}, {made}, false);
    canvas.resize(2000, 1500);
    canvas.show();
    EXPECT_EQ(rightClickMenu(canvas, {200, 100}), QStringList({"Edit Moment", "Delete Moment"}));
    EXPECT_EQ(rightClickMenu(canvas, {500, 500}), QStringList({"Edit Layer"}));
    EXPECT_TRUE(rightClickMenu(canvas, {900, 900}).isEmpty()); // empty canvas: no menu
    EXPECT_THAT(edited, ElementsAre("A", "layer Made"));

    actions.onEditLayer = nullptr; // where layers cannot be edited, no menu
    BlueprintButtonCanvas plain(actions);
    plain.setButtons({}, {made}, false);
    plain.resize(2000, 1500);
    plain.show();
    EXPECT_TRUE(rightClickMenu(plain, {500, 500}).isEmpty());
}

TEST(BlueprintButtonCanvas, ZoomStaysWithinItsBoundsAndAPinchKeepsThePointerStill) {
    EXPECT_DOUBLE_EQ(BlueprintButtonCanvas::zoomToolClick(1.4), 1.5);
    EXPECT_DOUBLE_EQ(BlueprintButtonCanvas::zoomToolClick(1.5), 1.5);
    EXPECT_DOUBLE_EQ(BlueprintButtonCanvas::zoomToolClick(0.75), 1.05);
    EXPECT_DOUBLE_EQ(BlueprintButtonCanvas::pinched(1.4, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(BlueprintButtonCanvas::pinched(0.5, 0.1), 0.3);
    EXPECT_DOUBLE_EQ(BlueprintButtonCanvas::pinched(1.0, 1.2), 1.2);
    // The second point is in content pixels, not viewport pixels. It sits 500 - 100 = 400 from the
    // left edge of the view; at 1.2 the same spot moves to 600, so the view must start at 600 -
    // 400 = 200. Downwards, 400 * 1.2 - 350 = 130.
    const QPointF origin = BlueprintButtonCanvas::anchoredOrigin({100, 50}, {500, 400}, 1.0, 1.2);
    EXPECT_NEAR(origin.x(), 200, 1e-9);
    EXPECT_NEAR(origin.y(), 130, 1e-9);

    BlueprintButtonCanvas canvas({});
    std::vector<std::pair<double, double>> reported;
    QObject::connect(&canvas, &BlueprintButtonCanvas::zoomChanged,
                     [&](double zoom, double last) { reported.emplace_back(zoom, last); });
    canvas.setZoom(1.4, 1.4);
    canvas.setZoomToolActive(true);
    // With the zoom tool active a click zooms instead of pressing a button. The step from 1.4 is
    // cut off at 1.5, and the click reports the resting zoom along with the current one.
    canvas.clickAt({1900, 1400}, Qt::LeftButton);
    EXPECT_EQ(reported.back(), (std::pair<double, double>{1.5, 1.5}));
    canvas.pinchBegin();
    // The scale applies to the zoom the pinch began with: 1.5 * 0.5 = 0.75.
    canvas.pinchScale(0.5);
    EXPECT_DOUBLE_EQ(canvas.zoom(), 0.75);
    EXPECT_DOUBLE_EQ(canvas.lastZoom(), 1.5); // at rest only when the pinch ends
    canvas.pinchEnd();
    EXPECT_DOUBLE_EQ(canvas.lastZoom(), 0.75);
}

// Ctrl and the wheel zoom as a pinch does, about the pointer; the wheel alone scrolls the plane.
TEST(BlueprintButtonCanvas, CtrlAndTheWheelZoomLikeAPinchAboutThePointer) {
    BlueprintButtonCanvas canvas({});
    canvas.resize(600, 400);
    canvas.show();
    // The scroll checks need a viewport with its real size, so there is no point in going on if
    // the window never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    std::vector<std::pair<double, double>> reported;
    QObject::connect(&canvas, &BlueprintButtonCanvas::zoomChanged,
                     [&](double zoom, double last) { reported.emplace_back(zoom, last); });
    const auto wheel = [&](QPointF at, int notches, Qt::KeyboardModifiers modifiers) {
        // 120 is the angle Qt reports for one notch of an ordinary wheel. The pixel delta is left
        // null, so the canvas has only the angle to work from.
        QWheelEvent event(at, canvas.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.viewport(), &event);
        QTest::qWait(20);
    };
    const QPointF pointer(300, 200);
    const double before = canvas.zoom();
    // Viewport position plus scroll offset gives content pixels, and dividing by the zoom gives
    // the plane point under the pointer. The same sum after zooming must give the same point.
    const QPointF planePoint = (pointer + QPointF(canvas.horizontalScrollBar()->value(), canvas.verticalScrollBar()->value())) / before;

    wheel(pointer, 2, Qt::ControlModifier);
    // Each notch multiplies by 1.1, so two give 1.21: a zoom of 0.75 would become 0.9075. Going
    // through pinched applies the same bounds as a pinch.
    EXPECT_NEAR(canvas.zoom(), BlueprintButtonCanvas::pinched(before, 1.1 * 1.1), 1e-9);
    ASSERT_FALSE(reported.empty());
    EXPECT_DOUBLE_EQ(reported.back().second, canvas.zoom()) << "at rest, as after a pinch";
    const QPointF under = (pointer + QPointF(canvas.horizontalScrollBar()->value(), canvas.verticalScrollBar()->value())) / canvas.zoom();
    // Scroll bars hold whole pixels, so the point can shift slightly by rounding; hence a
    // tolerance of two plane units.
    EXPECT_NEAR(under.x(), planePoint.x(), 2);
    EXPECT_NEAR(under.y(), planePoint.y(), 2);

    const double zoomed = canvas.zoom();
    const int scrolled = canvas.verticalScrollBar()->value();
    // A negative notch turns the wheel towards the user, which moves the view down and so raises
    // the scroll value. Without Ctrl the zoom must not change.
    wheel(pointer, -1, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(canvas.zoom(), zoomed);
    EXPECT_GT(canvas.verticalScrollBar()->value(), scrolled);
}

// Truncating turns 99.9 into "99%", so "100%" is not shown before it is reached. The reset check
// has some slack: 0.755 still counts as the default, since it too reads as 75 %, while 0.85 does
// not.
TEST(BlueprintCanvasZoomBar, PercentTruncatesAndResetShowsAwayFromSeventyFive) {
    EXPECT_EQ(BlueprintCanvasZoomBar::percentText(0.999), "99%");
    EXPECT_EQ(BlueprintCanvasZoomBar::percentText(0.3), "30%");
    EXPECT_EQ(BlueprintCanvasZoomBar::percentText(1.5), "150%");
    EXPECT_FALSE(BlueprintCanvasZoomBar::showsReset(0.755));
    EXPECT_TRUE(BlueprintCanvasZoomBar::showsReset(0.85));
}

TEST(BlueprintButtonCanvas, TheStartViewIsTheDefaultZoomFromTheButtonsCornerUntilTheUserZooms) {
    BlueprintButtonCanvas canvas({});
    std::vector<double> taken;
    QObject::connect(&canvas, &BlueprintButtonCanvas::startZoomTaken, [&](double z) { taken.push_back(z); });
    canvas.resize(320, 300);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.setZoom(0.4, 0.4); // a zoom an earlier start left behind
    // Set before the buttons arrive, because it is setButtons that takes the start view and
    // replaces the 0.4 left above.
    canvas.setKeepsStartView(true);
    // Far wider than the viewport at 75 %: the rest is reached by scrolling.
    const std::vector<MomentButton> wide = {placed("A", 450, 420), placed("B", 1300, 420), placed("C", 450, 1100)};
    canvas.setButtons(wide, {}, false);
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::defaultZoom);
    EXPECT_DOUBLE_EQ(canvas.lastZoom(), CanvasZoom::defaultZoom);
    EXPECT_THAT(taken, ElementsAre(CanvasZoom::defaultZoom));
    // The view starts 8 pixels before the buttons' top left corner, measured after zooming. For a
    // corner at 400 that is 400 * 0.75 - 8 = 292; for 850 it is 629.5, floored to 629 because
    // scroll bars take integers.
    const auto corner = [&](double left, double top) {
        return QPoint(static_cast<int>(std::floor(left * 0.75 - 8)), static_cast<int>(std::floor(top * 0.75 - 8)));
    };
    const auto scrolled = [&] { return QPoint(canvas.horizontalScrollBar()->value(), canvas.verticalScrollBar()->value()); };
    EXPECT_EQ(scrolled(), corner(400, 400));
    // B ends at 1300 + 50 = 1350 and C at 1100 + 20 = 1120, so the scroll range must reach at
    // least that far for the outermost buttons to be seen.
    EXPECT_GE(canvas.horizontalScrollBar()->maximum(), static_cast<int>(1350 * 0.75) - canvas.viewport()->width());
    EXPECT_GE(canvas.verticalScrollBar()->maximum(), static_cast<int>(1120 * 0.75) - canvas.viewport()->height());

    // Where the user scrolled to survives a resize; a search's narrower set moves nothing.
    canvas.horizontalScrollBar()->setValue(500);
    canvas.resize(360, 320);
    QTest::qWait(20);
    // The last argument marks the set as narrowed by a search. With it, a differing set does not
    // count as a new one, so the view is not sent back to a corner.
    canvas.setButtons({wide[1]}, {}, true);
    EXPECT_EQ(canvas.horizontalScrollBar()->value(), 500);
    // Another set of buttons starts again from its own corner.
    canvas.setButtons({placed("D", 900, 700), placed("E", 1200, 700)}, {}, false);
    EXPECT_EQ(scrolled(), corner(850, 680));
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::defaultZoom);

    // Once the user zooms, the canvas keeps their zoom and their place.
    canvas.pinchBegin();
    // Takes the zoom to 0.75 * 0.6 = 0.45, clear of the lower bound of 0.3. From here on a new set
    // no longer brings back the default.
    canvas.pinchScale(0.6);
    canvas.pinchEnd();
    const double chosen = canvas.zoom();
    EXPECT_LT(chosen, CanvasZoom::defaultZoom);
    canvas.setButtons(wide, {}, false);
    EXPECT_DOUBLE_EQ(canvas.zoom(), chosen);
    // Still one announcement: the second set found the zoom already at its default, and the set
    // after the pinch left the zoom alone.
    EXPECT_EQ(taken.size(), 1u);
}

TEST(BlueprintCanvasZoomBar, ItsSymbolsTakeTheThemesTextColour) {
    BlueprintCanvasZoomBar bar;
    bar.setValues(0.75, false);
    const QColor text = ThemeColors::current().primaryText;
    int checked = 0;
    for (auto* b : bar.findChildren<QToolButton*>()) {
        // The bar itself is never shown, so isVisible would be false for its buttons; isVisibleTo
        // asks whether they would appear along with it. The reset button is passed over by its
        // tooltip, so changing that text affects the count below.
        if (!b->isVisibleTo(&bar) || b->toolTip() == "Reset to 75%") continue;
        ++checked;
        if (b->icon().isNull()) {
            EXPECT_FALSE(b->text().isEmpty()) << b->toolTip().toStdString(); // the stand-in character
            continue;
        }
        ASSERT_FALSE(b->icon().availableSizes().isEmpty());
        // Drawn at a size the icon really has, which avoids scaling that would blend the colours.
        const QImage image = b->icon().pixmap(b->icon().availableSizes().front()).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() == 255) {
                    ++inked;
                    EXPECT_EQ(pixel.rgb(), text.rgb()) << b->toolTip().toStdString();
                }
        // A blank icon would otherwise pass, having no pixel to compare.
        EXPECT_GT(inked, 0) << b->toolTip().toStdString();
    }
    EXPECT_EQ(checked, 3); // zoom out, zoom in, zoom tool
}

Blueprint blueprint(std::string id, std::string name, bool isDefault = false) {
    Blueprint b;
    b.id = std::move(id);
    b.name = std::move(name);
    b.isDefault = isDefault;
    return b;
}

// Separators have no text of their own, so a dash stands for them; this lets the tests check their
// position together with the entries.
QStringList entries(const QMenu& menu) {
    QStringList out;
    for (auto* action : menu.actions()) out << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return out;
}

// The default entry appears only when the current blueprint is in the library and is not already
// the default. An unknown id such as "missing" therefore drops it and leaves the prompt as the
// button's text. The first constructor argument decides whether creating a new one is offered.
TEST(BlueprintPickerMenu, ListsTheLibraryAndOffersDefaultAndNewOnlyWhereTheyApply) {
    std::vector<std::string> chosen;
    BlueprintPickerMenu::Actions actions;
    actions.onChoose = [&](const std::string& id) { chosen.push_back(id); };
    actions.onSetDefault = [&](const std::string& id) { chosen.push_back("default " + id); };
    actions.onCreateNew = [&] { chosen.push_back("new"); };
    BlueprintPickerMenu picker(true, actions);

    picker.setLibrary({blueprint("a", "Alpha", true), blueprint("b", "Beta")}, "b");
    EXPECT_EQ(entries(*picker.popup()),
              (QStringList{"Alpha", "Beta", "—", "Set 'Beta' as Default", "Create New Blueprint"}));
    // Positions count the separator too: 0 Alpha, 1 Beta, 2 the separator, 3 the default entry, 4
    // the new one. Choosing the blueprint that is already current still reaches onChoose.
    EXPECT_TRUE(picker.popup()->actions()[1]->isChecked());
    picker.popup()->actions()[1]->trigger(); // the current one again
    picker.popup()->actions()[3]->trigger();
    EXPECT_THAT(chosen, ElementsAre("b", "default b"));

    picker.setLibrary({blueprint("a", "Alpha", true)}, "a");
    EXPECT_EQ(entries(*picker.popup()), (QStringList{"Alpha", "—", "Create New Blueprint"}));
    picker.setLibrary({blueprint("a", "Alpha")}, "missing");
    EXPECT_EQ(entries(*picker.popup()), (QStringList{"Alpha", "—", "Create New Blueprint"}));
    EXPECT_TRUE(picker.text().startsWith("Select Blueprint"));
    BlueprintPickerMenu bare(false, {});
    bare.setLibrary({}, std::nullopt);
    EXPECT_EQ(entries(*bare.popup()), (QStringList{"—"}));
}

TEST(BlueprintPickerMenu, AnAmpersandInANameIsShownAsTypedNotAsAShortcutMark) {
    BlueprintPickerMenu picker(false, {});
    picker.setLibrary({blueprint("a", "Press & Trap")}, "a");
    // Qt drops a lone "&" from what it draws; a doubled one is drawn as one "&".
    EXPECT_TRUE(picker.text().startsWith("Press && Trap"));
    // The name is escaped inside the longer sentence as well, not only where it stands alone.
    EXPECT_EQ(entries(*picker.popup()), (QStringList{"Press && Trap", "—", "Set 'Press && Trap' as Default"}));
}

} // namespace
} // namespace vantorel
