/*
 * Looks up translated texts and renders lists and numbers in a locale's notation. A lookup reduces
 * the locale to a language code, fetches that language's catalogue, then tries English, then gives
 * back the key. Catalogues are read from disk on demand and kept in one process-wide store,
 * guarded by a shared mutex, together with the chosen locale and the resources folder. Changing
 * the folder empties the store and raises a generation number, which stops a read already under
 * way from storing texts of the old folder. List and number rendering go through ICU and fall back
 * to plain output when it fails.
 */
#include "records/Localized.h"

#include "support/DiagnosticEvent.h"
#include "support/JsonReading.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

namespace vantorel {

namespace {

constexpr std::string_view kEnglish = "en";

// Together with std::equal_to<>, lets a catalogue be searched by string_view without building a
// std::string for each lookup.
struct TransparentHash {
    using is_transparent = void;
    // The standard guarantees that a string and a string_view of the same characters hash alike,
    // which this lookup relies on.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// One language's texts, merged from every catalogue file of its folder.
using Catalogue = std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>>;

// `mutex` guards the other fields. Catalogues are shared and const, so a caller can go on reading
// one after the lock is released, even if the map is cleared meanwhile.
struct Store {
    std::shared_mutex mutex;
    std::optional<std::filesystem::path> resources; // set at run time
    // Language code → its catalogue; null when the language has no folder.
    std::map<std::string, std::shared_ptr<const Catalogue>, std::less<>> catalogues;
    std::optional<std::string> chosenLocale;
    uint64_t generation = 0; // counts changes of the resources folder
};

// A function-local static is built on first use, thread-safely, so lookups also work during static
// initialisation.
Store& store() {
    static Store instance;
    return instance;
}

std::filesystem::path defaultResourcesDirectory() {
    // A variable that is set but empty counts as unset. Languages already read do not follow a
    // later change of the environment.
    if (const char* fromEnvironment = std::getenv("VANTOREL_RESOURCES_DIR"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return VANTOREL_RESOURCES_DIR;
}

std::filesystem::path languageFolder(const std::filesystem::path& resources, std::string_view code) {
    return resources / "l10n" / "core" / std::string(code);
}

// A file that cannot be used is reported and skipped, so the language's other files still count.
void mergeCatalogueFile(const std::filesystem::path& file, Catalogue& into) {
    const auto parsed = readJsonFile(file);
    if (!parsed || !parsed->is_object()) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                "translation catalogue is not a JSON object: " + logSafeName(file));
        return;
    }
    for (const auto& [key, text] : parsed->items()) {
        // Files are read in name order; the first to define a key keeps it.
        if (text.is_string()) into.try_emplace(key, text.get<std::string>());
    }
}

// Null means there is no folder; a folder without JSON files gives an empty catalogue instead, and
// the language still counts as present.
std::shared_ptr<const Catalogue> readCatalogue(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return nullptr;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory iteration has no specified order. Sorting makes the winner of a duplicate key
    // predictable: a.json beats b.json.
    std::sort(files.begin(), files.end());
    auto catalogue = std::make_shared<Catalogue>();
    for (const auto& file : files) mergeCatalogueFile(file, *catalogue);
    return catalogue;
}

// The catalogue of a language, read on first use; null when the language has none.
std::shared_ptr<const Catalogue> catalogueFor(std::string_view code) {
    auto& s = store();
    std::filesystem::path resources;
    uint64_t generation = 0;
    {
        std::shared_lock lock(s.mutex);
        // A stored null is returned too, so a language without a folder does not cost a disk check
        // on each lookup.
        if (const auto it = s.catalogues.find(code); it != s.catalogues.end()) return it->second;
        resources = s.resources.value_or(defaultResourcesDirectory());
        // Copied under the same lock as the folder, so the two belong together when compared
        // below.
        generation = s.generation;
    }
    // Read without the lock: reading may report a broken file, and the log hook may look texts up.
    auto catalogue = readCatalogue(languageFolder(resources, code));
    // English is the last language tried, so its absence is worth a warning; another language
    // merely falls back. Later lookups find the stored null and do not repeat the warning.
    if (!catalogue && code == kEnglish)
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                "core translations not found; texts show their keys",
                                "set the resources folder of the installation");
    std::unique_lock lock(s.mutex);
    if (s.generation != generation) return catalogue; // the folder changed meanwhile: don't keep it
    // If another thread stored this language first, try_emplace keeps that catalogue and it is the
    // one returned.
    return s.catalogues.try_emplace(std::string(code), std::move(catalogue)).first->second;
}

std::vector<std::string> candidateCodes(std::string_view locale) {
    std::vector<std::string> codes;
    if (auto code = Localized::languageCode(locale); !code.empty()) codes.push_back(std::move(code));
    codes.emplace_back(kEnglish);
    return codes;
}

// ICU wants "fr_CA"; settings and the environment may say "fr-CA" or "fr_CA.UTF-8".
icu::Locale icuLocale(std::string_view locale) {
    // Cuts the encoding and modifier first, so "fr-CA.UTF-8" ends as "fr_CA".
    std::string name(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    return icu::Locale(name.c_str());
}

std::string joinedWithCommas(const std::vector<std::string>& items) {
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) joined += ", ";
        joined += items[i];
    }
    return joined;
}

} // namespace

std::string Localized::languageCode(std::string_view locale) {
    const auto end = locale.find_first_of("_-.@");
    const auto language = locale.substr(0, end);
    // A language subtag is two or three letters; anything else ("C", "POSIX", "") names none.
    if (language.size() < 2 || language.size() > 3) return {};
    std::string code;
    for (const char c : language) {
        // The cast matters: passing a negative char to isalpha or tolower is undefined.
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

std::vector<std::string> Localized::searchedLanguages(std::string_view locale) {
    std::vector<std::string> searched;
    for (auto& code : candidateCodes(locale)) {
        if (catalogueFor(code)) searched.push_back(std::move(code));
    }
    return searched;
}

std::string Localized::string(std::string_view key, std::string_view locale) {
    const auto code = languageCode(locale);
    // These views point into `code`, which must outlive the loop.
    const std::string_view codes[] = {code, kEnglish};
    for (const auto candidate : codes) {
        if (candidate.empty()) continue;
        // Holding the shared pointer keeps the texts alive if the resources folder is changed
        // during the search.
        const auto catalogue = catalogueFor(candidate);
        if (!catalogue) continue;
        // An empty translation is still a translation.
        if (const auto it = catalogue->find(key); it != catalogue->end()) return it->second;
    }
    return std::string(key);
}

std::string Localized::string(std::string_view key) { return string(key, currentLocale()); }

std::string Localized::list(const std::vector<std::string>& items, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(icuLocale(locale), status));
    // ICU may fail for want of locale data; a comma-separated list is still readable.
    if (U_FAILURE(status) || !formatter) return joinedWithCommas(items);
    std::vector<icu::UnicodeString> unicodeItems;
    unicodeItems.reserve(items.size());
    for (const auto& item : items) unicodeItems.push_back(icu::UnicodeString::fromUTF8(item));
    icu::UnicodeString joined;
    formatter->format(unicodeItems.data(), static_cast<int32_t>(unicodeItems.size()), joined, status);
    // An empty result for a non-empty list is treated as a failure too, so items are not silently
    // lost.
    if (U_FAILURE(status) || (joined.isEmpty() && !items.empty())) return joinedWithCommas(items);
    std::string text;
    joined.toUTF8String(text);
    return text;
}

std::string Localized::list(const std::vector<std::string>& items) { return list(items, currentLocale()); }

std::string Localized::currentLocale() {
    auto& s = store();
    {
        std::shared_lock lock(s.mutex);
        if (s.chosenLocale) return *s.chosenLocale;
    }
    // Reached with the lock released, as ICU's default needs nothing from the store.
    return icu::Locale::getDefault().getName();
}

void Localized::setCurrentLocale(std::string locale) {
    auto& s = store();
    std::unique_lock lock(s.mutex);
    // An empty string still counts as a choice: lookups then go straight to English and not to the
    // system's locale.
    s.chosenLocale = std::move(locale);
}

std::filesystem::path Localized::resourcesDirectory() {
    auto& s = store();
    std::shared_lock lock(s.mutex);
    return s.resources.value_or(defaultResourcesDirectory());
}

void Localized::setResourcesDirectory(std::filesystem::path directory) {
    auto& s = store();
    std::unique_lock lock(s.mutex);
    s.resources = std::move(directory);
    // Clearing and counting happen under one exclusive lock. A reader that copied the old folder
    // then finds a different generation and returns its catalogue without storing it.
    s.catalogues.clear();
    ++s.generation;
}

// Copies the pattern in one pass, replacing placeholders. "%2$@ of %lld" with {"3", "b"} gives "b
// of 3": a numbered placeholder does not use up the next argument. Inserted texts are not scanned
// again, so a percent sign inside an argument is harmless.
std::string Localized::format(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(pattern.size());
    size_t nextArgument = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end has nothing to introduce and is copied.
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::optional<size_t> position;
        size_t digitsEnd = j;
        while (digitsEnd < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[digitsEnd]))) ++digitsEnd;
        // Digits are a position only when "$" follows, and at most three are accepted, which keeps
        // stoul within range.
        if (digitsEnd > j && digitsEnd - j < 4 && digitsEnd < pattern.size() && pattern[digitsEnd] == '$') {
            position = std::stoul(std::string(pattern.substr(j, digitsEnd - j)));
            j = digitsEnd + 1;
        }
        while (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'h' || pattern[j] == 'z')) ++j;
        // Widths and precisions are not understood: "%5d" and "%.2f" come out as written, since
        // only the percent sign is copied here and the rest follows as ordinary text.
        if (j >= pattern.size() || std::string_view("@dDiuUsfgx").find(pattern[j]) == std::string_view::npos) {
            out += pattern[i]; // not a placeholder: keep the text as written
            continue;
        }
        // Positions count from 1. Position 0 is mapped past the end, which yields an empty text,
        // because subtracting 1 would wrap around.
        const size_t index = position ? (*position == 0 ? arguments.size() : *position - 1) : nextArgument++;
        if (index < arguments.size()) out += arguments[index];
        // Stops on the conversion letter; the loop's increment then steps past it.
        i = j;
    }
    return out;
}

std::string Localized::formatted(std::string_view key, std::string_view locale,
                                 const std::vector<std::string>& arguments) {
    // A key without a translation becomes the pattern itself, so placeholders in the key are
    // filled too.
    return format(string(key, locale), arguments);
}

std::string Localized::decimal(double value, std::string_view locale, int minFractionDigits, int maxFractionDigits) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                               .precision(icu::number::Precision::minMaxFraction(minFractionDigits, maxFractionDigits));
    // One status runs through both calls, and ICU does nothing once it holds a failure, so a
    // single check is enough. With the default digits, 2.5 in French gives "2,5" and 1.0 gives
    // "1".
    const auto text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status)) return fmt::format("{}", value);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// Adds the locale's grouping, so 1234567 in American English reads "1,234,567"; the fallback has
// plain digits.
std::string Localized::integer(int64_t value, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto text = icu::number::NumberFormatter::withLocale(icuLocale(locale)).formatInt(value, status).toString(status);
    if (U_FAILURE(status)) return std::to_string(value);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace vantorel
