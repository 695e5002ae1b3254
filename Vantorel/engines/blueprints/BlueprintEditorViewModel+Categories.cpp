// The sidebar's category lists and groups, the category edits, and the analysis's category rows.
#include <algorithm>
#include <cctype>

#include <QString>

#include "support/DiagnosticEvent.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"

namespace vantorel {

namespace {

// The parameter is unsigned char because isspace is undefined for negative values, which the bytes
// of non-ASCII letters can be. The backward search stops at begin, so a text of blanks gives an
// empty string.
std::string trimmed(const std::string& text) {
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
    auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), isBlank).base();
    return std::string(begin, end);
}

// Whole letters, not bytes: "DÉFENSE" and "défense" are one name.
std::string lowered(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// Inserts the new value only if the old one was there, so a rename does not add a name to a
// section that never had it.
template <typename T>
void replaceIn(std::set<T>& set, const T& from, const T& to) {
    if (set.erase(from)) set.insert(to);
}

} // namespace

// Rebuilds the moment categories and colours from the analysis's rows. Without an analysis or
// database there are no rows, so both end up empty. Layer categories are not touched.
void BlueprintEditorViewModel::refreshCategoryLists() {
    const auto rows = holdsAnalysis_ && database_ ? database_->getCategories() : std::vector<MomentCategory>();
    std::set<std::string> names;
    std::map<std::string, std::string> colors;
    for (const auto& row : rows) {
        names.insert(row.name);
        colors.emplace(row.name, row.color); // the first row of a name gives its colour
    }
    state_.availableMomentCategories = std::move(names);
    state_.categoryColors = std::move(colors);
    // The callback itself may be unset, so it is tested before it is called. With no game open the
    // layer types found earlier stay.
    if (navigation_.currentGameId && database_) {
        if (const auto gameId = navigation_.currentGameId()) {
            std::set<std::string> types;
            for (const auto& m : database_->getMoments(*gameId))
                for (const auto& layer : m.layers) types.insert(layer.layerType);
            state_.availableLayerTypes = std::move(types);
        }
    }
    notify();
}

// Groups the moments that have neither coordinate by category. A category used by a button appears
// even if it is not in the known list, and a known one without buttons gets an empty group;
// try_emplace leaves filled groups alone.
std::map<std::string, std::vector<MomentButton>> BlueprintEditorViewModel::momentButtonGroups() const {
    std::map<std::string, std::vector<MomentButton>> groups;
    for (const auto& b : state_.currentBlueprint.moments)
        if (!b.x && !b.y) groups[b.category].push_back(b);
    for (const auto& name : state_.availableMomentCategories) groups.try_emplace(name);
    return groups;
}

std::map<std::string, std::vector<LayerButton>> BlueprintEditorViewModel::layerButtonGroups() const {
    std::map<std::string, std::vector<LayerButton>> groups;
    const auto& layers = state_.currentBlueprint.layers;
    for (const auto& b : layers)
        if (!b.x && !b.y) groups[b.category].push_back(b);
    // A layer type of the analysis gets a placeholder only while no layer button of that type
    // exists, placed or not. Its id is the prefix plus the type, by which placeDropped later
    // recognises it and makes a real button.
    for (const auto& type : state_.availableLayerTypes) {
        if (std::any_of(layers.begin(), layers.end(), [&](const LayerButton& b) { return b.layerType == type; }))
            continue;
        LayerButton placeholder;
        placeholder.id = kLayerPlaceholderPrefix + type;
        placeholder.layerType = type;
        placeholder.category = kUngrouped;
        placeholder.color = "666666";
        groups[kUngrouped].push_back(std::move(placeholder));
    }
    for (const auto& name : state_.availableLayerCategories) groups.try_emplace(name);
    return groups;
}

// Flattens the groups in order of category name. The empty groups vanish, and the placeholders
// come after the real buttons of their group.
std::vector<LayerButton> BlueprintEditorViewModel::layerGroupButtons() const {
    std::vector<LayerButton> out;
    for (const auto& [name, buttons] : layerButtonGroups()) out.insert(out.end(), buttons.begin(), buttons.end());
    return out;
}

// A layer category lives only in the editor's state, while a moment category goes through
// resolveCategory and may create a row. On a blank name or a failed insert it returns before the
// form is reset, so the sheet stays open with the input.
void BlueprintEditorViewModel::addCategory() {
    if (state_.newCategoryType == CategorySectionType::layers) {
        const auto name = trimmed(state_.newCategoryName);
        if (name.empty()) return;
        state_.categoryColors[name] = state_.newCategoryColor;
        state_.availableLayerCategories.insert(name);
        state_.expandedLayerCategories.insert(name);
    } else {
        const auto resolved = resolveCategory(state_.newCategoryName, state_.newCategoryColor);
        if (!resolved) return;
        // The resolved name and colour are used, not the typed ones: typing "defense" when a row
        // "Defense" exists selects that row with its own colour.
        state_.categoryColors[resolved->first] = resolved->second;
        state_.availableMomentCategories.insert(resolved->first);
        state_.expandedCategories.insert(resolved->first);
    }
    state_.showingAddCategorySheet = false;
    state_.newCategoryName.clear();
    state_.newCategoryColor = "2979ff";
    state_.newCategoryType = CategorySectionType::moments;
    notify();
}

// Does for a given name what addCategory does for the sheet's moment input, without touching the
// form.
void BlueprintEditorViewModel::registerCategory(const std::string& name, const std::string& color) {
    const auto resolved = resolveCategory(name, color);
    if (!resolved) return;
    state_.categoryColors[resolved->first] = resolved->second;
    state_.availableMomentCategories.insert(resolved->first);
    state_.expandedCategories.insert(resolved->first);
    notify();
}

// Makes exclusion two-way among moments: if this button lists B, B's list gains this button's id.
// It only adds, creating B's list when missing and skipping an id already present, so repeated
// calls change nothing more.
void BlueprintEditorViewModel::mirrorExclusions(const MomentButton& button) {
    if (!button.mutualExclusiveWith) return;
    for (const auto& id : *button.mutualExclusiveWith) {
        for (auto& other : state_.currentBlueprint.moments) {
            if (other.id != id) continue;
            auto& list = other.mutualExclusiveWith;
            if (!list) list.emplace();
            if (std::find(list->begin(), list->end(), button.id) == list->end()) list->push_back(button.id);
            break;
        }
    }
    notify();
}

// The buttons survive and move to kUncategorized. The blueprint is persisted before the row is
// considered, because that check reads the blueprints in library_ and would otherwise find the old
// name.
void BlueprintEditorViewModel::deleteMomentCategory(const std::string& name) {
    pushUndoSnapshot();
    for (auto& b : state_.currentBlueprint.moments)
        if (b.category == name) b.category = kUncategorized;
    state_.availableMomentCategories.erase(name);
    state_.expandedCategories.erase(name);
    notify();
    persistCurrentBlueprint(std::nullopt, false);
    deleteCategoryRowIfUnused(name);
}

// Works as for moments, with kUngrouped as the new home. The row check covers both kinds, so a
// moment elsewhere with the same category name keeps the row.
void BlueprintEditorViewModel::deleteLayerCategory(const std::string& name) {
    pushUndoSnapshot();
    for (auto& b : state_.currentBlueprint.layers)
        if (b.category == name) b.category = kUngrouped;
    state_.availableLayerCategories.erase(name);
    state_.expandedLayerCategories.erase(name);
    notify();
    persistCurrentBlueprint(std::nullopt, false);
    deleteCategoryRowIfUnused(name);
}

// The checks come before the undo snapshot, so a refused rename ends the editing without leaving
// an undo step.
void BlueprintEditorViewModel::commitCategoryRename() {
    if (!state_.renamingCategory) return;
    const std::string oldName = *state_.renamingCategory;
    const auto newName = trimmed(state_.renamingCategoryText);
    const auto endRename = [this] {
        state_.renamingCategory.reset();
        notify();
    };
    if (newName.empty() || newName == oldName) return endRename();
    const auto key = lowered(newName);
    // A name taken in either section, whatever its case, refuses the rename. The old name is
    // skipped, so changing "press" to "Press" is not stopped by itself.
    for (const auto* names : {&state_.availableMomentCategories, &state_.availableLayerCategories})
        for (const auto& n : *names)
            if (n != oldName && lowered(n) == key) return endRename();

    pushUndoSnapshot();
    for (auto& b : state_.currentBlueprint.moments)
        if (b.category == oldName) b.category = newName;
    for (auto& b : state_.currentBlueprint.layers)
        if (b.category == oldName) b.category = newName;
    // Must be read before the sets are changed, since the old name is gone from them afterwards. A
    // category known only from its buttons is added to the moment section under its new name.
    const bool known = state_.availableMomentCategories.contains(oldName) ||
                       state_.availableLayerCategories.contains(oldName);
    replaceIn(state_.availableMomentCategories, oldName, newName);
    replaceIn(state_.availableLayerCategories, oldName, newName);
    if (!known) state_.availableMomentCategories.insert(newName);
    replaceIn(state_.expandedCategories, oldName, newName);
    replaceIn(state_.expandedLayerCategories, oldName, newName);
    state_.renamingCategory.reset();
    // The colour goes with the name, so the section and new buttons keep it.
    if (const auto colour = state_.categoryColors.find(oldName); colour != state_.categoryColors.end()) {
        // The colour is copied because the erase invalidates the iterator.
        const std::string hex = colour->second;
        state_.categoryColors.erase(colour);
        state_.categoryColors[newName] = hex;
        // Moment categories are backed by rows, so the new name is looked up or created there; the
        // old row is dealt with last, after the blueprint is persisted.
        if (state_.availableMomentCategories.contains(newName))
            if (const auto row = resolveCategory(newName, hex)) state_.categoryColors[row->first] = row->second;
    }
    notify();
    persistCurrentBlueprint(std::nullopt, false);
    deleteCategoryRowIfUnused(oldName);
}

// Only the sidebar's lists change: buttons keep their category and the rows stay as they are. The
// category arrives expanded.
void BlueprintEditorViewModel::moveCategoryToLayers(const std::string& name) {
    state_.availableMomentCategories.erase(name);
    state_.expandedCategories.erase(name);
    state_.availableLayerCategories.insert(name);
    state_.expandedLayerCategories.insert(name);
    notify();
}

void BlueprintEditorViewModel::moveCategoryToMoments(const std::string& name) {
    state_.availableLayerCategories.erase(name);
    state_.expandedLayerCategories.erase(name);
    state_.availableMomentCategories.insert(name);
    state_.expandedCategories.insert(name);
    notify();
}

// Searches both kinds of button in all blueprints the library returns, ignoring case, since the
// row is shared between them.
bool BlueprintEditorViewModel::isCategoryUnused(const std::string& name) const {
    const auto key = lowered(name);
    for (const auto& b : library_.read()) {
        for (const auto& m : b.moments)
            if (lowered(m.category) == key) return false;
        for (const auto& l : b.layers)
            if (lowered(l.category) == key) return false;
    }
    return true;
}

// Turns a typed name into the name and colour to use. An existing row wins over the given colour,
// and without an analysis the trimmed name and given colour come back as they are. Nothing is
// returned for a blank name or a failed insert.
std::optional<std::pair<std::string, std::string>> BlueprintEditorViewModel::resolveCategory(const std::string& name,
                                                                                             const std::string& color) {
    const auto wanted = trimmed(name);
    if (wanted.empty()) return std::nullopt;
    if (!holdsAnalysis_ || !database_) return std::pair{wanted, color};
    const auto key = lowered(wanted);
    // Looking for the name without regard to case before inserting keeps "Defense" and "defense"
    // from becoming two rows.
    for (const auto& row : database_->getCategories())
        if (lowered(row.name) == key) return std::pair{row.name, row.color};
    const auto created = database_->createCategory(wanted, color);
    if (created) return std::pair{created->name, created->color};
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                            "createCategory failed: " + created.error().message(),
                            "the categories table rejected the insert");
    tell("Couldn't create the category “%@”.", {wanted}, DiagnosticSeverity::error);
    return std::nullopt;
}

// Callers persist the blueprint first, as the decision rests on what the library holds. Only the
// first row matching the name is tried.
void BlueprintEditorViewModel::deleteCategoryRowIfUnused(const std::string& name) {
    if (!holdsAnalysis_ || !database_) return;
    if (!isCategoryUnused(name)) return;
    const auto key = lowered(name);
    for (const auto& row : database_->getCategories()) {
        if (lowered(row.name) != key) continue;
        if (database_->deleteCategory(row.id)) {
            // The row's own spelling is erased, since it may differ in case from the name passed
            // in. The colour goes only once the row is really gone.
            state_.categoryColors.erase(row.name);
            notify();
        } else {
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                                    "deleteCategory failed for " + row.id);
            tell("Removed “%@” from this blueprint, but its category record could not be deleted.", {name},
                 DiagnosticSeverity::warning);
        }
        return;
    }
}

} // namespace vantorel
