#include "state/AnnotationSession.h"

#include "records/Localized.h"

namespace vantorel {

std::string_view toString(AnnotationRightTab tab) {
    return tab == AnnotationRightTab::tools ? "Tools" : "Clips";
}

void AnnotationSession::popOutTimeline(QWidget* window) {
    timelineExpandedBeforePopOut = isTimelineExpanded.get();
    isTimelineExpanded = true;
    timelineWindow = window;
    isTimelinePoppedOut = true;
}

void AnnotationSession::dockTimeline() {
    if (timelineWindow) timelineWindow->close();
    timelineWindow = nullptr;
    isTimelinePoppedOut = false;
    if (timelineExpandedBeforePopOut) {
        isTimelineExpanded = *timelineExpandedBeforePopOut;
        timelineExpandedBeforePopOut.reset();
    }
}

void AnnotationSession::closePoppedOutWindows() {
    if (rightSidebarWindow) rightSidebarWindow->close();
    if (timelineWindow) timelineWindow->close();
    rightSidebarWindow = nullptr;
    timelineWindow = nullptr;
    isRightSidebarPoppedOut = false;
    isTimelinePoppedOut = false;
}

std::string LaserPreset::lookUpName() const { return Localized::string(nameKey, Localized::currentLocale()); }

const std::vector<LaserPreset>& LaserPreset::all() {
    static const std::vector<LaserPreset> presets = {
        {"classicRed", "FF0000", "FF3333", "FF0000", "Red"},
        {"blueIce", "00BFFF", "00CFFF", "0088FF", "Blue"},
        {"greenNeon", "39FF14", "66FF44", "00FF00", "Green"},
        {"whiteHot", "FFFFFF", "EEEEEE", "FFFFFF", "White"},
        {"blackInk", "000000", "111111", "000000", "Black"},
    };
    return presets;
}

const LaserPreset& LaserPreset::defaultPreset() { return all().front(); }

const LaserPreset& LaserPreset::preset(std::string_view key) {
    for (const LaserPreset& preset : all())
        if (preset.key == key) return preset;
    return defaultPreset();
}

} // namespace vantorel
