#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "records/Moment.h"
#include "services/Published.h"
#include "ui/ToastManager.h"

namespace vantorel {

// The per-window state of the live capture screen: moments tagged while recording, the running
// one, the game recorded into, canvas zoom and layout. A changed blueprint makes its views redraw.
class LiveCaptureSession : public SessionObject {
    Q_OBJECT
public:
    explicit LiveCaptureSession(QObject* parent = nullptr);

    Published<bool> needsReload{this, false};
    Published<std::optional<Moment>> activeTag{this};
    Published<std::set<std::string>> activeMomentCategories{this};
    Published<std::optional<std::string>> liveGameId{this};
    Published<std::vector<Moment>> allLiveMoments{this};
    Published<bool> isCaptureMode{this, true};
    // The screen's own toasts: a repeated text shows again, unlike the window's.
    ToastManager toastManager;
    bool takeIsUnderWay = false;
    Published<std::string> liveCodingSearchText{this};
    Published<double> canvasZoom{this, 0.75};
    Published<double> lastCanvasZoom{this, 0.75};
    // The user chose the canvas's zoom; until then the canvas fits the buttons in view.
    Published<bool> isCanvasZoomChosen{this, false};
    Published<bool> isZoomToolActive{this, false};
    Published<double> leftSidebarWidth{this, 320};
    Published<bool> isLeftSidebarCollapsed{this, false};
    // The moments panel as wide as it drags, so the blueprint's four columns show at a readable zoom.
    Published<double> rightSidebarWidth{this, 400};
    Published<bool> isRightSidebarCollapsed{this, false};
    Published<bool> isTimelineCollapsed{this, false};
    Published<double> timelineHeight{this, 160};
    Published<double> timelineZoom{this, 0};
    Published<double> timelineViewportWidth{this, 600};
    Published<bool> isLeftSidebarPoppedOut{this, false};
    QPointer<QWidget> leftSidebarWindow;
    QPointer<QWidget> leftSidebarHostingView; // the sidebar content in that window

    void closeLeftSidebarWindow();
};

} // namespace vantorel
