/*
 * Runs the HTTP client against a real server on the local machine. Once the server has answered,
 * the result holds a response whatever its status, so a 404 is a value that is not ok; failures
 * are kept for timeouts, refused connections, unusable URLs and bodies over the size limit. Each
 * test starts its own server and registers its routes before sending.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/HttpClient.h"
#include "testing/LocalHttpServer.h"

using namespace vantorel;
using vantorel::test::LocalHttpServer;

TEST(HttpClient, GetSendsTheBearerTokenAndReturnsStatusHeadersAndBody) {
    LocalHttpServer local;
    local.server().Get("/v1/me", [](const httplib::Request& req, httplib::Response& res) {
        // Echoing the header lets one request prove that the token was sent and that response
        // headers are returned. The lookup below uses lower case, so names must match regardless
        // of case.
        res.set_header("X-Request-Seen", req.get_header_value("Authorization"));
        res.set_content(R"({"name":"Coach"})", "application/json");
    });
    const auto response = HttpClient().get(local.url("/v1/me"), "secret-token");
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->header("x-request-seen"), "Bearer secret-token");
    EXPECT_EQ(nlohmann::json::parse(response->body)["name"], "Coach");
}

TEST(HttpClient, PostJsonSendsTheBodyAndHttpErrorsAreAnswers) {
    LocalHttpServer local;
    local.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        // The status reveals whether the content type arrived: anything but application/json would
        // answer 415.
        res.status = req.get_header_value("Content-Type") == "application/json" ? 201 : 415;
        res.set_content(req.body, "application/json");
    });
    const auto posted = HttpClient().postJson(local.url("/echo"), {{"project_id", "P1"}});
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->status, 201);
    EXPECT_EQ(nlohmann::json::parse(posted->body)["project_id"], "P1");

    const auto missing = HttpClient().get(local.url("/nowhere"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->status, 404);
    EXPECT_FALSE(missing->ok());
}

TEST(HttpClient, TimeoutsAndRefusedConnectionsAreFailures) {
    LocalHttpServer local;
    local.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // answers past the client's timeout
        res.set_content("late", "text/plain");
    });
    HttpRequest slow;
    slow.url = local.url("/slow");
    slow.timeout = std::chrono::milliseconds(200);
    const auto timedOut = HttpClient().send(slow);
    ASSERT_FALSE(timedOut.has_value());
    EXPECT_EQ(timedOut.error().kind, HttpFailure::Kind::timeout);

    // The port is read while the server runs; after stop() nothing listens there, so connecting is
    // refused rather than timing out.
    const int closedPort = local.port();
    local.server().stop();
    const auto refused = HttpClient().get("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, HttpFailure::Kind::connection);

    const auto badScheme = HttpClient().get("file:///etc/passwd");
    ASSERT_FALSE(badScheme.has_value());
    EXPECT_EQ(badScheme.error().kind, HttpFailure::Kind::invalidUrl);
}

TEST(HttpClient, AnAnswerPastItsCapFailsWithoutBeingReadWhole) {
    LocalHttpServer local;
    // Builds a handler that streams the given number of bytes. The counter starts at 0 in a
    // provider made for each request, so /capped can be fetched twice and is complete both times.
    const auto streamed = [](size_t total) {
        return [total](const httplib::Request&, httplib::Response& res) {
            // A chunked answer carries no Content-Length, so the client has to count the bytes as
            // they arrive.
            res.set_chunked_content_provider("application/json", [total, sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
                if (sent >= total) {
                    sink.done();
                    return true;
                }
                // The last chunk is cut to what remains, which makes the body exactly as long as
                // asked.
                const std::string chunk(std::min<size_t>(64 << 10, total - sent), ' ');
                sent += chunk.size();
                // The write fails once the client has hung up, and returning false then ends the
                // stream early.
                return sink.write(chunk.data(), chunk.size());
            });
        };
    };
    // Eight times the cap is far over the limit, while /capped sits exactly on it and must still
    // be accepted.
    local.server().Get("/endless", streamed(8 * kMaxResponseBodyBytes));
    local.server().Get("/capped", streamed(kMaxResponseBodyBytes));
    const auto endless = HttpClient().get(local.url("/endless"));
    ASSERT_FALSE(endless.has_value());
    EXPECT_EQ(endless.error().kind, HttpFailure::Kind::tooLarge);
    EXPECT_NE(endless.error().message.find("larger than"), std::string::npos) << endless.error().message;

    const auto capped = HttpClient().get(local.url("/capped"));
    ASSERT_TRUE(capped.has_value()) << capped.error().message;
    EXPECT_EQ(capped->body.size(), kMaxResponseBodyBytes);

    HttpRequest smaller;
    smaller.url = local.url("/capped");
    // A request can lower the limit for itself, so the body accepted above is now refused.
    smaller.maxBodyBytes = 1000;
    EXPECT_EQ(HttpClient().send(smaller).error().kind, HttpFailure::Kind::tooLarge);
}
