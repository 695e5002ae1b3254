#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engines/playbook/PlaybookManager.h"
#include "playbook/PlaybookItemKey.h"

namespace vantorel {

// Item keys answered against a window's manager: its selected playlist and row identities now.
namespace PlaybookItemKeys {

std::optional<PlaybookItemKey> forRow(std::optional<int64_t> sourceIndex, PlaybookItemID::Kind kind,
                                      const PlaybookManager& manager);
std::optional<int64_t> rowIndex(const PlaybookItemKey& key, const PlaybookManager& manager);
bool resolves(const PlaybookItemKey& key, const PlaybookManager& manager);
// The merged row the key names now; none when it does not resolve.
std::optional<PlaybookItemKind> mergedItem(const PlaybookItemKey& key, const PlaybookManager& manager);
// The key of the same item after the manager renumbered its lists into `order`.
std::optional<PlaybookItemKey> remapped(const PlaybookItemKey& key, const std::vector<PlaybookItemID>& order,
                                        const PlaybookManager& manager);

} // namespace PlaybookItemKeys

// The rows picked with Ctrl- and Shift-clicks, by keys that survive reorders, and the merged
// position the next Shift-click ranges from.
struct PlaybookMultiSelection {
    enum class Click { plain, command, shift };

    std::set<PlaybookItemKey> keys;
    std::optional<int64_t> anchor;
    bool operator==(const PlaybookMultiSelection&) const = default;
    bool isEmpty() const { return keys.empty(); }

    // Source indices of the selected clips that still resolve, ascending; custom items left out.
    std::vector<int64_t> rowIndices(const PlaybookManager& manager) const;
    // Every selected row of the open playlist that still resolves.
    std::set<PlaybookItemID> itemIDs(const PlaybookManager& manager) const;
    // The keys of all rows in merged order; none when a row has no key (no playlist open).
    static std::optional<std::vector<PlaybookItemKey>> allKeys(const PlaybookManager& manager);

    // A click on the merged row `position`; `openPosition` is the merged position of the item in
    // the player. True for a plain click, which the window then handles as an ordinary selection.
    bool click(int64_t position, Click modifiers, std::optional<int64_t> openPosition, const PlaybookManager& manager);
    // Drops keys whose rows went away; the anchor stays.
    void dropUnresolved(const PlaybookManager& manager);
};

} // namespace vantorel
