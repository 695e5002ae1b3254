/*
 * Plain rows linked by text ids: a position names its group, and groups and teams name their sport
 * type. Nothing here checks that a linked id exists.
 */
#pragma once

// The rows of the application-wide teams database.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/Date.h"

namespace vantorel {

struct SportType {
    std::string id;
    std::string name; // seeded names are English
    Date createdAt;
};

struct PositionGroup {
    std::string id;
    std::string sportTypeId;
    std::string name;
    std::string color;
    int64_t displayOrder = 0;

    // Translates name on each call and leaves the stored text as it is. The overload without a
    // locale uses the current one.
    std::string localizedName(std::string_view locale) const;
    std::string localizedName() const;
};

struct Position {
    std::string id;
    std::string positionGroupId;
    std::string code;
    std::string name;
    int64_t displayOrder = 0;

    // Works from name; code is not translated.
    std::string localizedName(std::string_view locale) const;
    std::string localizedName() const;
};

struct Team {
    std::string id;
    std::string name;
    std::optional<std::string> shortName;
    std::optional<std::string> organization;
    std::string sportTypeId;
    std::string primaryColor;
};

} // namespace vantorel
