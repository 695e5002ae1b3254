#include "state/MomentsSession.h"

#include "engines/tagging/MomentStore.h"
#include "project/ProjectLog.h"
#include "services/AppLanguage.h"

namespace vantorel {

void MomentsSession::closePoppedOutWindows() {
    if (poppedOutWindow) poppedOutWindow->close();
    if (timelinePoppedOutWindow) timelinePoppedOutWindow->close();
    poppedOutWindow = nullptr;
    poppedOutHostingController = nullptr;
    timelinePoppedOutWindow = nullptr;
    isMomentsPanelPoppedOut = false;
    isTimelinePoppedOut = false;
}

bool MomentsSession::isRunning(const std::string& buttonId, const std::string& category) const {
    return activeMomentButtonIds->contains(buttonId) || activeMomentCategoriesWithoutButtonId->contains(category);
}

bool MomentsSession::pressEnds(const std::string& category) const {
    return (activeTag.get() && activeTag.get()->momentCategory == category) ||
           activeMomentCategories->contains(category);
}

void MomentsSession::reloadMoments(const MomentStore& moments, bool hasProject, const std::optional<std::string>& gameId) {
    if (!hasProject || !gameId) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::moments, "TaggingView.loadTags: No project or game");
        return;
    }
    allTags = moments.getMoments(*gameId);
    activeTag = moments.getActiveMoment(*gameId);
    std::set<std::string> categories, buttonIds, withoutButton;
    for (const Moment& moment : allTags.get()) {
        if (!moment.isOpen()) continue;
        categories.insert(moment.momentCategory);
        if (moment.momentButtonId) buttonIds.insert(*moment.momentButtonId);
        else withoutButton.insert(moment.momentCategory);
    }
    activeMomentCategories = std::move(categories);
    activeMomentButtonIds = std::move(buttonIds);
    activeMomentCategoriesWithoutButtonId = std::move(withoutButton);
}

std::string MomentsSession::angleName(int index) {
    return "Angle " + std::string(1, static_cast<char>('A' + index % 26));
}

std::string MomentsSession::angleDisplayName(const std::string& name) {
    constexpr std::string_view prefix = "Angle ";
    if (name.size() != prefix.size() + 1 || !name.starts_with(prefix)) return name;
    return AppLanguage::string("Angle %@", std::nullopt, {name.substr(prefix.size())}).toStdString();
}

void MomentsSession::setAngleCount(int count) {
    std::vector<VideoAngle> angles;
    for (int i = 0; i < count; ++i) angles.push_back({angleName(i)});
    videoAngles = std::move(angles);
}

} // namespace vantorel
