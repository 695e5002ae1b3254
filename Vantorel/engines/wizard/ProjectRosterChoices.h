#pragma once

#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace vantorel {

// The roster team each analysis uses, under the user-defaults key "projectRosterTeams"
// (project id → team id).
class ProjectRosterChoices {
public:
    static constexpr const char* kKey = "projectRosterTeams";

    explicit ProjectRosterChoices(std::shared_ptr<QSettings> settings = nullptr);

    std::optional<std::string> teamId(const std::string& projectId) const;
    void setTeams(const std::string& teamId, const std::string& projectId);

private:
    std::shared_ptr<QSettings> settings_;
};

} // namespace vantorel
