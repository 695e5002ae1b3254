/*
 * Holds the user's settings as fields that are read from QSettings once, at construction, and
 * written through on each change. Most values are stored beside a second entry naming their kind,
 * which the typed readers check before they accept a value. Construction loads first and migrates
 * after, so older spellings are corrected before anyone can read a field. A setter changes its
 * field, stores value and kind, and then emits changed. Theme setters may add a second signal, and
 * the language setter also moves the process-wide locale.
 */
#include "services/SettingsManager.h"
#include "services/AppLanguage.h"

#include <cmath>
#include <filesystem>

#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QCoreApplication>

#include "support/DiagnosticEvent.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

// These words are part of the stored data: if one is renamed, the typed readers reject values
// saved under the old word and the defaults take over.
constexpr const char* kBool = "bool";
constexpr const char* kNumber = "number";
constexpr const char* kText = "text";

// migrate() resets a stored quality that is not in this list, so a quality offered to the user has
// to be listed here.
const QStringList kVideoQualities = {"High (1080p)", "Medium (720p)", "Low (480p)", "Original Quality"};

// One clearer for the whole process rather than one per manager, built at first use so that it
// needs no initialisation order.
std::function<void()>& frameCacheClearer() {
    static std::function<void()> clearer;
    return clearer;
}

// Applied on loading and on setting, so the field holds one of three words; an empty or unknown
// text becomes "silent".
QString soundUnderVoice(const QString& raw) { return raw == "quiet" || raw == "lower" ? raw : QString("silent"); }

QString kindKey(const char* key) { return QString("%1/%2").arg(SettingsManager::kKindsGroup, key); }

// A stored value and the kind it was written as; "" when no kind was recorded.
struct Stored {
    QVariant value;
    QString kind;
    // Tells a missing key apart from one stored with an empty value.
    bool present = false;
};

Stored read(QSettings& settings, const char* key) {
    Stored s;
    s.present = settings.contains(key);
    if (!s.present) return s;
    s.value = settings.value(key);
    s.kind = settings.value(kindKey(key)).toString();
    return s;
}

// Strict on purpose of the callers' defaults: a wrong kind or any text but the two exact words
// gives none, so a setting that defaults to true is not turned off by an unreadable value.
std::optional<bool> readBool(QSettings& settings, const char* key) {
    const Stored s = read(settings, key);
    if (!s.present || s.kind != kBool) return std::nullopt;
    const QString text = s.value.toString();
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// What a plain settings reader makes of the key as a truth value; false when absent.
bool booleanReading(QSettings& settings, const char* key) {
    const Stored s = read(settings, key);
    if (!s.present) return false;
    // With a recorded number kind, any value but 0 is true, 0.5 included.
    if (s.kind == kNumber) return s.value.toDouble() != 0;
    const QString text = s.value.toString().trimmed().toLower();
    // Text that is no number converts to 0, so " Yes " and "1" are true while "0" and "off" are
    // false.
    return text == "true" || text == "yes" || (text.toDouble() != 0 && !text.isEmpty());
}

std::optional<double> readNumber(QSettings& settings, const char* key) {
    const Stored s = read(settings, key);
    if (!s.present || s.kind != kNumber) return std::nullopt;
    bool ok = false;
    // The conversion ignores the user's locale and expects a decimal point: "0.7" is read, "0,7"
    // fails and leaves the caller's default standing.
    const double value = s.value.toString().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Texts written by readers that store no kind (older versions, other parts) still count.
std::optional<QString> readText(QSettings& settings, const char* key) {
    const Stored s = read(settings, key);
    if (!s.present || (!s.kind.isEmpty() && s.kind != kText)) return std::nullopt;
    // In an INI file an unquoted text with commas comes back as a string list; it counts as absent
    // instead of collapsing into an empty text.
    if (s.value.typeId() != QMetaType::QString) return std::nullopt;
    return s.value.toString();
}

} // namespace

// The first entry doubles as the fallback of preset(), so reordering the table changes what an
// unknown key gives.
const std::array<LaserPreset, 5>& LaserPreset::all() {
    static const std::array<LaserPreset, 5> presets = {{
        {"classicRed", "FF0000", "FF3333", "FF0000", "Red"},
        {"blueIce", "00BFFF", "00CFFF", "0088FF", "Blue"},
        {"greenNeon", "39FF14", "66FF44", "00FF00", "Green"},
        {"whiteHot", "FFFFFF", "EEEEEE", "FFFFFF", "White"},
        {"blackInk", "000000", "111111", "000000", "Black"},
    }};
    return presets;
}

// Keys are compared exactly, case included: "blueIce" is found, while "blueice" or an empty key
// gives the first preset.
const LaserPreset& LaserPreset::preset(std::string_view key) {
    for (const auto& p : all())
        if (key == p.key) return p;
    return all()[0];
}

// Looked up on each call, so the name follows a language change without the preset being touched.
std::string LaserPreset::lookUpName() const { return Localized::string(nameKey, Localized::currentLocale()); }

SettingsManager& SettingsManager::shared() {
    static SettingsManager* manager = [] {
        auto* m = new SettingsManager(); // lives until the process ends
        // Only the shared manager sets the locale while being built; one constructed directly
        // leaves it alone until its language is set.
        Localized::setCurrentLocale(localeFor(m->appLanguage()));
        return m;
    }();
    return *manager;
}

// Without a store of its own the manager opens the default QSettings, which takes its place from
// the application's organisation and name, so those must be set beforehand.
SettingsManager::SettingsManager(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(settings ? std::move(settings) : std::make_unique<QSettings>()) {
    load();
    migrate();
    lastThemeKey_ = themeMode_ + '\n' + lightModeStyle_ + '\n' + accentColor_ + '\n' + QString::number(fontSizeAdjustment_);
}

SettingsManager::~SettingsManager() = default;

// Fills the fields without writing or signalling. A default used here stays in memory, so apart
// from what migrate() stores, changing one reaches everyone who never set that value.
void SettingsManager::load() {
    QSettings& s = *settings_;
    showWelcomeScreen_ = readBool(s, "showWelcomeScreen").value_or(true);
    showGettingStarted_ = readBool(s, "showGettingStarted").value_or(true);
    // The lenient reading is used for flags that default to false, so a mark written without a
    // kind still counts.
    hasPresented_ = booleanReading(s, "hasPresented");
    confirmBeforeDelete_ = readBool(s, "confirmBeforeDelete").value_or(true);
    defaultExportFormat_ = readText(s, "defaultExportFormat").value_or("MP4");
    defaultExportQuality_ = readText(s, "defaultExportQuality").value_or("High (1080p)");
    navigationBarHidden_ = booleanReading(s, "navigationBarHidden");
    appLanguage_ = readText(s, "appLanguage").value_or("system");
    themeMode_ = readText(s, "themeMode").value_or("Dark");
    lightModeStyle_ = readText(s, "lightModeStyle").value_or("silver");
    accentColor_ = readText(s, "accentColor").value_or("2979ff");
    fontSizeAdjustment_ = readNumber(s, "fontSizeAdjustment").value_or(0);
    // In megabytes, as cacheSizeText() reads it: 2048 shows as "2.0 GB".
    cacheSize_ = readNumber(s, "cacheSize").value_or(2048);
    loopPlayback_ = readBool(s, "loopPlayback").value_or(true);
    audioEnabled_ = readBool(s, "audioEnabled").value_or(true);
    audioVolume_ = readNumber(s, "audioVolume").value_or(1.0);
    clipSoundUnderVoice_ = soundUnderVoice(readText(s, "clipSoundUnderVoice").value_or(""));
    compareHintDismissed_ = booleanReading(s, "compareHintDismissed");
    liveCaptureQuality_ = readText(s, "liveCaptureQuality").value_or("");
    liveCaptureDeviceId_ = readText(s, "liveCaptureDeviceId").value_or("");
    liveCaptureMirrored_ = readBool(s, "liveCaptureMirrored").value_or(false);
    // Each of the four laser texts falls back by itself. Colours are not derived from the stored
    // preset key, which is why applyLaserPreset() stores them all.
    const LaserPreset& laser = LaserPreset::defaultPreset();
    laserPointerPreset_ = readText(s, "laserPointerPreset").value_or(laser.key);
    laserDotColor_ = readText(s, "laserDotColor").value_or(laser.dot);
    laserTrailColor_ = readText(s, "laserTrailColor").value_or(laser.trail);
    laserGlowColor_ = readText(s, "laserGlowColor").value_or(laser.glow);
    laserTrailDuration_ = readNumber(s, "laserTrailDuration").value_or(0.8);
    defaultAnnotationColor_ = readText(s, "defaultAnnotationColor").value_or("2979ff");
    defaultCourt_ = readText(s, "defaultCourt").value_or("nba");
    defaultStrokeWidth_ = readNumber(s, "defaultStrokeWidth").value_or(4.0);
    annotationOpacity_ = readNumber(s, "annotationOpacity").value_or(0.7);
    annotationDuration_ = readNumber(s, "annotationDuration").value_or(5.0);
    storageLocation_ = readText(s, "storageLocation").value_or("");
}

// Works on the loaded fields, so it must follow load(). It runs inside the constructor, where
// nobody can be connected yet, so the changed signals it causes reach no observer.
void SettingsManager::migrate() {
    if (storageLocation_.isEmpty()) {
        // The desktop's documents folder (XDG_DOCUMENTS_DIR); it may not exist yet.
        storageLocation_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        storeText("storageLocation", storageLocation_);
    }
    // Only the all-lower-case spellings are rewritten, "dark" to "Dark" for example; other values
    // pass unchanged.
    if (themeMode_ == "light" || themeMode_ == "dark" || themeMode_ == "auto") {
        themeMode_ = themeMode_.left(1).toUpper() + themeMode_.mid(1);
        storeText("themeMode", themeMode_);
    }
    // "mov" in any mix of cases becomes "MOV"; everything else, an empty text included, becomes
    // "MP4".
    if (defaultExportFormat_ != "MP4" && defaultExportFormat_ != "MOV") {
        defaultExportFormat_ = defaultExportFormat_.toLower() == "mov" ? "MOV" : "MP4";
        storeText("defaultExportFormat", defaultExportFormat_);
    }
    if (!kVideoQualities.contains(defaultExportQuality_)) {
        defaultExportQuality_ = "High (1080p)";
        storeText("defaultExportQuality", defaultExportQuality_);
    }
}

// Written as the exact words readBool() accepts. Value and kind are both in place before the
// signal, so an observer that reads the store finds a matching pair.
void SettingsManager::storeBool(const char* key, bool value) {
    settings_->setValue(key, value ? "true" : "false");
    settings_->setValue(kindKey(key), kBool);
    emit changed(key);
}

void SettingsManager::storeNumber(const char* key, double value) {
    // Seventeen significant digits bring back the identical double: 0.7 is written as
    // 0.69999999999999996 and reads back as 0.7.
    settings_->setValue(key, QString::number(value, 'g', 17));
    settings_->setValue(kindKey(key), kNumber);
    emit changed(key);
}

void SettingsManager::storeText(const char* key, const QString& value) {
    settings_->setValue(key, value);
    settings_->setValue(kindKey(key), kText);
    emit changed(key);
}

// Joins the four theme inputs into one key and compares it with the last one announced, so
// repeating an announced value emits changed but not themeInputsChanged. A new input that affects
// the theme has to join the key here and in the constructor.
void SettingsManager::announceTheme() {
    const QString key =
        themeMode_ + '\n' + lightModeStyle_ + '\n' + accentColor_ + '\n' + QString::number(fontSizeAdjustment_, 'g', 17);
    if (key == lastThemeKey_) return;
    lastThemeKey_ = key;
    emit themeInputsChanged();
}

// The field is assigned before the store function runs, because that function emits changed and
// slots may read the getter. Values are neither checked nor compared: setting the same value again
// writes and signals again.
#define VANTOREL_SETTER(Name, field, Type, store, key) \
    void SettingsManager::set##Name(Type value) {      \
        field = value;                                 \
        store(key, field);                             \
    }

VANTOREL_SETTER(ShowWelcomeScreen, showWelcomeScreen_, bool, storeBool, "showWelcomeScreen")
VANTOREL_SETTER(ShowGettingStarted, showGettingStarted_, bool, storeBool, "showGettingStarted")
VANTOREL_SETTER(ConfirmBeforeDelete, confirmBeforeDelete_, bool, storeBool, "confirmBeforeDelete")
VANTOREL_SETTER(DefaultExportFormat, defaultExportFormat_, const QString&, storeText, "defaultExportFormat")
VANTOREL_SETTER(DefaultExportQuality, defaultExportQuality_, const QString&, storeText, "defaultExportQuality")
VANTOREL_SETTER(NavigationBarHidden, navigationBarHidden_, bool, storeBool, "navigationBarHidden")
VANTOREL_SETTER(CacheSize, cacheSize_, double, storeNumber, "cacheSize")
VANTOREL_SETTER(LoopPlayback, loopPlayback_, bool, storeBool, "loopPlayback")
VANTOREL_SETTER(AudioEnabled, audioEnabled_, bool, storeBool, "audioEnabled")
VANTOREL_SETTER(AudioVolume, audioVolume_, double, storeNumber, "audioVolume")
VANTOREL_SETTER(CompareHintDismissed, compareHintDismissed_, bool, storeBool, "compareHintDismissed")
VANTOREL_SETTER(LiveCaptureQuality, liveCaptureQuality_, const QString&, storeText, "liveCaptureQuality")
VANTOREL_SETTER(LiveCaptureDeviceId, liveCaptureDeviceId_, const QString&, storeText, "liveCaptureDeviceId")
VANTOREL_SETTER(LiveCaptureMirrored, liveCaptureMirrored_, bool, storeBool, "liveCaptureMirrored")
VANTOREL_SETTER(LaserPointerPreset, laserPointerPreset_, const QString&, storeText, "laserPointerPreset")
VANTOREL_SETTER(LaserDotColor, laserDotColor_, const QString&, storeText, "laserDotColor")
VANTOREL_SETTER(LaserTrailColor, laserTrailColor_, const QString&, storeText, "laserTrailColor")
VANTOREL_SETTER(LaserGlowColor, laserGlowColor_, const QString&, storeText, "laserGlowColor")
VANTOREL_SETTER(LaserTrailDuration, laserTrailDuration_, double, storeNumber, "laserTrailDuration")
VANTOREL_SETTER(DefaultAnnotationColor, defaultAnnotationColor_, const QString&, storeText, "defaultAnnotationColor")
VANTOREL_SETTER(DefaultCourt, defaultCourt_, const QString&, storeText, "defaultCourt")

CourtRules SettingsManager::defaultCourtRules() const {
    // An unrecognised court gives the nba rules while the stored text stays as it is.
    return courtRulesFromString(defaultCourt_.toStdString()).value_or(CourtRules::nba);
}

VANTOREL_SETTER(DefaultStrokeWidth, defaultStrokeWidth_, double, storeNumber, "defaultStrokeWidth")
VANTOREL_SETTER(AnnotationOpacity, annotationOpacity_, double, storeNumber, "annotationOpacity")
VANTOREL_SETTER(AnnotationDuration, annotationDuration_, double, storeNumber, "annotationDuration")
VANTOREL_SETTER(StorageLocation, storageLocation_, const QString&, storeText, "storageLocation")

#undef VANTOREL_SETTER

void SettingsManager::markPresented() {
    // One-way mark: later calls neither write nor signal.
    if (hasPresented_) return;
    hasPresented_ = true;
    storeBool("hasPresented", true);
}

void SettingsManager::setThemeMode(const QString& value) {
    themeMode_ = value;
    // Storing comes first, so observers see changed before themeInputsChanged.
    storeText("themeMode", value);
    announceTheme();
}

void SettingsManager::setLightModeStyle(const QString& value) {
    lightModeStyle_ = value;
    storeText("lightModeStyle", value);
    announceTheme();
}

void SettingsManager::setAccentColor(const QString& value) {
    accentColor_ = value;
    storeText("accentColor", value);
    announceTheme();
}

void SettingsManager::setFontSizeAdjustment(double value) {
    fontSizeAdjustment_ = value;
    storeNumber("fontSizeAdjustment", value);
    announceTheme();
}

void SettingsManager::setClipSoundUnderVoice(const QString& value) {
    // The corrected word is what gets stored: "loud" is saved as "silent".
    clipSoundUnderVoice_ = soundUnderVoice(value);
    storeText("clipSoundUnderVoice", clipSoundUnderVoice_);
}

void SettingsManager::setAppLanguage(const QString& value) {
    appLanguage_ = value;
    // Written directly instead of through storeText(), which would emit changed too early. The
    // signal comes last here, so a slot that looks up texts already gets the new language.
    settings_->setValue("appLanguage", value);
    settings_->setValue(kindKey("appLanguage"), kText);
    // The language list for the next start; an unknown choice leaves it alone.
    static const std::pair<const char*, const char*> codes[] = {{"english", "en"}, {"french", "fr"}, {"spanish", "es"}};
    if (value == "system") settings_->remove(kAppleLanguagesKey);
    for (const auto& [name, code] : codes)
        if (value == name) settings_->setValue(kAppleLanguagesKey, QStringList{code});
    // Texts looked up by key, the core's too, follow from their next lookup.
    Localized::setCurrentLocale(localeFor(value));
    emit changed("appLanguage");
}

// Swaps the language and keeps the rest of the system's locale: "spanish" gives "es_US" on an
// "en_US" system and plain "es" on one named "C". "system" and unknown choices give the system's
// name whole.
std::string SettingsManager::localeFor(const QString& appLanguage) {
    const QString system = QLocale::system().name();
    static const std::pair<const char*, const char*> codes[] = {{"english", "en"}, {"french", "fr"}, {"spanish", "es"}};
    for (const auto& [name, code] : codes) {
        if (appLanguage != name) continue;
        const qsizetype separator = system.indexOf('_');
        return (QString(code) + (separator >= 0 ? system.mid(separator) : QString())).toStdString();
    }
    return system.toStdString();
}

std::string SettingsManager::appLocale() const { return localeFor(appLanguage_); }

// Stores the key of the preset found, not the one passed in, so an unknown key is saved as the
// fallback's. Changed is emitted four times, and during the earlier ones the remaining colours are
// still the old ones.
void SettingsManager::applyLaserPreset(const QString& key) {
    const LaserPreset& preset = LaserPreset::preset(key.toStdString());
    setLaserPointerPreset(preset.key);
    setLaserDotColor(preset.dot);
    setLaserTrailColor(preset.trail);
    setLaserGlowColor(preset.glow);
}

QString SettingsManager::cacheSizeText() const {
    // Below 1024 the fraction is cut, not rounded: 512.9 gives "512 MB", while 1536 gives "1.5
    // GB".
    if (cacheSize_ < 1024) return QString::number(static_cast<long long>(std::trunc(cacheSize_))) + " MB";
    return QString::asprintf("%.1f GB", cacheSize_ / 1024.0);
}

std::optional<double> SettingsManager::availableStorageGigabytes() const {
    if (storageLocation_.isEmpty()) return std::nullopt;
    // A folder not made yet lives on the volume of its nearest existing parent. The file system is
    // asked itself: a container's or chroot's mount table may name no volume for the folder.
    QFileInfo existing(storageLocation_);
    // With only /data present, /data/a/b climbs to /data/a and then /data. The path comparison
    // ends the loop where a folder is its own parent, which would otherwise repeat forever.
    while (!existing.exists() && !existing.isRoot() && existing.absoluteFilePath() != existing.absolutePath())
        existing = QFileInfo(existing.absolutePath());
    std::error_code error;
    // The overload with an error code reports failure without throwing.
    const auto space = std::filesystem::space(existing.absoluteFilePath().toStdString(), error);
    if (error) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                                "Error calculating storage: " + std::to_string(error.value()));
        return std::nullopt;
    }
    // The all-ones value is the library's mark for an unknown amount; 0 is treated the same way,
    // so the caller gets none for both.
    if (space.available == 0 || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    // Bytes to units of 1024³: 53687091200 gives 50.0.
    return static_cast<double>(space.available) / 1073741824.0;
}

QString SettingsManager::calculateStorageUsage() const {
    const auto available = availableStorageGigabytes();
    return available ? QString::asprintf("%.1f GB available", *available) : QStringLiteral("Unknown");
}

// Replaces any earlier clearer; an empty function turns clearing into a no-op.
void SettingsManager::setFrameCacheClearer(std::function<void()> clearer) { frameCacheClearer() = std::move(clearer); }

void SettingsManager::clearFrameCache() {
    // Captures nothing, so it can be queued beyond this call, and it fetches the clearer only when
    // it runs.
    const auto clear = [] {
        if (frameCacheClearer()) frameCacheClearer()();
    };
    // Needs an existing application object. From another thread the call returns before the cache
    // has been cleared.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        clear();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), clear, Qt::QueuedConnection);
}

} // namespace vantorel
