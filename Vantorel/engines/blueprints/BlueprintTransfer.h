#pragma once

#include <string>
#include <vector>

#include "records/Blueprint.h"
#include "records/CanvasButton.h"
#include "records/CanvasCategory.h"
#include "records/CanvasLink.h"

namespace vantorel {

// A blueprint as rows of the canvas tables (categories, buttons with top-left corners, links),
// and back. The file form itself is BlueprintFile.
struct BlueprintTransfer {
    struct Canvas {
        std::string name;
        std::vector<CanvasCategory> categories;
        std::vector<CanvasButton> buttons;
        std::vector<CanvasLink> links;
        bool operator==(const Canvas&) const = default;
    };

    static constexpr double kDefaultWidth = 100;
    static constexpr double kDefaultHeight = 44;
    static constexpr double kDefaultInstantSeconds = 5;
    static constexpr int64_t kMaxLeadLagSeconds = 30;

    static Canvas canvas(const Blueprint& blueprint, const std::string& blueprintId);
    static Blueprint blueprint(const Canvas& canvas);
};

} // namespace vantorel
