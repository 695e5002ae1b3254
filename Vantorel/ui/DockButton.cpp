/*
 * Presents a panel's dock state on a tool button, with setPoppedOut changing symbol and tip
 * together.
 */
#include "ui/DockButton.h"

#include "services/AppLanguage.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

DockButton::DockButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // poppedOut_ is already false; this call gives the new button its icon and tip.
    setPoppedOut(false);
}

void DockButton::setPoppedOut(bool poppedOut) {
    poppedOut_ = poppedOut;
    setIcon(Symbols::tintedIcon(poppedOut ? QStringLiteral("pip.exit") : QStringLiteral("pip.enter"),
                                ThemeColors::current().primaryText));
    setToolTip(AppLanguage::string(poppedOut ? "Dock panel" : "Pop out panel"));
}

} // namespace vantorel
