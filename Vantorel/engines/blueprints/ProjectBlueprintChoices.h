#pragma once

#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace vantorel {

// The blueprint chosen per project, remembered across launches under the user-defaults key
// "projectBlueprintChoices" (project id → blueprint id).
class ProjectBlueprintChoices {
public:
    static constexpr const char* kKey = "projectBlueprintChoices";

    // The application's settings unless others are given.
    explicit ProjectBlueprintChoices(std::shared_ptr<QSettings> settings = nullptr);

    std::optional<std::string> chosenBlueprintId(const std::string& projectId) const;
    void setChosenBlueprintId(const std::string& blueprintId, const std::string& projectId);

private:
    std::shared_ptr<QSettings> settings_;
};

} // namespace vantorel
