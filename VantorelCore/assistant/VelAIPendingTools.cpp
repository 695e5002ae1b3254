/*
 * Reads the service's tool request from JSON, key by key, and hands the elements of its two arrays
 * to small readers. Each key is given twice, to the lookup and to the path of its value, so that a
 * decoding error can tell where in the document it arose.
 */
#include "assistant/VelAIPendingTools.h"

#include "assistant/VelAIDecodingError.h"

namespace vantorel {

namespace {

using velaiwire::keyPath;

VelAIPendingTools::Call toolCall(const nlohmann::json& j, const std::string& path) {
    return {velaiwire::string(velaiwire::required(j, path, "id"), keyPath(path, "id")),
            velaiwire::string(velaiwire::required(j, path, "name"), keyPath(path, "name")),
            VelAIJSON::decode(velaiwire::required(j, path, "input"))};
}

// array() passes its reader a path as well; a block is kept whole, so no key inside it needs
// naming.
VelAIJSON anyBlock(const nlohmann::json& j, const std::string&) { return VelAIJSON::decode(j); }

} // namespace

VelAIPendingTools VelAIPendingTools::decode(const nlohmann::json& j, const std::string& path) {
    VelAIPendingTools pending;
    pending.calls = velaiwire::array(velaiwire::required(j, path, "calls"), keyPath(path, "calls"), toolCall);
    pending.assistantBlocks = velaiwire::array(velaiwire::required(j, path, "assistant_blocks"),
                                               keyPath(path, "assistant_blocks"), anyBlock);
    pending.userText = velaiwire::string(velaiwire::required(j, path, "user_text"), keyPath(path, "user_text"));
    pending.roundNumber = velaiwire::integer(velaiwire::required(j, path, "round_number"), keyPath(path, "round_number"));
    return pending;
}

} // namespace vantorel
