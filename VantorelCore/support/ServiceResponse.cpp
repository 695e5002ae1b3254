#include "support/ServiceResponse.h"

#include <nlohmann/json.hpp>

#include "support/ServiceAPIError.h"
#include "support/JsonReading.h"

namespace vantorel {

HttpTransportError::HttpTransportError(HttpFailure failure)
    : std::runtime_error(failure.message.empty() ? "the request got no answer" : failure.message),
      failure_(std::move(failure)) {}

void validateServiceResponse(const HttpResponse& response) {
    if (response.status < 100 || response.status > 599) throw ServiceAPIError::badResponse();
    if (response.status >= 200 && response.status <= 299) return;
    APIProblem problem;
    // Not a problem body: the status alone says what went wrong.
    if (const auto body = parseJson(response.body); body && body->is_object())
        problem = decodeJsonValue<APIProblem>(*body).value_or(APIProblem{});
    throw ServiceAPIError::http(response.status, problem.title, problem.detail);
}

std::string serviceUrl(const std::string& base, const std::string& path) {
    std::string url = base;
    while (url.ends_with('/')) url.pop_back();
    std::string_view rest = path;
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return url + "/" + std::string(rest);
}

} // namespace vantorel
