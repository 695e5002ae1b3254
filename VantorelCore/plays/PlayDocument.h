#pragma once

#include <nlohmann/json.hpp>

namespace vantorel {

// A play drawing, carried as its JSON object until the play designer models it; storage only
// encodes and decodes it.
struct PlayDocument {
    nlohmann::json content = nlohmann::json::object();

    bool operator==(const PlayDocument&) const = default;
};

inline void to_json(nlohmann::json& j, const PlayDocument& document) { j = document.content; }

// Only a JSON object is a document.
inline void from_json(const nlohmann::json& j, PlayDocument& document) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a play document is a JSON object", &j);
    document.content = j;
}

} // namespace vantorel
