#pragma once

#include <memory>

#include <QObject>

#include "keys/Keymap.h"

#include <QSettings>

namespace vantorel {

// The one keymap of the application: published to observers, kept in the settings under
// "keyboardShortcutOverrides" so it survives a relaunch. Main thread only.
class ShortcutStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSettingsKey = "keyboardShortcutOverrides";
    static constexpr int kStoredVersion = 2;

    static ShortcutStore& shared(); // over the application's settings

    // Reads the stored keymap from `settings` (the application's when null).
    explicit ShortcutStore(std::unique_ptr<QSettings> settings = nullptr, QObject* parent = nullptr);
    ~ShortcutStore() override;

    const Keymap& keymap() const { return keymap_; }

    Keymap::Verdict record(const KeyChord& chord, KeyAction action);
    Keymap::Verdict swap(KeyAction a, KeyAction b);
    void remove(KeyAction action);
    Keymap::Verdict restoreDefault(KeyAction action);
    Keymap::Verdict resetCategory(KeyActionCategory category);
    void resetAll();

    // The stored document: {"version":2,"overrides":{action: override}}.
    static std::string encode(const Keymap& keymap);
    // Reads a stored document; an entry that cannot be read is dropped alone, the others kept.
    // A document that is no JSON object with "version" and "overrides" gives the defaults.
    static Keymap decode(const std::string& document);

signals:
    void keymapChanged();

private:
    void apply(const Keymap& next);

    std::unique_ptr<QSettings> settings_;
    Keymap keymap_;
};

} // namespace vantorel
