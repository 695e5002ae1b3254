/*
 * Keeps a tagging screen's session in step with the stored moments and the game's camera angles.
 * reloadMoments() derives three sets from the open moments, and isRunning() and pressEnds() answer
 * from what it last published, so they are only as fresh as the last reload. setAngles() rebuilds
 * the angle list from the game's videos.
 */
#include "state/MomentsSession.h"

#include <fmt/format.h>

#include "engines/playback/GameAngle.h"
#include "engines/playback/PlaybackTime.h"
#include "engines/tagging/MomentStore.h"
#include "project/ProjectLog.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"

namespace vantorel {

void MomentsSession::closePoppedOutWindows() {
    if (poppedOutWindow) poppedOutWindow->close();
    if (timelinePoppedOutWindow) timelinePoppedOutWindow->close();
    // Clearing these pointers only drops the references; it deletes no widget.
    poppedOutWindow = nullptr;
    poppedOutHostingController = nullptr;
    timelinePoppedOutWindow = nullptr;
    isMomentsPanelPoppedOut = false;
    isTimelinePoppedOut = false;
}

bool MomentsSession::isRunning(const std::string& buttonId, const std::string& category) const {
    // An open moment without a button id makes every button of its category show as running, while
    // one with an id marks that button alone.
    return activeMomentButtonIds->contains(buttonId) || activeMomentCategoriesWithoutButtonId->contains(category);
}

// Asks by category alone, whichever button started the open moment.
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
        // Closed moments appear in allTags but in none of the three sets.
        if (!moment.isOpen()) continue;
        categories.insert(moment.momentCategory);
        if (moment.momentButtonId) buttonIds.insert(*moment.momentButtonId);
        else withoutButton.insert(moment.momentCategory);
    }
    // The sets are filled as locals and published whole, so no observer sees one half built.
    activeMomentCategories = std::move(categories);
    activeMomentButtonIds = std::move(buttonIds);
    activeMomentCategoriesWithoutButtonId = std::move(withoutButton);
}

// By character code: after Angle Z comes Angle [.
std::string MomentsSession::angleName(int index) { return "Angle " + std::string(1, static_cast<char>('A' + index)); }

std::string MomentsSession::angleDisplayName(const std::string& name) {
    constexpr std::string_view prefix = "Angle ";
    // Exactly one character may follow the prefix: "Angle B" is translated around "B", while
    // "Angle 10" comes back unchanged.
    if (name.size() != prefix.size() + 1 || !name.starts_with(prefix)) return name;
    return AppLanguage::string("Angle %@", std::nullopt, {name.substr(prefix.size())}).toStdString();
}

void MomentsSession::setAngles(const std::vector<GameAngle>& angles, const std::filesystem::path& videosFolder) {
    std::vector<VideoAngle> shown;
    for (size_t i = 0; i < angles.size(); ++i) {
        VideoAngle angle;
        // Each call makes new ids, so an id does not outlast the next setAngles().
        angle.id = newUuidString();
        angle.name = angleName(static_cast<int>(i));
        angle.isActive = i == 0;
        // An angle without videos keeps its name and active flag, with the other texts and the
        // path empty.
        if (!angles[i].videos.empty()) {
            const FootageVideo& first = angles[i].videos.front();
            int64_t total = 0;
            for (const FootageVideo& video : angles[i].videos) total += video.durationMs;
            angle.description = first.cameraAngle;
            angle.timecode = timecodeText(total);
            angle.additionalInfo = fmt::format("{}x{} \u00B7 {:.2f}fps", first.width, first.height, first.frameRate);
            std::string relative = first.filePath;
            // The folder part is cut out because videosFolder supplies it: "videos/a/clip.mp4"
            // becomes "a/clip.mp4".
            for (size_t at = relative.find("videos/"); at != std::string::npos; at = relative.find("videos/"))
                relative.erase(at, 7);
            angle.videoURL = videosFolder / relative;
        }
        shown.push_back(std::move(angle));
    }
    videoAngles = std::move(shown);
}

} // namespace vantorel
