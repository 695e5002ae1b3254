#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// Any JSON value, kept exactly as the assistant service sent it: tool inputs and the assistant's
// content blocks, which go back to a tool or to the service unchanged. A number that is a whole
// value within the signed 64-bit range is an `int`, any other a `double`; the two never compare
// equal, whatever their values.
struct VelAIJSON {
    using Object = std::map<std::string, VelAIJSON>;
    using Array = std::vector<VelAIJSON>;
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using Value = std::variant<Object, Array, std::string, bool, int64_t, double, Null>;

    Value value = Null{};

    // Never fails: a value of no JSON kind reads as null.
    static VelAIJSON decode(const nlohmann::json& json);
    // The value as nlohmann's JSON, null as its null.
    nlohmann::json plainValue() const;
    // Compact JSON text; none when a double is infinite or not a number, which JSON cannot hold.
    std::optional<std::string> encoded() const;

    bool operator==(const VelAIJSON&) const = default;
};

} // namespace vantorel
