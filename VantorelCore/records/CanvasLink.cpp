/*
 * Gives links their JSON form and answers which buttons a link connects. Kinds travel as text from
 * one shared table. The two id questions treat direction differently: otherEnd ignores both
 * direction and kind, while joins respects direction except for exclusions. CanvasBehavior builds
 * its checks on these two, so a change here shifts which links it refuses and which buttons it
 * reports as stopped.
 */
#include "records/CanvasLink.h"

#include <nlohmann/json.hpp>

#include "records/EnumText.h"
#include "records/RecordJson.h"

namespace vantorel {

namespace {

using namespace std::string_view_literals;

// Stored spelling of the kinds, used for writing and reading alike; changing a text breaks the
// match with links already saved.
constexpr std::pair<CanvasLinkKind, std::string_view> kLinkKindNames[] = {
    {CanvasLinkKind::activation, "activation"sv},
    {CanvasLinkKind::deactivation, "deactivation"sv},
    {CanvasLinkKind::mutualExclusive, "mutualExclusive"sv}};

} // namespace

std::string toString(CanvasLinkKind kind) { return enumtext::toRaw<CanvasLinkKind>(kLinkKindNames, kind); }
std::optional<CanvasLinkKind> canvasLinkKindFromString(std::string_view raw) {
    return enumtext::fromRaw<CanvasLinkKind>(kLinkKindNames, raw);
}
void to_json(nlohmann::json& j, CanvasLinkKind kind) { j = toString(kind); }
void from_json(const nlohmann::json& j, CanvasLinkKind& kind) {
    kind = enumtext::fromJson<CanvasLinkKind>(kLinkKindNames, j);
}

// The kind is not looked at, so callers filter on it first. For a link whose two ends are the same
// button this returns that very id, which buttonsStopped then drops.
std::optional<std::string> CanvasLink::otherEnd(std::string_view buttonId) const {
    if (buttonId == sourceButtonId) return targetButtonId;
    if (buttonId == targetButtonId) return sourceButtonId;
    return std::nullopt;
}

// For a link A to B, joins(B, A) is false for activation and deactivation but true for
// mutualExclusive, where the stored order of the ends carries no meaning.
bool CanvasLink::joins(std::string_view first, std::string_view second) const {
    const bool forward = sourceButtonId == first && targetButtonId == second;
    if (kind != CanvasLinkKind::mutualExclusive) return forward;
    return forward || (sourceButtonId == second && targetButtonId == first);
}

void to_json(nlohmann::json& j, const CanvasLink& l) {
    j = nlohmann::json::object();
    j["id"] = l.id;
    j["blueprintId"] = l.blueprintId;
    j["sourceButtonId"] = l.sourceButtonId;
    j["targetButtonId"] = l.targetButtonId;
    j["kind"] = l.kind;
    recordjson::put(j, "delaySeconds", l.delaySeconds);
    recordjson::put(j, "conditionScript", l.conditionScript);
    j["createdAt"] = l.createdAt;
}

void from_json(const nlohmann::json& j, CanvasLink& out) {
    using recordjson::required;
    // Read in full before out is replaced, so a link is never left half updated by an exception.
    CanvasLink l;
    l.id = required<std::string>(j, "id");
    l.blueprintId = required<std::string>(j, "blueprintId");
    l.sourceButtonId = required<std::string>(j, "sourceButtonId");
    l.targetButtonId = required<std::string>(j, "targetButtonId");
    l.kind = required<CanvasLinkKind>(j, "kind");
    l.delaySeconds = recordjson::optional<double>(j, "delaySeconds");
    l.conditionScript = recordjson::optional<std::string>(j, "conditionScript");
    l.createdAt = required<Date>(j, "createdAt");
    out = std::move(l);
}

} // namespace vantorel
