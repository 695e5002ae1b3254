#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "services/FormatArguments.h"

class QSettings;

namespace vantorel {

// The interface language chosen in the settings and the lookup of every text the application
// shows. Keys are the English texts themselves; a key no catalogue knows is shown as it stands.
//
// Catalogues are the JSON files the core library reads too: <resources>/l10n/app/<code>/*.json
// for the application's texts beside <resources>/l10n/core/<code>/*.json for the core's. A lookup
// tries the language's app catalogue, then the core's (which falls back to English), then the
// English app catalogue, then gives the key back.
struct AppLanguage {
    enum class Case { system, english, french, spanish };

    static constexpr const char* kSettingKey = "appLanguage";
    // The process's language list, the stand-in of the platform's: read at start-up to set the
    // process locale.
    static constexpr const char* kLanguagesKey = "AppleLanguages";

    static constexpr Case allCases[] = {Case::system, Case::english, Case::french, Case::spanish};

    // Exactly "system", "english", "french" or "spanish"; anything else is none.
    static std::optional<Case> fromRawValue(std::string_view raw);
    static const char* rawValue(Case language);
    // "en", "fr", "es"; none for system.
    static std::optional<std::string> code(Case language);
    // "System Language" (looked up), "English", "Français", "Español".
    static QString displayName(Case language);

    // The language shown: the one held for this run once start-up has held it, else the stored
    // choice; system when missing or not recognised.
    static Case current();
    static Case current(const QSettings& settings);
    // The locale texts and numbers are written in: the process's own for system, otherwise the
    // process's with only the language replaced ("fr_CA" for French on a Canadian system).
    static std::string locale(Case language);
    static std::string currentLocale() { return locale(current()); }

    // system removes the language list; the others store the one language code.
    static void applyToAppleLanguages(Case language, QSettings& settings);
    // At start-up: a stored english, french or spanish goes into the language list; then the
    // process locale follows the list (the core library's lookups included).
    static void applyAtLaunch(QSettings& settings);

    // Qt's own texts (file dialogs, standard buttons) in the locale's language, from the Qt
    // translations installed on the system; English needs none. False when there are none to load.
    static bool installQtTranslations(std::string_view locale);

    // The language codes whose catalogues a locale searches, in order: its own, then "en".
    static std::vector<std::string> candidates(std::string_view locale);

    // A key fixed in the program; `locale` none means the chosen language.
    static QString string(const char* key, const std::optional<std::string>& locale = std::nullopt);
    static std::string utf8(const char* key, const std::optional<std::string>& locale = std::nullopt);
    // A key computed at run time (a name held in data, a case name).
    static std::string lookup(std::string_view key, const std::optional<std::string>& locale = std::nullopt);
    // A format key filled with `arguments`, whose kinds are checked against the English format; a
    // wrong kind is logged once and printed as text. Without arguments the text is returned as is.
    static QString string(const char* key, const std::optional<std::string>& locale,
                          const std::vector<FormatArgument>& arguments);
    // The user-facing text of a failure: a LocalizedFailure renders in the locale, anything
    // else gives its own description.
    static std::string message(const std::exception& error, const std::optional<std::string>& locale = std::nullopt);

    // Where the catalogues are read from is the core's resources folder; this drops what was read.
    static void reloadCatalogues(); // for tests
};

// A name held in data that may end in a space and a number ("Shot 2"): looked up whole, else its
// words looked up and the number kept; `locale` none means the chosen language.
std::string localizedText(std::string_view text, const std::optional<std::string>& locale = std::nullopt);

// The lookup screens and panels use: the chosen language's text for a key fixed in the program,
// its placeholders filled with `arguments`. (Inside a Qt class, `tr()` is Qt's own lookup and
// never reads these catalogues.)
inline QString localized(const char* key, const std::vector<FormatArgument>& arguments = {}) {
    return arguments.empty() ? AppLanguage::string(key) : AppLanguage::string(key, std::nullopt, arguments);
}

// The key of a count's number form: `one` for exactly 1, `other` for every other count, 0
// included. Both are catalogue keys, so each language words its own singular and plural. Where
// English words both alike ("%lld active"), the singular's key is the plural's followed by
// " [one]", and its English text is the key without that mark.
inline const char* countedKey(long long count, const char* one, const char* other) { return count == 1 ? one : other; }

// A text whose first placeholder is `count`, in the number form the count takes; `more` fills
// the placeholders after it.
inline QString localizedCount(long long count, const char* one, const char* other,
                              const std::vector<FormatArgument>& more = {}) {
    std::vector<FormatArgument> arguments{count};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return AppLanguage::string(countedKey(count, one, other), std::nullopt, arguments);
}

} // namespace vantorel
