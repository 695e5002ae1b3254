/*
 * Owns the application's keymap and is the place where changes to it are checked, saved and
 * announced. Each change is made on a copy, and where a verdict is needed a conflict discards that
 * copy, leaving the live keymap and the settings untouched. Accepted copies go through apply,
 * which stores them as JSON and emits the signal. Loading reads the same JSON back.
 */
#include "keys/ShortcutStore.h"

#include <QByteArray>
#include <QSettings>

#include "support/DiagnosticEvent.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

// A binding becomes {"bound":{"_0":binding}} and a removed key {"removed":{}}; decodeOverride
// expects exactly these shapes.
nlohmann::json encodeOverride(const Keymap::Override& entry) {
    if (const auto* b = std::get_if<KeyBinding>(&entry)) return {{"bound", {{"_0", *b}}}};
    return {{"removed", nlohmann::json::object()}};
}

Keymap::Override decodeOverride(const nlohmann::json& j) {
    if (!j.is_object()) throw KeyDecodingError("An override is not an object.");
    const bool bound = j.contains("bound");
    const bool removed = j.contains("removed");
    // Equal flags mean that both keys or neither are present, and either case is an error.
    if (bound == removed) throw KeyDecodingError(kInvalidKeyCount);
    if (removed) return Keymap::Removed{};
    const auto& value = j.at("bound");
    if (!value.is_object() || !value.contains("_0")) throw KeyDecodingError("A bound override holds no binding.");
    return value.at("_0").get<KeyBinding>();
}

} // namespace

ShortcutStore& ShortcutStore::shared() {
    static ShortcutStore* store = new ShortcutStore(); // lives until the process ends
    return *store;
}

ShortcutStore::ShortcutStore(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(settings ? std::move(settings) : std::make_unique<QSettings>()) {
    const QVariant stored = settings_->value(kSettingsKey);
    // A missing value or one of another type leaves the default keymap in place.
    if (stored.typeId() == QMetaType::QByteArray) keymap_ = decode(stored.toByteArray().toStdString());
}

ShortcutStore::~ShortcutStore() = default;

std::string ShortcutStore::encode(const Keymap& keymap) {
    nlohmann::json overrides = nlohmann::json::object();
    for (const auto& [action, entry] : keymap.overrides) overrides[toString(action)] = encodeOverride(entry);
    return nlohmann::json{{"version", kStoredVersion}, {"overrides", overrides}}.dump();
}

Keymap ShortcutStore::decode(const std::string& document) {
    Keymap keymap;
    const auto j = parseJsonOrDiscarded(document);
    if (j.is_discarded() || !j.is_object() || !j.contains("version") || !j.at("version").is_number_integer() ||
        !j.contains("overrides") || !j.at("overrides").is_object())
        return keymap;
    for (const auto& [name, value] : j.at("overrides").items()) {
        const auto action = keyActionFromString(name);
        if (!action) continue; // an action of another release
        try {
            // The right side is evaluated first, so an entry that throws adds nothing to the map.
            keymap.overrides[*action] = decodeOverride(value);
        } catch (const std::exception& error) {
            // One unreadable entry costs only that entry; the user's other keys stay.
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                    "stored shortcut for " + name + " dropped: " + error.what());
        }
    }
    // The yielded defaults are not part of the stored document, so they are worked out again once
    // all overrides are in.
    keymap.computeYielded();
    return keymap;
}

void ShortcutStore::apply(const Keymap& next) {
    // An unchanged keymap is neither written nor announced.
    if (next == keymap_) return;
    keymap_ = next;
    settings_->setValue(kSettingsKey, QByteArray::fromStdString(encode(keymap_)));
    // Emitted last, so observers that read keymap() already get the new keys.
    emit keymapChanged();
}

Keymap::Verdict ShortcutStore::record(const KeyChord& chord, KeyAction action) {
    Keymap::Verdict verdict = keymap_.check(chord, action);
    // Anything but Accepted goes back to the caller with the keymap unchanged; a taken key is not
    // reassigned here but needs a separate swap.
    if (!std::holds_alternative<Keymap::Accepted>(verdict)) return verdict;
    Keymap next = keymap_;
    next.assign(chord, action);
    apply(next);
    return Keymap::Accepted{};
}

Keymap::Verdict ShortcutStore::swap(KeyAction a, KeyAction b) {
    Keymap next = keymap_;
    next.swap(a, b);
    // The swap is tried on the copy first, then the two actions are checked with their new keys.
    Keymap::Verdict verdict = next.conflictMessage({a, b});
    if (std::holds_alternative<Keymap::Conflict>(verdict)) return verdict;
    apply(next);
    return Keymap::Accepted{};
}

void ShortcutStore::remove(KeyAction action) {
    Keymap next = keymap_;
    // Erasing the override would bring the default key back; a Removed entry is what keeps the
    // action without a key.
    next.overrides[action] = Keymap::Removed{};
    next.pruneYielded();
    apply(next);
}

Keymap::Verdict ShortcutStore::restoreDefault(KeyAction action) {
    Keymap next = keymap_;
    next.overrides.erase(action);
    // The action must also leave the yielded set, or its default would go on giving way. The check
    // below then tells whether that default is free.
    next.yielded.erase(action);
    next.pruneYielded();
    Keymap::Verdict verdict = next.conflictMessage({action});
    if (std::holds_alternative<Keymap::Conflict>(verdict)) return verdict;
    apply(next);
    return Keymap::Accepted{};
}

// All overrides of the category are dropped before the single check, so two of its actions that
// had traded keys do not block each other's defaults. A conflict refuses the whole reset, not just
// one action.
Keymap::Verdict ShortcutStore::resetCategory(KeyActionCategory category) {
    Keymap next = keymap_;
    std::set<KeyAction> group;
    for (KeyAction a : allKeyActions()) {
        if (KeyActionInfo::category(a) != category) continue;
        group.insert(a);
        next.overrides.erase(a);
        next.yielded.erase(a);
    }
    next.pruneYielded();
    Keymap::Verdict verdict = next.conflictMessage(group);
    if (std::holds_alternative<Keymap::Conflict>(verdict)) return verdict;
    apply(next);
    return Keymap::Accepted{};
}

// A fresh Keymap has no overrides and no yielded defaults, so no conflict check is made.
void ShortcutStore::resetAll() { apply(Keymap()); }

} // namespace vantorel
