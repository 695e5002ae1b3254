/*
 * Keeps one blueprint current for the attached project and passes it to the tagging engine.
 * Changes to stored blueprints go one way: write to the store, then reload(), which reads the
 * library again, resolves the choice and announces what differs. attach(), detach() and choose()
 * change the choice and then take that same step. While the library is empty, a blueprint held in
 * memory can take its place, and button edits then go to it instead of the store.
 */
#include "engines/blueprints/ProjectBlueprint.h"

#include "services/NotificationCenter.h"
#include "support/DiagnosticEvent.h"
#include "engines/blueprints/BlueprintChangeNotifier.h"
#include "engines/blueprints/BlueprintFile.h"
#include "engines/blueprints/BlueprintLayout.h"
#include "engines/blueprints/BlueprintTemplates.h"
#include "engines/tagging/LinkRules.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Keeps the joined fields apart: without it, id “ab” with name “c” and id “a” with name “bc” would
// give the same signature.
constexpr char kSignatureSeparator = '\x1f';

std::vector<std::string> signatures(const std::vector<Blueprint>& library) {
    std::vector<std::string> out;
    for (const auto& b : library)
        out.push_back(b.id + kSignatureSeparator + b.name + kSignatureSeparator + (b.isDefault ? "true" : "false"));
    return out;
}

template <typename Button>
void replaceOrAppend(std::vector<Button>& list, const Button& button) {
    for (auto& b : list) {
        if (b.id == button.id) {
            b = button;
            return;
        }
    }
    list.push_back(button);
}

} // namespace

ProjectBlueprint::ProjectBlueprint(ProjectBlueprintChoices choices, MomentBehaviorEngine* engine,
                                   BlueprintStore store, QObject* parent)
    : QObject(parent), choices_(std::move(choices)), engine_(engine), store_(std::move(store)) {
    // Received on a later turn of the main loop, as every window re-reads after the change.
    connect(
        &NotificationCenter::shared(), &NotificationCenter::posted, this,
        [this](const QString& name) {
            if (name == QLatin1String(BlueprintChangeNotifier::kName)) reload();
        },
        Qt::QueuedConnection);
}

void ProjectBlueprint::setBlueprint(std::optional<Blueprint> blueprint) {
    blueprint_ = std::move(blueprint);
    emit blueprintChanged();
}

void ProjectBlueprint::reload() {
    auto library = store_.read ? store_.read() : std::vector<Blueprint>();
    // Once the store holds anything, the in-memory blueprint is dropped and no longer serves as a
    // fallback.
    if (!library.empty()) unsaved_.reset();
    // Only ids, names, default flags and their order count here; a change inside the current
    // blueprint is caught by the encodedEqual test below.
    const bool republish = signatures(library) != signatures(library_);
    library_ = std::move(library);
    if (republish) emit libraryChanged();

    auto resolved = resolveChosen(chosenId_, library_);
    if (!resolved) resolved = unsaved_;
    if (!resolved) {
        if (blueprint_) setBlueprint(std::nullopt);
        return;
    }
    // A fallback becomes the choice in memory but is not written to the project's choices; later
    // reloads stay with it while it exists.
    chosenId_ = resolved->id;
    // Equal content raises no signal, and the engine receives it only when it holds none or one
    // with another id.
    if (blueprint_ && blueprint_->id == resolved->id && encodedEqual(*blueprint_, *resolved)) {
        if (engine_ && (!engine_->currentBlueprint() || engine_->currentBlueprint()->id != resolved->id))
            engine_->setCurrentBlueprint(*resolved);
        return;
    }
    setBlueprint(*resolved);
    if (engine_) engine_->setCurrentBlueprint(*resolved);
}

void ProjectBlueprint::attach(const std::string& projectId) {
    projectId_ = projectId;
    chosenId_ = choices_.chosenBlueprintId(projectId);
    reload();
}

void ProjectBlueprint::detach() {
    projectId_.reset();
    chosenId_.reset();
    reload();
}

void ProjectBlueprint::choose(const std::string& blueprintId) {
    chosenId_ = blueprintId;
    if (projectId_) choices_.setChosenBlueprintId(blueprintId, *projectId_);
    reload();
}

void ProjectBlueprint::makeDefault(const std::string& blueprintId) {
    if (store_.setDefault && store_.setDefault(blueprintId)) reload();
}

// The result tells whether the library has a stored blueprint, not whether one can be used. When
// saving the template fails, the template is kept in memory, the second reload makes it current,
// and the result is still false.
bool ProjectBlueprint::ensureBlueprintExists(const std::string& sport) {
    reload();
    if (!library_.empty()) return true;
    auto built = BlueprintTemplates::sportDefault(sport, true);
    const auto saved = store_.save(built);
    if (!saved) unsaved_ = std::move(built);
    reload();
    return saved.has_value();
}

// The size and loop checks come before anything is written, so a refused file leaves library and
// choice as they were. On success the new id is set before the reload, which can then resolve to
// the imported blueprint.
std::expected<Blueprint, ProjectBlueprint::ImportFailure> ProjectBlueprint::importBlueprint(
    const std::filesystem::path& file) {
    const auto decoded = BlueprintFile::read(file);
    if (!decoded) return std::unexpected(ImportFailure{ImportFailure::Kind::notABlueprint, decoded.error()});
    if (const auto refusal = BlueprintFile::importRefusal(*decoded)) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                                std::string("Blueprint import refused: ") + refusal->what());
        return std::unexpected(ImportFailure{ImportFailure::Kind::tooLarge, refusal->message()});
    }
    if (const auto loop = LinkRules::findStartLoop(*decoded)) {
        std::string names;
        for (const auto& name : *loop) names += (names.empty() ? "" : " → ") + name;
        return std::unexpected(ImportFailure{ImportFailure::Kind::startsInALoop, names});
    }
    std::set<std::string> taken;
    for (const auto& b : store_.read()) taken.insert(b.name);
    const auto saved = store_.save(importedCopy(*decoded, taken));
    if (!saved) return std::unexpected(ImportFailure{ImportFailure::Kind::notSaved, saved.error().message()});
    chosenId_ = saved->id;
    if (projectId_) choices_.setChosenBlueprintId(saved->id, *projectId_);
    reload();
    return *saved;
}

std::vector<Blueprint> ProjectBlueprint::pickerBlueprints() const {
    if (!library_.empty()) return library_;
    if (blueprint_) return {*blueprint_};
    return {};
}

std::vector<ProjectBlueprint::HotkeyBinding> ProjectBlueprint::hotkeyBindings() const {
    std::vector<HotkeyBinding> out;
    if (!blueprint_) return out;
    for (const auto& b : blueprint_->moments)
        if (b.hotkey) out.emplace_back(b.name, *b.hotkey);
    for (const auto& b : blueprint_->layers)
        if (b.hotkey) out.emplace_back(b.layerType, *b.hotkey);
    return out;
}

// Reloading first bases the edit on what the store holds now, not on an older copy. The edit is
// made on a copy, so a refusal leaves blueprint_ without it.
bool ProjectBlueprint::saveMomentButton(const MomentButton& button) {
    reload();
    if (!blueprint_) return false;
    Blueprint copy = *blueprint_;
    MomentButton placed = button;
    // One missing coordinate is enough to place the button anew: with x 40 and no y, both come
    // from the free slot.
    if (!placed.x || !placed.y) {
        const auto slot = BlueprintLayout::freeSlot(copy, BlueprintLayout::kGridTop, BlueprintLayout::widthOf(placed));
        placed.x = slot.x;
        placed.y = slot.y;
    }
    replaceOrAppend(copy.moments, placed);
    return applyEdit(std::move(copy));
}

// An id that is not found removes nothing and is not reported. Links in other buttons that name
// the deleted id stay.
bool ProjectBlueprint::deleteMomentButton(const MomentButton& button) {
    reload();
    if (!blueprint_) return false;
    Blueprint copy = *blueprint_;
    std::erase_if(copy.moments, [&](const MomentButton& b) { return b.id == button.id; });
    return applyEdit(std::move(copy));
}

bool ProjectBlueprint::saveLayerButton(const LayerButton& button) {
    reload();
    if (!blueprint_) return false;
    Blueprint copy = *blueprint_;
    LayerButton placed = button;
    if (!placed.x || !placed.y) {
        const auto slot = BlueprintLayout::freeLayerSlot(copy, BlueprintLayout::widthOf(placed));
        placed.x = slot.x;
        placed.y = slot.y;
    }
    replaceOrAppend(copy.layers, placed);
    return applyEdit(std::move(copy));
}

bool ProjectBlueprint::applyEdit(Blueprint edited) {
    // A blueprint whose buttons start each other in a loop would tag without end.
    if (LinkRules::findStartLoop(edited)) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
                                "Button edit refused: its links would start buttons in a loop");
        return false;
    }
    const bool stored = std::any_of(library_.begin(), library_.end(), [&](const Blueprint& b) { return b.id == edited.id; });
    // A stored blueprint takes effect through the reload after a successful update. One held only
    // in memory is replaced, announced and given to the engine directly below.
    if (stored) {
        if (!store_.update(edited)) return false;
        reload();
        return true;
    }
    unsaved_ = edited;
    setBlueprint(edited);
    if (engine_) engine_->setCurrentBlueprint(std::move(edited));
    return true;
}

// The chosen id wins, then the first default, then the first entry. With A and B stored and B the
// default, choosing a deleted C gives B; without a default it gives A.
std::optional<Blueprint> ProjectBlueprint::resolveChosen(const std::optional<std::string>& chosenId,
                                                         const std::vector<Blueprint>& library) {
    if (chosenId && !library.empty())
        for (const auto& b : library)
            if (b.id == *chosenId) return b;
    for (const auto& b : library)
        if (b.isDefault) return b;
    if (!library.empty()) return library.front();
    return std::nullopt;
}

std::optional<std::string> ProjectBlueprint::resolvedBlueprintId(const std::optional<std::string>& chosenId,
                                                                 const std::vector<Blueprint>& library) {
    const auto b = resolveChosen(chosenId, library);
    return b ? std::optional(b->id) : std::nullopt;
}

// A new id keeps the import apart from stored blueprints, and the default flag is not carried
// over. Button ids stay, so links between buttons still match. If “Match” is taken, the copy
// becomes “Match (Imported)”, and a further import “Match (Imported) 2”.
Blueprint ProjectBlueprint::importedCopy(const Blueprint& imported, const std::set<std::string>& takenNames) {
    Blueprint out;
    out.id = newUuidString();
    out.name = takenNames.contains(imported.name) ? uniqueName(imported.name + " (Imported)", takenNames)
                                                  : imported.name;
    out.moments = imported.moments;
    out.layers = imported.layers;
    out.createdAt = Date::now();
    out.isDefault = false;
    return out;
}

std::string ProjectBlueprint::uniqueName(const std::string& name, const std::set<std::string>& taken) {
    if (!taken.contains(name)) return name;
    for (uint64_t n = 2;; ++n) {
        auto candidate = name + " " + std::to_string(n);
        if (!taken.contains(candidate)) return candidate;
    }
}

// The last moment in a category decides its colour: red then blue gives blue. Layers are not
// considered.
std::map<std::string, std::string> ProjectBlueprint::categoryColorMap(const std::optional<Blueprint>& blueprint) {
    std::map<std::string, std::string> out;
    if (!blueprint) return out;
    for (const auto& b : blueprint->moments) out[b.category] = b.color;
    return out;
}

} // namespace vantorel
