/*
 * Decides what an edit does to an item's media. Removal is tested first, so an empty path wins
 * over a pending file and copyMedia is not called.
 */
#include "playlist/CustomItemEdit.h"

namespace vantorel {

std::optional<CustomItemMediaEdit>
CustomItemMediaEdit::resolve(const std::string& mediaPath, const std::optional<std::string>& pendingNewMediaPath,
                             const std::function<std::optional<std::string>(const std::string&)>& copyMedia) {
    if (mediaPath.empty()) return removed();
    if (!pendingNewMediaPath) return unchanged();
    auto copied = copyMedia(*pendingNewMediaPath);
    if (!copied) return std::nullopt;
    return replaced(std::move(*copied));
}

} // namespace vantorel
