// The default blueprint as a new analysis shows it: on the tagging screen of a window of the
// default size and in the capture studio, in each language, the canvas opens at 75 % with the
// buttons' top-left corner in view and names large enough to read; every button is drawn whole,
// apart from the others, and scrolling brings each into view. The user's zoom then stays.
#include <string>
#include <vector>

#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WindowManager.h"
#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintLayout.h"
#include "engines/blueprints/BlueprintStore.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "keys/WindowKeyRouter.h"
#include "project/ProjectManager.h"
#include "records/CanvasZoom.h"
#include "records/Localized.h"
#include "screens/blueprints/BlueprintButtonCanvas.h"
#include "screens/blueprints/ButtonFaces.h"
#include "screens/capturestudio/LiveCaptureStudioWindow.h"
#include "screens/livecapture/LiveCaptureView.h"
#include "screens/livecapture/LiveTagging.h"
#include "screens/tagging/MomentsView.h"
#include "screens/tagging/TaggingSession.h"
#include "services/AppLanguage.h"
#include "state/MomentsSession.h"
#include "state/NavigationState.h"
#include "testing/SettledLayout.h"
#include "testing/TempDir.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

struct Shown {
    std::string name;
    QRectF frame; // canvas units
};

// The frames the canvas draws, each button's face in the language shown.
std::vector<Shown> shownFrames(const std::vector<MomentButton>& moments, const std::vector<LayerButton>& layers) {
    const bool icons = ButtonFace::showButtonIcons();
    std::vector<Shown> shown;
    for (const auto& b : moments) {
        const QSizeF face = ButtonFace{localizedText(b.name), b.color, b.hotkey, true}.idealSize(icons);
        if (auto frame = BlueprintButtonCanvas::frameOf(b.x, b.y, b.width, b.height, face)) shown.push_back({b.name, *frame});
    }
    for (const auto& b : layers) {
        const QSizeF face = ButtonFace{localizedText(b.layerType), b.color, b.hotkey, false}.idealSize(icons);
        if (auto frame = BlueprintButtonCanvas::frameOf(b.x, b.y, b.width, b.height, face)) shown.push_back({b.layerType, *frame});
    }
    return shown;
}

// The part of the plane in view, in canvas units.
QRectF inView(const BlueprintButtonCanvas& canvas) {
    const double zoom = canvas.zoom();
    return {canvas.horizontalScrollBar()->value() / zoom, canvas.verticalScrollBar()->value() / zoom,
            canvas.viewport()->width() / zoom, canvas.viewport()->height() / zoom};
}

// The start view: the default zoom with names at least 11 px tall, the buttons' top-left corner in
// view; every button whole (the canvas finds it at each corner of its face), apart from the
// others, and in view once the canvas is scrolled to it.
void expectReadableAndReachable(BlueprintButtonCanvas& canvas, const std::vector<Shown>& shown, const std::string& where) {
    ASSERT_FALSE(shown.empty()) << where;
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::defaultZoom) << where;
    // The face's name font, as drawn at this zoom.
    EXPECT_GE(QFontInfo(scaledSystemFont(13, QFont::Medium)).pixelSize() * canvas.zoom(), 11.0) << where;
    QRectF bounds;
    for (const Shown& s : shown) bounds = bounds.isNull() ? s.frame : bounds.united(s.frame);
    const QRectF start = inView(canvas);
    EXPECT_TRUE(start.contains(bounds.topLeft())) << where << ": corner " << bounds.x() << "," << bounds.y()
                                                  << "; in view from " << start.x() << "," << start.y();
    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(s.frame.intersects(shown[j].frame)) << where << ": " << s.name << " / " << shown[j].name;
        const QRectF inside = s.frame.adjusted(1, 1, -1, -1);
        for (const QPointF corner : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
            const auto hit = canvas.hitAt(corner);
            EXPECT_EQ(hit.moment ? hit.moment->name : hit.layer ? hit.layer->layerType : "", s.name) << where;
        }
        // The scroll bars reach it.
        const QRectF drawn(s.frame.topLeft() * canvas.zoom(), s.frame.size() * canvas.zoom());
        canvas.ensureVisible(static_cast<int>(drawn.center().x()), static_cast<int>(drawn.center().y()),
                             static_cast<int>(drawn.width() / 2) + 2, static_cast<int>(drawn.height() / 2) + 2);
        const QRectF visible = inView(canvas);
        EXPECT_TRUE(visible.contains(s.frame)) << where << ": " << s.name << " at " << s.frame.x() << "," << s.frame.y()
                                               << " " << s.frame.width() << " wide; in view " << visible.x() << "–"
                                               << visible.right() << " by " << visible.y() << "–" << visible.bottom();
    }
}

// A button in view as the canvas is scrolled now.
void expectInView(const BlueprintButtonCanvas& canvas, const Shown& button, const std::string& where) {
    const QRectF visible = inView(canvas);
    EXPECT_TRUE(visible.contains(button.frame)) << where << ": " << button.name << " at " << button.frame.x() << ","
                                                << button.frame.y() << "; in view " << visible.x() << "–"
                                                << visible.right() << " by " << visible.y() << "–" << visible.bottom();
}

struct DefaultBlueprintInView : ::testing::Test {
    std::string previousLocale = Localized::currentLocale();
    decltype(Alerts::present) previousAlerts = Alerts::present;
    std::vector<fs::path> made;

    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ProjectManager::shared().saveProjectRegistry({});
        Alerts::present = [](const Alert&) { return 0; };
        QSettings().remove(MomentsView::kPanelWidthKey);
        // As the application's start-up has the layout measure the faces.
        ButtonFace::measureLayoutWidths();
        // The library a new installation has: a sport's default an earlier test of this process
        // made was laid out without the faces measured.
        BlueprintStore library = BlueprintStore::standard(DatabaseManager::shared());
        for (const Blueprint& b : library.read()) (void)library.remove(b.id);
    }
    void TearDown() override {
        BlueprintLayout::setFaceWidths({});
        QSettings().remove(MomentsView::kPanelWidthKey);
        useLanguage("english");
        QSettings().remove(AppLanguage::kSettingKey);
        AppLanguage::reloadCatalogues();
        Localized::setCurrentLocale(previousLocale);
        Alerts::present = previousAlerts;
        QApplication::setQuitOnLastWindowClosed(true);
        std::error_code ignored;
        for (const auto& path : made) fs::remove_all(path, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }
    // The analysis in a window of the default size, on the tagging screen with its buttons drawn;
    // null when the screen did not come.
    static MomentsView* openTagging(WindowManager& windows, const std::string& projectId) {
        ProjectWindow& window = windows.openProjectWindow(projectId);
        window.resize(ProjectWindow::kDefaultSize);
        ContentView& content = window.content();
        // The sanitizer build on a loaded machine can take a while to open the analysis.
        if (!QTest::qWaitFor([&] { return content.activeScreen() == AppScreen::velView; }, 30000)) return nullptr;
        content.navigationState().navigate(AppScreen::moments);
        auto* view = qobject_cast<MomentsView*>(content.builtView(AppScreen::moments));
        if (!view || !QTest::qWaitFor([&] { return view->canvas().isVisible() && !view->tagging().filteredMoments().empty(); }))
            return nullptr;
        if (!test::waitForLayoutToSettle(view)) return nullptr; // the screen's refresh and layout
        return view;
    }
    static void useLanguage(const char* language) {
        QSettings().setValue(AppLanguage::kSettingKey, language);
        AppLanguage::reloadCatalogues();
        Localized::setCurrentLocale(AppLanguage::currentLocale());
    }
};

TEST_F(DefaultBlueprintInView, TheTaggingScreenAndTheCaptureStudioStartReadableWithEveryButtonReachable) {
    auto bundle = ProjectManager::shared().createProject("Finals", "Basketball", std::nullopt);
    ASSERT_TRUE(bundle);
    made.push_back(bundle->bundlePath);
    for (const char* language : {"english", "french", "spanish"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        {
            WindowManager windows;
            MomentsView* view = openTagging(windows, bundle->projectId);
            ASSERT_NE(view, nullptr);
            BlueprintButtonCanvas& canvas = view->canvas();
            const auto moments = view->tagging().filteredMoments();
            const auto layers = view->tagging().filteredLayers();
            EXPECT_EQ(moments.size() + layers.size(), 21u);
            expectReadableAndReachable(canvas, shownFrames(moments, layers), std::string(language) + " tagging screen");
            // The zoom shown is the zoom the screen keeps, and it is still the start's.
            EXPECT_DOUBLE_EQ(view->session().canvasZoom.get(), canvas.zoom());
            EXPECT_FALSE(view->session().isCanvasZoomChosen.get());

            // A button made later joins where the canvas scrolls to show it, apart from the rest.
            MomentButton added;
            added.id = "added";
            added.name = "Zone Press Defence";
            added.color = "2979ff";
            added.hotkey = "G";
            Blueprint current;
            current.moments = moments;
            current.layers = layers;
            const auto slot = BlueprintLayout::freeSlot(current, BlueprintLayout::kGridTop, BlueprintLayout::widthOf(added));
            added.x = slot.x;
            added.y = slot.y;
            auto grown = moments;
            grown.push_back(added);
            canvas.setButtons(grown, layers, false);
            const auto withAdded = shownFrames(grown, layers);
            const Shown& shownAdded = withAdded[moments.size()]; // the moments come first
            ASSERT_EQ(shownAdded.name, added.name);
            expectInView(canvas, shownAdded, std::string(language) + " with a new button");
            for (const Shown& other : withAdded)
                if (&other != &shownAdded) {
                    EXPECT_FALSE(other.frame.intersects(shownAdded.frame)) << other.name;
                }
            canvas.setButtons(moments, layers, false);
        }
        {
            test::TempDir dir;
            StandaloneSessionDatabase database("studio", dir.path());
            WindowKeyRouter router([]() -> std::optional<AppScreen> { return AppScreen::liveCapture; });
            LiveCaptureStudioWindow studio(&database, router);
            studio.resize(ProjectWindow::kDefaultSize);
            studio.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&studio));
            LiveCaptureView& live = *studio.liveView();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !live.tagging().filteredMomentButtons().empty(); }));
            ASSERT_TRUE(test::waitForLayoutToSettle(&studio));
            expectReadableAndReachable(live.canvas(),
                            shownFrames(live.tagging().filteredMomentButtons(), live.tagging().filteredLayerButtons()),
                            std::string(language) + " capture studio");
        }
    }
}

TEST_F(DefaultBlueprintInView, TheUsersZoomAndRememberedWidthWin) {
    auto bundle = ProjectManager::shared().createProject("Semis", "Basketball", std::nullopt);
    ASSERT_TRUE(bundle);
    made.push_back(bundle->bundlePath);
    QSettings().setValue(MomentsView::kPanelWidthKey, 300);
    WindowManager windows;
    MomentsView* view = openTagging(windows, bundle->projectId);
    ASSERT_NE(view, nullptr);
    BlueprintButtonCanvas& canvas = view->canvas();
    // The remembered width holds; the canvas starts at the default zoom in it as well.
    auto* panel = view->findChild<QWidget*>(QStringLiteral("momentsPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), 300);
    const double fitted = canvas.zoom();
    EXPECT_DOUBLE_EQ(fitted, CanvasZoom::defaultZoom);

    // Once the user zooms, the zoom stays where they put it: neither a larger canvas nor another
    // set of buttons brings the start view back.
    QToolButton* zoomIn = nullptr;
    for (auto* b : view->findChild<BlueprintCanvasZoomBar*>()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Zoom in")) zoomIn = b;
    ASSERT_NE(zoomIn, nullptr);
    zoomIn->click();
    ASSERT_TRUE(test::waitForLayoutToSettle(view));
    EXPECT_TRUE(view->session().isCanvasZoomChosen.get());
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::zoomIn(fitted));
    canvas.resize(canvas.width() + 100, canvas.height());
    ASSERT_TRUE(test::waitForLayoutToSettle(view));
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::zoomIn(fitted));
    auto fewer = view->tagging().filteredMoments();
    ASSERT_GT(fewer.size(), 1u);
    fewer.erase(fewer.begin());
    canvas.setButtons(fewer, view->tagging().filteredLayers(), false);
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::zoomIn(fitted));
    EXPECT_DOUBLE_EQ(view->session().canvasZoom.get(), CanvasZoom::zoomIn(fitted));
}

} // namespace
} // namespace vantorel
