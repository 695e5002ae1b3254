// The default blueprint as a new analysis shows it: on the tagging screen of a window of the
// default size and in the capture studio, in each language, every button is drawn whole, apart
// from the others and inside the part of the canvas in view, until the user picks a zoom.
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WindowManager.h"
#include "engines/blueprints/BlueprintLayout.h"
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
#include "testing/TempDir.h"
#include "ui/Alerts.h"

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

// Every button whole (the canvas finds it at each corner of its face), apart and in view.
void expectAllInView(const BlueprintButtonCanvas& canvas, const std::vector<Shown>& shown, const std::string& where) {
    ASSERT_FALSE(shown.empty()) << where;
    const QRectF visible = inView(canvas);
    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        EXPECT_TRUE(visible.contains(s.frame)) << where << ": " << s.name << " at " << s.frame.x() << "," << s.frame.y()
                                               << " " << s.frame.width() << " wide; in view " << visible.x() << "–"
                                               << visible.right() << " by " << visible.y() << "–" << visible.bottom();
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(s.frame.intersects(shown[j].frame)) << where << ": " << s.name << " / " << shown[j].name;
        const QRectF inside = s.frame.adjusted(1, 1, -1, -1);
        for (const QPointF corner : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
            const auto hit = canvas.hitAt(corner);
            EXPECT_EQ(hit.moment ? hit.moment->name : hit.layer ? hit.layer->layerType : "", s.name) << where;
        }
    }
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
        QTest::qWait(100); // the screen's refresh and layout
        return view;
    }
    static void useLanguage(const char* language) {
        QSettings().setValue(AppLanguage::kSettingKey, language);
        AppLanguage::reloadCatalogues();
        Localized::setCurrentLocale(AppLanguage::currentLocale());
    }
};

TEST_F(DefaultBlueprintInView, TheTaggingScreenAndTheCaptureStudioShowEveryButtonInEachLanguage) {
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
            expectAllInView(canvas, shownFrames(moments, layers), std::string(language) + " tagging screen");
            // The zoom shown is the zoom the screen keeps.
            EXPECT_DOUBLE_EQ(view->session().canvasZoom.get(), canvas.zoom());
            EXPECT_GE(canvas.zoom(), CanvasZoom::minimum);
            EXPECT_LE(canvas.zoom(), CanvasZoom::defaultZoom);

            // A button made later joins where the canvas still shows it with the rest.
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
            expectAllInView(canvas, shownFrames(grown, layers), std::string(language) + " with a new button");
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
            QTest::qWait(100);
            expectAllInView(live.canvas(),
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
    // The remembered width holds; the canvas still fits what it can.
    auto* panel = view->findChild<QWidget*>(QStringLiteral("momentsPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), 300);
    const double fitted = canvas.zoom();
    EXPECT_LT(fitted, CanvasZoom::defaultZoom);

    // Once the user zooms, the zoom stays where they put it: a larger canvas no longer refits.
    QToolButton* zoomIn = nullptr;
    for (auto* b : view->findChild<BlueprintCanvasZoomBar*>()->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Zoom in")) zoomIn = b;
    ASSERT_NE(zoomIn, nullptr);
    zoomIn->click();
    QTest::qWait(50);
    EXPECT_TRUE(view->session().isCanvasZoomChosen.get());
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::zoomIn(fitted));
    canvas.resize(canvas.width() + 100, canvas.height());
    QTest::qWait(50);
    EXPECT_DOUBLE_EQ(canvas.zoom(), CanvasZoom::zoomIn(fitted));
    EXPECT_DOUBLE_EQ(view->session().canvasZoom.get(), CanvasZoom::zoomIn(fitted));
}

} // namespace
} // namespace vantorel
