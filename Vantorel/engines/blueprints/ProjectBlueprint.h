#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

#include "engines/blueprints/BlueprintStore.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/blueprints/ProjectBlueprintChoices.h"
#include "records/Blueprint.h"

namespace vantorel {

// A window's blueprint: the library as last read, the blueprint in force for the window's
// project (the project's choice, else the library default, else the first), and the engine
// that follows it. Re-reads the library on every "BlueprintChanged".
class ProjectBlueprint : public QObject {
    Q_OBJECT

public:
    struct ImportFailure {
        enum class Kind {
            notABlueprint, // unreadable or undecodable; `reason` says why
            notSaved,      // the store refused the new entry
            startsInALoop, // its links or triggers start buttons in a loop; `reason` names them
            tooLarge,      // more buttons or links than an import may hold; `reason` is the localised refusal
        };
        Kind kind;
        std::string reason;
    };

    ProjectBlueprint(ProjectBlueprintChoices choices, MomentBehaviorEngine* engine, BlueprintStore store,
                     QObject* parent = nullptr);

    const std::optional<Blueprint>& blueprint() const { return blueprint_; }
    const std::vector<Blueprint>& library() const { return library_; }
    const std::optional<std::string>& projectId() const { return projectId_; }
    const std::optional<std::string>& chosenId() const { return chosenId_; }
    const BlueprintStore& store() const { return store_; }

    void reload();
    void attach(const std::string& projectId);
    void detach();
    void choose(const std::string& blueprintId);
    void makeDefault(const std::string& blueprintId);
    // Creates the sport's default blueprint when the library is empty; false only when it
    // could not be saved (it is then in force, held in memory).
    bool ensureBlueprintExists(const std::string& sport);
    std::expected<Blueprint, ImportFailure> importBlueprint(const std::filesystem::path& file);

    std::vector<Blueprint> pickerBlueprints() const;
    // (button label, hotkey): the moment buttons' names, then the layer buttons' layer types, in
    // the blueprint's order, of the buttons that have a hotkey; empty without a blueprint.
    using HotkeyBinding = std::pair<std::string, std::string>;
    std::vector<HotkeyBinding> hotkeyBindings() const;

    // One-button edits of the blueprint in force; false when none is in force or the store
    // refused the change.
    bool saveMomentButton(const MomentButton& button);
    bool deleteMomentButton(const MomentButton& button);
    bool saveLayerButton(const LayerButton& button);

    static std::optional<Blueprint> resolveChosen(const std::optional<std::string>& chosenId,
                                                  const std::vector<Blueprint>& library);
    static std::optional<std::string> resolvedBlueprintId(const std::optional<std::string>& chosenId,
                                                          const std::vector<Blueprint>& library);
    // A new library entry from an imported blueprint: new id, now, not default, a free name.
    static Blueprint importedCopy(const Blueprint& imported, const std::set<std::string>& takenNames);
    // The name, else the name followed by " 2", " 3" … whichever is free first.
    static std::string uniqueName(const std::string& name, const std::set<std::string>& taken);
    // Category → colour of its last button.
    static std::map<std::string, std::string> categoryColorMap(const std::optional<Blueprint>& blueprint);

signals:
    void blueprintChanged();
    void libraryChanged();

private:
    bool applyEdit(Blueprint edited);
    void setBlueprint(std::optional<Blueprint> blueprint);

    std::optional<Blueprint> blueprint_;
    std::vector<Blueprint> library_;
    std::optional<std::string> projectId_;
    std::optional<std::string> chosenId_;
    std::optional<Blueprint> unsaved_;
    ProjectBlueprintChoices choices_;
    QPointer<MomentBehaviorEngine> engine_;
    BlueprintStore store_;
};

} // namespace vantorel
