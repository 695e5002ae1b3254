#include "keys/KeycapView.h"

#include <algorithm>

#include "ui/ThemeColors.h"
#include "ui/ScaledFont.h"

namespace vantorel {

namespace {

constexpr int kCapMinimumWidth = 22;
constexpr int kCapPaddingX = 7, kCapPaddingY = 3, kCapBorder = 1;

} // namespace

KeycapView::KeycapView(const QString& text, bool isEmphasized, QWidget* parent) : QLabel(text, parent) {
    const ThemeColors colors = ThemeColors::current();
    setFont(scaledSystemFont(11, QFont::DemiBold));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QString("QLabel { color: %1; background: %2; border: %3px solid %4; border-radius: 5px; padding: %5px %6px; }")
                      .arg(colors.primaryText.name(), colors.surfaceBackground.name())
                      .arg(kCapBorder)
                      .arg((isEmphasized ? colors.accent : colors.secondaryBorder).name())
                      .arg(kCapPaddingY)
                      .arg(kCapPaddingX));
    // A cap squeezed by its row would show part of its key ("S" of "Esc"): it keeps its size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Worked out from the font and the box rather than read from the style, which a row may ask for
// before the style sheet has reached the label.
QSize KeycapView::sizeHint() const {
    const QFontMetrics metrics(font());
    const int frame = 2 * (kCapPaddingX + kCapBorder);
    const int width = std::max(kCapMinimumWidth, metrics.horizontalAdvance(text()) + frame + 2);
    const int height = metrics.height() + 2 * (kCapPaddingY + kCapBorder);
    return {width, height};
}

} // namespace vantorel
