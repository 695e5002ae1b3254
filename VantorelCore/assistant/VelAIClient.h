#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "assistant/VelAIMessage.h"
#include "assistant/VelAIPendingTools.h"
#include "support/Decimal.h"
#include "support/HttpClient.h"

namespace vantorel {

struct AIToolRunner;

// The core library's client of the assistant web service. A plain value holding the base address,
// the HTTP client and the way onto the main thread; the access token and the conversation come
// with each call, and nothing is kept between calls.
//
// Every operation blocks until its answer is in: call it from a worker thread. The tool runner
// and `onLookup` run on the main thread through `runOnMain`, which the caller supplies (it runs
// the function there and returns once it has run; left empty, it runs it on the calling thread).
//
// Failures are thrown: HttpTransportError without an answer, ServiceAPIError for a status
// outside 2xx (`http`, with the problem body's title and detail) or no HTTP answer at all
// (`badResponse`), VelAIDecodingError for an answer that is not the record it should be, and
// VelAIClient::Failure where sending a message gives up. Nothing is retried, shown or logged.
class VelAIClient {
public:
    enum class Kind { chat, report };
    static std::string toString(Kind kind);

    using MainHop = std::function<void(const std::function<void()>&)>;

    static constexpr std::chrono::seconds kRequestTimeout{60};
    static constexpr int kToolRoundLimit = 12;
    static constexpr size_t kReasonScalars = 1000;
    static constexpr size_t kExcerptScalars = 4000;

    class Failure : public std::runtime_error {
    public:
        enum class Kind { noAnswer, noToolRunner, afterLookup };
        explicit Failure(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    // Remaining assistant credit in US dollars: a text read with "." as the decimal mark, or a
    // number by way of a double; anything else is no amount.
    struct Money {
        std::optional<Decimal> value;
        static Money read(const nlohmann::json& json);
    };

    struct Opened {
        std::string conversationId; // upper-case
        std::optional<Decimal> remainingCredit;
        std::optional<VelAIMessage> reply;
    };
    struct Replied {
        VelAIMessage reply;
        std::optional<Decimal> remainingCredit;
    };
    struct History {
        std::vector<VelAIMessage> messages;
        std::optional<Decimal> remainingCredit;
    };
    // The answer to a message or a tool round.
    struct SentWire {
        std::optional<VelAIMessage> reply;
        std::optional<VelAIPendingTools> pending;
        std::optional<Decimal> remainingCredit;
        static SentWire decode(const nlohmann::json& json);
    };

    struct StoredAnswer {
        std::string conversationId;
        std::string messageId;
    };
    struct Excerpt {
        std::string text;
    };
    using ReportSubject = std::variant<StoredAnswer, Excerpt>;

    explicit VelAIClient(std::string baseURL, MainHop runOnMain = {}, HttpClient session = {});

    const std::string& baseURL() const { return baseURL_; }
    // The same client with another way onto the main thread.
    VelAIClient withMainHop(MainHop runOnMain) const;

    // `facts` must be a JSON object or array; other text throws VelAIDecodingError unsent.
    Opened open(const std::string& projectId, std::string_view facts, Kind kind, const std::string& accessToken) const;
    std::optional<Decimal> updateFacts(const std::string& conversationId, std::string_view facts,
                                       const std::string& accessToken) const;
    History history(const std::string& conversationId, const std::string& accessToken) const;
    // Posts the message, then runs at most kToolRoundLimit tool rounds while the service asks for
    // them, calling `onLookup` before each. A failed round throws Failure::afterLookup.
    Replied sendMessage(const std::string& conversationId, const std::string& text, const std::string& accessToken,
                        const AIToolRunner* tools, const std::function<void()>& onLookup) const;
    SentWire runToolRound(const std::string& conversationId, const VelAIPendingTools& pending,
                          const AIToolRunner& tools, const std::string& accessToken) const;
    std::string fetchGlossary(const std::string& accessToken) const;
    void saveGlossary(const std::string& text, const std::string& accessToken) const;
    void rate(bool up, const std::string& conversationId, const std::string& messageId,
              const std::string& accessToken) const;
    void report(const ReportSubject& subject, const std::string& reason, const std::string& accessToken) const;

    // The first `scalars` Unicode scalars of UTF-8 text.
    static std::string prefixScalars(std::string_view text, size_t scalars);

private:
    // The checked answer body of one request; `body` absent sends none and no content type.
    std::string request(const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body,
                        const std::string& accessToken) const;
    void hop(const std::function<void()>& work) const;

    std::string baseURL_;
    MainHop runOnMain_;
    HttpClient session_;
};

} // namespace vantorel
