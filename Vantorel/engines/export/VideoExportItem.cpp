/*
 * Joins a caption's title and notes with a line break, which is left out when either part is
 * empty.
 */
#include "engines/export/VideoExportItem.h"

namespace vantorel {

std::optional<std::string> VideoExportItem::overlayText(const std::string& title,
                                                        const std::optional<std::string>& notes) {
    std::string text = title;
    if (notes && !notes->empty()) text = title.empty() ? *notes : title + "\n" + *notes;
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace vantorel
