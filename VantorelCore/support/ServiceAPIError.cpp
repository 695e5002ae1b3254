#include "support/ServiceAPIError.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>


namespace vantorel {

namespace {

std::string describe(ServiceAPIError::Kind kind, long status) {
    switch (kind) {
    case ServiceAPIError::Kind::http: return fmt::format("the service answered with HTTP status {}", status);
    case ServiceAPIError::Kind::badResponse: return "the service's answer was not an HTTP response";
    case ServiceAPIError::Kind::signedOut: return "signed out of the service";
    }
    return "service failure";
}

} // namespace

namespace {

std::optional<std::string> lenientText(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

void from_json(const nlohmann::json& j, APIProblem& problem) {
    problem.title = lenientText(j, "title");
    problem.detail = lenientText(j, "detail");
}

ServiceAPIError::ServiceAPIError(Kind kind, long status, std::optional<std::string> title,
                                 std::optional<std::string> detail)
    : std::runtime_error(describe(kind, status)), kind_(kind), status_(status), title_(std::move(title)),
      detail_(std::move(detail)) {}

ServiceAPIError ServiceAPIError::http(long status, std::optional<std::string> title,
                                      std::optional<std::string> detail) {
    return ServiceAPIError(Kind::http, status, std::move(title), std::move(detail));
}

ServiceAPIError ServiceAPIError::badResponse() { return ServiceAPIError(Kind::badResponse, 0, {}, {}); }

ServiceAPIError ServiceAPIError::signedOut() { return ServiceAPIError(Kind::signedOut, 0, {}, {}); }

} // namespace vantorel
