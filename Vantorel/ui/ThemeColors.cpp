#include "ui/ThemeColors.h"

namespace vantorel {

ThemeColors ThemeColors::current() {
    return ThemeColors{QColor("#1c1c1e"), QColor("#2c2c2e"), QColor("#3a3a3c"), QColor("#f2f2f7"),
                       QColor("#aeaeb2"), QColor("#8a8a8e"), QColor("#2979ff")};
}

} // namespace vantorel
