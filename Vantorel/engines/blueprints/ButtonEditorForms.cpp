/*
 * Turns a moment or layer button into editable form state and builds the button to store from it
 * again. The caller fills a form through editing(), changes its fields and link sets, then calls
 * save(), which checks the hotkey against the other buttons before building anything. Absent lists
 * become empty sets while the form is open, and empty sets become absent lists on saving. Links
 * are checked as they change, through the editor both forms carry, so save() copies the sets
 * without testing them again.
 */
#include "engines/blueprints/ButtonEditorForms.h"

#include <algorithm>

#include <QString>

#include "support/Uuid.h"

namespace vantorel {

namespace {

bool listHolds(const std::optional<std::vector<std::string>>& list, const std::string& id) {
    return list && std::find(list->begin(), list->end(), id) != list->end();
}

// Strips spaces and tabs only. Text of blanks alone gives an empty string, which the hotkey check
// then refuses as not being one character.
QString blanksTrimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return QString::fromStdString(text.substr(first, last - first + 1));
}

// QString counts UTF-16 units, so an emoji outside the basic plane has size 2 and starts with a
// high surrogate. An “e” followed by a combining accent also has size 2 but does not pass.
bool isOneCharacter(const QString& q) { return q.size() == 1 || (q.size() == 2 && q.at(0).isHighSurrogate()); }

void sortByName(std::vector<LinkEditor::Target>& targets) {
    std::stable_sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(QString::fromStdString(a.name).toCaseFolded(),
                                           QString::fromStdString(b.name).toCaseFolded()) < 0;
    });
}

// Takes the set by value so that dropping the empty name leaves the caller's alone. The order is
// by bytes: “Zone” comes before “attack”.
std::vector<std::string> sortedNames(std::set<std::string> names) {
    names.erase(std::string());
    return {names.begin(), names.end()};
}

} // namespace

std::set<std::string>& LinkEditor::set(Kind kind) {
    return kind == Kind::activation ? activation : kind == Kind::deactivation ? deactivation : mutualExclusion;
}

const std::set<std::string>& LinkEditor::set(Kind kind) const {
    return kind == Kind::activation ? activation : kind == Kind::deactivation ? deactivation : mutualExclusion;
}

// The ids come from other buttons' lists, not from the sets being edited. A moment is skipped for
// having the edited id only while a moment is edited, and a layer only while a layer is. Without
// an edited id, as for a new layer, no list can name it and the result is empty.
std::set<std::string> LinkEditor::excludedByOthers() const {
    std::set<std::string> ids;
    if (editedId.empty()) return ids;
    for (const auto& m : existingMoments)
        if ((editsLayer || m.id != editedId) && listHolds(m.mutualExclusiveWith, editedId)) ids.insert(m.id);
    for (const auto& l : existingLayers)
        if ((!editsLayer || l.id != editedId) && listHolds(l.mutualExclusiveWith, editedId)) ids.insert(l.id);
    return ids;
}

// Starts from the edited set itself, so an id just added for activation is locked for exclusion at
// once.
std::set<std::string> LinkEditor::activationPartners() const {
    std::set<std::string> ids = activation;
    for (const auto& m : existingMoments)
        if ((editsLayer || m.id != editedId) && listHolds(m.activationLinks, editedId)) ids.insert(m.id);
    for (const auto& l : existingLayers)
        if ((!editsLayer || l.id != editedId) && listHolds(l.activationLinks, editedId)) ids.insert(l.id);
    return ids;
}

// Activation is checked against exclusions held by others, exclusion against activation in either
// direction. Deactivation is never locked.
bool LinkEditor::isLocked(Kind kind, const std::string& id) const {
    if (kind == Kind::activation) return excludedByOthers().contains(id);
    if (kind == Kind::mutualExclusion) return activationPartners().contains(id);
    return false;
}

// A locked id returns false with the sets untouched, the same answer as a change that caused no
// conflict. The lock also covers removal: a locked id already in the set stays.
bool LinkEditor::toggle(Kind kind, const std::string& id) {
    if (isLocked(kind, id)) return false;
    auto& ids = set(kind);
    if (!ids.erase(id)) ids.insert(id);
    return resolve(kind);
}

bool LinkEditor::resolve(Kind kind) {
    return LinkRules::resolveConflicts(kind, excludedByOthers(), activation, deactivation, mutualExclusion);
}

std::optional<LinkEditor::Target> LinkEditor::target(const std::string& id) const {
    for (const auto& m : existingMoments)
        if (m.id == id) return Target{m.id, m.name, m.color, true};
    for (const auto& l : existingLayers)
        if (l.id == id) return Target{l.id, l.layerType, l.color, false};
    return std::nullopt;
}

std::vector<LinkEditor::Target> LinkEditor::momentCandidates() const {
    std::vector<Target> out;
    for (const auto& m : existingMoments)
        if (editsLayer || m.id != editedId) out.push_back({m.id, m.name, m.color, true});
    sortByName(out);
    return out;
}

std::vector<LinkEditor::Target> LinkEditor::layerCandidates() const {
    std::vector<Target> out;
    for (const auto& l : existingLayers)
        if (!editsLayer || l.id != editedId) out.push_back({l.id, l.layerType, l.color, false});
    sortByName(out);
    return out;
}

// An empty set becomes an absent list, so saving does not store empty lists. The ids come out in
// set order, not in the order the button had them.
std::optional<std::vector<std::string>> LinkEditor::listOf(const std::set<std::string>& ids) {
    if (ids.empty()) return std::nullopt;
    return std::vector<std::string>(ids.begin(), ids.end());
}

std::set<std::string> LinkEditor::setOf(const std::optional<std::vector<std::string>>& ids) {
    return ids ? std::set<std::string>(ids->begin(), ids->end()) : std::set<std::string>();
}

// An empty hotkey is allowed and means none, while a single blank is refused, because trimming
// leaves no character. Moments are searched before layers and the first clash is reported. The
// edited button is skipped by id so that it does not clash with itself.
std::optional<HotkeyRefusal> hotkeyRefusal(const std::string& hotkey, const std::string& editedId,
                                           const std::vector<MomentButton>& moments,
                                           const std::vector<LayerButton>& layers) {
    const QString wanted = blanksTrimmed(hotkey);
    if (hotkey.empty()) return std::nullopt;
    if (!isOneCharacter(wanted)) return HotkeyRefusal{"A hotkey is a single key: type one character.", {}};
    // Other buttons' hotkeys are trimmed the same way, so a stored “ a ” clashes with “A”, while a
    // longer one such as “F1” clashes with nothing.
    const auto clash = [&](const std::optional<std::string>& other) {
        if (!other) return false;
        const QString theirs = blanksTrimmed(*other);
        return isOneCharacter(theirs) && theirs.toUpper() == wanted.toUpper();
    };
    for (const auto& m : moments)
        if (m.id != editedId && clash(m.hotkey))
            return HotkeyRefusal{"“%@” already uses this hotkey.", {m.name}};
    for (const auto& l : layers)
        if (l.id != editedId && clash(l.hotkey))
            return HotkeyRefusal{"“%@” already uses this hotkey.", {l.layerType}};
    return std::nullopt;
}

MomentButtonForm MomentButtonForm::editing(const MomentButton& button, bool isNew, std::vector<MomentButton> moments,
                                           std::vector<LayerButton> layers) {
    MomentButtonForm f;
    f.original = button;
    f.isNew = isNew;
    f.name = button.name;
    f.color = button.color;
    f.hotkey = button.hotkey.value_or("");
    f.category = button.category;
    f.durationType = button.durationType;
    f.autoDurationSeconds = static_cast<int>(button.autoDurationSeconds.value_or(kDefaultAutoDuration));
    f.leadTimeSeconds = static_cast<int>(button.leadTimeSeconds.value_or(0));
    f.lagTimeSeconds = static_cast<int>(button.lagTimeSeconds.value_or(0));
    f.links.editedId = button.id;
    f.links.existingMoments = std::move(moments);
    f.links.existingLayers = std::move(layers);
    f.links.activation = LinkEditor::setOf(button.activationLinks);
    f.links.deactivation = LinkEditor::setOf(button.deactivationLinks);
    f.links.mutualExclusion = LinkEditor::setOf(button.mutualExclusiveWith);
    return f;
}

std::vector<std::string> MomentButtonForm::allCategories(const std::vector<std::string>& known,
                                                         const std::vector<MomentButton>& moments) {
    std::set<std::string> names(known.begin(), known.end());
    for (const auto& m : moments) names.insert(m.category);
    return sortedNames(std::move(names));
}

std::optional<MomentButton> MomentButtonForm::save() {
    errorMessage = hotkeyRefusal(hotkey, original.id, links.existingMoments, links.existingLayers);
    if (errorMessage) return std::nullopt;
    // Below 1 is stored as absent and above 30 is cut: 0 gives none, 12 stays 12, 45 becomes 30.
    const auto offset = [](int seconds) -> std::optional<int64_t> {
        if (seconds < 1) return std::nullopt;
        return std::min<int64_t>(seconds, kMaxOffsetSeconds);
    };
    MomentButton b = original;
    b.id = isNew ? newUuidString() : original.id;
    b.name = name;
    b.category = category;
    b.color = color;
    b.hotkey = hotkey.empty() ? std::nullopt : std::optional(hotkey);
    b.isActive = false;
    b.durationType = durationType;
    // An event-based button drops its automatic duration, so the next time it is edited the field
    // starts from the default of 5.
    b.autoDurationSeconds =
        durationType == MomentDurationType::eventBased ? std::nullopt : std::optional<int64_t>(autoDurationSeconds);
    b.activationLinks = LinkEditor::listOf(links.activation);
    b.deactivationLinks = LinkEditor::listOf(links.deactivation);
    b.mutualExclusiveWith = LinkEditor::listOf(links.mutualExclusion);
    b.leadTimeSeconds = offset(leadTimeSeconds);
    b.lagTimeSeconds = offset(lagTimeSeconds);
    // Position, size and triggers stay as the button had them.
    return b;
}

LayerButtonForm LayerButtonForm::editing(const std::optional<LayerButton>& button, std::vector<MomentButton> moments,
                                         std::vector<LayerButton> layers) {
    LayerButtonForm f;
    f.original = button;
    if (button) {
        f.layerType = button->layerType;
        f.category = button->category;
        f.color = button->color;
        f.hotkey = button->hotkey.value_or("");
    } else {
        f.color = "2979ff";
    }
    f.links.editsLayer = true;
    f.links.editedId = button ? button->id : std::string();
    f.links.existingMoments = std::move(moments);
    f.links.existingLayers = std::move(layers);
    if (button) {
        f.links.activation = LinkEditor::setOf(button->activationLinks);
        f.links.deactivation = LinkEditor::setOf(button->deactivationLinks);
        f.links.mutualExclusion = LinkEditor::setOf(button->mutualExclusiveWith);
    }
    return f;
}

// The ungrouped category is offered even if no layer uses it, because save() falls back to it.
std::vector<std::string> LayerButtonForm::allCategories(const std::vector<std::string>& known,
                                                        const std::vector<LayerButton>& layers) {
    std::set<std::string> names(known.begin(), known.end());
    for (const auto& l : layers) names.insert(l.category);
    names.insert(kUngrouped);
    return sortedNames(std::move(names));
}

std::optional<LayerButton> LayerButtonForm::save() {
    const std::string id = original ? original->id : std::string();
    errorMessage = hotkeyRefusal(hotkey, id, links.existingMoments, links.existingLayers);
    if (errorMessage) return std::nullopt;
    // Starting from the original keeps the fields the form does not edit, such as the position.
    LayerButton b = original.value_or(LayerButton{});
    b.id = original ? original->id : newUuidString();
    b.layerType = layerType;
    b.category = category.empty() ? kUngrouped : category;
    b.color = color;
    // Stored in upper case, so “a” is saved as “A”, whereas the moment form keeps what was typed.
    // The clash check ignores case, so the two still match.
    b.hotkey = hotkey.empty() ? std::nullopt : std::optional(QString::fromStdString(hotkey).toUpper().toStdString());
    b.activationLinks = LinkEditor::listOf(links.activation);
    b.deactivationLinks = LinkEditor::listOf(links.deactivation);
    b.mutualExclusiveWith = LinkEditor::listOf(links.mutualExclusion);
    return b;
}

} // namespace vantorel
