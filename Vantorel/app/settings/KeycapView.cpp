/*
 * Draws one keyboard key as a small rounded label, at least 22 wide so single letters keep a key's
 * shape; emphasis changes only the border colour, and colours are fixed at construction.
 */
#include "app/settings/KeycapView.h"

#include "app/settings/SettingsRows.h"
#include "ui/ScaledFont.h"

namespace vantorel {

KeycapView::KeycapView(const QString& text, bool isEmphasized, QWidget* parent) : QLabel(text, parent) {
    const auto& p = SettingsPalette::current();
    setFont(scaledSystemFont(11, QFont::DemiBold));
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(22);
    setStyleSheet(QString("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 5px; padding: 3px 7px; }")
                      .arg(css(p.primaryText), css(p.cardBackground), css(isEmphasized ? p.accent : p.secondaryBorder)));
}

} // namespace vantorel
