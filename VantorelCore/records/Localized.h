#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The core library's own translations. Every lookup names the locale to render in ("fr_CA",
// "es", "en-US", "" for none); a key with no translation comes back unchanged.
//
// Catalogues live under <resources>/l10n/core/<language>/ as flat UTF-8 JSON objects of
// key → text ("camera.baseline": "Baseline"); every *.json file of a language folder belongs to
// that language. A language is read once, on its first lookup, and kept.
class Localized {
public:
    static std::string string(std::string_view key, std::string_view locale);
    // The same in the locale the application chose (see setCurrentLocale).
    static std::string string(std::string_view key);

    // Joins items the way the locale joins lists ("a, b and c").
    static std::string list(const std::vector<std::string>& items, std::string_view locale);
    static std::string list(const std::vector<std::string>& items);

    // The locale of the language chosen in the application's settings; the system's until set.
    static std::string currentLocale();
    static void setCurrentLocale(std::string locale);

    // The language part of a locale, lower-case ("fr_CA" → "fr", "en-US" → "en"); "" when the
    // locale names none ("", "C", "POSIX").
    static std::string languageCode(std::string_view locale);
    // The languages searched for a locale, in order: its language then English, keeping only
    // those that have a catalogue folder. For tests.
    static std::vector<std::string> searchedLanguages(std::string_view locale);

    // Fills printf-style placeholders with ready-made texts: "%@", "%d", "%lld", "%s" … take the
    // next argument, "%2$@" a given one, "%%" is a percent sign. A missing argument is empty.
    static std::string format(std::string_view pattern, const std::vector<std::string>& arguments);
    // `key` looked up in `locale` and filled with `arguments`.
    static std::string formatted(std::string_view key, std::string_view locale,
                                 const std::vector<std::string>& arguments);

    // A number in the locale's notation with between `minFractionDigits` and
    // `maxFractionDigits` decimals ("0,5" in French).
    static std::string decimal(double value, std::string_view locale, int minFractionDigits = 0,
                               int maxFractionDigits = 2);
    static std::string integer(int64_t value, std::string_view locale);

    // Where the resources live: set at run time (an installed layout), else the environment's
    // VANTOREL_RESOURCES_DIR, else the folder the build was made from. Setting it drops every
    // language read so far.
    static std::filesystem::path resourcesDirectory();
    static void setResourcesDirectory(std::filesystem::path directory);
};

} // namespace vantorel
