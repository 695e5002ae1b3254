#include "support/ServiceAPIError.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>


namespace vantorel {

namespace {

constexpr long kSignedOutStatus = 401;
constexpr const char* kSignedOutCode = "unauthorized";

std::string describeServiceFailure(ServiceAPIError::Kind kind, long status, const std::optional<std::string>& title) {
    switch (kind) {
    case ServiceAPIError::Kind::http:
        if (title) return fmt::format("the service answered with HTTP status {} ({})", status, *title);
        return fmt::format("the service answered with HTTP status {}", status);
    case ServiceAPIError::Kind::badResponse: return "the service's answer was not an HTTP response";
    case ServiceAPIError::Kind::signedOut: return "signed out of the service";
    }
    return "service failure";
}

// The service's own explanation is shown as it wrote it: the key "%@" renders its one argument.
std::string serviceFailureKey(ServiceAPIError::Kind kind, const std::optional<std::string>& detail) {
    switch (kind) {
    case ServiceAPIError::Kind::http: return detail ? "%@" : "logon.serverRefused";
    case ServiceAPIError::Kind::badResponse: return "logon.badResponse";
    case ServiceAPIError::Kind::signedOut: return "logon.signedOut";
    }
    return "logon.serverRefused";
}

std::vector<std::string> serviceFailureArguments(ServiceAPIError::Kind kind, const std::optional<std::string>& detail) {
    if (kind == ServiceAPIError::Kind::http && detail) return {*detail};
    return {};
}

// Missing or null is absent; another type makes the body no problem record at all.
std::optional<std::string> problemText(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

void from_json(const nlohmann::json& j, APIProblem& problem) {
    problem.title = problemText(j, "title");
    problem.detail = problemText(j, "detail");
}

ServiceAPIError::ServiceAPIError(Kind kind, long status, std::optional<std::string> title,
                                 std::optional<std::string> detail)
    : LocalizedError(serviceFailureKey(kind, detail), serviceFailureArguments(kind, detail),
                     describeServiceFailure(kind, status, title)),
      kind_(kind), status_(status), title_(std::move(title)), detail_(std::move(detail)) {}

ServiceAPIError ServiceAPIError::http(long status, std::optional<std::string> title,
                                      std::optional<std::string> detail) {
    return ServiceAPIError(Kind::http, status, std::move(title), std::move(detail));
}

ServiceAPIError ServiceAPIError::badResponse() { return ServiceAPIError(Kind::badResponse, 0, {}, {}); }

ServiceAPIError ServiceAPIError::signedOut() { return ServiceAPIError(Kind::signedOut, 0, {}, {}); }

std::optional<long> ServiceAPIError::status() const {
    switch (kind_) {
    case Kind::http: return status_;
    case Kind::badResponse: return std::nullopt;
    case Kind::signedOut: return kSignedOutStatus;
    }
    return std::nullopt;
}

std::optional<std::string> ServiceAPIError::code() const {
    switch (kind_) {
    case Kind::http: return title_;
    case Kind::badResponse: return std::nullopt;
    case Kind::signedOut: return kSignedOutCode;
    }
    return std::nullopt;
}

} // namespace vantorel
