#pragma once

#include <string>

namespace vantorel {

// One entry of the list of stored blueprints.
struct BlueprintInfo {
    std::string id;
    std::string name;
    bool isDefault = false;

    bool operator==(const BlueprintInfo&) const = default;
};

} // namespace vantorel
