/*
 * Finds the text for a key in the user's language and keeps the language setting in step with Qt's
 * locale. A lookup tries the app's catalogue for the language, then the core's texts, then the
 * app's English catalogue, and at last returns the key itself. Catalogues are read from disk on
 * first need and shared between threads behind one lock. applyAtLaunch() turns the stored choice
 * into the default locale, on which locale() then builds. Texts with arguments go through the same
 * lookup before their values are filled in.
 */
#include "services/AppLanguage.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <nlohmann/json.hpp>

#include "support/DiagnosticEvent.h"
#include "records/Localized.h"
#include "records/LocalizedFailure.h"

namespace vantorel {

namespace {

using Catalogue = std::unordered_map<std::string, std::string>;

// The application's catalogues, one per language code, read on first use from the resources
// folder the core library uses. A language without a folder keeps an empty catalogue.
struct AppCatalogues {
    // Guards both fields below. They belong together: byCode holds what was read from the
    // resources folder named in readFrom.
    std::shared_mutex mutex;
    std::map<std::string, std::shared_ptr<const Catalogue>> byCode;
    std::filesystem::path readFrom;
};

AppCatalogues& catalogues() {
    static AppCatalogues instance;
    return instance;
}

// A missing folder gives an empty catalogue, which is cached like any other, so the disk is not
// asked again at each lookup.
std::shared_ptr<const Catalogue> readCatalogue(const std::filesystem::path& folder) {
    auto catalogue = std::make_shared<Catalogue>();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return catalogue;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is not fixed, and the first file to define a key wins. Sorting makes that
    // repeatable: a key in both "a.json" and "b.json" takes its text from "a.json".
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // With exceptions off, a broken file gives a discarded value, which is not an object. It
        // is reported and skipped below, and the other files still count.
        const auto parsed = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_object()) {
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                    "translation catalogue is not a JSON object: " + logSafeName(file));
            continue;
        }
        for (const auto& [key, text] : parsed.items())
            if (text.is_string()) catalogue->try_emplace(key, text.get<std::string>());
    }
    return catalogue;
}

// Files are read with no lock held, so a slow disk does not block other threads' lookups. Two
// threads may read the same language at once; the first to store it wins and both get that one.
// The shared pointer keeps a catalogue alive for a reader even after the cache is cleared.
std::shared_ptr<const Catalogue> catalogueFor(const std::string& code) {
    auto& store = catalogues();
    const auto resources = Localized::resourcesDirectory();
    {
        std::shared_lock lock(store.mutex);
        if (store.readFrom == resources)
            if (const auto it = store.byCode.find(code); it != store.byCode.end()) return it->second;
    }
    auto catalogue = readCatalogue(resources / "l10n" / "app" / code);
    std::unique_lock lock(store.mutex);
    // Another resources folder makes every cached language stale, so all of them go, not just the
    // one asked for.
    if (store.readFrom != resources) {
        store.byCode.clear();
        store.readFrom = resources;
    }
    return store.byCode.try_emplace(code, std::move(catalogue)).first->second;
}

// None means the key is missing. An entry with an empty text counts as found and is returned as it
// is.
std::optional<std::string> appText(const std::string& code, std::string_view key) {
    const auto catalogue = catalogueFor(code);
    if (const auto it = catalogue->find(std::string(key)); it != catalogue->end()) return it->second;
    return std::nullopt;
}

// The territory part of the process locale ("CA" of "fr_CA"), or none.
QString processTerritory() {
    const QString name = QLocale().name();
    const auto underscore = name.indexOf(u'_');
    return underscore < 0 ? QString() : name.mid(underscore + 1);
}

// Positions count from one for the reader of the log: indices 0 and 2 give "[1, 3]".
std::string joinedPositions(const std::vector<size_t>& indices) {
    std::string text = "[";
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(indices[i] + 1);
    }
    return text + "]";
}

} // namespace

// The match is exact, including case. An unknown or empty value gives none, which leaves the
// default to the caller.
std::optional<AppLanguage::Case> AppLanguage::fromRawValue(std::string_view raw) {
    for (Case language : allCases)
        if (raw == rawValue(language)) return language;
    return std::nullopt;
}

// These strings are what the settings hold, so changing one would make choices already saved
// unreadable.
const char* AppLanguage::rawValue(Case language) {
    switch (language) {
    case Case::system: return "system";
    case Case::english: return "english";
    case Case::french: return "french";
    case Case::spanish: return "spanish";
    }
    return "system";
}

// None for the system choice means that no language is forced, and callers branch on that.
std::optional<std::string> AppLanguage::code(Case language) {
    switch (language) {
    case Case::english: return "en";
    case Case::french: return "fr";
    case Case::spanish: return "es";
    case Case::system: break;
    }
    return std::nullopt;
}

// Each language is named in itself, so users can find their own whatever the current language is.
// The system entry is a description and is translated.
QString AppLanguage::displayName(Case language) {
    switch (language) {
    case Case::system: return string("System Language");
    case Case::english: return QStringLiteral("English");
    case Case::french: return QStringLiteral("Français");
    case Case::spanish: return QStringLiteral("Español");
    }
    return {};
}

// A setting that is missing or not recognised counts as the system language.
AppLanguage::Case AppLanguage::current(const QSettings& settings) {
    return fromRawValue(settings.value(kSettingKey).toString().toStdString()).value_or(Case::system);
}

// Read at every lookup, so a language chosen in the settings shows from the next text on. Each
// thread keeps one settings object for it: making one per lookup checks the settings file on disk
// every time (a click on the moments table looks up dozens of texts), and a kept object sees a
// change made through any other in this process at once. It is made again if the application's
// name changes, which names the file.
AppLanguage::Case AppLanguage::current() {
    struct Kept {
        QString organization, application;
        std::unique_ptr<QSettings> settings;
    };
    thread_local Kept kept;
    QString organization = QCoreApplication::organizationName();
    QString application = QCoreApplication::applicationName();
    if (!kept.settings || kept.organization != organization || kept.application != application)
        kept = {std::move(organization), std::move(application), std::make_unique<QSettings>()};
    return current(*kept.settings);
}

// A chosen language keeps the process's territory, so regional formats stay. French under the
// process locale "en_CA" gives "fr_CA"; where the locale has no territory, as in "C", it gives
// plain "fr".
std::string AppLanguage::locale(Case language) {
    const auto languageCode = code(language);
    if (!languageCode) return QLocale().name().toStdString();
    const QString territory = processTerritory();
    return territory.isEmpty() ? *languageCode : *languageCode + "_" + territory.toStdString();
}

// The system choice removes the entry instead of storing an empty list. The change is in the
// settings alone; applyAtLaunch() is what carries it into the default locale.
void AppLanguage::applyToAppleLanguages(Case language, QSettings& settings) {
    if (const auto languageCode = code(language))
        settings.setValue(kLanguagesKey, QStringList{QString::fromStdString(*languageCode)});
    else
        settings.remove(kLanguagesKey);
}

namespace {

// Qt 6 asks for the file type names of its file dialogs ("Folder", "File", "%1 File", "Drive",
// "Shortcut") under the class that now gives them, QAbstractFileIconProvider, while the
// translations the system ships still file them under QFileDialog, where Qt 5 asked: without this
// the dialog's Type column stays English.
class QtTranslations : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && context && std::string_view(context) == "QAbstractFileIconProvider")
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

// Returns true when a translator is in place. English gives false because Qt's own source texts
// are English already. The static pointer has no lock, so calls must not overlap between threads.
bool AppLanguage::installQtTranslations(std::string_view locale) {
    // One translator for the process, replaced when the language is another.
    static QTranslator* installed = nullptr;
    auto* application = QCoreApplication::instance();
    if (!application) return false;
    // The old translator goes first, even where no new one follows, so a switch to English does
    // not leave the previous language behind.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const std::string language = Localized::languageCode(locale);
    if (language.empty() || language == "en") return false;
    auto translator = std::make_unique<QtTranslations>(application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On failure the unique pointer deletes the translator. On success ownership passes to the
    // application object, its parent, and `installed` remembers it for the next replacement.
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language), folder)) return false;
    QCoreApplication::installTranslator(translator.get());
    installed = translator.release();
    return true;
}

void AppLanguage::applyAtLaunch(QSettings& settings) {
    const auto stored = fromRawValue(settings.value(kSettingKey).toString().toStdString());
    // A stored system choice leaves the language list as it is; an explicit language overwrites it
    // before the list is read below.
    if (stored && *stored != Case::system) applyToAppleLanguages(*stored, settings);
    const QStringList languages = settings.value(kLanguagesKey).toStringList();
    if (!languages.isEmpty()) {
        const QLocale system = QLocale::system();
        // The first language is joined with the system's territory: "fr" on a Canadian system
        // gives French (Canada). The default must be set before the current locale is handed to
        // the core, since locale() reads it.
        QLocale::setDefault(QLocale(QLocale(languages.front()).language(), system.territory()));
    }
    Localized::setCurrentLocale(currentLocale());
}

// The list is never empty, which lookup() relies on when it takes the front. For English the same
// code appears twice, which does no harm.
std::vector<std::string> AppLanguage::candidates(std::string_view locale) {
    std::vector<std::string> codes;
    if (auto languageCode = Localized::languageCode(locale); !languageCode.empty()) codes.push_back(languageCode);
    codes.emplace_back("en");
    return codes;
}

std::string AppLanguage::lookup(std::string_view key, const std::optional<std::string>& locale) {
    const std::string resolved = locale.value_or(currentLocale());
    const auto codes = candidates(resolved);
    if (auto text = appText(codes.front(), key)) return *text;
    // The core's texts, in the language and then in English.
    std::string core = Localized::string(key, resolved);
    // The core signals a missing text by giving back the key. A core text in the user's language
    // comes before the app's English one, so the user sees their own language where either source
    // has it.
    if (core != key) return core;
    if (auto text = appText("en", key)) return *text;
    return std::string(key);
}

QString AppLanguage::string(const char* key, const std::optional<std::string>& locale) {
    return QString::fromStdString(lookup(key, locale));
}

std::string AppLanguage::utf8(const char* key, const std::optional<std::string>& locale) {
    return lookup(key, locale);
}

QString AppLanguage::string(const char* key, const std::optional<std::string>& locale,
                            const std::vector<FormatArgument>& arguments) {
    const std::string resolved = locale.value_or(currentLocale());
    // Without arguments the text is not treated as a format, so a percent sign in it stays as
    // written.
    if (arguments.empty()) return QString::fromStdString(lookup(key, resolved));
    // Values are checked against the key, which is itself the format the caller wrote, and not
    // against the translation. A wrong kind is reported and the text is still produced, from the
    // sanitized values.
    const auto wrong = FormatArguments::mismatches(arguments, key);
    if (!wrong.empty())
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                                "\u201C" + std::string(key) + "\u201D was handed the wrong kind of value at argument(s) " +
                                    joinedPositions(wrong));
    const std::string format = lookup(key, resolved);
    return QString::fromStdString(FormatArguments::fill(format, FormatArguments::sanitized(arguments, wrong)));
}

// Errors that carry their own translations are shown in the locale; others give their what() text
// untranslated.
std::string AppLanguage::message(const std::exception& error, const std::optional<std::string>& locale) {
    if (const auto* failure = dynamic_cast<const LocalizedFailure*>(&error))
        return failure->message(locale.value_or(currentLocale()));
    return error.what();
}

// The next lookup of each language reads its files again. Threads in the middle of a lookup keep
// the old catalogue until they are done.
void AppLanguage::reloadCatalogues() {
    auto& store = catalogues();
    std::unique_lock lock(store.mutex);
    store.byCode.clear();
}

// Translates texts that end in a number even when the catalogue has just the words. For "Game 12"
// the digits start at 5, "Game" is looked up, and " 12" is put back with its space. The whole text
// is tried first, so an entry for it wins.
std::string localizedText(std::string_view text, const std::optional<std::string>& locale) {
    const std::string whole = AppLanguage::lookup(text, locale);
    if (whole != text) return whole;
    size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
    // Text with no number at the end, nothing but digits, or no space before the digits comes back
    // unchanged, as with "Game", "12" or "Game12".
    if (digits == text.size() || digits == 0 || text[digits - 1] != ' ') return std::string(text);
    const auto prefix = text.substr(0, digits - 1);
    const std::string translated = AppLanguage::lookup(prefix, locale);
    if (translated == prefix) return std::string(text);
    return translated + std::string(text.substr(digits - 1));
}

} // namespace vantorel
