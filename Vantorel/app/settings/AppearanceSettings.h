#pragma once

#include <QWidget>

class QMessageBox;

namespace vantorel {

class SettingsManager;
class SettingsPresentation;

// The Appearance tab: interface language, theme mode, light-mode style, accent and font size.
// A language change offers a restart, carried out once the settings have closed.
class AppearanceSettings : public QWidget {
    Q_OBJECT
public:
    AppearanceSettings(SettingsManager& settings, SettingsPresentation* presentation, QWidget* parent = nullptr);

    // The restart offer after a language change; "Restart Now" marks the presentation and
    // closes the settings.
    void offerRestart();
    void restartNow();
    QMessageBox* restartAlert() const { return alert_; } // for tests

    static QString fontSizeText(double adjustment);

signals:
    void restartOffered();

private:
    void rebuild();

    SettingsManager& settings_;
    SettingsPresentation* presentation_;
    QMessageBox* alert_ = nullptr;
};

} // namespace vantorel
