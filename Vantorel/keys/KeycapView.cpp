#include "keys/KeycapView.h"

#include "ui/ThemeColors.h"
#include "ui/ScaledFont.h"

namespace vantorel {

KeycapView::KeycapView(const QString& text, bool isEmphasized, QWidget* parent) : QLabel(text, parent) {
    const ThemeColors colors = ThemeColors::current();
    setFont(scaledSystemFont(11, QFont::DemiBold));
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(22);
    setStyleSheet(QString("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 5px; padding: 3px 7px; }")
                      .arg(colors.primaryText.name(), colors.surfaceBackground.name(),
                           (isEmphasized ? colors.accent : colors.secondaryBorder).name()));
}

} // namespace vantorel
