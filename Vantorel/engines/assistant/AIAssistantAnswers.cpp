/*
 * Turns the service's JSON answers into typed records and fails the whole answer when a required
 * key cannot be read. decodeAssistantAnswer parses the body, and the JSON library's get then picks
 * the from_json overload for the wanted record; nested values go through small reader functions
 * that the wire helpers call. A failure raised by the JSON library is converted on the way out to
 * AIAssistantDecodingError.
 */
#include "engines/assistant/AIAssistantAnswers.h"

#include "engines/assistant/WireReading.h"

namespace vantorel {

namespace {

using nlohmann::json;

// The allowance is text so that no binary rounding touches it; unreadable text counts as 0.
Decimal remainingCredit(const json& j) {
    // Shared by the four records that carry an allowance, so the key and its reading stay the same
    // in all of them.
    return Decimal::fromLeadingNumber(wire::string(wire::required(j, "remaining_credit_usd"), "remaining_credit_usd"));
}

// The unnamed parameter is there because the wire helpers call a reader with the value and a name
// for it.
ChatMessage readMessage(const json& value, const char*) { return value.get<ChatMessage>(); }

PendingTools::Call readCall(const json& j, const char* what) {
    wire::expectObject(j, what);
    PendingTools::Call call;
    call.id = wire::string(wire::required(j, "id"), "id");
    call.name = wire::string(wire::required(j, "name"), "name");
    // The key must be there; its value may be null.
    if (!j.contains("input")) throw AIAssistantDecodingError("missing key input");
    // A null input is kept as null here; toolInput later hands the tool "{}" in its place.
    call.input = j.at("input").get<AnyJSON>();
    return call;
}

AnyJSON readAny(const json& value, const char*) { return value.get<AnyJSON>(); }

} // namespace

void from_json(const json& j, PendingTools& pending) {
    pending.calls = wire::array<PendingTools::Call>(wire::required(j, "calls"), "calls", readCall);
    pending.assistantBlocks = wire::array<AnyJSON>(wire::required(j, "assistant_blocks"), "assistant_blocks", readAny);
    pending.userText = wire::string(wire::required(j, "user_text"), "user_text");
    // Kept as sent, since toolRoundBody returns it without counting up.
    pending.roundNumber = wire::integer(wire::required(j, "round_number"), "round_number");
}

void from_json(const json& j, ConversationCreated& answer) {
    answer.conversationId = wire::uuid(wire::required(j, "conversation_id"), "conversation_id");
    answer.remainingCredit = remainingCredit(j);
    answer.reply = wire::optionalValue(j, "reply", readMessage);
}

void from_json(const json& j, MessageSent& answer) {
    // Reply and pending calls may both be there or both be missing without failing the decoding;
    // continueAfter decides what each case means.
    answer.reply = wire::optionalValue(j, "reply", readMessage);
    answer.pending = wire::optionalValue(j, "pending", [](const json& v, const char*) { return v.get<PendingTools>(); });
    answer.remainingCredit = remainingCredit(j);
}

void from_json(const json& j, ConversationHistory& answer) {
    answer.messages = wire::array<ChatMessage>(wire::required(j, "messages"), "messages", readMessage);
    answer.remainingCredit = remainingCredit(j);
}

void from_json(const json& j, FactsReplaced& answer) { answer.remainingCredit = remainingCredit(j); }

void from_json(const json& j, GlossaryPayload& answer) {
    answer.text = wire::string(wire::required(j, "text"), "text");
}

template <typename T>
T decodeAssistantAnswer(const std::string& body) {
    // Stays outside the try block, so what the parser throws passes on as it is.
    const json value = wire::parseAnswer(body);
    try {
        return value.get<T>();
    } catch (const nlohmann::json::exception& failure) {
        throw AIAssistantDecodingError(failure.what());
    }
}

// The template's body is visible only in this source file, so an answer type that is decoded
// elsewhere needs a line in this list; without it the program does not link.
template ConversationCreated decodeAssistantAnswer<ConversationCreated>(const std::string&);
template MessageSent decodeAssistantAnswer<MessageSent>(const std::string&);
template ConversationHistory decodeAssistantAnswer<ConversationHistory>(const std::string&);
template FactsReplaced decodeAssistantAnswer<FactsReplaced>(const std::string&);
template GlossaryPayload decodeAssistantAnswer<GlossaryPayload>(const std::string&);

} // namespace vantorel
