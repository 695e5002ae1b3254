#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/Layer.h"
#include "support/Date.h"

namespace vantorel {

// One tagged span of a game's video, in milliseconds from the start of that video.
struct Moment {
    std::string id;
    std::string gameId;
    std::string momentCategory; // the name of the button that made it, or an imported category
    std::optional<std::string> color;
    int64_t startTimestampMs = 0;
    std::optional<int64_t> endTimestampMs; // absent while the moment is still running
    std::optional<int64_t> durationMs;     // as stored; durationSeconds never reads it
    std::optional<std::string> notes;
    Date createdAt;
    std::optional<Date> modifiedAt;
    bool isStarred = false;
    std::optional<std::string> starColor;
    std::optional<std::string> momentButtonId;
    std::vector<Layer> layers; // in the order storage delivers them

    static constexpr const char* kDefaultStarColor = "ffd700";

    bool isOpen() const { return !endTimestampMs.has_value(); }
    // End minus start in seconds, unclamped; absent for an open moment.
    std::optional<double> durationSeconds() const;
    std::string displayStarColor() const { return starColor.value_or(kDefaultStarColor); }

    bool operator==(const Moment&) const = default;
};

void to_json(nlohmann::json& j, const Moment& moment);
void from_json(const nlohmann::json& j, Moment& moment);

} // namespace vantorel
