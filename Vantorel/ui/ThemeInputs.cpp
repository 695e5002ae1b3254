/*
 * Supplies the settings a theme is resolved from, either held in memory or read from QSettings.
 * Both kinds store new values before they signal, so a slot that calls current() sees them.
 */
#include "ui/ThemeInputs.h"

#include <cmath>

#include <QSettings>

namespace vantorel {

namespace {
ThemeInputSource* sharedSource = nullptr;
}

ThemeInputSource& ThemeInputSource::shared() {
    if (!sharedSource) sharedSource = new SettingsThemeInputs(); // lives for the process
    return *sharedSource;
}

// The former source isn't deleted, and whoever already took a reference from shared() stays with
// it.
void ThemeInputSource::setShared(ThemeInputSource* source) { sharedSource = source; }

MemoryThemeInputs::MemoryThemeInputs(ThemeInputs initial, QObject* parent)
    : ThemeInputSource(parent), inputs_(std::move(initial)) {}

void MemoryThemeInputs::set(const ThemeInputs& inputs) {
    if (inputs == inputs_) return;
    inputs_ = inputs;
    emit inputsChanged(inputs_);
}

SettingsThemeInputs::SettingsThemeInputs(QObject* parent) : ThemeInputSource(parent), inputs_(read()) {}

ThemeInputs SettingsThemeInputs::read() {
    QSettings settings;
    ThemeInputs inputs;
    inputs.themeMode = settings.value("themeMode", inputs.themeMode).toString();
    inputs.lightModeStyle = settings.value("lightModeStyle", inputs.lightModeStyle).toString();
    inputs.accentColor = settings.value("accentColor", inputs.accentColor).toString();
    bool isNumber = false;
    const double adjustment = settings.value("fontSizeAdjustment").toDouble(&isNumber);
    // Text such as "nan" converts as a number, and a NaN never equals itself, so reload() would
    // signal a change every time.
    inputs.fontSizeAdjustment = isNumber && std::isfinite(adjustment) ? adjustment : 0.0;
    return inputs;
}

void SettingsThemeInputs::reload() {
    const ThemeInputs fresh = read();
    if (fresh == inputs_) return;
    inputs_ = fresh;
    emit inputsChanged(inputs_);
}

} // namespace vantorel
