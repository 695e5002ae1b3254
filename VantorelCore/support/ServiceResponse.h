#pragma once

#include <stdexcept>
#include <string>

#include "support/HttpClient.h"

namespace vantorel {

// A request to the maker's web service that got no HTTP answer (offline, timed out, cancelled).
class HttpTransportError : public std::runtime_error {
public:
    explicit HttpTransportError(HttpFailure failure);
    const HttpFailure& failure() const { return failure_; }

private:
    HttpFailure failure_;
};

// Returns for a 2xx answer; otherwise throws ServiceAPIError: `http` with the status and the
// problem body's title and detail (absent when the body is no problem), `badResponse` when
// there was no HTTP status at all.
void validateServiceResponse(const HttpResponse& response);

// `base` with `path` appended, exactly one "/" between them.
std::string serviceUrl(const std::string& base, const std::string& path);

} // namespace vantorel
