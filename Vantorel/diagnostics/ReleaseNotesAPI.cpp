/*
 * Fetches the published release notes of one version and turns the JSON answer into typed records.
 * fetch builds the path through notesPath, sends the request and sorts a missing answer, a 404 and
 * other failures into separate exceptions. Only then does it parse, which runs the from_json
 * overloads, the outer record calling the inner one for each block.
 */
#include "diagnostics/ReleaseNotesAPI.h"

#include <nlohmann/json.hpp>

#include "support/HttpClient.h"
#include "support/ServiceResponse.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

// Keeps the version one path segment whatever it holds.
std::string pathSegment(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 from turning negative, which would break
    // std::isalnum and the shift into kHex. For example, "1.2/3" becomes "1.2%2F3".
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> lenientText(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>(); // a value of another type fails the whole record
}

} // namespace

void from_json(const nlohmann::json& j, ReleaseNoteBlock& block) {
    block.heading = lenientText(j, "heading");
    // items must be present, even if empty, while a missing or null heading or paragraph is
    // accepted.
    block.items = j.at("items").get<std::vector<std::string>>();
    block.paragraph = lenientText(j, "paragraph");
}

void from_json(const nlohmann::json& j, PublishedReleaseNotes& notes) {
    notes.version = j.at("version").get<std::string>();
    notes.notes = j.at("notes").get<std::map<std::string, std::vector<ReleaseNoteBlock>>>();
}

std::string ReleaseNotesAPI::notesPath(const std::string& version) {
    return "v1/downloads/macos/releases/" + pathSegment(version) + "/notes";
}

PublishedReleaseNotes ReleaseNotesAPI::fetch(const std::string& version, std::chrono::milliseconds timeout,
                                             const std::string& apiBase) {
    HttpRequest request;
    request.url = serviceUrl(apiBase, notesPath(version));
    request.timeout = timeout;
    request.connectTimeout = std::min(request.connectTimeout, timeout);
    const auto response = HttpClient().send(request);
    if (!response) throw HttpTransportError(response.error());
    // This comes before the general validation so that 404 keeps its own exception type.
    if (response->status == 404) throw ReleaseNotesNotPublishedYet();
    validateServiceResponse(*response);
    if (jsonNestsDeeperThan(response->body, kMaxJsonDepth)) throw std::runtime_error("release notes nested too deeply");
    return nlohmann::json::parse(response->body).get<PublishedReleaseNotes>();
}

} // namespace vantorel
