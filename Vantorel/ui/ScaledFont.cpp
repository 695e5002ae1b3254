#include "ui/ScaledFont.h"

#include <QFontDatabase>

namespace vantorel {

QFont scaledSystemFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(std::max(1.0, size + (fontSizeAdjustment ? fontSizeAdjustment() : 0.0)));
    font.setWeight(weight);
    return font;
}

} // namespace vantorel
