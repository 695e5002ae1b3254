#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The service's answers are small JSON documents (a page of notes, an assistant reply): 8 MiB is
// far above any of them and keeps a hostile or broken server from filling memory.
inline constexpr size_t kMaxResponseBodyBytes = 8u << 20;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<std::string> bearerToken; // sent as "Authorization: Bearer …", never logged
    std::chrono::milliseconds timeout{30'000};
    std::chrono::milliseconds connectTimeout{10'000};
    size_t maxBodyBytes = kMaxResponseBodyBytes; // of the decoded body; past it the request fails
    bool followRedirects = true; // HTTPS targets only; off, a redirect reaches the caller as its status
};

struct HttpResponse {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    bool ok() const { return status >= 200 && status < 300; }
    // First header of that name, compared without letter case.
    std::optional<std::string> header(std::string_view name) const;
};

// A request that got no HTTP answer: no connection, timeout, TLS failure. HTTP error statuses
// are answers and arrive as responses.
struct HttpFailure {
    enum class Kind { invalidUrl, connection, timeout, tls, cancelled, tooLarge, other };
    Kind kind = Kind::other;
    std::string message; // English, for the log
};

// Blocking HTTP(S) over libcurl with certificate verification on. Safe to use from any thread;
// each request has its own handle. Call from worker threads, never the UI thread.
class HttpClient {
public:
    std::expected<HttpResponse, HttpFailure> send(const HttpRequest& request) const;

    std::expected<HttpResponse, HttpFailure> get(const std::string& url,
                                                 std::optional<std::string> bearerToken = std::nullopt) const;
    // POSTs `body` as "application/json". For tests and benchmarks.
    std::expected<HttpResponse, HttpFailure> postJson(const std::string& url, const nlohmann::json& body,
                                                      std::optional<std::string> bearerToken = std::nullopt) const;
};

} // namespace vantorel
