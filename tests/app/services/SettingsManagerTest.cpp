/*
 * Exercises a settings manager against an INI file in a temporary folder: its defaults, what it
 * rewrites at start-up, how it treats stored values it can't use, and what it writes on
 * assignment. The tests plant raw entries first and then build the manager, because migrations
 * happen while it is constructed. Each value may have a companion entry under settingKinds that
 * names its kind, and much of the behaviour depends on whether that mark is there and agrees.
 * Results are checked both through the manager's getters and by opening the same file again.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardPaths>

#include "records/Localized.h"
#include "support/DiagnosticEvent.h"
#include "services/SettingsManager.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

class SettingsManagerTest : public ::testing::Test {
protected:
    // Each call opens another QSettings on the same file. Qt lets instances on one file within a
    // process see each other's changes at once, so a test can plant or read entries beside a live
    // manager.
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(QString::fromStdString((dir / "settings.ini").string()), QSettings::IniFormat);
    }
    // A value as an older version or another part wrote it: no kind recorded.
    void storePlain(const char* key, const QVariant& value) const { settings()->setValue(key, value); }
    // Writes the value together with its mark, for example audioVolume and
    // settingKinds/audioVolume, so a test can make the two disagree.
    void storeWithKind(const char* key, const QVariant& value, const char* kind) const {
        auto s = settings();
        s->setValue(key, value);
        s->setValue(QString("settingKinds/%1").arg(key), kind);
    }

    // The current locale belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { Localized::setCurrentLocale(locale_); }

    test::TempDir dir;
    // Read when the fixture is built, before the test body can change it.
    std::string locale_ = Localized::currentLocale();
};

TEST_F(SettingsManagerTest, AFreshInstallationHasTheDefaultsAndStoresOnlyTheStorageLocation) {
    SettingsManager manager(settings());
    EXPECT_TRUE(manager.showWelcomeScreen());
    EXPECT_TRUE(manager.showGettingStarted());
    EXPECT_FALSE(manager.hasPresented());
    EXPECT_TRUE(manager.confirmBeforeDelete());
    EXPECT_EQ(manager.defaultExportFormat(), "MP4");
    EXPECT_EQ(manager.defaultExportQuality(), "High (1080p)");
    EXPECT_EQ(manager.appLanguage(), "system");
    EXPECT_EQ(manager.themeMode(), "Dark");
    EXPECT_EQ(manager.lightModeStyle(), "silver");
    EXPECT_EQ(manager.accentColor(), "2979ff");
    EXPECT_EQ(manager.cacheSize(), 2048);
    EXPECT_EQ(manager.audioVolume(), 1.0);
    EXPECT_EQ(manager.clipSoundUnderVoice(), "silent");
    EXPECT_EQ(manager.laserPointerPreset(), "classicRed");
    EXPECT_EQ(manager.laserTrailColor(), "FF3333");
    EXPECT_EQ(manager.laserTrailDuration(), 0.8);
    EXPECT_EQ(manager.defaultCourt(), "nba");
    EXPECT_EQ(manager.defaultCourtRules(), CourtRules::nba);
    EXPECT_EQ(manager.annotationOpacity(), 0.7);
    EXPECT_EQ(manager.storageLocation(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Read after all the getters above, so this also shows that asking for a default does not
    // store it. Only the storage location and its mark are written.
    QStringList written = settings()->allKeys();
    written.sort();
    EXPECT_EQ(written, (QStringList{"settingKinds/storageLocation", "storageLocation"}));
    EXPECT_EQ(manager.cacheSizeText(), "2.0 GB");
}

TEST_F(SettingsManagerTest, StartUpMigrationsRewriteOnlyWhatTheyRecognise) {
    struct Case {
        const char* key;
        QString stored;
        QString expected;
        // Whether start-up stores the expected value in place of the old one, which also gives it
        // a kind mark.
        bool rewritten;
    };
    // Theme names are matched exactly: "dark" becomes "Dark", but "DARK" is not recognised and
    // stays as it is. Export formats and qualities are matched whatever their case, and one that
    // matches nothing, the empty format included, is replaced by the default. A value already in
    // its proper spelling is left alone.
    const std::vector<Case> cases = {
        {"themeMode", "dark", "Dark", true},     {"themeMode", "DARK", "DARK", false},
        {"themeMode", "auto", "Auto", true},     {"defaultExportFormat", "mov", "MOV", true},
        {"defaultExportFormat", "Mov", "MOV", true}, {"defaultExportFormat", "avi", "MP4", true},
        {"defaultExportFormat", "", "MP4", true},    {"defaultExportFormat", "MOV", "MOV", false},
        {"defaultExportQuality", "Ultra", "High (1080p)", true},
        {"defaultExportQuality", "high (1080p)", "High (1080p)", true},
        {"defaultExportQuality", "Original Quality", "Original Quality", false},
    };
    for (const auto& c : cases) {
        // Also removes the kind marks of the previous case, which would otherwise upset the check
        // for an unmarked value.
        settings()->clear();
        storePlain(c.key, c.stored);
        SettingsManager manager(settings());
        const QString value = c.key == std::string("themeMode")            ? manager.themeMode()
                              : c.key == std::string("defaultExportFormat") ? manager.defaultExportFormat()
                                                                            : manager.defaultExportQuality();
        EXPECT_EQ(value, c.expected) << c.key << " " << c.stored.toStdString();
        EXPECT_EQ(settings()->value(c.key).toString(), c.rewritten ? c.expected : c.stored) << c.key;
        // storePlain records no kind, so a mark found here can only come from the rewriting.
        EXPECT_EQ(settings()->contains(QString("settingKinds/%1").arg(c.key)), c.rewritten) << c.key;
    }
}

// Every getter here but liveCaptureMirrored falls back to its default, either because the kind is
// wrong or missing or because the text is no known choice.
TEST_F(SettingsManagerTest, AValueOfTheWrongKindCountsAsAbsent) {
    storeWithKind("audioVolume", "loud", "text");
    storeWithKind("cacheSize", "true", "bool");
    storeWithKind("loopPlayback", "1.5", "number");
    storeWithKind("accentColor", "1.5", "number");
    storePlain("audioEnabled", "false"); // no kind: not a Boolean this store wrote
    // The one entry whose value and kind agree, so it is read as stored.
    storeWithKind("liveCaptureMirrored", "true", "bool");
    // The kind is right here, but the word is not one of the choices, so the getter answers
    // "silent" while the stored word stays.
    storeWithKind("clipSoundUnderVoice", "whisper", "text");
    SettingsManager manager(settings());
    EXPECT_EQ(manager.audioVolume(), 1.0);
    EXPECT_EQ(manager.cacheSize(), 2048);
    EXPECT_TRUE(manager.loopPlayback());
    EXPECT_EQ(manager.accentColor(), "2979ff");
    EXPECT_TRUE(manager.audioEnabled());
    EXPECT_TRUE(manager.liveCaptureMirrored());
    EXPECT_EQ(manager.clipSoundUnderVoice(), "silent");
    EXPECT_EQ(settings()->value("clipSoundUnderVoice").toString(), "whisper"); // kept until assigned
}

TEST_F(SettingsManagerTest, AssignmentsStoreAtOnceWithTheirKind) {
    {
        // The inner block ends this manager before the next one opens, so what is read afterwards
        // has to come from the file.
        SettingsManager manager(settings());
        QSignalSpy changed(&manager, &SettingsManager::changed);
        QSignalSpy theme(&manager, &SettingsManager::themeInputsChanged);
        manager.setAudioVolume(0.299);
        manager.setLoopPlayback(false);
        manager.setThemeMode("Light");
        manager.setThemeMode("Light"); // announced and stored again, but the theme did not change
        manager.applyLaserPreset("greenNeon");
        manager.markPresented();
        manager.markPresented();
        EXPECT_EQ(theme.count(), 1);
        // Seven calls give nine announcements, so a single call can announce more than once. The
        // repeated setThemeMode still counts here, though not for the theme signal above.
        EXPECT_EQ(changed.count(), 9);
    }
    SettingsManager reread(settings());
    // The full precision has to survive being written as text and read back.
    EXPECT_DOUBLE_EQ(reread.audioVolume(), 0.299);
    EXPECT_FALSE(reread.loopPlayback());
    EXPECT_EQ(reread.themeMode(), "Light");
    EXPECT_EQ(reread.laserPointerPreset(), "greenNeon");
    EXPECT_EQ(reread.laserDotColor(), "39FF14");
    EXPECT_EQ(reread.laserGlowColor(), "00FF00");
    EXPECT_TRUE(reread.hasPresented());
    // An unknown preset name applies the classic red preset, colours included, instead of keeping
    // the green one.
    reread.applyLaserPreset("nothing");
    EXPECT_EQ(reread.laserPointerPreset(), "classicRed");
    EXPECT_EQ(reread.laserDotColor(), "FF0000");

    reread.setDefaultCourt("highSchool");
    EXPECT_EQ(reread.defaultCourtRules(), CourtRules::highSchool);
    // Set after highSchool, so an unmatched name is seen to fall back to the nba rules and not to
    // keep the previous ones.
    reread.setDefaultCourt("NBA"); // raw values are case-sensitive
    EXPECT_EQ(reread.defaultCourtRules(), CourtRules::nba);
}

TEST_F(SettingsManagerTest, TheLanguageChoiceSetsTheNextStartsLanguageList) {
    SettingsManager manager(settings());
    manager.setAppLanguage("french");
    EXPECT_EQ(settings()->value("AppleLanguages").toStringList(), QStringList{"fr"});
    EXPECT_EQ(Localized::languageCode(manager.appLocale()), "fr");
    // A language it does not know is still stored as the choice, but the language list keeps its
    // last usable entry, here "fr".
    manager.setAppLanguage("klingon");
    EXPECT_EQ(settings()->value("AppleLanguages").toStringList(), QStringList{"fr"});
    EXPECT_EQ(settings()->value("appLanguage").toString(), "klingon");
    // Following the system means having no list of its own, so the entry is removed and not left
    // empty.
    manager.setAppLanguage("system");
    EXPECT_FALSE(settings()->contains("AppleLanguages"));
}

TEST_F(SettingsManagerTest, CacheAndStorageTexts) {
    SettingsManager manager(settings());
    const std::vector<std::pair<double, QString>> cases = {
        {512, "512 MB"}, {1000, "1000 MB"}, {1023, "1023 MB"}, {1024, "1.0 GB"}, {1536, "1.5 GB"}, {8192, "8.0 GB"}};
    // Sizes are in megabytes. Below 1024 they are shown whole; from 1024 on they are divided by
    // 1024 and shown with one decimal, so 1536 gives 1.5 GB.
    for (const auto& [size, text] : cases) {
        manager.setCacheSize(size);
        EXPECT_EQ(manager.cacheSizeText(), text) << size;
    }
    manager.setStorageLocation("");
    EXPECT_EQ(manager.calculateStorageUsage(), "Unknown");
    manager.setStorageLocation(QString::fromStdString(dir.path().string()));
    EXPECT_TRUE(manager.calculateStorageUsage().endsWith(" GB available")) << manager.calculateStorageUsage().toStdString();
    // A documents folder the desktop has not made yet is measured on the volume it would be on.
    std::vector<DiagnosticEvent> reported;
    // The sink is shared by the whole process. It is put back before the checks, because the
    // lambda refers to a local vector that is gone once the test ends.
    const auto previousSink = CoreDiagnostics::sink;
    CoreDiagnostics::sink = [&](const DiagnosticEvent& event) { reported.push_back(event); };
    manager.setStorageLocation(QString::fromStdString((dir / "Documents" / "Vantorel").string()));
    const QString usage = manager.calculateStorageUsage();
    CoreDiagnostics::sink = previousSink;
    EXPECT_TRUE(usage.endsWith(" GB available")) << usage.toStdString();
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Documents")) << "measuring makes nothing";
}

} // namespace
} // namespace vantorel
