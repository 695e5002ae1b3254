#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "services/SettingsManager.h"
#include "state/AnnotationHoldRuntime.h"
#include "services/Published.h"

namespace vantorel {

// The tabs of the annotation screen's right sidebar, in picker order.
enum class AnnotationRightTab { tools, clips };
std::string_view toString(AnnotationRightTab tab); // "Tools", "Clips"

struct AnnotationVideo {
    std::string id;
    std::string cameraAngle;
    std::string filePath;
    bool operator==(const AnnotationVideo&) const = default;
};

// The per-window state of the annotation screen: sidebar and timeline layout, the current game's
// videos, the pop-out windows and the freeze-frame hold runtime that the screen's drawings drive.
class AnnotationSession : public SessionObject {
    Q_OBJECT
public:
    explicit AnnotationSession(QObject* parent = nullptr) : SessionObject(parent) {}

    // Freeze-frame holds and player cut-outs of the annotation screen.
    AnnotationHoldRuntime holdRuntime;
    Published<double> rightSidebarWidth{this, 320};
    Published<bool> isRightSidebarCollapsed{this, false};
    Published<double> timelineHeight{this, 210};
    Published<bool> isTimelineExpanded{this, false};
    Published<AnnotationRightTab> rightTab{this, AnnotationRightTab::tools};
    std::optional<bool> timelineExpandedBeforePopOut;
    Published<std::vector<AnnotationVideo>> projectVideos{this};
    Published<int> videoCount{this, 0};
    Published<bool> isRightSidebarPoppedOut{this, false};
    Published<bool> isTimelinePoppedOut{this, false};
    QPointer<QWidget> rightSidebarWindow;
    QPointer<QWidget> rightSidebarHostingView; // the sidebar content in that window
    QPointer<QWidget> timelineWindow;
    QPointer<QWidget> timelineHostingView;

    // Pops the timeline out: it shows expanded in its window; docking restores what it was.
    void popOutTimeline(QWidget* window);
    void dockTimeline();
    // Leaves isTimelineExpanded as it is.
    void closePoppedOutWindows();
};


} // namespace vantorel
