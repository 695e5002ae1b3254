#pragma once

#include <optional>
#include <string>

// The tagging screen's session already has a VideoAngle of its own.
namespace vantorel::video {

// One camera angle of a grid as its panel shows it.
struct VideoAngle {
    std::string id;
    std::string name;
    std::string description;
    std::string timecode;
    std::string additionalInfo;
    std::optional<std::string> videoPath;
    bool isActive = false;
    double frameRate = 0;
};

} // namespace vantorel::video
