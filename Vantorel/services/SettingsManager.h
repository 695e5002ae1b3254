#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

#include <QSettings>

#include "court/CourtRules.h"

namespace vantorel {

// A laser pointer colour preset; identity is its key alone.
struct LaserPreset {
    const char* key;
    const char* dot;
    const char* trail;
    const char* glow;
    const char* nameKey; // English display name, translated when shown

    // The display name in the application's language at the time of the call.
    std::string lookUpName() const;

    static const std::array<LaserPreset, 5>& all();
    static const LaserPreset& defaultPreset() { return all()[0]; }
    // An unknown key, the empty one included, gives the default preset.
    static const LaserPreset& preset(std::string_view key);

    bool operator==(const LaserPreset& other) const { return std::string_view(key) == other.key; }
};

// The user's preferences: one property per settings key of the same name, stored the moment it
// is assigned. Each key is written with its kind ("settingKinds/<key>": bool, number or text),
// so that a value of another kind reads as absent. Main thread only.
class SettingsManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kKindsGroup = "settingKinds";
    static constexpr const char* kAppleLanguagesKey = "AppleLanguages";

    static SettingsManager& shared(); // over the application's settings, made on first use
    // Reads every key (the application's settings when null), then runs the start-up migrations.
    explicit SettingsManager(std::unique_ptr<QSettings> settings = nullptr, QObject* parent = nullptr);
    ~SettingsManager() override;

    bool showWelcomeScreen() const { return showWelcomeScreen_; }
    void setShowWelcomeScreen(bool value);
    bool showGettingStarted() const { return showGettingStarted_; }
    void setShowGettingStarted(bool value);
    bool hasPresented() const { return hasPresented_; } // for tests
    void markPresented();
    bool confirmBeforeDelete() const { return confirmBeforeDelete_; }
    void setConfirmBeforeDelete(bool value);
    QString defaultExportFormat() const { return defaultExportFormat_; }
    void setDefaultExportFormat(const QString& value);
    QString defaultExportQuality() const { return defaultExportQuality_; }
    void setDefaultExportQuality(const QString& value);
    bool navigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool value);
    QString appLanguage() const { return appLanguage_; }
    void setAppLanguage(const QString& value);
    // The locale of the chosen language ("fr_FR"); the system's for "system" and unknown texts.
    std::string appLocale() const;
    QString themeMode() const { return themeMode_; }
    void setThemeMode(const QString& value);
    QString lightModeStyle() const { return lightModeStyle_; }
    void setLightModeStyle(const QString& value);
    QString accentColor() const { return accentColor_; }
    void setAccentColor(const QString& value);
    double fontSizeAdjustment() const { return fontSizeAdjustment_; }
    void setFontSizeAdjustment(double value);
    double cacheSize() const { return cacheSize_; }
    void setCacheSize(double value);
    bool loopPlayback() const { return loopPlayback_; }
    void setLoopPlayback(bool value);
    bool audioEnabled() const { return audioEnabled_; }
    void setAudioEnabled(bool value);
    double audioVolume() const { return audioVolume_; }
    void setAudioVolume(double value);
    // The raw value of the voice-note choice: "silent", "quiet" or "lower"; any other text
    // assigned or stored reads as "silent".
    QString clipSoundUnderVoice() const { return clipSoundUnderVoice_; }
    void setClipSoundUnderVoice(const QString& value);
    bool compareHintDismissed() const { return compareHintDismissed_; }
    void setCompareHintDismissed(bool value);
    QString liveCaptureQuality() const { return liveCaptureQuality_; }
    void setLiveCaptureQuality(const QString& value);
    QString liveCaptureDeviceId() const { return liveCaptureDeviceId_; }
    void setLiveCaptureDeviceId(const QString& value);
    bool liveCaptureMirrored() const { return liveCaptureMirrored_; }
    void setLiveCaptureMirrored(bool value);
    QString laserPointerPreset() const { return laserPointerPreset_; }
    void setLaserPointerPreset(const QString& value);
    QString laserDotColor() const { return laserDotColor_; }
    void setLaserDotColor(const QString& value);
    QString laserTrailColor() const { return laserTrailColor_; }
    void setLaserTrailColor(const QString& value);
    QString laserGlowColor() const { return laserGlowColor_; }
    void setLaserGlowColor(const QString& value);
    double laserTrailDuration() const { return laserTrailDuration_; }
    void setLaserTrailDuration(double value);
    void applyLaserPreset(const QString& key);
    QString defaultAnnotationColor() const { return defaultAnnotationColor_; }
    void setDefaultAnnotationColor(const QString& value);
    QString defaultCourt() const { return defaultCourt_; }
    void setDefaultCourt(const QString& value);
    // The stored rule set, nba when the text names none.
    CourtRules defaultCourtRules() const;
    double defaultStrokeWidth() const { return defaultStrokeWidth_; }
    void setDefaultStrokeWidth(double value);
    double annotationOpacity() const { return annotationOpacity_; }
    void setAnnotationOpacity(double value);
    double annotationDuration() const { return annotationDuration_; }
    void setAnnotationDuration(double value);
    QString storageLocation() const { return storageLocation_; } // for tests
    void setStorageLocation(const QString& value);

    // "512 MB" below 1024, "2.0 GB" from there on.
    QString cacheSizeText() const;
    // "50.0 GB available" for the storage location's volume, or "Unknown".
    QString calculateStorageUsage() const;
    // The gigabytes (2^30 bytes) free on the storage location's volume; none when unknown.
    std::optional<double> availableStorageGigabytes() const;
    // Empties the in-memory frame and thumbnail caches, on the main thread. The frame cache
    // installs its own clearing here; nothing on disk is removed.
    void clearFrameCache();
    static void setFrameCacheClearer(std::function<void()> clearer);

    // The locale a language choice stands for ("system", "english", "french", "spanish").
    static std::string localeFor(const QString& appLanguage);

signals:
    // After every assignment, with the property's key.
    void changed(const QString& key);
    // When themeMode, lightModeStyle, accentColor or fontSizeAdjustment took a new combination.
    void themeInputsChanged();

private:
    void load();
    void migrate();
    void storeBool(const char* key, bool value);
    void storeNumber(const char* key, double value);
    void storeText(const char* key, const QString& value);
    void announceTheme();

    std::unique_ptr<QSettings> settings_;
    bool showWelcomeScreen_ = true;
    bool showGettingStarted_ = true;
    bool hasPresented_ = false;
    bool confirmBeforeDelete_ = true;
    QString defaultExportFormat_ = QStringLiteral("MP4");
    QString defaultExportQuality_ = QStringLiteral("High (1080p)");
    bool navigationBarHidden_ = false;
    QString appLanguage_ = QStringLiteral("system");
    QString themeMode_ = QStringLiteral("Dark");
    QString lightModeStyle_ = QStringLiteral("silver");
    QString accentColor_ = QStringLiteral("2979ff");
    double fontSizeAdjustment_ = 0;
    double cacheSize_ = 2048;
    bool loopPlayback_ = true;
    bool audioEnabled_ = true;
    double audioVolume_ = 1.0;
    QString clipSoundUnderVoice_ = QStringLiteral("silent");
    bool compareHintDismissed_ = false;
    QString liveCaptureQuality_;
    QString liveCaptureDeviceId_;
    bool liveCaptureMirrored_ = false;
    QString laserPointerPreset_;
    QString laserDotColor_;
    QString laserTrailColor_;
    QString laserGlowColor_;
    double laserTrailDuration_ = 0.8;
    QString defaultAnnotationColor_ = QStringLiteral("2979ff");
    QString defaultCourt_ = QStringLiteral("nba");
    double defaultStrokeWidth_ = 4.0;
    double annotationOpacity_ = 0.7;
    double annotationDuration_ = 5.0;
    QString storageLocation_;
    QString lastThemeKey_;
};

} // namespace vantorel
