#include "engines/export/VideoExportItem.h"

namespace vantorel {

std::optional<std::string> VideoExportItem::overlayText(const std::string& title,
                                                        const std::optional<std::string>& notes) {
    std::string text = title;
    if (notes && !notes->empty()) text = title.empty() ? *notes : title + "\n" + *notes;
    if (text.empty()) return std::nullopt;
    return text;
}

PlaylistVideoExportError::PlaylistVideoExportError(std::vector<std::string> missingMedia)
    : LocalizedFailure("Some clips have no movie in the playbook: %@", {[&] {
                           std::string joined;
                           for (const auto& title : missingMedia) joined += (joined.empty() ? "" : ", ") + title;
                           return joined;
                       }()}),
      missingMedia_(std::move(missingMedia)) {}

} // namespace vantorel
