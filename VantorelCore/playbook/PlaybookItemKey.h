#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "playbook/PlaybookItemOrder.h"

namespace vantorel {

// A row of a playbook playlist named so that it survives reorders: by the item's id and which
// occurrence of that id it is, or by its plain position when the item has no id. Resolved again
// each time it is used, so a key whose row went away resolves to nothing.
struct PlaybookItemKey {
    struct ById {
        std::string id;
        int64_t occurrence = 0;
        auto operator<=>(const ById&) const = default;
    };
    std::string playlistId;
    PlaybookItemID::Kind kind = PlaybookItemID::Kind::clip;
    std::variant<ById, int64_t> target;
    auto operator<=>(const PlaybookItemKey&) const = default;

    // The key of a row of the open playlist; none without a playlist or for a row out of range.
    static std::optional<PlaybookItemKey> forRow(const std::optional<std::string>& selectedPlaylistId,
                                                 const PlaybookRowIdentities& rows, PlaybookItemID::Kind kind,
                                                 int64_t row);
    // The row's source index now; none when another playlist is open or the row is gone.
    std::optional<int64_t> rowIndex(const std::optional<std::string>& selectedPlaylistId,
                                    const PlaybookRowIdentities& rows) const;
    // The key naming the same item once the lists were renumbered into `order`: an id key stays,
    // a position key follows its item to its new source index; none when the item is not in `order`.
    // `rows` are the identities after the reorder.
    std::optional<PlaybookItemKey> remapped(const std::vector<PlaybookItemID>& order,
                                            const std::optional<std::string>& selectedPlaylistId,
                                            const PlaybookRowIdentities& rows) const;
};

} // namespace vantorel
