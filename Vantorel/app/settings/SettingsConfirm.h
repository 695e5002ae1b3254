#pragma once

#include <QString>

#include "ui/Alerts.h"
#include "ui/SettingsRows.h"

class QWidget;

namespace vantorel {

// The settings' question before an action that cannot be taken back: a warning with "Cancel"
// (the default) and `action`; true when `action` was chosen.
inline bool confirmSettingsAction(const QString& title, const QString& text, const QString& action, QWidget* parent) {
    return Alerts::present(Alert{title, text, Alert::Style::warning, {l10n("Cancel"), action}, 0, parent}) == 1;
}

} // namespace vantorel
