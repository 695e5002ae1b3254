/*
 * Runs the two query tools for the assistant, taking raw argument bytes to a JSON answer. A call
 * resolves the tool name, checks nesting depth, parses the bytes, decodes them into a typed
 * request and hands that to `MomentQueryService`. A failure at one of these steps ends the call
 * with an error object whose message explains the problem.
 */
#include "assistant/AIToolRunner.h"

#include <nlohmann/json.hpp>

#include "assistant/MomentQuery.h"
#include "assistant/QueryText.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

// Indexed by the enumerator's value in `toString`, so the order must follow `Name`.
constexpr std::array<std::string_view, 2> kNames = {"query_moments", "list_values"};
constexpr std::string_view kUnwritableError = R"({"error":"unknown"})";

// The message can quote bytes the model sent, so it is written through `writeJson`, which replaces
// ill-formed UTF-8; the constant stands in if writing still throws.
AIToolRunner::Output errorOutput(const std::string& message) {
    return {MomentQuery::writeJson(nlohmann::json{{"error", message}}, kUnwritableError), true};
}

AIToolRunner::Output unreadable(std::string_view reason) {
    return errorOutput("Could not read those arguments: " + std::string(reason));
}

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string parseFailure(const nlohmann::json::exception& error) {
    std::string_view text = error.what();
    if (text.starts_with('[')) {
        // The tag's "]" sits at index 31, so 33 characters go, the space included.
        if (const auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return "The data is not valid JSON: " + std::string(text);
}

// Decode and query failures stop here as error outputs, so `ask` only sees a request that decoded.
template <typename Request, typename Answer>
AIToolRunner::Output answer(const nlohmann::json& arguments, Answer&& ask) {
    const auto request = Request::decode(arguments);
    if (!request) return unreadable(request.error());
    const auto outcome = ask(*request);
    if (!outcome) return errorOutput(outcome.error().message);
    return {outcome->jsonString(), false};
}

} // namespace

std::string_view AIToolRunner::toString(Name name) { return kNames[static_cast<size_t>(name)]; }

std::optional<AIToolRunner::Name> AIToolRunner::nameFromString(std::string_view raw) {
    for (const auto name : kAllNames) {
        if (toString(name) == raw) return name;
    }
    return std::nullopt;
}

AIToolRunner::Output AIToolRunner::run(std::string_view name, std::span<const uint8_t> input) const {
    const auto tool = nameFromString(name);
    if (!tool) {
        std::vector<std::string> supported(kNames.begin(), kNames.end());
        return errorOutput("Unknown tool \"" + std::string(name) + "\". This app supports: " +
                           querytext::joined(supported, ", ") + ".");
    }
    // Measured on the raw bytes, before the parser builds a value from them.
    if (jsonNestsDeeperThan(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), kMaxJsonDepth))
        return unreadable("the arguments nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    nlohmann::json arguments;
    try {
        arguments = nlohmann::json::parse(input.begin(), input.end());
    } catch (const nlohmann::json::exception& error) {
        // Empty input lands here too, since it is not a JSON text.
        return unreadable(parseFailure(error));
    }
    switch (*tool) {
    case Name::queryMoments:
        return answer<MomentQuery::ToolRequest>(arguments, [&](const MomentQuery::ToolRequest& request) {
            return MomentQueryService::query(request, projectId, database.get(), playerNames);
        });
    case Name::listValues:
        return answer<MomentQuery::ListRequest>(arguments, [&](const MomentQuery::ListRequest& request) {
            return MomentQueryService::list(request, projectId, database.get(), playerNames);
        });
    }
    return errorOutput("unknown");
}

AIToolRunner::Output AIToolRunner::run(std::string_view name, std::string_view input) const {
    return run(name, std::span(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
}

} // namespace vantorel
