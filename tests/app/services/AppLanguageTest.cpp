/*
 * Tests the path a shown text takes: the stored language picks a catalogue, the key is looked up
 * with English and then the key itself as fallback, and the placeholders are filled with checked
 * arguments. The fixture swaps in small catalogues and captures log events, restoring the shared
 * folder, sink and setting afterwards. Tests named AppCatalogues use the application's real
 * catalogues instead, and scan its sources for texts that go round them. Since language, locale
 * and catalogues are process-wide, a test that changes them has to put them back.
 */
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "support/DiagnosticEvent.h"
#include "records/Localized.h"
#include "services/AppLanguage.h"
#include "services/FormatArguments.h"
#include "services/SettingsManager.h"
#include "testing/TempDir.h"
#include "testing/SourceTree.h"

using namespace vantorel;
using Kind = FormatArguments::Kind;

namespace {

// Creates missing folders and replaces the file if it exists. The temporary stream closes at the
// end of its statement, so the text is on disk before the caller reloads the catalogues.
void write(const std::filesystem::path& file, const nlohmann::json& texts) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << texts.dump();
}

// Catalogues of its own in a temporary resources folder, and the core's log events, for one test.
struct Catalogues : testing::Test {
    test::TempDir resources;
    // Read while the fixture is constructed, before SetUp changes the folder; the previous sink
    // below is saved in the same way.
    std::filesystem::path previous = Localized::resourcesDirectory();
    std::vector<DiagnosticEvent> events;
    std::function<void(const DiagnosticEvent&)> previousSink = CoreDiagnostics::sink;

    void SetUp() override {
        // English has every app key, while French lacks "Only English" and Spanish has just
        // "Shot". The core has no Spanish at all. These gaps are what the fallback tests rely on.
        write(resources / "l10n/app/en/a.json",
              {{"Only English", "Only English"}, {"Saved %%", "Saved %%"}, {"Shot", "Shot"}});
        write(resources / "l10n/app/fr/a.json", {{"Shot", "Tir"}, {"Saved %%", "Enregistré %%"}});
        write(resources / "l10n/app/es/a.json", {{"Shot", "Tiro"}});
        write(resources / "l10n/core/en/c.json", {{"core.key", "Core text"}});
        write(resources / "l10n/core/fr/c.json", {{"core.key", "Texte du cœur"}});
        Localized::setResourcesDirectory(resources.path());
        // Must follow the change of folder: texts already loaded would otherwise go on answering
        // from the old one.
        AppLanguage::reloadCatalogues();
        // The sink captures this fixture, so TearDown has to replace it before the object is
        // destroyed.
        CoreDiagnostics::sink = [this](const DiagnosticEvent& event) { events.push_back(event); };
    }
    void TearDown() override {
        CoreDiagnostics::sink = previousSink;
        // Folder first, then reload, so that later tests in the same process find the
        // application's own catalogues again.
        Localized::setResourcesDirectory(previous);
        AppLanguage::reloadCatalogues();
        QSettings().remove(AppLanguage::kSettingKey);
    }
};

} // namespace

TEST(FormatArguments, KindsFollowPositionsFlagsAndLengthModifiers) {
    struct Case {
        const char* format;
        std::map<size_t, Kind> kinds;
    };
    // Keys are zero-based, so %2$@ gives index 1. In "%s %d" the %s is given no kind but still
    // uses up index 0. When two conversions name the same argument the later one decides, as in
    // "%1$@ %1$d". A star width yields nothing, and neither does position 0, since positions count
    // from 1.
    const Case cases[] = {
        {"%d%%", {{0, Kind::integer}}},
        {"%2$@ %1$lld", {{1, Kind::object}, {0, Kind::integer}}},
        {"%s %d", {{1, Kind::integer}}},
        {"%*d", {}},
        {"%1$@ %1$d", {{0, Kind::integer}}},
        {"%-5.2f and %hhd and %zu", {{0, Kind::floating}, {1, Kind::integer}, {2, Kind::integer}}},
        {"ends with %", {}},
        {"%0$d stays harmless", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatArguments::kinds(c.format), c.kinds) << c.format;
}

TEST(FormatArguments, MismatchesAreTheArgumentsOfTheWrongKind) {
    using A = std::vector<FormatArgument>;
    // The result holds zero-based argument indexes: two integers handed to two %@ are both wrong,
    // hence 0 and 1.
    EXPECT_THAT(FormatArguments::mismatches(A{2LL, 3LL}, "%@ and %@"), testing::ElementsAre(0, 1));
    EXPECT_THAT(FormatArguments::mismatches(A{std::string("x")}, "%lld"), testing::ElementsAre(0));
    EXPECT_THAT(FormatArguments::mismatches(A{4LL}, "%5.2f"), testing::ElementsAre(0));
    EXPECT_THAT(FormatArguments::mismatches(A{2.5}, "%d"), testing::ElementsAre(0));
    // Kinds are compared by position, not by order in the text: %2$@ comes first but is checked
    // against the second argument.
    EXPECT_THAT(FormatArguments::mismatches(A{3LL, std::string("x")}, "%2$@ %1$lld"), testing::IsEmpty());
    EXPECT_THAT(FormatArguments::mismatches(A{}, "%d %d"), testing::IsEmpty()); // missing ones are not reported
    // Only the listed indexes are turned into text: 12 becomes "12", and "b" passes through
    // unchanged.
    EXPECT_EQ(FormatArguments::sanitized(A{12LL, std::string("b")}, {0}), (A{std::string("12"), std::string("b")}));
}

TEST(FormatArguments, FillsWithPrintfSemantics) {
    using A = std::vector<FormatArgument>;
    EXPECT_EQ(FormatArguments::fill("Moved %1$lld moments %2$@ earlier", A{3LL, std::string("2 s")}),
              "Moved 3 moments 2 s earlier");
    EXPECT_EQ(FormatArguments::fill("%2$@ / %1$@", A{std::string("a"), std::string("b")}), "b / a");
    // 42.25 is exact in binary and lies halfway between 42.2 and 42.3; printf rounds such a tie to
    // the even digit.
    EXPECT_EQ(FormatArguments::fill("%.1f%% done", A{42.25}), "42.2% done");
    EXPECT_EQ(FormatArguments::fill("%03d", A{7LL}), "007");
    // A value of the wrong kind is printed as text rather than read as a number, and on the next
    // line a missing argument leaves its place empty.
    EXPECT_EQ(FormatArguments::fill("%d left", A{std::string("many")}), "many left");
    EXPECT_EQ(FormatArguments::fill("%@ and %@", A{std::string("one")}), "one and ");
}

// A sign that begins no conversion is text, and so is what follows it: a character of several bytes
// right after it stays whole.
TEST(FormatArguments, ASignBeforeAWideCharacterIsText) {
    using A = std::vector<FormatArgument>;
    const std::string hundred = "100";
    struct Case {
        const char* format;
        A arguments;
        const char* filled;
    };
    // A lone sign also uses up no argument. In "%@ % %lld" the space after the second sign could
    // pass for a printf flag, yet the sign stays text and 7 still reaches %lld, giving "100 % 7".
    const Case cases[] = {
        {"%@% \u2014 applies to newly opened players", A{hundred}, "100% \u2014 applies to newly opened players"},
        {"%@ % \u2014 se aplica", A{hundred}, "100 % \u2014 se aplica"},
        {"%@\u00a0%\u00a0\u2014 s\u2019applique", A{hundred}, "100\u00a0%\u00a0\u2014 s\u2019applique"},
        {"%\u00e9t\u00e9 %@", A{hundred}, "%\u00e9t\u00e9 100"},
        {"%\u2014%@", A{hundred}, "%\u2014100"},
        {"%@%\u2026 %lld", A{hundred, 7LL}, "100%\u2026 7"},
        {"%@ % %lld", A{hundred, 7LL}, "100 % 7"},
        {"\u00bf%@%?", A{hundred}, "\u00bf100%?"},
        {"50%", A{}, "50%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatArguments::fill(c.format, c.arguments), c.filled) << c.format;
        // The mismatch check has to read the format just as fill does; if it took a lone sign for
        // a conversion, good arguments would be reported as wrong.
        EXPECT_TRUE(FormatArguments::mismatches(c.arguments, c.format).empty()) << c.format;
    }
}

TEST_F(Catalogues, LookupFallsBackToEnglishThenToTheKey) {
    // The region is ignored, so fr_FR uses the "fr" folder. German, at the end, has no folder and
    // gets the English text.
    EXPECT_EQ(AppLanguage::lookup("Shot", "fr_FR"), "Tir");
    EXPECT_EQ(AppLanguage::lookup("Shot", "es"), "Tiro");
    EXPECT_EQ(AppLanguage::lookup("Only English", "es_ES"), "Only English");
    EXPECT_EQ(AppLanguage::lookup("Nobody knows this", "fr"), "Nobody knows this");
    EXPECT_EQ(AppLanguage::lookup("core.key", "fr"), "Texte du cœur"); // the core's catalogues are read too
    EXPECT_EQ(AppLanguage::lookup("core.key", "es"), "Core text");
    EXPECT_EQ(AppLanguage::lookup("Shot", "de_DE"), "Shot");
}

TEST_F(Catalogues, TheStoredChoiceDecidesAndOnlyExactRawValuesCount) {
    QSettings settings;
    settings.setValue(AppLanguage::kSettingKey, "french");
    EXPECT_EQ(AppLanguage::string("Shot"), "Tir");
    settings.setValue(AppLanguage::kSettingKey, "spanish");
    EXPECT_EQ(AppLanguage::string("Shot"), "Tiro"); // a change shows at the next lookup
    // Raw values are case-sensitive: "French" is not "french", so the choice counts as the system
    // language.
    settings.setValue(AppLanguage::kSettingKey, "French");
    EXPECT_EQ(AppLanguage::current(), AppLanguage::Case::system);
    EXPECT_FALSE(AppLanguage::fromRawValue("klingon"));
    EXPECT_EQ(AppLanguage::fromRawValue("english"), AppLanguage::Case::english);
}

TEST_F(Catalogues, ALanguageChosenInTheSettingsShowsFromTheNextLookupInBothCatalogues) {
    SettingsManager::shared(); // the settings as the application has them at start-up
    SettingsManager::shared().setAppLanguage("french");
    EXPECT_EQ(AppLanguage::string("Shot"), "Tir");
    // Just the language part is compared, since the locale name may also carry a region.
    EXPECT_EQ(Localized::currentLocale().substr(0, 2), "fr");
    SettingsManager::shared().setAppLanguage("spanish");
    // The setter also writes the stored value, which is what the lookups without an explicit
    // language go by.
    EXPECT_EQ(QSettings().value(AppLanguage::kSettingKey).toString(), "spanish");
    EXPECT_EQ(AppLanguage::current(), AppLanguage::Case::spanish);
    EXPECT_EQ(AppLanguage::string("Shot"), "Tiro") << "no restart needed";
    EXPECT_EQ(Localized::currentLocale().substr(0, 2), "es") << "the core's texts follow too";
    SettingsManager::shared().setAppLanguage("system");
}

TEST_F(Catalogues, FormattingWithoutArgumentsLeavesTheTextAlone) {
    // With an empty argument list the text is returned unformatted, so %% keeps both signs. A
    // single argument, even one no placeholder uses, turns formatting on and %% becomes %.
    EXPECT_EQ(AppLanguage::string("Saved %%", "fr", {}), "Enregistré %%");
    EXPECT_EQ(AppLanguage::string("Saved %%", "fr", {std::string("unused")}), "Enregistré %");
    EXPECT_TRUE(events.empty());
}

TEST_F(Catalogues, AWrongKindIsLoggedOnceAndPrintedAsText) {
    // No catalogue of the fixture has this key, so the key itself serves as the format. "three" is
    // a string where %1$lld wants an integer.
    const QString text = AppLanguage::string("Moved %1$lld moments %2$@ earlier", "en",
                                             {std::string("three"), std::string("2 s")});
    EXPECT_EQ(text, "Moved three moments 2 s earlier");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].severity, DiagnosticSeverity::warning);
    // The message numbers arguments from 1, while mismatches counts from 0; index 0 is therefore
    // logged as [1].
    EXPECT_EQ(events[0].message,
              "\u201CMoved %1$lld moments %2$@ earlier\u201D was handed the wrong kind of value at argument(s) [1]");
    // Emptied so that the next call, with the right kinds, is judged on its own.
    events.clear();
    AppLanguage::string("Moved %1$lld moments %2$@ earlier", "en", {3LL, std::string("2 s")});
    EXPECT_TRUE(events.empty());
}

TEST_F(Catalogues, NamesWithATrailingNumberKeepTheirNumber) {
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    EXPECT_EQ(localizedText("Shot"), "Tir");
    // The name is looked up without its number, which is then put back: "Shot 2" gives "Tir" and "
    // 2". That takes a space followed by digits alone, so "Shot2" and "Shot 2b" are looked up
    // whole and, being unknown, come back unchanged.
    EXPECT_EQ(localizedText("Shot 2"), "Tir 2");
    EXPECT_EQ(localizedText("Shot2"), "Shot2");
    EXPECT_EQ(localizedText("Rebound 3"), "Rebound 3");
    EXPECT_EQ(localizedText("42"), "42");
    EXPECT_EQ(localizedText("Shot 2b"), "Shot 2b");
}

TEST(AppLanguageAtLaunch, AChosenLanguageGoesIntoTheLanguageListAndSystemLeavesIt) {
    QSettings settings;
    // A default-constructed QLocale is the current default, saved here because applying a language
    // at launch replaces it.
    const QLocale previousLocale;
    struct Case {
        const char* stored;
        QStringList before;
        QStringList after;
    };
    // A known language replaces the list, so "spanish" turns fr into es. "system" and an unknown
    // value leave the list as it was, and the locale then follows what it holds.
    const Case cases[] = {
        {"french", {}, {"fr"}},
        {"spanish", {"fr"}, {"es"}},
        {"system", {"fr"}, {"fr"}},
        {"Klingon", {"es"}, {"es"}},
    };
    for (const auto& c : cases) {
        settings.setValue(AppLanguage::kSettingKey, c.stored);
        // An empty "before" means the key is absent, which is not the same as a stored empty list.
        if (c.before.isEmpty())
            settings.remove(AppLanguage::kLanguagesKey);
        else
            settings.setValue(AppLanguage::kLanguagesKey, c.before);
        AppLanguage::applyAtLaunch(settings);
        EXPECT_EQ(settings.value(AppLanguage::kLanguagesKey).toStringList(), c.after) << c.stored;
        // front() needs a non-empty list, so a new case must expect at least one language. Regions
        // are left out of the comparison.
        EXPECT_EQ(QLocale().language(), QLocale(c.after.front()).language()) << c.stored;
    }
    // Choosing "System Language" in the settings removes the list.
    AppLanguage::applyToAppleLanguages(AppLanguage::Case::system, settings);
    // Unlike the launch step, which kept the list for "system" above, an explicit choice of the
    // system language deletes it.
    EXPECT_FALSE(settings.contains(AppLanguage::kLanguagesKey));
    settings.remove(AppLanguage::kSettingKey);
    // Both the Qt default and the core's locale are put back, since each is process-wide.
    QLocale::setDefault(previousLocale);
    Localized::setCurrentLocale(previousLocale.name().toStdString());
}

namespace {

// Merges every file of one language folder into a single map. Should two files share a key, the
// one read later wins, and the directory order is unspecified. Malformed JSON or a value that is
// not a string throws and so fails the test.
std::map<std::string, std::string> catalogue(const std::string& language) {
    std::map<std::string, std::string> texts;
    const auto folder = Localized::resourcesDirectory() / "l10n" / "app" / language;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        const auto parsed = nlohmann::json::parse(in);
        for (const auto& [key, text] : parsed.items()) texts[key] = text.get<std::string>();
    }
    return texts;
}

// Collects the placeholders with their repeats but not their order: a translation may swap %1$@
// and %2$@, but dropping one of two %@ makes the sets differ.
std::multiset<std::string> placeholders(const std::string& text) {
    static const std::regex conversion(R"(%(\d+\$)?[-+ #0']*[\d.]*[hlqLzjt]*[@dDiouxXcCsfFeEgGaA]|%%)");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    // A second pass for a sign and digit with no dollar after them. Both bounds are tested before
    // the characters are read, so a text ending in "%" or "%1" stays within its range. "%1$@" is
    // skipped here because the expression above has already counted it.
    for (auto it = text.begin(); (it = std::find(it, text.end(), '%')) != text.end(); ++it)
        if (it + 1 != text.end() && std::isdigit(static_cast<unsigned char>(*(it + 1))) &&
            (it + 2 == text.end() || *(it + 2) != '$'))
            found.insert(std::string(it, it + 2)); // Qt's "%1"
    return found;
}

} // namespace

TEST(AppCatalogues, EveryEnglishTextHasFrenchAndSpanishWithTheSamePlaceholders) {
    const auto english = catalogue("en");
    // Guards against a wrong or empty folder, with which the loops below would pass without
    // checking anything.
    ASSERT_GT(english.size(), 100u);
    for (const char* language : {"fr", "es"}) {
        const auto translated = catalogue(language);
        for (const auto& [key, text] : english) {
            // A key may end in a bracketed context, for a word that another language must tell apart
            // ("Undo [last point]" beside "Cancel"); its text is the key without it. A singular that
            // English words as its plural carries the context " [one]", and its text is the plural's.
            const std::string singularMark = " [one]";
            const bool marked = key.size() > singularMark.size() && key.ends_with(singularMark);
            // The last " [" marks the start of the context: "Undo [last point]" is cut at 4 and
            // leaves "Undo". A key ending in a bracket with no space before the opening one has no
            // context and is compared whole.
            const size_t context = key.ends_with(']') ? key.rfind(" [") : std::string::npos;
            EXPECT_EQ(text, context != std::string::npos ? key.substr(0, context) : key) << "the English text is the key";
            if (marked) EXPECT_TRUE(english.contains(text)) << "a marked singular has its plural: " << key;
            const auto it = translated.find(key);
            // Has to stop the test here, because the following lines dereference the iterator.
            ASSERT_NE(it, translated.end()) << language << " lacks: " << key;
            EXPECT_FALSE(it->second.empty()) << language << ": " << key;
            EXPECT_EQ(placeholders(it->second), placeholders(key)) << language << ": " << key;
        }
        // Each English key was found above, so equal sizes leave no room for an extra key in the
        // translation.
        EXPECT_EQ(translated.size(), english.size()) << language << " has texts English lacks";
    }
}

namespace {

// The place is a path relative to the source root with a line number counted from 1; the text is
// the line without its trailing comment.
struct SourceHit {
    std::string where;
    std::string text;
};

// Each line of the application's sources that matches `pattern`, comments and lines of the
// log left out (the log is written in English on purpose).
std::vector<SourceHit> sourceLinesMatching(const std::regex& pattern) {
    // A line containing any of these words is left out entirely, even if it also holds a text for
    // the user.
    static const std::regex logLine(R"(objectName|ObjectName|DiagnosticLog|log\(|Log\(|qWarning|qDebug|qInfo|printConsole|KeepAwake|inhibitScreenSaver)");
    std::vector<SourceHit> hits;
    const auto root = test::sourceRoot() / "Vantorel";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            // Cuts at the first "//"; with none, find gives npos and substr keeps the whole line.
            // A new pattern must look for something containing one of the four strings tested
            // below, or its lines are passed over before the expression runs.
            const auto code = line.substr(0, line.find("//"));
            // Only lines that could match go through the (slow) regular expressions.
            if (code.find("QStringLiteral(\"") == std::string::npos && code.find("tr(") == std::string::npos &&
                code.find("qtTrId(") == std::string::npos && code.find("translate(") == std::string::npos)
                continue;
            if (std::regex_search(code, pattern) && !std::regex_search(code, logLine))
                hits.push_back({std::filesystem::relative(entry.path(), root).string() + ":" + std::to_string(number),
                                code});
        }
    }
    return hits;
}

} // namespace

// The catalogues are read only through AppLanguage: Qt's own lookups (tr, qtTrId, translate) find
// no text of ours and show the English, and so does prose written straight into a Qt string.
TEST(AppCatalogues, NoShownTextBypassesTheCatalogues) {
    // The character before tr must not be a word character, a dot or ">", so str(, x.tr( and
    // p->tr( do not match, while a bare tr( does.
    const std::regex qtLookup(R"((^|[^\w.>])(tr|qtTrId)\s*\(|QCoreApplication::translate\s*\()");
    for (const auto& hit : sourceLinesMatching(qtLookup)) ADD_FAILURE() << "Qt's lookup at " << hit.where << ": " << hit.text;

    // Two or more words in a QStringLiteral: a text the user reads, unless it is a style sheet or
    // a format with nothing but placeholders.
    const std::regex englishProse(R"(QStringLiteral\("([A-Z][a-z]+ [A-Za-z%]|[^"]*%[0-9] [a-z]{2,}[ "])[^"]*"\))");
    // "Save file" matches by its capitalised word followed by another, and "%1 of " by a
    // placeholder followed by a lower-case word. A single word such as "Save" does not.
    for (const auto& hit : sourceLinesMatching(englishProse)) ADD_FAILURE() << "English text at " << hit.where << ": " << hit.text;
}

// File dialogs and standard buttons are Qt's; their texts come from Qt's own translations.
TEST(AppLanguageAtLaunch, QtsOwnTextsFollowTheChosenLanguage) {
    // Returns whether translations were installed. The assertion stops the test early, since each
    // comparison after it would otherwise fail for the same reason.
    ASSERT_TRUE(AppLanguage::installQtTranslations("fr_FR"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Enregistrer sous"));
    // The file dialog's Type column, which Qt 6 looks up under another class than the translations file it.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Dossier"));
    ASSERT_TRUE(AppLanguage::installQtTranslations("es"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Guardar como"));
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Carpeta"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg("mp4"), QStringLiteral("Archivo mp4"));
    // False for English, yet the call still has an effect: the Spanish texts are gone and the next
    // lookup returns its source text.
    EXPECT_FALSE(AppLanguage::installQtTranslations("en_US"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));
}

TEST_F(Catalogues, ACountTakesTheSingularOnlyForOneInEveryLanguage) {
    // A second file beside a.json in the same folders; its keys join the fixture's once the
    // catalogues are reloaded.
    write(resources / "l10n/app/en/b.json",
          {{"%lld team", "%lld team"}, {"%lld teams", "%lld teams"}, {"%lld of %@ team", "%lld of %@ team"},
           {"%lld of %@ teams", "%lld of %@ teams"}});
    write(resources / "l10n/app/fr/b.json", {{"%lld team", "%lld équipe"}, {"%lld teams", "%lld équipes"},
                                             {"%lld of %@ team", "%lld équipe de %@"}, {"%lld of %@ teams", "%lld équipes de %@"}});
    write(resources / "l10n/app/es/b.json", {{"%lld team", "%lld equipo"}, {"%lld teams", "%lld equipos"}});
    AppLanguage::reloadCatalogues();
    struct Case {
        const char* language;
        long long count;
        const char* shown;
    };
    // Zero takes the plural in French as well, though French grammar would use the singular there:
    // the form depends only on whether the count is 1.
    for (const Case& c : {Case{"english", 1, "1 team"}, Case{"english", 0, "0 teams"}, Case{"english", 2, "2 teams"},
                          Case{"french", 1, "1 équipe"}, Case{"french", 0, "0 équipes"}, Case{"french", 12, "12 équipes"},
                          Case{"spanish", 1, "1 equipo"}, Case{"spanish", 3, "3 equipos"}}) {
        QSettings().setValue(AppLanguage::kSettingKey, c.language);
        EXPECT_EQ(localizedCount(c.count, "%lld team", "%lld teams"), QString::fromUtf8(c.shown)) << c.language << c.count;
    }
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    // The count fills the first placeholder and the extra arguments follow it, so %lld gets 1 and
    // %@ gets "Lyon".
    EXPECT_EQ(localizedCount(1, "%lld of %@ team", "%lld of %@ teams", {std::string("Lyon")}), QString::fromUtf8("1 équipe de Lyon"))
        << "the placeholders after the count are filled too";
    EXPECT_EQ(localizedCount(2, "%lld of %@ team", "%lld of %@ teams", {std::string("Lyon")}), QString::fromUtf8("2 équipes de Lyon"));
    // The count is passed as an integer and the name as a string, so no wrong kind may have been
    // logged on the way.
    EXPECT_TRUE(events.empty());
}

// English words one and several alike ("1 active", "2 active"); French and Spanish do not.
TEST(AppCatalogues, ASingularEnglishWordsAsItsPluralStillHasItsOwnFormElsewhere) {
    QSettings settings;
    // Runs without the fixture, against the real catalogues and settings, so the stored language
    // is kept here. An invalid QVariant means that none was stored, and the key is then removed at
    // the end instead of being written.
    const QVariant before = settings.value(AppLanguage::kSettingKey);
    struct Case {
        const char* language;
        long long count;
        const char* shown;
    };
    for (const Case& c : {Case{"english", 1, "1 active"}, Case{"english", 3, "3 active"}, Case{"french", 1, "1 actif"},
                          Case{"french", 2, "2 actifs"}, Case{"spanish", 1, "1 activo"}, Case{"spanish", 0, "0 activos"}}) {
        settings.setValue(AppLanguage::kSettingKey, c.language);
        // The mark belongs to the key alone: English maps "%lld active [one]" to "%lld active", so
        // 1 shows as "1 active" without the bracket.
        EXPECT_EQ(localizedCount(c.count, "%lld active [one]", "%lld active"), QString::fromUtf8(c.shown)) << c.language << c.count;
    }
    if (before.isValid()) settings.setValue(AppLanguage::kSettingKey, before);
    else settings.remove(AppLanguage::kSettingKey);
}
