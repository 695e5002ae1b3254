/*
 * Changes the order of a playlist's clips and custom items, in memory or in its manifest, and
 * makes a written reorder undoable. Orders come in two forms: PlaybookItemID lists, which name
 * items by their index in a loaded manifest, and string keys, which can be matched to items again
 * after the lists have changed. commitReorder writes the new order and registers the keys of both
 * orders; undo and redo then go through applyItemKeys, which turns keys back into present indices
 * and writes them the same way. The arrangement methods work on the lists in memory alone.
 */
#include "engines/playbook/PlaybookItems.h"

#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// Keeps the element order, so entry i belongs to item i; the arrangement and the merge both rely
// on that.
template <typename Item>
std::vector<int64_t> playbookDisplayOrders(const std::vector<Item>& items) {
    std::vector<int64_t> orders;
    for (const auto& item : items) orders.push_back(item.displayOrder);
    return orders;
}

} // namespace

// Taken before a local reorder, this is what applyArrangement needs to put the old display orders
// back.
PlaybookManager::ItemArrangement PlaybookItems::currentItemArrangement() const {
    return {playbookDisplayOrders(playbook_.currentClips.get()), playbookDisplayOrders(playbook_.currentCustomItems.get())};
}

std::vector<PlaybookItemID> PlaybookItems::itemOrderRows(const std::vector<int64_t>& clips,
                                                         const std::vector<int64_t>& custom) {
    std::vector<PlaybookItemID> order;
    for (const auto& row : PlaybookItemOrder::rows(clips, custom)) order.push_back(row.id);
    return order;
}

// The elements stay where they are in their lists and only displayOrder changes, so source indices
// held elsewhere still name the same items. Indices outside the lists are skipped.
void PlaybookItems::applyItemOrderLocally(const std::vector<PlaybookItemID>& order) {
    const auto places = PlaybookItemOrder::positions(order);
    auto clips = playbook_.currentClips.get();
    auto custom = playbook_.currentCustomItems.get();
    for (const auto& [index, place] : places.clips)
        if (index >= 0 && index < static_cast<int64_t>(clips.size())) clips[static_cast<size_t>(index)].displayOrder = place;
    for (const auto& [index, place] : places.custom)
        if (index >= 0 && index < static_cast<int64_t>(custom.size())) custom[static_cast<size_t>(index)].displayOrder = place;
    playbook_.currentClips = std::move(clips);
    playbook_.refreshRowIdentities();
    playbook_.currentCustomItems = std::move(custom);
    playbook_.refreshRowIdentities();
}

void PlaybookItems::applyArrangement(const ItemArrangement& arrangement) {
    auto clips = playbook_.currentClips.get();
    auto custom = playbook_.currentCustomItems.get();
    // Values are matched by position alone. A different size means that items came or went since
    // the arrangement was taken, so nothing is changed rather than giving orders to the wrong
    // items.
    if (arrangement.clipOrders.size() != clips.size() || arrangement.customOrders.size() != custom.size()) return;
    for (size_t i = 0; i < clips.size(); ++i) clips[i].displayOrder = arrangement.clipOrders[i];
    for (size_t j = 0; j < custom.size(); ++j) custom[j].displayOrder = arrangement.customOrders[j];
    playbook_.currentClips = std::move(clips);
    playbook_.refreshRowIdentities();
    playbook_.currentCustomItems = std::move(custom);
    playbook_.refreshRowIdentities();
}

// An index outside its list yields no key, so the result can be shorter than the order. A caller
// that pairs the two by position has to compare their sizes first.
std::vector<std::string> PlaybookItems::itemKeys(const std::vector<PlaybookItemID>& order,
                                                 const std::vector<ClipInfo>& clips,
                                                 const std::vector<CustomItemInfo>& custom) {
    std::vector<std::string> keys;
    for (const auto& id : order) {
        const auto index = id.sourceIndex;
        if (id.kind == PlaybookItemID::Kind::custom) {
            if (index >= 0 && index < static_cast<int64_t>(custom.size()))
                keys.push_back(PlaybookItemID::customKey(custom[static_cast<size_t>(index)].id, index));
        } else if (index >= 0 && index < static_cast<int64_t>(clips.size())) {
            keys.push_back(PlaybookItemID::clipKey(clips[static_cast<size_t>(index)].id, index));
        }
    }
    return keys;
}

// Writes the given order but returns the keys of returningTo, the order that an undo should
// restore. The result is empty when the manifest can't be loaded, saved or read back, or when the
// counts don't fit.
std::optional<std::vector<std::string>> PlaybookItems::reorderItems(const std::vector<PlaybookItemID>& order,
                                                                    const std::vector<PlaybookItemID>& returningTo,
                                                                    const std::string& playlistId) {
    auto loaded = loadItems(playlistId);
    if (!loaded) return std::nullopt;
    // The order was made from an earlier view of the playlist and must name each item once. With
    // three clips and one custom item on disk, an order of three clips and two custom items is
    // turned down before anything is written.
    const auto clipCount = std::ranges::count(order, PlaybookItemID::Kind::clip, &PlaybookItemID::kind);
    const auto customCount = static_cast<int64_t>(order.size()) - clipCount;
    if (clipCount != static_cast<int64_t>(loaded->clips.size()) ||
        customCount != static_cast<int64_t>(loaded->customItems.size())) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                           "Playbook: the playlist changed on disk during a reorder — not writing");
        return std::nullopt;
    }
    if (!saveItems(loaded->clips, loaded->customItems, order, loaded->manifest, loaded->manifestURL, playlistId))
        return std::nullopt;
    // Read as stored, not re-sorted: the write kept the loaded element order, which the source
    // indices of `returningTo` name, and gave ids to the items that had none.
    const auto written = PlaylistFileManifest::read(loaded->manifestURL);
    if (!written) return std::nullopt;
    return itemKeys(returningTo, written->clips, written->customItems);
}

std::optional<PlaybookManager::ItemOrderSnapshot> PlaybookItems::itemOrderSnapshot(const std::string& playlistId) const {
    const auto loaded = loadItems(playlistId);
    if (!loaded) return std::nullopt;
    auto order = itemOrderRows(playbookDisplayOrders(loaded->clips), playbookDisplayOrders(loaded->customItems));
    auto keys = itemKeys(order, loaded->clips, loaded->customItems);
    // applyItemKeys pairs keys and order by position, so a dropped key would shift all the pairs
    // after it.
    if (keys.size() != order.size()) return std::nullopt;
    return ItemOrderSnapshot{std::move(order), std::move(keys)};
}

std::optional<std::vector<std::string>> PlaybookItems::applyItemKeys(const std::vector<std::string>& keys,
                                                                     const std::string& playlistId) {
    const auto snapshot = itemOrderSnapshot(playlistId);
    // An order that is already in place gives no result and no write, so the undo or redo step
    // that asked for it reports false.
    if (!snapshot || snapshot->keys == keys) return std::nullopt;
    std::vector<std::pair<std::string, PlaybookItemID>> pairs;
    for (size_t i = 0; i < snapshot->keys.size(); ++i) pairs.emplace_back(snapshot->keys[i], snapshot->order[i]);
    std::vector<PlaybookItemID> order;
    // With a, b, c and d present and c, a and x remembered, the new order is c, a, b, d. The
    // unknown x is skipped, and items that the keys don't mention follow in their present order.
    for (const auto& key : keys) {
        const auto pair = std::ranges::find(pairs, key, &std::pair<std::string, PlaybookItemID>::first);
        if (pair == pairs.end()) continue;
        order.push_back(pair->second);
        // Each item can be used once only. What is left in the list after the loop is exactly the
        // items still to be appended.
        pairs.erase(pair);
    }
    for (const auto& pair : pairs) order.push_back(pair.second);
    return reorderItems(order, snapshot->order, playlistId);
}

bool PlaybookItems::commitReorder(const std::vector<PlaybookItemID>& order,
                                  const std::vector<PlaybookItemID>& returningTo, const std::string& playlistId) {
    const auto undoKeys = reorderItems(order, returningTo, playlistId);
    if (!undoKeys) return false;
    // Read after the write, so the keys kept for redo contain the ids that saving gave to items
    // without one.
    const auto snapshot = itemOrderSnapshot(playlistId);
    if (!snapshot) return false;
    // Without an undo stack the reorder still counts as done.
    if (!playbook_.undoStack_) return true;
    // Registered steps can outlive the manager. The pointer is null by then, and the step returns
    // false instead of reaching into it. The steps hold keys and not indices, because the playlist
    // may have gained or lost items before they run.
    QPointer<PlaybookManager> self(&playbook_);
    playbook_.undoStack_->registerStep(
        AppLanguage::string("Reorder Items"),
        [self, keys = *undoKeys, playlistId] { return self && self->items().applyItemKeys(keys, playlistId).has_value(); },
        [self, keys = snapshot->keys, playlistId] { return self && self->items().applyItemKeys(keys, playlistId).has_value(); });
    return true;
}

} // namespace vantorel
