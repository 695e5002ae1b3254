#pragma once

#include <optional>

#include "records/Blueprint.h"

namespace vantorel {

// Reconciles the editor's version of a blueprint with the version saved elsewhere meanwhile:
// the user's changes win field group by field group (content, frame), changes made elsewhere are
// taken where the user left a button alone, and buttons added elsewhere are kept off the user's.
struct BlueprintMerge {
    // base: last loaded or saved by the editor; mine: the editor's; theirs: the library's now.
    static Blueprint threeWayMerge(const std::optional<Blueprint>& base, const Blueprint& mine,
                                   const std::optional<Blueprint>& theirs);

    // Same content: equal encodings once x, y, width and height are left out.
    static bool sameContent(const MomentButton& a, const MomentButton& b);
    static bool sameContent(const LayerButton& a, const LayerButton& b);
};

} // namespace vantorel
