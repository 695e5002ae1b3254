/*
 * Opens the settings window over its owner, keeps at most one open, and handles what follows its
 * closing. A second request while it is shown only switches the tab and raises it. Closing by any
 * route arrives through the dialog's finished signal, which clears the pointer, tells listeners
 * and then runs a pending relaunch.
 */
#include "app/settings/SettingsPresentation.h"

#include <QWidget>

#include "app/AppRelaunch.h"
#include "app/settings/SettingsWindow.h"

namespace vantorel {

namespace {
// A QPointer, so application() gives null once the registered presentation has been destroyed.
QPointer<SettingsPresentation> applicationPresentation;
// Indexed by the SettingsTab value, so the order must match the enum.
constexpr const char* kTabNames[] = {"General", "Appearance", "Performance", "Shortcuts"};
} // namespace

QString toString(SettingsTab tab) { return kTabNames[static_cast<int>(tab)]; }

SettingsPresentation::SettingsPresentation(QWidget* owner, bool offersClearAllData, QObject* parent)
    : QObject(parent), relaunch(&AppRelaunch::quitAndReopen), owner_(owner), offersClearAllData_(offersClearAllData) {}

SettingsPresentation::~SettingsPresentation() {
    if (window_) {
        // Disconnected before the delete so that closing signals can't reach windowClosed and
        // start a relaunch during destruction.
        disconnect(window_, nullptr, this, nullptr);
        delete window_.data();
    }
}

bool SettingsPresentation::isPresented() const { return window_ != nullptr; }
SettingsWindow* SettingsPresentation::window() const { return static_cast<SettingsWindow*>(window_.data()); }

SettingsPresentation* SettingsPresentation::application() { return applicationPresentation; }
void SettingsPresentation::setApplication(SettingsPresentation* presentation) { applicationPresentation = presentation; }

void SettingsPresentation::present(SettingsTab chosen) {
    tab = chosen;
    if (SettingsWindow* shown = window()) {
        shown->selectTab(tab);
        shown->raise();
        shown->activateWindow();
        return;
    }
    auto* created = new SettingsWindow(owner_, this, offersClearAllData_);
    window_ = created;
    created->setAttribute(Qt::WA_DeleteOnClose);
    connect(created, &QDialog::finished, this, &SettingsPresentation::windowClosed);
    created->open();
    emit presentedChanged(true);
}

void SettingsPresentation::dismiss() {
    if (SettingsWindow* shown = window()) shown->done(0);
}

// However the window closed (its close button, Escape, "Restart Now"), a relaunch asked for
// while it was open happens now, exactly once.
void SettingsPresentation::windowClosed() {
    // Cleared by hand because WA_DeleteOnClose deletes the dialog later; listeners to the signal
    // below must already see isPresented() as false.
    window_ = nullptr;
    emit presentedChanged(false);
    if (!relaunchOnDismiss) return;
    relaunchOnDismiss = false;
    if (relaunch) relaunch();
}

} // namespace vantorel
