/*
 * Looks for a game's video files during construction and later words the findings as warning
 * lines. The constructor takes over both lists and stores what is absent, as names and as ids;
 * warnings() reuses the stored names and does not repeat the file check.
 */
#include "engines/playback/ConfigurationFootage.h"

#include "engines/playback/GameAngle.h"

namespace vantorel {

ConfigurationFootage::ConfigurationFootage(std::vector<FootageVideo> videos_, std::vector<MomentSpan> moments_,
                                           const std::optional<std::filesystem::path>& bundle)
    : videos(std::move(videos_)), moments(std::move(moments_)) {
    // Without a bundle nothing is looked up, so both missing collections stay empty and warnings()
    // adds no missing-videos notice.
    if (!bundle) return;
    const auto checks = checkVideoFiles(videos, *bundle);
    missingNames = missingVideoNames(checks);
    for (const auto& check : checks)
        if (!check.exists) missingVideoIds.insert(check.video.videoId);
}

std::vector<std::string> ConfigurationFootage::warnings(
    const std::string& locale, const std::function<std::string(const ToastText&)>& localize) const {
    auto lines = GameFootageCheck::problems(videos, moments, locale);
    // Only a notice marked as a key goes through localize; otherwise its text is shown as it
    // stands.
    if (const auto notice = missingVideosNotice(missingNames)) lines.push_back(notice->isKey ? localize(*notice) : notice->text);
    return lines;
}

} // namespace vantorel
