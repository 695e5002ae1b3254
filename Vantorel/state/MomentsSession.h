#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "records/Moment.h"
#include "state/MomentFilterModel.h"
#include "services/Published.h"

namespace vantorel {

class MomentStore;

struct GameAngle;

// A camera angle of the tagging screen, named "Angle A", "Angle B" … by position.
struct VideoAngle {
    std::string id;
    std::string name;
    std::string description;    // the first video's camera angle
    std::string timecode;       // the length of all its videos
    std::string additionalInfo; // "1920x1080 · 29.97fps" of the first video
    std::optional<std::string> imageName;
    bool isActive = false; // the first angle
    std::filesystem::path videoURL; // the first video's file in the analysis's videos folder
    bool operator==(const VideoAngle&) const = default;
};

// The state of one window's tagging screen: the running moments of the current game, all its
// moments, the angles and the chosen one, the tag panel's search and zoom, the timeline selection,
// sizes and pop-outs. It outlives the screen's view.
class MomentsSession : public SessionObject {
    Q_OBJECT
public:
    static constexpr const char* kFirstAngleName = "Angle A";

    explicit MomentsSession(QObject* parent = nullptr) : SessionObject(parent) {}

    Published<std::optional<Moment>> activeTag{this};
    Published<std::set<std::string>> activeMomentCategories{this};
    Published<std::set<std::string>> activeMomentButtonIds{this};
    Published<std::set<std::string>> activeMomentCategoriesWithoutButtonId{this};
    Published<std::vector<Moment>> allTags{this};
    Published<std::vector<VideoAngle>> videoAngles{this};
    Published<std::string> selectedAngle{this, kFirstAngleName};
    Published<int> selectedAngleIndex{this, 0};
    Published<std::string> searchText{this};
    Published<std::set<std::string>> timelineSelectedMomentIds{this};
    Published<double> canvasZoom{this, 0.75};
    Published<double> lastCanvasZoom{this, 0.75};
    // The user chose the canvas's zoom; until then the canvas fits the buttons in view.
    Published<bool> isCanvasZoomChosen{this, false};
    Published<bool> isZoomToolActive{this, false};
    // As wide as the panel drags: the blueprint's four columns then show at a readable zoom, and at
    // the default window size the video is bound by its height, so it loses nothing.
    Published<double> leftSidebarWidth{this, 450};
    Published<bool> isTimelineCollapsed{this, false};
    Published<double> timelineHeight{this, 300};
    Published<bool> isMomentsPanelPoppedOut{this, false};
    Published<bool> isTimelinePoppedOut{this, false};
    QPointer<QWidget> poppedOutWindow;
    QPointer<QWidget> poppedOutHostingController; // the panel content in that window
    QPointer<QWidget> timelinePoppedOutWindow;
    MomentFilterModel filterModel;

    void closePoppedOutWindows();
    // A tag button shows as running.
    bool isRunning(const std::string& buttonId, const std::string& category) const;
    // A press ends the open moment of the category instead of starting one.
    bool pressEnds(const std::string& category) const;

    // Reads the game's moments and settles the running ones. Without a project or game it logs
    // and keeps its values.
    void reloadMoments(const MomentStore& moments, bool hasProject, const std::optional<std::string>& gameId);
    // One angle per camera angle of the game, in order; `videosFolder` holds the analysis's videos.
    void setAngles(const std::vector<GameAngle>& angles, const std::filesystem::path& videosFolder);

    static std::string angleName(int index);
    // An angle's name as the user reads it: "Angle A" in the chosen language, any other as it is.
    static std::string angleDisplayName(const std::string& name);
};

} // namespace vantorel
