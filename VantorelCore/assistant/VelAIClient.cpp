/*
 * Talks to the assistant service over HTTP and JSON: it opens conversations, updates their facts,
 * reads their history, sends messages, and handles the glossary, ratings and reports. Calls go
 * through request, which throws on a transport error or a rejected response, and the body is then
 * checked and decoded. Sending a message may take several requests, because the service can answer
 * with pending lookups; these are run locally and posted back until a reply arrives or the rounds
 * run out. Most answers also carry the remaining credit.
 */
#include "assistant/VelAIClient.h"

#include <cctype>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/AIToolRunner.h"
#include "assistant/VelAIDecodingError.h"
#include "support/ServiceResponse.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

using nlohmann::json;

constexpr const char* kConversationsPath = "v1/ai/conversations";
constexpr const char* kGlossaryPath = "v1/ai/glossary";
constexpr const char* kFeedbackPath = "v1/ai/feedback";
constexpr const char* kCreditKey = "remaining_credit_usd";
// What a tool gets when its input cannot be written as JSON.
constexpr const char* kUnwritableInput = "{}";

// Returns the id in upper case, the form used in paths and feedback bodies. `what` names the value
// in the exception's message.
std::string upperUuid(const std::string& id, const char* what) {
    // Only a UUID reaches a path, so that no text can reshape it.
    if (!isUuidString(id)) throw std::invalid_argument(std::string(what) + " must be a UUID");
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Throws std::invalid_argument for a malformed id, which happens before a request is sent because
// callers build the path first.
std::string conversationPath(const std::string& conversationId) {
    return std::string(kConversationsPath) + "/" + upperUuid(conversationId, "a conversation id");
}

// A decimal number and nothing else, spaces aside: "12.50", "-3", ".5", "1e3".
bool isNumberText(std::string_view text) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits on both sides of the point add up, so ".5" counts 0 + 1 and "5." counts 1 + 0, while
    // "." or a lone sign counts 0 and is refused.
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark needs digits after it: "1e3" passes, "1e" and "1e+" do not.
        if (digits() == 0) return false;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // Leftover text means this is not a plain number: "12.50 USD" stops at the U and is refused.
    return i == text.size();
}

// The key itself is required, but a value that can't be read as a number gives an empty credit
// instead of failing the whole answer.
std::optional<Decimal> answerCredit(const json& answer) {
    return VelAIClient::Money::read(velaiwire::required(answer, "", kCreditKey)).value;
}

// The facts document embedded as JSON; only an object or an array is a document to send.
json factsDocument(std::string_view facts) {
    json parsed = velaiwire::parse(facts);
    if (!parsed.is_object() && !parsed.is_array())
        throw VelAIDecodingError("context_facts: expected a JSON object or array");
    return parsed;
}

std::optional<VelAIMessage> optionalReply(const json& answer) {
    const auto* reply = velaiwire::optional(answer, "", "reply");
    if (!reply) return std::nullopt;
    return VelAIMessage::decode(*reply, "reply");
}

// Rating and report answers: nothing, or any JSON document.
void acceptAnyAnswer(const std::string& body) {
    // Parsed only for the check: a body that is not JSON fails the call, and the document itself
    // is dropped.
    if (!body.empty()) (void)velaiwire::parse(body);
}

const char* describeFailure(VelAIClient::Failure::Kind kind) {
    switch (kind) {
    case VelAIClient::Failure::Kind::noAnswer: return "the assistant finished without a reply";
    case VelAIClient::Failure::Kind::noToolRunner: return "the assistant asked for lookups and no tool runner was given";
    case VelAIClient::Failure::Kind::afterLookup: return "a lookup round failed after the message was accepted";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new kind lacks its sentence.
    return "assistant failure";
}

} // namespace

std::string VelAIClient::toString(Kind kind) { return kind == Kind::chat ? "chat" : "report"; }

VelAIClient::Failure::Failure(Kind kind) : std::runtime_error(describeFailure(kind)), kind_(kind) {}

// Accepts the amount as a JSON string or a JSON number; every other type, null included, gives an
// empty value.
VelAIClient::Money VelAIClient::Money::read(const json& j) {
    if (j.is_string()) {
        const auto text = j.get<std::string>();
        if (!isNumberText(text)) return {};
        return {Decimal::fromLeadingNumber(text)};
    }
    // The double is written as the shortest text that reads back to the same value, so 0.1 becomes
    // "0.1" and not its long binary expansion.
    if (j.is_number()) return {Decimal::fromLeadingNumber(fmt::format("{}", j.get<double>()))};
    return {};
}

// Reply and pending lookups are both optional, and nothing here requires one of them; sendMessage
// decides what an answer with neither means.
VelAIClient::SentWire VelAIClient::SentWire::decode(const json& j) {
    SentWire sent;
    sent.reply = optionalReply(j);
    if (const auto* pending = velaiwire::optional(j, "", "pending")) sent.pending = VelAIPendingTools::decode(*pending);
    sent.remainingCredit = answerCredit(j);
    return sent;
}

VelAIClient::VelAIClient(std::string baseURL, MainHop runOnMain, HttpClient session)
    : baseURL_(std::move(baseURL)), runOnMain_(std::move(runOnMain)), session_(session) {}

// Works on a copy, so this client keeps its own hop while the returned one differs only in that.
VelAIClient VelAIClient::withMainHop(MainHop runOnMain) const {
    VelAIClient copy = *this;
    copy.runOnMain_ = std::move(runOnMain);
    return copy;
}

// Without a hop the work runs on the calling thread. A supplied hop must finish the work before it
// returns, because runToolRound passes a lambda that refers to its locals and reads the results
// straight after.
void VelAIClient::hop(const std::function<void()>& work) const {
    if (runOnMain_)
        runOnMain_(work);
    else
        work();
}

// Cuts to at most `scalars` code points without splitting a multi-byte character; shorter text
// comes back whole.
std::string VelAIClient::prefixScalars(std::string_view text, size_t scalars) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Every byte but a continuation byte starts a scalar.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == scalars)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

// The one way to the service. Returns the raw body, so that each caller decides what shape it must
// have.
std::string VelAIClient::request(const std::string& method, const std::string& path,
                                 const std::optional<json>& body, const std::string& accessToken) const {
    HttpRequest request;
    request.method = method;
    request.url = serviceUrl(baseURL_, path);
    request.bearerToken = accessToken;
    request.timeout = kRequestTimeout;
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        // dump throws on text that is not valid UTF-8, so such a request fails before it is sent.
        request.body = body->dump();
    }
    auto response = session_.send(request);
    if (!response) throw HttpTransportError(response.error());
    // Must come before the body is handed out, or an error answer would be decoded as a normal
    // one.
    validateServiceResponse(*response);
    return std::move(response->body);
}

VelAIClient::Opened VelAIClient::open(const std::string& projectId, std::string_view facts, Kind kind,
                                      const std::string& accessToken) const {
    // Facts that are not a JSON object or array throw here, before a conversation is created on
    // the service.
    json body = {{"project_id", projectId}, {"context_facts", factsDocument(facts)}, {"kind", toString(kind)}};
    const json answer = velaiwire::parse(request("POST", kConversationsPath, body, accessToken));
    Opened opened;
    opened.conversationId = velaiwire::uuid(velaiwire::required(answer, "", "conversation_id"), "conversation_id");
    opened.remainingCredit = answerCredit(answer);
    // A new conversation may already come with a first reply; without one this stays empty.
    opened.reply = optionalReply(answer);
    return opened;
}

std::optional<Decimal> VelAIClient::updateFacts(const std::string& conversationId, std::string_view facts,
                                                const std::string& accessToken) const {
    json body = {{"context_facts", factsDocument(facts)}};
    return answerCredit(velaiwire::parse(request("PATCH", conversationPath(conversationId) + "/facts", body, accessToken)));
}

VelAIClient::History VelAIClient::history(const std::string& conversationId, const std::string& accessToken) const {
    const json answer = velaiwire::parse(request("GET", conversationPath(conversationId), std::nullopt, accessToken));
    History history;
    history.messages = velaiwire::array(velaiwire::required(answer, "", "messages"), "messages",
                                        [](const json& v, const std::string& p) { return VelAIMessage::decode(v, p); });
    history.remainingCredit = answerCredit(answer);
    return history;
}

// Posts the message, then answers lookup rounds until the service stops asking or the limit is
// reached. An error from the first post reaches the caller as it is.
VelAIClient::Replied VelAIClient::sendMessage(const std::string& conversationId, const std::string& text,
                                              const std::string& accessToken, const AIToolRunner* tools,
                                              const std::function<void()>& onLookup) const {
    const std::string path = conversationPath(conversationId) + "/messages";
    SentWire current = SentWire::decode(velaiwire::parse(request("POST", path, json{{"text", text}}, accessToken)));
    // Without a tool runner the rounds are skipped, and pending lookups lead to noToolRunner below
    // unless a reply came with them.
    if (current.pending && tools) {
        int roundsLeft = kToolRoundLimit;
        do {
            // Stands outside the try, so an exception from the callback is passed on unchanged and
            // not reported as a failed lookup.
            if (onLookup) hop(onLookup);
            try {
                // The pending lookups are passed by reference out of `current`; that holds because
                // the round finishes before its result is assigned over them.
                current = runToolRound(conversationId, *current.pending, *tools, accessToken);
            } catch (...) {
                // Whatever went wrong, in a tool, the transport or the decoding, becomes one kind
                // of failure, so the caller can tell that the message had already been accepted.
                throw Failure(Failure::Kind::afterLookup);
            }
            --roundsLeft;
        } while (current.pending && roundsLeft > 0);
    }
    // A reply wins even if lookups are still pending, and the credit is the one from the latest
    // answer.
    if (current.reply) return {std::move(*current.reply), current.remainingCredit};
    // Lookups still pending after the last round count as noAnswer; noToolRunner is only for a
    // missing runner.
    throw Failure(current.pending && !tools ? Failure::Kind::noToolRunner : Failure::Kind::noAnswer);
}

// Runs the pending calls through the hop, then posts their results from the calling thread and
// decodes the next answer, which may ask for another round.
VelAIClient::SentWire VelAIClient::runToolRound(const std::string& conversationId, const VelAIPendingTools& pending,
                                                const AIToolRunner& tools, const std::string& accessToken) const {
    json results = json::array();
    hop([&] {
        // One call after another, in the service's order: a tool may see what an earlier one did.
        for (const auto& call : pending.calls) {
            const std::string input = call.input.encoded().value_or(kUnwritableInput);
            // The view points into `input`, which lives until this call's turn in the loop ends.
            const AIToolRunner::Output output = tools.run(call.name, std::string_view(input));
            // The call's id ties each result to its request. A tool that reports an error does not
            // stop the round; the flag goes to the service with the content.
            results.push_back({{"tool_use_id", call.id}, {"content", output.json}, {"is_error", output.isError}});
        }
    });
    json blocks = json::array();
    for (const auto& block : pending.assistantBlocks) blocks.push_back(block.plainValue());
    // The user text, assistant blocks and round number go back as they came in the pending answer,
    // next to the new results.
    json body = {{"user_text", pending.userText},
                 {"assistant_blocks", std::move(blocks)},
                 {"tool_results", std::move(results)},
                 {"round_number", pending.roundNumber}};
    const std::string path = conversationPath(conversationId) + "/tool-results";
    return SentWire::decode(velaiwire::parse(request("POST", path, body, accessToken)));
}

std::string VelAIClient::fetchGlossary(const std::string& accessToken) const {
    const json answer = velaiwire::parse(request("GET", kGlossaryPath, std::nullopt, accessToken));
    return velaiwire::string(velaiwire::required(answer, "", "text"), "text");
}

void VelAIClient::saveGlossary(const std::string& text, const std::string& accessToken) const {
    // The service answers with the stored text; an answer without it fails the save.
    const json answer = velaiwire::parse(request("PUT", kGlossaryPath, json{{"text", text}}, accessToken));
    (void)velaiwire::string(velaiwire::required(answer, "", "text"), "text");
}

// Both ids are checked while the body is built, so a malformed one throws before anything is sent.
void VelAIClient::rate(bool up, const std::string& conversationId, const std::string& messageId,
                       const std::string& accessToken) const {
    json body = {{"kind", up ? "up" : "down"},
                 {"conversation_id", upperUuid(conversationId, "a conversation id")},
                 {"message_id", upperUuid(messageId, "a message id")}};
    acceptAnyAnswer(request("POST", kFeedbackPath, body, accessToken));
}

void VelAIClient::report(const ReportSubject& subject, const std::string& reason, const std::string& accessToken) const {
    // The reason is shortened, not refused, when it is longer than the limit.
    json body = {{"kind", "report"}, {"reason", prefixScalars(reason, kReasonScalars)}};
    // A stored answer is named by its two ids and its text is not sent; the other kind of subject
    // has no ids here, so a shortened excerpt of its text goes instead.
    if (const auto* answer = std::get_if<StoredAnswer>(&subject)) {
        body["conversation_id"] = upperUuid(answer->conversationId, "a conversation id");
        body["message_id"] = upperUuid(answer->messageId, "a message id");
    } else {
        body["content_excerpt"] = prefixScalars(std::get<Excerpt>(subject).text, kExcerptScalars);
    }
    acceptAnyAnswer(request("POST", kFeedbackPath, body, accessToken));
}

} // namespace vantorel
