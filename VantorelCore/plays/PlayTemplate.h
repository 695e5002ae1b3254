#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plays/PlayDocument.h"
#include "support/Date.h"

namespace vantorel {

// A saved starting drawing for new plays; built-in ones carry their key.
struct PlayTemplate {
    std::string id;
    std::string name;
    std::optional<std::string> builtinKey;
    PlayDocument document;
    int64_t sortOrder = 0;
    Date createdAt;
    Date updatedAt;

    bool operator==(const PlayTemplate&) const = default;
};

} // namespace vantorel
