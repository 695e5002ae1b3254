/*
 * Builds a project's display name and converts the project to and from JSON. The season is the one
 * optional field: it is written only when set, and a missing or null key reads as absent.
 */
#include "records/Project.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

std::string Project::displayName() const {
    // An empty season counts as none, so the name gets no trailing blank.
    if (season && !season->empty()) return name + " " + *season;
    return name;
}

void to_json(nlohmann::json& j, const Project& p) {
    j = nlohmann::json::object();
    j["id"] = p.id;
    j["name"] = p.name;
    recordjson::put(j, "season", p.season);
    j["sport"] = p.sport;
    j["createdAt"] = p.createdAt;
    j["modifiedAt"] = p.modifiedAt;
}

void from_json(const nlohmann::json& j, Project& out) {
    using recordjson::required;
    // Filled completely before out is assigned, so a failed read leaves out untouched.
    Project p;
    p.id = required<std::string>(j, "id");
    p.name = required<std::string>(j, "name");
    p.season = recordjson::optional<std::string>(j, "season");
    p.sport = required<std::string>(j, "sport");
    p.createdAt = required<Date>(j, "createdAt");
    p.modifiedAt = required<Date>(j, "modifiedAt");
    out = std::move(p);
}

} // namespace vantorel
