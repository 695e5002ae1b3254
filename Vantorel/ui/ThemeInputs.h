#pragma once

#include <QObject>
#include <QString>

namespace vantorel {

// The settings a theme is resolved from, compared field by field.
struct ThemeInputs {
    QString themeMode = QStringLiteral("Dark");     // "Dark", "Light" or "Auto"
    QString lightModeStyle = QStringLiteral("silver"); // "silver", "soft" or "bright"
    QString accentColor = QStringLiteral("2979ff");
    double fontSizeAdjustment = 0; // points added to every scaled font

    bool operator==(const ThemeInputs&) const = default;
};

// Where the theme's settings come from: the current values, then one signal per change.
// The default reads the user defaults; the settings manager can stand in for it once it exists.
class ThemeInputSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ThemeInputs current() const = 0;

    // The process's source, read by the shared theme and by scaled fonts; the user defaults
    // until another is set (before the shared theme is first used).
    static ThemeInputSource& shared();
    static void setShared(ThemeInputSource* source);

signals:
    // Delivered on the main thread; never twice in a row with equal values.
    void inputsChanged(const vantorel::ThemeInputs& inputs);
};

// Theme settings kept in memory: what tests and tools set by hand.
class MemoryThemeInputs final : public ThemeInputSource {
    Q_OBJECT
public:
    explicit MemoryThemeInputs(ThemeInputs initial = {}, QObject* parent = nullptr);
    ThemeInputs current() const override { return inputs_; }
    void set(const ThemeInputs& inputs); // signals only when something differs

private:
    ThemeInputs inputs_;
};

// The user-defaults keys "themeMode", "lightModeStyle", "accentColor" and
// "fontSizeAdjustment", read at creation and again on reload().
class SettingsThemeInputs final : public ThemeInputSource {
    Q_OBJECT
public:
    explicit SettingsThemeInputs(QObject* parent = nullptr);
    ThemeInputs current() const override { return inputs_; }
    // Reads the keys again and signals when the values differ from the last ones.
    void reload();

    static ThemeInputs read();

private:
    ThemeInputs inputs_;
};

} // namespace vantorel
