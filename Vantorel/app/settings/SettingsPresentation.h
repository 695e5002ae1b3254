#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace vantorel {

// The four tabs of the settings window, in order.
enum class SettingsTab { general, appearance, performance, shortcuts };
QString toString(SettingsTab tab); // "General" …, also the tab's title key

class SettingsWindow;

// Presents the settings window of one window: on a chosen tab, once at a time, and relaunches
// the application after it closed when a language change asked for it. Main thread only.
class SettingsPresentation : public QObject {
    Q_OBJECT
public:
    // `owner`: the window the settings cover; `offersClearAllData`: project windows only.
    explicit SettingsPresentation(QWidget* owner, bool offersClearAllData, QObject* parent = nullptr);
    ~SettingsPresentation() override;

    // The presentation of the windows that have none of their own (the Welcome window's).
    static SettingsPresentation* application();
    static void setApplication(SettingsPresentation* presentation);

    SettingsTab tab = SettingsTab::general;
    bool relaunchOnDismiss = false;

    bool isPresented() const;
    // Shows the window on `tab`, or brings it forward (switching to `tab`) when shown.
    void present(SettingsTab tab);
    void dismiss();
    SettingsWindow* window() const;
    QWidget* owner() const { return owner_; }

    // How the application quits and starts again; AppRelaunch's unless a test sets another.
    std::function<void()> relaunch;
    // What a project window supplies: clearing its data (the message and whether it ran), going
    // home afterwards, and its blueprint's (button, hotkey) pairs.
    std::function<std::pair<std::string, bool>()> clearAllData;
    std::function<void()> afterClearing;
    std::function<std::vector<std::pair<std::string, std::string>>()> blueprintHotkeys;

signals:
    void presentedChanged(bool presented);

private:
    void windowClosed();

    QPointer<QWidget> owner_;
    bool offersClearAllData_;
    QPointer<QObject> window_; // the SettingsWindow while shown
};

} // namespace vantorel
