/*
 * Reads one proposed action, choosing the argument reader by the "type" text. The arguments are
 * checked for form alone; whether the game or the moments exist is settled later, by
 * VelAIProposalResolver.
 */
#include "assistant/VelAIProposal.h"

#include "assistant/VelAIDecodingError.h"

namespace vantorel {

namespace {

using velaiwire::keyPath;

VelAIProposal::CreatePlaylist playlistArgs(const nlohmann::json& args, const std::string& path) {
    return {velaiwire::string(velaiwire::required(args, path, "name"), keyPath(path, "name")),
            VelAIFilters::decode(velaiwire::required(args, path, "filters"), keyPath(path, "filters"))};
}

VelAIProposal::JumpToTime jumpArgs(const nlohmann::json& args, const std::string& path) {
    return {velaiwire::string(velaiwire::required(args, path, "game"), keyPath(path, "game")),
            velaiwire::number(velaiwire::required(args, path, "video_time_s"), keyPath(path, "video_time_s"))};
}

} // namespace

VelAIProposal VelAIProposal::decode(const nlohmann::json& j, const std::string& path) {
    // Outside the try block on purpose: without a type there is nothing to report as unsupported,
    // so this error reaches the caller.
    std::string type = velaiwire::string(velaiwire::required(j, path, "type"), keyPath(path, "type"));
    const std::string argsPath = keyPath(path, "args");
    try {
        // "args" is looked up once the type is known, so an unknown type needs none, while a known
        // type without them ends as unsupported.
        if (type == kCreatePlaylistType) return {playlistArgs(velaiwire::required(j, path, "args"), argsPath)};
        if (type == kJumpToTimeType) return {jumpArgs(velaiwire::required(j, path, "args"), argsPath)};
    } catch (const VelAIDecodingError&) {
        // Unreadable arguments cost only this proposal.
    }
    return {Unsupported{std::move(type)}};
}

} // namespace vantorel
