#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// activation: the source starts the target; deactivation: the source stops the target;
// mutualExclusive: the two never run together, in either direction.
enum class CanvasLinkKind { activation, deactivation, mutualExclusive };
inline constexpr CanvasLinkKind kAllCanvasLinkKinds[] = {CanvasLinkKind::activation, CanvasLinkKind::deactivation,
                                                         CanvasLinkKind::mutualExclusive};
std::string toString(CanvasLinkKind kind);
std::optional<CanvasLinkKind> canvasLinkKindFromString(std::string_view raw);
void to_json(nlohmann::json& j, CanvasLinkKind kind);
void from_json(const nlohmann::json& j, CanvasLinkKind& kind);

// A typed link between two canvas buttons. Delay and condition are carried, never evaluated.
struct CanvasLink {
    std::string id;
    std::string blueprintId;
    std::string sourceButtonId;
    std::string targetButtonId;
    CanvasLinkKind kind = CanvasLinkKind::activation;
    std::optional<double> delaySeconds;
    std::optional<std::string> conditionScript;
    Date createdAt;

    // The id at the other end from `buttonId`; none when it is neither end.
    std::optional<std::string> otherEnd(std::string_view buttonId) const;
    // Whether this link joins first to second: in its direction, or either way for exclusions.
    bool joins(std::string_view first, std::string_view second) const;

    bool operator==(const CanvasLink&) const = default;
};

void to_json(nlohmann::json& j, const CanvasLink& link);
void from_json(const nlohmann::json& j, CanvasLink& link);

} // namespace vantorel
