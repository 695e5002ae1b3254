#pragma once

#include <nlohmann/json.hpp>

namespace vantorel {

// Any JSON value, held as a plain value and written back as read: tool inputs and the
// assistant's content blocks, which travel through the application unchanged. Reading never
// fails; a boolean stays a boolean and a number without a fraction is an integer.
struct AnyJSON {
    nlohmann::json value;
    bool operator==(const AnyJSON&) const = default;
};
void to_json(nlohmann::json& j, const AnyJSON& any);
void from_json(const nlohmann::json& j, AnyJSON& any);

} // namespace vantorel
