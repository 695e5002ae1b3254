/*
 * Runs the release-notes client against an HTTP server on the same machine and checks how each
 * kind of answer is reported. Notes come back decoded, a 404 has an exception type of its own,
 * other failed statuses carry their code and problem text, and a malformed body or a lost
 * connection each raise a different exception. NotesServer gives one fixed answer on the notes
 * path of version 2.3.1, which is also the version its fetch() asks for.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ServiceAPIError.h"
#include "diagnostics/ReleaseNotesAPI.h"
#include "support/ServiceResponse.h"
#include "testing/LocalHttpServer.h"

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

constexpr const char* kNotesPath = "/v1/downloads/macos/releases/2.3.1/notes";
constexpr const char* kNotesBody = R"({"version":"2.3.1","notes":{"en":[
    {"heading":"New","items":["Faster tagging","Fewer clicks"]},
    {"heading":null,"items":[],"paragraph":"Thanks for coaching with us."}]}})";

// The service answering the notes request with `status`, `body` and `type`.
struct NotesServer {
    test::LocalHttpServer http;
    NotesServer(int status, std::string body, std::string type = "application/json") {
        // Captures copies, because the handler runs long after the constructor's arguments are
        // gone.
        http.server().Get(kNotesPath, [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, type);
        });
    }
    PublishedReleaseNotes fetch() { return ReleaseNotesAPI::fetch("2.3.1", 10s, http.url("/")); }
};

} // namespace

TEST(ReleaseNotesAPI, FetchesAndDecodesTheNotesOfAVersion) {
    NotesServer server(200, kNotesBody);
    const auto notes = server.fetch();
    EXPECT_EQ(notes.version, "2.3.1");
    ASSERT_EQ(notes.notes.at("en").size(), 2u);
    // The body has no paragraph here and a null heading in the next block; absent and null both
    // decode to nullopt.
    EXPECT_EQ(notes.notes.at("en")[0], (ReleaseNoteBlock{"New", {"Faster tagging", "Fewer clicks"}, std::nullopt}));
    EXPECT_EQ(notes.notes.at("en")[1], (ReleaseNoteBlock{std::nullopt, {}, "Thanks for coaching with us."}));
}

TEST(ReleaseNotesAPI, NotFoundMeansNotPublishedYetWhateverTheBody) {
    // The body is valid notes, so the status alone has to decide.
    NotesServer server(404, kNotesBody);
    EXPECT_THROW(server.fetch(), ReleaseNotesNotPublishedYet);
}

TEST(ReleaseNotesAPI, OtherFailedStatusesCarryTheProblemBody) {
    struct Case {
        int status;
        std::string body;
        std::optional<std::string> title;
        std::optional<std::string> detail;
    } cases[] = {
        {500, R"({"title":"Server error","detail":"try later"})", "Server error", "try later"},
        {503, "<html>down</html>", std::nullopt, std::nullopt},
        {401, R"({"title":7})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        NotesServer server(c.status, c.body);
        try {
            server.fetch();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.status << " did not fail";
        } catch (const ServiceAPIError& e) {
            EXPECT_EQ(e.kind(), ServiceAPIError::Kind::http);
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(e.title(), c.title);
            EXPECT_EQ(e.detail(), c.detail);
        }
    }
}

TEST(ReleaseNotesAPI, BodiesThatAreNotNotesFailInDecoding) {
    // In order: a block without items, an item that is a number, a body without a version, and an
    // empty body.
    for (const char* body : {R"({"version":"2.3.1","notes":{"en":[{"heading":"x"}]}})", // items missing
                             R"({"version":"2.3.1","notes":{"en":[{"items":[1]}]}})",
                             R"({"notes":{}})", ""}) {
        NotesServer server(200, body);
        EXPECT_THROW(server.fetch(), nlohmann::json::exception) << body;
    }
    // 204 counts as success, so the empty body goes to the decoder and fails there.
    NotesServer empty(204, "");
    EXPECT_THROW(empty.fetch(), nlohmann::json::exception);
}

TEST(ReleaseNotesAPI, AcceptsEmptyNotesAndAnotherVersionInTheBody) {
    // The version in the body is passed on as it stands and not compared with the one asked for.
    NotesServer server(200, R"({"version":"9.9","notes":{}})");
    const auto notes = server.fetch();
    EXPECT_EQ(notes.version, "9.9");
    EXPECT_TRUE(notes.notes.empty());
}

TEST(ReleaseNotesAPI, AnUnreachableServiceIsATransportFailure) {
    std::string base;
    {
        // The server goes away at the end of the block, leaving an address on which nothing
        // listens.
        test::LocalHttpServer closed;
        base = closed.url("/");
    }
    EXPECT_THROW(ReleaseNotesAPI::fetch("2.3.1", 5s, base), HttpTransportError);
}

TEST(ReleaseNotesAPI, TheVersionStaysOnePathSegment) {
    EXPECT_EQ(ReleaseNotesAPI::notesPath("2.3.1"), "v1/downloads/macos/releases/2.3.1/notes");
    // The slash and the space are percent-encoded, so a version cannot add segments to the path.
    EXPECT_EQ(ReleaseNotesAPI::notesPath("../x y"), "v1/downloads/macos/releases/..%2Fx%20y/notes");
    // The two parts are joined by exactly one slash, whether both sides bring one or neither does.
    EXPECT_EQ(serviceUrl("https://api.example.com/", "/v1/a"), "https://api.example.com/v1/a");
    EXPECT_EQ(serviceUrl("http://127.0.0.1:8080", "v1/a"), "http://127.0.0.1:8080/v1/a");
}
