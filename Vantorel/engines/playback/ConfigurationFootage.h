#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engines/playback/FootageChecks.h"
#include "engines/playback/FootageVideo.h"
#include "ui/GlobalToast.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

// The footage facts of one game as the project configuration screen shows them.
struct ConfigurationFootage {
    std::vector<FootageVideo> videos;
    std::vector<MomentSpan> moments;
    std::vector<std::string> missingNames;
    std::set<std::string> missingVideoIds;

    ConfigurationFootage(std::vector<FootageVideo> videos, std::vector<MomentSpan> moments,
                         const std::optional<std::filesystem::path>& bundle);

    // The footage problems, then the missing-videos notice; `localize` renders a toast text.
    std::vector<std::string> warnings(const std::string& locale,
                                      const std::function<std::string(const ToastText&)>& localize) const;
};

} // namespace vantorel
