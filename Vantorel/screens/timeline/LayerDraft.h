#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

// The values of one layer type, split at commas and trimmed; empty pieces dropped, repeats kept.
std::vector<std::string> splitLayerTokens(const std::string& text);
// The list followed by the text's tokens, each value kept at its first occurrence.
std::vector<std::string> layerTokens(const std::string& appending, const std::vector<std::string>& to);
// (values removed, values added) between two layer texts.
std::pair<std::set<std::string>, std::set<std::string>> layerTokenChanges(const std::string& from,
                                                                          const std::string& to);

// A layer cell being edited: accepted values as blocks, and what is still being typed.
struct LayerDraft {
    std::string original;
    std::vector<std::string> blocks;
    std::string pending;

    static LayerDraft editing(const std::string& text) { return {text, splitLayerTokens(text), {}}; }

    // Moves the typed values into the blocks (no repeats) and empties the field; true when
    // anything was typed.
    bool commitPending();
    // The text the edit commits: the blocks and the pending values, joined with ", ".
    std::string committedText() const;

    bool operator==(const LayerDraft&) const = default;
};

} // namespace vantorel
