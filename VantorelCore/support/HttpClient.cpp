/*
 * Sends one blocking HTTP request through libcurl and returns either the server's answer or a
 * classified failure. The GET and JSON helpers fill in a request and pass it to the shared send
 * function. During the transfer, libcurl calls back to append body bytes up to a cap and to
 * collect headers. Afterwards the cap flag is checked first, then the transfer result, and only
 * then is the status read. The request, the header list and the callback targets must stay alive
 * until the transfer returns.
 */
#include "support/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

// curl_global_init must be done before handles are used, and not every libcurl build lets threads
// run it at the same time; call_once makes later callers wait for the first.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Refers to the response's body rather than owning it; `overflowed` tells send why the transfer
// stopped.
struct BodyTarget {
    std::string& body;
    size_t maxBytes;
    bool overflowed = false;
};

// Stops the transfer (a short count) once the decoded body would pass its cap.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* into = static_cast<BodyTarget*>(target);
    const size_t bytes = size * count;
    // Subtracting avoids an overflow in the sum and cannot wrap, since the body never grows past
    // the cap. With a cap of 10 and 8 bytes held, a block of 2 fits and a block of 3 stops the
    // transfer.
    if (bytes > into->maxBytes - into->body.size()) {
        into->overflowed = true;
        return 0;
    }
    into->body.append(data, bytes);
    return bytes;
}

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// libcurl passes one complete header line per call, line ending included, which trim removes.
// Splitting at the first colon keeps later ones in the value, as in a Location URL. The blank line
// that ends a block has no colon and is ignored.
size_t appendHeader(char* data, size_t size, size_t count, void* target) {
    const std::string_view line(data, size * count);
    auto* headers = static_cast<HttpResponse*>(target);
    if (line.starts_with("HTTP/")) {
        headers->headers.clear(); // a redirect or 100-continue starts a new header block
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        headers->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    // Any other count would make libcurl abort the transfer.
    return size * count;
}

// Groups libcurl's codes into the kinds callers can act on. Codes not listed, such as too many
// redirects, become `other`.
HttpFailure::Kind failureKind(CURLcode code) {
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::Kind::invalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return HttpFailure::Kind::connection;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::Kind::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return HttpFailure::Kind::tls;
    case CURLE_ABORTED_BY_CALLBACK: return HttpFailure::Kind::cancelled;
    default: return HttpFailure::Kind::other;
    }
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Equal lengths are checked first because std::equal reads as many characters from `name`
        // as the key has.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    }
    return std::nullopt;
}

std::expected<HttpResponse, HttpFailure> HttpClient::send(const HttpRequest& request) const {
    initialiseCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return std::unexpected(HttpFailure{HttpFailure::Kind::other, "could not create a request handle"});

    CURL* h = curl.get();
    HttpResponse response;
    curl_slist* rawHeaders = nullptr;
    for (const auto& [name, value] : request.headers)
        rawHeaders = curl_slist_append(rawHeaders, (name + ": " + value).c_str());
    if (request.bearerToken)
        rawHeaders = curl_slist_append(rawHeaders, ("Authorization: Bearer " + *request.bearerToken).c_str());
    // libcurl does not copy the list, so it is owned here until after the transfer.
    std::unique_ptr<curl_slist, SlistDeleter> headerList(rawHeaders);

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // The first URL may be plain http, but a redirect is followed only to https.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, which the peer check alone does
    // not cover.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // This limit covers the whole transfer, connecting included; the next one bounds the
    // connection phase alone.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    BodyTarget body{response.body, request.maxBodyBytes};
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);

    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        // Replaces only the method word. The options below are what attach a body, so a DELETE
        // without one goes out with none, while an empty POST, PUT or PATCH still sends a body of
        // length 0.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty() || request.method == "POST" || request.method == "PUT" ||
            request.method == "PATCH") {
            // The explicit size lets the body contain zero bytes; without it libcurl would measure
            // with strlen. The data is not copied, so request.body must not change during the
            // transfer.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    // Zeroed so that an empty first character means libcurl wrote no detail, and the general text
    // for the code is used instead.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(h);
    // Checked before the result code, because the stopped write also surfaces as a libcurl error
    // and would otherwise be reported as `other`.
    if (body.overflowed)
        return std::unexpected(HttpFailure{HttpFailure::Kind::tooLarge, "the answer was larger than " +
                                                                            std::to_string(request.maxBodyBytes) + " bytes"});
    if (code != CURLE_OK) {
        std::string message = errorText[0] ? errorText : curl_easy_strerror(code);
        return std::unexpected(HttpFailure{failureKind(code), std::move(message)});
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

std::expected<HttpResponse, HttpFailure> HttpClient::get(const std::string& url,
                                                         std::optional<std::string> bearerToken) const {
    HttpRequest request;
    request.url = url;
    request.headers.emplace_back("Accept", "application/json");
    request.bearerToken = std::move(bearerToken);
    return send(request);
}

std::expected<HttpResponse, HttpFailure> HttpClient::postJson(const std::string& url, const nlohmann::json& body,
                                                              std::optional<std::string> bearerToken) const {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body.dump();
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Accept", "application/json");
    request.bearerToken = std::move(bearerToken);
    return send(request);
}

} // namespace vantorel
