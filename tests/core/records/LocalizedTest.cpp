/*
 * Checks text lookup by key and locale, the formatting of placeholders, lists and numbers, and the
 * error type that carries a key with its arguments. Some tests read the shipped catalogues and
 * compare the languages with each other; the fixture tests write small catalogues to a temporary
 * folder and point the lookup there. The resources folder, the current locale and the cached
 * catalogues are shared by the whole process, so the fixture saves the first two and restores them
 * after each test.
 */
#include "records/Localized.h"
#include "records/LocalizedFailure.h"
#include "testing/TempDir.h"

#include <atomic>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "testing/SourceTree.h"

using namespace vantorel;

namespace {

// Gives the distinct placeholders as they are spelt, so order and repeats do not count but
// notation does: "%@" and "%1$@" are different entries. A shipped translation therefore has to use
// the same notation as the English text.
std::set<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder(R"(%(\d+\$)?[lhz]*[@dDiuUsfgx])");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) found.insert(it->str());
    return found;
}

// Merges the files directly inside one language folder. Malformed JSON makes parse throw, so a
// broken shipped file fails the test here, whereas the lookup itself skips such a file.
nlohmann::json readLanguage(const std::filesystem::path& folder) {
    nlohmann::json merged = nlohmann::json::object();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        merged.update(nlohmann::json::parse(in));
    }
    return merged;
}

void write(const std::filesystem::path& file, const nlohmann::json& content) {
    // An ofstream does not create missing folders. The temporary stream below closes at the end of
    // its statement, so the file is complete before any lookup reads it.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content.dump();
}

// Points the lookup at a private resources folder and puts everything back afterwards.
class LocalizedCatalogues : public ::testing::Test {
protected:
    void SetUp() override {
        // Both values must be read before anything is changed, or TearDown would restore the
        // test's own settings.
        previousResources_ = Localized::resourcesDirectory();
        previousLocale_ = Localized::currentLocale();
        write(dir_ / "l10n/core/en/a.json", {{"greeting", "Hello"}, {"only.english", "English only"},
                                             {"blank", "not blank"}, {"files", "%@ files in %@"}});
        write(dir_ / "l10n/core/fr/a.json", {{"greeting", "Bonjour"}, {"blank", ""},
                                             {"files", "%2$@ contient %1$@ fichiers"}});
        // "greeting" is defined a second time here, and a third time in fr_CA, with different
        // texts, so a result shows which file it came from.
        write(dir_ / "l10n/core/fr/b.json", {{"second.file", "Deuxième fichier"}, {"greeting", "Salut"}});
        write(dir_ / "l10n/core/fr_CA/a.json", {{"greeting", "Allô"}});
        Localized::setResourcesDirectory(dir_.path());
    }
    // Runs even after a fatal assertion, and before dir_ is destroyed, so later tests do not
    // inherit this folder or locale.
    void TearDown() override {
        Localized::setResourcesDirectory(previousResources_);
        Localized::setCurrentLocale(previousLocale_);
    }

    test::TempDir dir_;
    std::filesystem::path previousResources_;
    std::string previousLocale_;
};

} // namespace

TEST(Localized, ShippedLanguagesTranslateEveryEnglishKeyWithTheSamePlaceholders) {
    const auto root = test::sourceRoot() / "resources/l10n/core";
    const auto english = readLanguage(root / "en");
    // With no English keys the loops below would check nothing and still pass.
    ASSERT_FALSE(english.empty());
    for (const char* language : {"fr", "es"}) {
        const auto translated = readLanguage(root / language);
        for (const auto& [key, text] : english.items()) {
            // Has to be fatal: operator[] on a const JSON object is undefined for a missing key.
            ASSERT_TRUE(translated.contains(key)) << language << " lacks " << key;
            const auto translation = translated[key].get<std::string>();
            EXPECT_FALSE(translation.empty()) << language << " " << key;
            EXPECT_EQ(placeholders(translation), placeholders(text.get<std::string>())) << language << " " << key;
        }
        // The reverse check catches translations left behind under a key that English no longer
        // has.
        for (const auto& [key, text] : translated.items()) EXPECT_TRUE(english.contains(key)) << key;
    }
}

TEST(Localized, ShippedCataloguesRenderTheLanguageOfTheLocale) {
    EXPECT_EQ(Localized::string("camera.baseline", "fr_CA"), "Ligne de fond");
    EXPECT_EQ(Localized::string("camera.baseline", "es-MX"), "Línea de fondo");
    EXPECT_EQ(Localized::string("camera.baseline", "en_US"), "Baseline");
}

TEST_F(LocalizedCatalogues, LookupFallsBackFromLanguageToEnglishToTheKey) {
    // The fallback works key by key: "only.english" comes from English although a French catalogue
    // exists. "camera.baseline" exists in the shipped catalogues but not in this folder, so the
    // key itself comes back.
    struct Case {
        const char* key;
        const char* locale;
        const char* expected;
    } cases[] = {
        {"greeting", "fr", "Bonjour"},
        {"greeting", "fr_FR.UTF-8", "Bonjour"},
        {"greeting", "FR-be", "Bonjour"},
        {"greeting", "fr_CA", "Bonjour"},     // a region folder is never consulted
        {"only.english", "fr", "English only"},
        {"greeting", "de_AT", "Hello"},       // no German folder
        {"greeting", "", "Hello"},            // no language at all
        {"greeting", "C", "Hello"},
        {"greeting", "../fr", "Hello"},       // not a language code, never a path
        {"blank", "fr", ""},                  // an empty translation stays empty
        {"camera.baseline", "fr", "camera.baseline"},
        {"second.file", "fr", "Deuxième fichier"},
    };
    for (const auto& c : cases) EXPECT_EQ(Localized::string(c.key, c.locale), c.expected) << c.key << " " << c.locale;
}

TEST_F(LocalizedCatalogues, FilesOfOneLanguageAreMergedFirstDefinitionWinning) {
    EXPECT_EQ(Localized::string("greeting", "fr"), "Bonjour"); // a.json before b.json
    EXPECT_EQ(Localized::searchedLanguages("fr_CA"), (std::vector<std::string>{"fr", "en"}));
    EXPECT_EQ(Localized::searchedLanguages("de"), (std::vector<std::string>{"en"}));
}

// With no locale argument the current one is read at each call, so no reload is needed after a
// change.
TEST_F(LocalizedCatalogues, ChosenLanguageTakesEffectOnTheNextLookup) {
    Localized::setCurrentLocale("fr");
    EXPECT_EQ(Localized::string("greeting"), "Bonjour");
    Localized::setCurrentLocale("en_GB");
    EXPECT_EQ(Localized::string("greeting"), "Hello");
}

TEST_F(LocalizedCatalogues, LookupsFromManyThreadsSeeWholeCatalogues) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    // Neighbouring threads ask for opposite languages at the same step while thread 0 drops the
    // cache five times. The folder stays the same, so the right answers never change and any
    // mismatch means a lookup saw an incomplete or mixed-up catalogue.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (t == 0 && i % 100 == 0) Localized::setResourcesDirectory(dir_.path()); // drops the cache
                const bool french = (i + t) % 2 == 0;
                if (Localized::string("greeting", french ? "fr" : "en") != (french ? "Bonjour" : "Hello")) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(LocalizedCatalogues, MalformedCatalogueFileIsSkipped) {
    std::ofstream(dir_ / "l10n/core/fr/broken.json") << "{ not json";
    // This one is valid JSON but not an object, so it holds no keys to merge.
    std::ofstream(dir_ / "l10n/core/fr/list.json") << "[1, 2]";
    Localized::setResourcesDirectory(dir_.path()); // drop what was read
    EXPECT_EQ(Localized::string("second.file", "fr"), "Deuxième fichier");
}

TEST(Localized, LanguageCodeIsTheBareLanguage) {
    EXPECT_EQ(Localized::languageCode("pt_BR"), "pt");
    EXPECT_EQ(Localized::languageCode("zh-Hant-TW"), "zh");
    EXPECT_EQ(Localized::languageCode("fr"), "fr");
    // "POSIX" names a locale without a language, so it gives an empty code, just like an empty
    // string.
    EXPECT_EQ(Localized::languageCode("POSIX"), "");
    EXPECT_EQ(Localized::languageCode(""), "");
}

TEST(Localized, ListsJoinTheWayTheLocaleJoinsThem) {
    const std::vector<std::string> three = {"Made", "Missed", "Blocked"};
    // English puts a comma before the final "and"; French and Spanish do not. The items are joined
    // as given, without translation.
    EXPECT_EQ(Localized::list(three, "en_US"), "Made, Missed, and Blocked");
    EXPECT_EQ(Localized::list(three, "fr"), "Made, Missed et Blocked");
    EXPECT_EQ(Localized::list(three, "es"), "Made, Missed y Blocked");
    EXPECT_EQ(Localized::list({"One"}, "fr"), "One");
    EXPECT_EQ(Localized::list({}, "fr"), "");
}

TEST(Localized, FormatFillsPlaceholdersInOrderOrByPosition) {
    // Positions count from 1. A well-formed placeholder with no matching argument becomes empty
    // text, as "%0$@" and "%5$@" do with one argument. Anything that cannot be read as a
    // placeholder stays as written, including a position too large to parse.
    struct Case {
        const char* pattern;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {"%@ of %d", {"3", "7"}, "3 of 7"},
        {"%2$@ before %1$@", {"a", "b"}, "b before a"},
        {"100%% sure, %lld left", {"4"}, "100% sure, 4 left"},
        {"missing: %@ %@", {"x"}, "missing: x "},
        {"trailing %", {}, "trailing %"},
        {"%q is not a placeholder", {"x"}, "%q is not a placeholder"},
        {"%0$@ out of range", {"x"}, " out of range"},
        {"%5$@", {"a"}, ""},
        {"vs %@ · %@", {"Eagles", "Mar 5"}, "vs Eagles · Mar 5"},
        {"key.without.placeholders", {"x"}, "key.without.placeholders"},
        {"%99999999999999999999$@ huge position", {"x"}, "%99999999999999999999$@ huge position"},
    };
    for (const auto& c : cases) EXPECT_EQ(Localized::format(c.pattern, c.arguments), c.expected) << c.pattern;
}

TEST(Localized, NumbersUseTheLocaleNotation) {
    EXPECT_EQ(Localized::decimal(0.5, "fr"), "0,5");
    EXPECT_EQ(Localized::decimal(0.75, "en"), "0.75");
    // Trailing zeros and the decimal separator are dropped for whole values.
    EXPECT_EQ(Localized::decimal(1.0, "en"), "1");
    EXPECT_EQ(Localized::integer(12345, "en_US"), "12,345");
}

TEST_F(LocalizedCatalogues, FailureRendersItsMessageInAnyLocaleAndEnglishForTheLog) {
    const LocalizedFailure failure("files", {"3", "Clips"});
    // what() is the English text, while the key and arguments are kept so that message() can
    // render another locale later. The French pattern takes the arguments by position, which puts
    // "Clips" before "3".
    EXPECT_STREQ(failure.what(), "3 files in Clips");
    EXPECT_EQ(failure.key(), "files");
    EXPECT_EQ(failure.arguments(), (std::vector<std::string>{"3", "Clips"}));
    EXPECT_EQ(failure.message("fr"), "Clips contient 3 fichiers");
    Localized::setCurrentLocale("fr_CA");
    EXPECT_EQ(failure.message(), "Clips contient 3 fichiers");
    try {
        throw LocalizedFailure("unknown.key");
    } catch (const LocalizedError& error) {
        EXPECT_STREQ(error.what(), "unknown.key");
    }
}
