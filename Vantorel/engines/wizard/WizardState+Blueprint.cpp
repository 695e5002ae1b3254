/*
 * Picks or makes the blueprint a new analysis starts with and returns its id. The lookup, the
 * layout update and the save share one library obtained from store(), and selectedTemplate decides
 * between a chosen blueprint, the sport's default and an empty one. stagedForSave calls this while
 * its database transaction is open and reads an empty result as "no blueprint".
 */
#include "engines/wizard/WizardState.h"

#include <set>
#include <variant>

#include "engines/blueprints/BlueprintLayout.h"
#include "engines/blueprints/BlueprintTemplates.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "project/OpenWindows.h"
#include "project/ProjectLog.h"
#include "support/Uuid.h"

namespace vantorel {

BlueprintStore WizardState::store() {
    if (blueprintStore) return *blueprintStore;
    return BlueprintStore::standard(creationDB ? *creationDB : OpenWindows::activeDatabase());
}

std::optional<std::string> WizardState::blueprintForNewAnalysis() {
    BlueprintStore library = store();
    const auto blueprints = library.read();
    std::optional<Blueprint> built;
    // A chosen id the library no longer holds is not a failure: the search ends without a match
    // and the sport's default is used instead.
    if (selectedTemplate == 2 && selectedBlueprintId)
        for (const auto& b : blueprints)
            if (b.id == *selectedBlueprintId) return b.id;
    if (selectedTemplate == 0 || selectedTemplate == 2) {
        // The sport's default blueprint is reused when the library has one.
        const auto entry = BlueprintTemplates::sportDefaultEntry(sport, blueprints);
        if (const auto* existing = std::get_if<BlueprintTemplates::ExistingId>(&entry)) {
            const std::string id = existing->id;
            // Only a default that still needs its first layout is rearranged. A failed update is
            // just logged, because the blueprint exists and its id stays usable.
            if (const auto current = library.entry(id); current && BlueprintLayout::needsInitialLayout(*current))
                if (!library.update(BlueprintLayout::arrangedInGrid(*current, false)))
                    ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::importing,
                                    "Failed to lay out the sport template's buttons");
            return id;
        }
        built = BlueprintTemplates::sportDefault(sport, false);
    } else {
        built = newScratchBlueprint();
    }
    // The id is handed out only once the blueprint is stored, so a caller cannot record a choice
    // that points at nothing.
    if (!library.save(*built)) {
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::importing,
                        "Failed to create the new analysis's blueprint");
        return std::nullopt;
    }
    return built->id;
}

Blueprint WizardState::newScratchBlueprint() {
    std::set<std::string> taken;
    // Only the names matter here; the ids are ignored because the new blueprint gets a fresh one.
    for (const auto& [id, name] : store().allNames()) taken.insert(name);
    Blueprint blueprint;
    blueprint.id = newUuidString();
    blueprint.name = ProjectBlueprint::uniqueName("New Blueprint", taken);
    blueprint.createdAt = Date::now();
    blueprint.modifiedAt = std::nullopt;
    blueprint.isDefault = false;
    return blueprint;
}

} // namespace vantorel
