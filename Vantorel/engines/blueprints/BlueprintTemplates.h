#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "records/Blueprint.h"

namespace vantorel {

// The button sets the system ships per sport, and the blueprints made from them. Every call
// makes fresh ids.
struct BlueprintTemplates {
    // "basketball"; "soccer" or "football"; anything else gets the generic set (case-insensitive).
    static std::pair<std::vector<MomentButton>, std::vector<LayerButton>> sportTemplate(const std::string& sport);
    // "<sport> Default", laid out in the grid.
    static Blueprint sportDefault(const std::string& sport, bool isDefault);
    // The sport default when there are no moment buttons, else "Default Blueprint" with the
    // given buttons and the standard layer buttons.
    static Blueprint defaultBlueprint(std::vector<MomentButton> moments, const std::string& sport);

    struct ExistingId {
        std::string id;
    };
    struct NameToCreate {
        std::string name;
    };
    // The sport's default blueprint already in the library (exact name), else the name to give it.
    static std::variant<ExistingId, NameToCreate> sportDefaultEntry(const std::string& sport,
                                                                    const std::vector<Blueprint>& library);
};

} // namespace vantorel
