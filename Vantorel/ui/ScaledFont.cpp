/*
 * Builds a system font at a point size that includes the user's adjustment; a font already handed
 * out keeps its size, so callers ask again after a change.
 */
#include "ui/ScaledFont.h"

#include <algorithm>

#include <QFontDatabase>

#include "ui/ThemeInputs.h"

namespace vantorel {

QFont scaledSystemFont(double size, QFont::Weight weight, FontDesign design) {
    // The rounded design is not told apart here and gets the general font.
    QFont font = QFontDatabase::systemFont(design == FontDesign::monospaced ? QFontDatabase::FixedFont
                                                                            : QFontDatabase::GeneralFont);
    if (design == FontDesign::serif) font.setStyleHint(QFont::Serif);
    const double adjustment = ThemeInputSource::shared().current().fontSizeAdjustment;
    font.setPointSizeF(std::max(1.0, size + adjustment));
    font.setWeight(weight);
    return font;
}

} // namespace vantorel
